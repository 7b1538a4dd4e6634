// The abstract block code, the registry of code classes, the words every code works on and
// their weight and inner-product functions, the block buffers that cut byte streams into words
// and pack them back, and the encoded file: header, streamed code and block stream.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "algebra/BitsUtils.h"
#include "platform/Classes.h"
#include "platform/Translation.h"

// Localisable texts of the module.
inline constexpr const char* SWordSizeMismatch = TRANSLATABLE_TEXT("CoreMessages", "Не совпадает число бит в двух словах");
inline constexpr const char* SEmptyDescription = "";
inline constexpr const char* SCodeNameSample = "Code Name Sample";

TESSARIN_EXCEPTION(EWord, EBits);
TESSARIN_EXCEPTION(EECC, Exception);
TESSARIN_EXCEPTION(ECode, EECC);
TESSARIN_EXCEPTION(EDecoder, EECC);
TESSARIN_EXCEPTION(EEncoder, EECC);
TESSARIN_EXCEPTION(EInBuf, Exception);
TESSARIN_EXCEPTION(EOutBuf, Exception);

// The information word and code word of every code.
class TWord : public TBits {
public:
  using TBits::TBits;
  // Hamming weight.
  int32_t Weight() const;
};

// Bits from bit `from` of a packed array into a word-aligned array of `count` bits whose last
// element is zero above them; the source is read no further than its bit from + count − 1.
void GetBits(const uint32_t* source, int64_t from, uint32_t* target, int32_t count);
// Bits of a word-aligned array into a packed array from bit `at` on, ORed into bits that are zero.
void PutBits(const uint32_t* source, int32_t count, uint32_t* target, int64_t at);

// Words first … count − 1 of a run taken out one at a time, coded by codeWord (input word, output
// word) and put into the output run, whose bits from word first on must be zero: the literal run.
void CodeRunByWords(const uint32_t* in, int32_t inLength, uint32_t* out, int32_t outLength, int32_t first,
                    int32_t count, const std::function<void(const TWord&, TWord&)>& codeWord);

// Number of one bits in x (parallel bit count).
int PopCount32(uint32_t x);
// Number of one bits in a[i] XOR b[i] over count 32-bit words: by the processor's bit-count
// instruction where it has one, chosen when the program starts.
int64_t CountOnesOfXor(const uint32_t* a, const uint32_t* b, int64_t count);
// The same by PopCount32, as a processor without that instruction runs it.
int64_t CountOnesOfXorPortable(const uint32_t* a, const uint32_t* b, int64_t count);
// Number of one bits among the first bitCount bits of a byte array.
int ByteArrayWeight(const void* bytes, int32_t bitCount);
// GF(2) inner product of two words of equal length; EWord when the lengths differ.
int ScalarProduct(const TWord& a, const TWord& b);

// A window handle given to Configure; the codes' dialogs do not use it.
using TWindowHandle = void*;

class TCode;
class TDecodeObserver;

// What a code's decoding has seen since its counts were last cleared. Counting never changes a
// decoded bit. A word is either corrected, beyond correction, or neither (received as sent).
struct TDecodeStats {
  // Words the decoder changed and took for correctable, and the bits it flipped in them.
  int64_t CorrectedWords = 0;
  int64_t CorrectedBits = 0;
  // Words the decoder could see were beyond its power (whatever it then did with them): more
  // errors than it guarantees to correct, so the information it gave may be wrong.
  int64_t BeyondWords = 0;

  TDecodeStats& operator+=(const TDecodeStats& other);
  bool operator==(const TDecodeStats&) const = default;
};

// The class reference of a code: its name, its GetName and its virtual constructor.
struct TCodeClassInfo : TClassInfo {
  std::string (*GetName)() = nullptr;
  TCode* CreateCode(TComponent* owner) const;
};
using TCodeClass = const TCodeClassInfo*;

// An abstract binary block code: k information bits to n code bits.
class TCode : public TComponent {
public:
  explicit TCode(TComponent* owner);

  static const TCodeClassInfo& Class();
  const TClassInfo& ClassType() const override { return Class(); }
  const TCodeClassInfo& CodeClass() const { return static_cast<const TCodeClassInfo&>(ClassType()); }

