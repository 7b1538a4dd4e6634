// The block buffers: TInBuf cuts a byte stream, read as a little-endian bit stream, into words of
// any length, and TOutBuf packs such words back, both through a buffer of whole 32-bit words.
#pragma once

#include <cstdint>

#include "coding/Word.h"
#include "platform/Components.h"
#include "platform/Translation.h"

class TStream;

inline constexpr const char* SNoInputStream = TRANSLATABLE_TEXT("CoreMessages", "Не указан поток ввода");
inline constexpr const char* SNoOutputStream = TRANSLATABLE_TEXT("CoreMessages", "Не указан поток вывода");
inline constexpr const char* SInvalidBufferSize = TRANSLATABLE_TEXT("CoreMessages", "Неверный размер буфера (%d)");

TESSARIN_EXCEPTION(EInBuf, Exception);
TESSARIN_EXCEPTION(EOutBuf, Exception);

// Buffer size, in 32-bit words, of every coding run (32,768 bytes).
inline constexpr uint32_t CodecBufferSize = 8192;

// Cuts a byte stream, read as a little-endian bit stream, into words of any length.
class TInBuf {
public:
  // Reads exactly the bytes from the stream's present position to its present size.
  TInBuf(TStream* stream, uint32_t size);
  TInBuf(const TInBuf&) = delete;
  TInBuf& operator=(const TInBuf&) = delete;

  // Fills the word with its next BitCount stream bits, zero above the last one read; false,
  // leaving the word unchanged, when the input was exhausted before this word.
  bool ReadWord(TWord& word);
  // Fills up to `words` 32-bit words with the next stream bits and returns how many bits were
  // left to read (at most 32·words); the words past them are zero. Only for a buffer consumed
  // so far in whole 32-bit words, by runs alone or by words of lengths that add up to that.
  int64_t ReadRun(uint32_t* target, int64_t words);
  // The words of `wordBits` bits that the input not yet read begins (the last one may run past it).
  int64_t WordsLeft(int32_t wordBits) const { return (8 * Remaining + BufferBits + wordBits - 1) / wordBits; }

  TStream* Stream;
  TBits Buffer;
  int64_t Remaining;
  uint32_t WordBits = 0;
  uint32_t BufferBits = 0;
  uint32_t* Current;

private:
  void Refill(int64_t count);
};

// Packs words of any length into a byte stream, whole 32-bit words at a time.
class TOutBuf {
public:
  TOutBuf(TStream* stream, uint32_t size);
  // Flushes what is left. An error of that last write propagates, unless another exception is
  // already on its way, which then wins.
  ~TOutBuf() noexcept(false);
  TOutBuf(const TOutBuf&) = delete;
  TOutBuf& operator=(const TOutBuf&) = delete;

  void WriteWord(const TWord& word);
  // Appends the first `bits` bits of a run; only while the bits written so far fill whole
  // 32-bit words.
  void WriteRun(const uint32_t* source, int64_t bits);
  // Writes the buffer words filled so far (the last one zero-padded above its bits) and empties
  // the buffer, even when the write fails.
  void Flush();

  TStream* Stream;
  TBits Buffer;
  uint32_t* Current;
  int32_t FreeBits;
  uint32_t WordFreeBits = 32;

private:
  void NextWord();

  int FUncaught;
};
