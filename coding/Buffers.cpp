#include "coding/Buffers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>

#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {
// The buffer's 32-bit words must be little-endian in memory for its bytes to be the stream's.
void SwapToLittleEndian(uint32_t* words, int64_t count) {
  if constexpr (std::endian::native == std::endian::big)
    for (int64_t i = 0; i < count; ++i) words[i] = __builtin_bswap32(words[i]);
  else
    (void)words, (void)count;
}

// Bits of a buffer of size words, after the checks every buffer makes in this order.
template <class E>
int32_t BufferBitCount(TStream* stream, uint32_t size, const char* noStream) {
  if (stream == nullptr) throw E(noStream);
  if (size == 0) throw E(Format(SInvalidBufferSize, 0));
  if (uint64_t{size} * 32 > INT32_MAX) throw EIntOverflow();
  return static_cast<int32_t>(size * 32);
}
}  // namespace

TInBuf::TInBuf(TStream* stream, uint32_t size)
    : Stream(stream),
      Buffer(BufferBitCount<EInBuf>(stream, size, SNoInputStream)),
      Remaining(stream->Size() - stream->Position()),
      Current(Buffer.Data()) {}

void TInBuf::Refill(int64_t count) {
  Stream->ReadBuffer(Buffer.Bytes(), count);
  SwapToLittleEndian(Buffer.Data(), (count + 3) / 4);
  Remaining -= count;
  Current = Buffer.Data();
  BufferBits = static_cast<uint32_t>(8 * count);
  WordBits = std::min<uint32_t>(32, BufferBits);
}

// Bits enter the storage word at its top and move down as more arrive, so after 32 bits the
// first one is at position 0; a word left partly filled is shifted down once at the end.
bool TInBuf::ReadWord(TWord& word) {
  const auto total = static_cast<uint32_t>(word.BitCount());
  // Most words of most codes lie inside the current buffer word: one run, the same as the loop's.
  if (total <= WordBits) {
    uint32_t& source = *Current;
    if (total == 32) {
      word.Data()[0] = source;
      source = 0;
    } else {
      word.Data()[0] = source & ((uint32_t{1} << total) - 1);
      source >>= total;
    }
    WordBits -= total;
    BufferBits -= total;
    return true;
  }
  uint32_t r = total;
  uint32_t* t = word.Data();
  uint32_t* const end = t + word.WordCount();
  uint32_t received = 0;  // the storage word *t being filled
  uint32_t f = 32;
  while (r > 0) {
    if (WordBits == 0) {
      if (BufferBits > 0) {
        ++Current;
        WordBits = std::min<uint32_t>(32, BufferBits);
      } else {
        const int64_t c = std::min<int64_t>(Buffer.ByteSize(), Remaining);
        if (c <= 0) {
          if (r == total) return false;
          break;
        }
        Refill(c);
      }
    }
    if (f == 0) {
      *t++ = received;
      received = 0;
      f = 32;
    }
    const uint32_t m = std::min({f, WordBits, r});
    if (m == 32) {
      received = *Current;
      *Current = 0;
    } else {
      received = (received >> m) | (*Current << (32 - m));
      *Current >>= m;
    }
    f -= m;
    WordBits -= m;
    BufferBits -= m;
    r -= m;
  }
  *t++ = f == 32 ? 0 : received >> f;
  while (t < end) *t++ = 0;
  return true;
}

int64_t TInBuf::ReadRun(uint32_t* target, int64_t words) {
  int64_t filled = 0, bits = 0;
  while (filled < words) {
    // With the buffer empty, the rest of a run of a buffer or more is read straight into place.
    if (BufferBits == 0 && 4 * (words - filled) >= Buffer.ByteSize()) {
      const int64_t c = std::min(4 * (words - filled), Remaining);
      if (c <= 0) break;
      target[filled + (c - 1) / 4] = 0;  // a partial last word is zero above the bytes read
      Stream->ReadBuffer(target + filled, c);
      SwapToLittleEndian(target + filled, (c + 3) / 4);
      Remaining -= c;
      filled += (c + 3) / 4;
      bits += 8 * c;
      break;
    }
    // The next unread buffer word: the current one until its first bit is taken.
    uint32_t* next = WordBits == 0 ? Current + 1 : Current;
    if (BufferBits == 0) {
      const int64_t c = std::min<int64_t>(Buffer.ByteSize(), Remaining);
      if (c <= 0) break;
      Refill(c);
      next = Current;
    }
    const int64_t available = (BufferBits + 31) / 32;
    const int64_t n = std::min(words - filled, available);
    std::copy_n(next, n, target + filled);
    const auto taken = static_cast<uint32_t>(std::min<int64_t>(BufferBits, 32 * n));
    // A partial last word of the input: the buffer holds older bytes above it.
    if (taken % 32 != 0) target[filled + n - 1] &= (uint32_t{1} << (taken % 32)) - 1;
    filled += n;
    bits += taken;
    BufferBits -= taken;
    Current = next + n - 1;
    WordBits = 0;
  }
  std::fill(target + filled, target + words, 0u);
  return bits;
}