  virtual bool IsConfigurable();
  virtual int GetMinDistance();
  virtual std::string GetDescription();
  virtual int GetInfoLength();
  virtual int GetCodeLength();
  virtual std::string GetFullName();
  static std::string GetName();
  virtual bool Configure(TWindowHandle parent);
  virtual void Decode(const TWord& received, TWord& information);
  virtual void Encode(const TWord& information, TWord& codeWord);

  // Codes count consecutive words at once. A run packs its words without gaps, word j taking
  // bits j·L … j·L + L − 1 (L = k or n) of the 32-bit array, bit b being bit b mod 32 of element
  // b div 32. The output run is written whole: the bits above its last word are zero. The base
  // forms call Encode / Decode word by word, the reference that faster overrides must equal.
  virtual void EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count);
  virtual void DecodeRun(const uint32_t* received, uint32_t* information, int32_t count);
  // A code that codes the same words as this one, for a second thread to use at the same time;
  // none (the default) when this code's coding shares state with other instances.
  virtual std::unique_ptr<TCode> CreateParallelCopy();

protected:
  // A new code read back from this one's component stream: the same class and parameters.
  std::unique_ptr<TCode> StreamedCopy();

public:

  // Cached minimum distance; 0 until computed or set by the concrete code.
  int32_t MinDistance = 0;
  // Counted by Decode and DecodeRun of the codes that know what they corrected; the block loops
  // add the counts of their parallel copy into the code they were given.
  TDecodeStats DecodeStats;
  // Told the steps of Decode when set (coding/DecodeTrace.h); the run paths never report.
  TDecodeObserver* DecodeObserver = nullptr;
};

// Builds the class reference of a concrete code class with a constructor taking the owner.
template <class T>
TCodeClassInfo MakeCodeClassInfo(const char* name, const TClassInfo& parent,
                                 std::vector<TPropInfo> properties = {}) {
  TCodeClassInfo info;
  info.Name = name;
  info.Parent = &parent;
  info.Create = [](TComponent* owner) -> TComponent* { return new T(owner); };
  info.Properties = std::move(properties);
  info.GetName = &T::GetName;
  return info;
}

// Parameter dialogs live in the user interface; it installs them per code class here, so the
// codes can show them from Configure without depending on a windowing toolkit.
using TConfigDialog = std::function<bool(TCode& code, TWindowHandle parent)>;
void SetConfigDialog(const TClassInfo& cls, TConfigDialog dialog);
// Runs the dialog installed for the code's class; false when there is none.
bool ShowConfigDialog(TCode& code, TWindowHandle parent);

// The registered code classes in order of registration.
class TCodeList {
public:
  void Add(TCodeClass cls);
  void Remove(TCodeClass cls);
  int Count() const { return static_cast<int>(Items.size()); }
  std::string ClassNameAt(int index) const;
  std::string CodeNameAt(int index) const;
  TCodeClass ClassAt(int index) const;

  std::vector<TCodeClass> Items;

private:
  void CheckIndex(int index) const;
};

// The one registry of the program; exists between InitializeCode and FinalizeCode.
extern TCodeList* CodeList;

void RegisterCode(TCodeClass cls);
void UnregisterCode(TCodeClass cls);

// A read-only, index-based view of CodeList.
class TCodeListViewer {
public:
  int Count() const;
  std::string ClassNameAt(int index) const;
  std::string CodeNameAt(int index) const;
  // First index whose class name equals the text exactly; -1 when there is none.
  int IndexOfClassName(const std::string& name) const;
};

// Module start and end: create and free CodeList.
void InitializeCode();
void FinalizeCode();

// ---- Block buffers and stream coding ----

class TStream;

inline constexpr const char* SNoCode = TRANSLATABLE_TEXT("CoreMessages", "Не указан код (ecc)");
inline constexpr const char* SNoInputStream = TRANSLATABLE_TEXT("CoreMessages", "Не указан поток ввода");
inline constexpr const char* SNoOutputStream = TRANSLATABLE_TEXT("CoreMessages", "Не указан поток вывода");
inline constexpr const char* SInvalidBufferSize = TRANSLATABLE_TEXT("CoreMessages", "Неверный размер буфера (%d)");
inline constexpr const char* SUnknownCodecVersion =
    TRANSLATABLE_TEXT("CoreMessages", "Неизвестная версия кодека (%d.%d) или поврежденный поток");
inline constexpr const char* SNotACode = TRANSLATABLE_TEXT("CoreMessages", "Класс \"%s\" не является кодом");
inline constexpr const char* SSourceTooLarge =
    TRANSLATABLE_TEXT("CoreMessages", "Источник слишком велик: %lld байт; в закодированном файле помещается не больше 4294967295 байт (4 ГиБ без 1 байта)");
inline constexpr const char* SSourceFileTooLarge =
    TRANSLATABLE_TEXT("CoreMessages", "Файл \"%s\" слишком велик: %lld байт; в закодированном файле помещается не больше 4294967295 байт (4 ГиБ без 1 байта)");
inline constexpr const char* SSourceSizeUnknown =
    TRANSLATABLE_TEXT("CoreMessages", "Файл \"%s\" нельзя закодировать: его размер становится известен только при чтении (/proc, /sys)");
inline constexpr const char* SSourceChanged =
    TRANSLATABLE_TEXT("CoreMessages", "Файл \"%s\" изменился во время чтения: в нём больше байт, чем было при открытии");
inline constexpr const char* SEncodedFileCut = "It ends inside its header or code";
inline constexpr const char* SCodingStopped = TRANSLATABLE_TEXT("CoreMessages", "Кодирование остановлено");

// Buffer size, in 32-bit words, of every coding run (32,768 bytes).
inline constexpr uint32_t CodecBufferSize = 8192;
// About this many bits of the longer side of a run of blocks.
inline constexpr int64_t CodeRunBits = int64_t{1} << 18;
// The same for an input coded on two threads: each hand-over between them costs a wake-up.
inline constexpr int64_t LongInputRunBits = int64_t{1} << 23;
// Inputs longer than this many runs are coded on two threads.
inline constexpr int64_t ParallelRuns = 4;
// Words whose shortest run of whole 32-bit words would exceed this many bits (an odd length of
// millions of bits needs 64 of them) are coded one at a time, so a file cannot make the loops
// allocate gigabytes.
inline constexpr int64_t MaxAlignedRunBits = int64_t{1} << 26;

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

// Version 1.0: major number in the high 16 bits, minor in the low 16.
inline constexpr uint32_t CodecVersion = 0x00010000;
// Version 1.1: the layout of 1.0 followed by a trailer of checksums of the source (CheckedFile.h).
inline constexpr uint32_t CheckedCodecVersion = 0x00010001;

struct CodecHeader {
  uint32_t Version = 0;
  uint32_t DataSize = 0;  // bytes the file encodes
};
inline constexpr int CodecHeaderSize = 8;

// EEncoder / EDecoder for the first missing one of code, input, output.
void CheckEncodeArgs(TStream* input, TStream* output, TCode* code);
void CheckDecodeArgs(TStream* input, TStream* output, bool codeGiven);

// The most bytes an encoded file holds: its header counts them in 32 bits.
inline constexpr int64_t MaxSourceSize = 0xFFFFFFFF;

// The header of the bytes from the input's position to its end; EEncoder with the limit, writing
// nothing, when they do not fit 32 bits.
void WriteCodecHeader(TStream& input, TStream& output, uint32_t version = CodecVersion);
// Reads the header; bytes the input lacks stay 0.
CodecHeader ReadCodecHeader(TStream& input);
// EDecoder with the version message unless the header is of CodecVersion or CheckedCodecVersion.
void CheckCodecVersion(const CodecHeader& header);

// The code as a component stream, and back: the class must be a registered, concrete code.
void WriteCode(TStream& output, TCode& code);
std::unique_ptr<TCode> ReadCode(TStream& input);
// The same, with a further check of the class found, called before anything is made; it raises
// to refuse the class (a code that may not stand in this place).
std::unique_ptr<TCode> ReadCode(TStream& input, const std::function<void(const TClassInfo&)>& checkClass);
// A second instance with every parameter, through the code's component stream: one for each
// thread that codes at once.
std::unique_ptr<TCode> CopyCode(TCode& code);

// Called before each run of blocks, after its words were read; true stops the loop (the run is
// dropped, the runs before it are all written).
using TStopCheck = std::function<bool()>;
// Called after each run of blocks with the input bits its words consumed.
using TBlockDone = std::function<void(int64_t bits)>;