TOutBuf::TOutBuf(TStream* stream, uint32_t size)
    : Stream(stream),
      Buffer(BufferBitCount<EOutBuf>(stream, size, SNoOutputStream)),
      Current(Buffer.Data()),
      FreeBits(8 * Buffer.ByteSize()),
      FUncaught(std::uncaught_exceptions()) {}

TOutBuf::~TOutBuf() noexcept(false) {
  if (std::uncaught_exceptions() == FUncaught) {
    Flush();
    return;
  }
  // Unwinding already: write what we can, the first error is the one to report.
  try {
    Flush();
  } catch (...) {
  }
}

void TOutBuf::WriteWord(const TWord& word) {
  uint32_t r = static_cast<uint32_t>(word.BitCount());
  // The word fits the free bits of the current buffer word: one run, the same as the loop's.
  if (r <= WordFreeBits) {
    *Current = r == 32 ? word.Data()[0] : (*Current >> r) | (word.Data()[0] << (32 - r));
    WordFreeBits -= r;
    FreeBits -= static_cast<int32_t>(r);
    return;
  }
  const uint32_t* s = word.Data();
  uint32_t given = *s;  // what is left of the storage word *s
  uint32_t c = std::min<uint32_t>(r, 32);
  while (r > 0) {
    if (WordFreeBits == 0) NextWord();
    if (c == 0) {
      given = *++s;
      c = std::min<uint32_t>(r, 32);
    }
    const uint32_t m = std::min(c, WordFreeBits);
    if (m == 32) {
      *Current = given;
      given = 0;
    } else {
      *Current = (*Current >> m) | (given << (32 - m));
      given >>= m;
    }
    c -= m;
    WordFreeBits -= m;
    FreeBits -= static_cast<int32_t>(m);
    r -= m;
  }
}

// The next bit goes to the next buffer word, or to the first after a flush when the buffer is full.
void TOutBuf::NextWord() {
  if (FreeBits > 0) {
    ++Current;
    WordFreeBits = 32;
  } else {
    Flush();
  }
}

void TOutBuf::WriteRun(const uint32_t* source, int64_t bits) {
  const int64_t bufferBits = 8 * Buffer.ByteSize();
  while (bits > 0) {
    if (WordFreeBits == 0) NextWord();
    // With the buffer empty and more than a buffer's bits left, a buffer's worth goes to the
    // stream straight from the run, whose words on a little-endian machine are already the
    // stream's bytes: the same write as copying it in and flushing when the next bit arrives.
    if (std::endian::native == std::endian::little && bits > bufferBits && Current == Buffer.Data() &&
        WordFreeBits == 32) {
      Stream->WriteBuffer(source, Buffer.ByteSize());
      source += bufferBits / 32;
      bits -= bufferBits;
      continue;
    }
    if (bits < 32) {
      // As WriteWord leaves a part word: its bits at the top until Flush brings them down.
      *Current = *source << (32 - bits);
      WordFreeBits = static_cast<uint32_t>(32 - bits);
      FreeBits -= static_cast<int32_t>(bits);
      return;
    }
    const int64_t n = std::min<int64_t>(bits / 32, FreeBits / 32);
    std::copy_n(source, n, Current);
    source += n;
    bits -= 32 * n;
    Current += n - 1;
    WordFreeBits = 0;
    FreeBits -= static_cast<int32_t>(32 * n);
  }
}

void TOutBuf::Flush() {
  if (WordFreeBits == 32)
    *Current = 0;
  else if (WordFreeBits > 0)
    *Current >>= WordFreeBits;
  const int64_t words = Current - Buffer.Data() + 1;
  SwapToLittleEndian(Buffer.Data(), words);
  Current = Buffer.Data();
  WordFreeBits = 32;
  FreeBits = 8 * Buffer.ByteSize();
  Stream->WriteBuffer(Buffer.Bytes(), 4 * words);
}