// Raised by PollStop; the block loops take it as a stop request.
TESSARIN_EXCEPTION(ECodingStopped, EECC);
// For codes whose one word can take long (a BCH(m, t) code with a large t): called now and then
// inside the word's loops, it raises ECodingStopped once the stop check of the block loop running
// on this thread answers true, so a stop does not wait for the word to end. Outside a block loop
// with a stop check it does nothing.
void PollStop();

// While alive, PollStop on this thread answers to the given stop check: the block loops hold one,
// and so may another long step of a job (building the code read from a file). A scope without a
// check leaves the one in force.
class TStopScope {
public:
  explicit TStopScope(const TStopCheck& stop) : TStopScope(&stop) {}
  explicit TStopScope(const TStopCheck* stop);
  ~TStopScope();
  TStopScope(const TStopScope&) = delete;
  TStopScope& operator=(const TStopScope&) = delete;

private:
  const TStopCheck* FPrevious;
};

// The block loops: information words of k bits to code words of n bits and back, from the
// input's position to its end, through buffers of CodecBufferSize words; the output buffer's
// last words are written on every exit. Words are read, coded and written in runs of a few tens
// of kilobytes (CodeRunBits); a long input is coded on two threads, the second with the code's
// parallel copy, in runs of up to LongInputRunBits: while a run is coded, the next one is read and
// the one before is written on a third thread. The bytes written and every error are those of coding word by word. Without
// hooks they run to the end of the input. True when the input was coded to its end, false when a
// stop ended the loop (the run it met dropped).
bool EncodeBlocks(TStream& input, TStream& output, TCode& code, const TStopCheck& stop = {},
                  const TBlockDone& done = {});
bool DecodeBlocks(TStream& input, TStream& output, TCode& code, const TStopCheck& stop = {},
                  const TBlockDone& done = {});

// What a decoding learns about single words beside the code's counts.
struct TWordWatch {
  // Words from this index on are decoded as any other but left out of the code's counts: the
  // zero-filled rest of a cut last word, and the padding bits after the last code word.
  int64_t CountedWords = INT64_MAX;
  // Called in increasing order with the index of each counted word beyond correction.
  std::function<void(int64_t word)> Beyond;
};
// DecodeBlocks that keeps the counts to the watch's words and names the words beyond correction;
// the bytes written are the same.
bool DecodeBlocks(TStream& input, TStream& output, TCode& code, const TWordWatch& watch,
                  const TStopCheck& stop = {}, const TBlockDone& done = {});
// The code words that carry the information of dataSize source bytes: ⌈8 · dataSize / k⌉.
int64_t CodeWordsFor(int64_t dataSize, int32_t k);

// The bare block stream, without header or code.
void EncodeStream(TStream* input, TStream* output, TCode* code);
void DecodeStream(TStream* input, TStream* output, TCode* code);

// Writing an encoded file: checks, header and code; the blocks follow with EncodeBlocks.
void WriteEncodedFileHead(TStream* input, TStream* output, TCode* code);

struct TChecksumTrailer;

struct TEncodedFileHead {
  CodecHeader Header;
  std::unique_ptr<TCode> Code;
  // The checksums of a checked file (version 1.1), read and checked with the head; none for 1.0.
  std::shared_ptr<const TChecksumTrailer> Trailer;
};
// Reading an encoded file: checks, header, version, code and, for a checked file, its trailer,
// leaving the input right after the code; the blocks follow with DecodeBlocks (a checked file's
// through TCheckedDecoding) and then FinishDecodedFile.
TEncodedFileHead ReadEncodedFileHead(TStream* input, TStream* output);
// Source bytes that the whole n-bit code words among blockBytes bytes of block stream restore, at
// most header.DataSize: fewer when the encoded file was cut short.
int64_t RestorableBytes(int64_t blockBytes, const CodecHeader& header, int32_t n, int32_t k);
// Cuts (or extends with zero bytes) the output to the stored source length.
void FinishDecodedFile(TStream& output, const CodecHeader& header);

// A whole encoded file in one call, for callers without a thread. DecodeFile reads both versions;
// DecodeCheckedFile (CheckedFile.h) also says what the checksums of a checked file found.
void EncodeFile(TStream* input, TStream* output, TCode* code);
void DecodeFile(TStream* input, TStream* output);
