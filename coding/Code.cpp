#include "coding/Code.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <utility>

#include "coding/CheckedFile.h"
#include "platform/ScopeExit.h"
#include "platform/Streaming.h"
#include "platform/Streams.h"
#include "platform/Threads.h"

int32_t TWord::Weight() const {
  int32_t weight = 0;
  for (int32_t j = 0; j < WordCount(); ++j) weight += PopCount32(Data()[j]);
  return weight;
}

void GetBits(const uint32_t* source, int64_t from, uint32_t* target, int32_t count) {
  if (count <= 0) return;
  const uint32_t* s = source + from / 32;
  const auto shift = static_cast<uint32_t>(from % 32);
  // The elements below the last, each at the same shift and none waiting on another. With a
  // shift, source element i + 1 holds bits of target element i, so reading it stays in range.
  const int32_t whole = (count - 1) / 32;
  if (shift == 0) {
    std::copy_n(s, whole, target);
  } else {
    // Two elements per step, 64 bits loaded and stored at once; the top bits come from the
    // element above the pair, which is at most the last one read below.
    int32_t i = 0;
    for (; i + 2 <= whole; i += 2) {
      uint64_t pair;
      std::memcpy(&pair, s + i, sizeof pair);
      pair = pair >> shift | uint64_t{s[i + 2]} << (64 - shift);
      std::memcpy(target + i, &pair, sizeof pair);
    }
    if (i < whole) target[i] = s[i] >> shift | s[i + 1] << (32 - shift);
  }
  // The last element: the next source element is read only when bits of this one lie in it.
  const int32_t left = count - 32 * whole;
  uint32_t value = s[whole] >> shift;
  if (shift != 0 && static_cast<int32_t>(32 - shift) < left) value |= s[whole + 1] << (32 - shift);
  if (left < 32) value &= (uint32_t{1} << left) - 1;
  target[whole] = value;
}

void PutBits(const uint32_t* source, int32_t count, uint32_t* target, int64_t at) {
  uint32_t* t = target + at / 32;
  const auto shift = static_cast<uint32_t>(at % 32);
  for (int32_t left = count; left > 0; left -= 32, ++t) {
    uint32_t value = *source++;
    if (left < 32) value &= (uint32_t{1} << left) - 1;
    *t |= value << shift;
    if (shift != 0 && static_cast<int32_t>(32 - shift) < left) t[1] |= value >> (32 - shift);
  }
}

int PopCount32(uint32_t x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return static_cast<int>((x * 0x01010101u) >> 24);
}

int64_t CountOnesOfXorPortable(const uint32_t* a, const uint32_t* b, int64_t count) {
  int64_t ones = 0;
  for (int64_t i = 0; i < count; ++i) ones += PopCount32(a[i] ^ b[i]);
  return ones;
}

namespace {
using TCountOnesOfXor = int64_t (*)(const uint32_t*, const uint32_t*, int64_t);

// Release builds target processors without the bit-count instruction; this version is taken where
// the processor has it. Sanitised builds keep the portable one, as the code of RM does.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target("popcnt"))) int64_t CountOnesOfXorPopcnt(const uint32_t* a, const uint32_t* b, int64_t count) {
  int64_t ones = 0, i = 0;
  // Two 32-bit words per instruction.
  for (; i + 1 < count; i += 2)
    ones += __builtin_popcountll((uint64_t{a[i + 1] ^ b[i + 1]} << 32) | (a[i] ^ b[i]));
  if (i < count) ones += __builtin_popcount(a[i] ^ b[i]);
  return ones;
}

TCountOnesOfXor ChooseCountOnesOfXor() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") ? CountOnesOfXorPopcnt : CountOnesOfXorPortable;
}
#else
TCountOnesOfXor ChooseCountOnesOfXor() { return CountOnesOfXorPortable; }
#endif

}  // namespace

int64_t CountOnesOfXor(const uint32_t* a, const uint32_t* b, int64_t count) {
  static const TCountOnesOfXor chosen = ChooseCountOnesOfXor();
  return chosen(a, b, count);
}

int ByteArrayWeight(const void* bytes, int32_t bitCount) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  const int32_t whole = bitCount / 8;
  int weight = 0;
  for (int32_t j = 0; j < whole; ++j) weight += PopCount32(p[j]);
  const int32_t rest = bitCount % 8;
  if (rest != 0) weight += PopCount32(p[whole] & ((1u << rest) - 1));
  return weight;
}

int ScalarProduct(const TWord& a, const TWord& b) {
  if (a.BitCount() != b.BitCount()) throw EWord(SWordSizeMismatch);
  uint32_t parity = 0;
  for (int32_t j = 0; j < a.WordCount(); ++j) parity ^= a.Data()[j] & b.Data()[j];
  // The parity of the AND over all words equals the parity of the XOR of its words.
  return PopCount32(parity) & 1;
}

TCode* TCodeClassInfo::CreateCode(TComponent* owner) const {
  return static_cast<TCode*>(Create(owner));
}

TDecodeStats& TDecodeStats::operator+=(const TDecodeStats& other) {
  CorrectedWords += other.CorrectedWords;
  CorrectedBits += other.CorrectedBits;
  BeyondWords += other.BeyondWords;
  return *this;
}

TCode::TCode(TComponent* owner) : TComponent(owner) {}

const TCodeClassInfo& TCode::Class() {
  static const TCodeClassInfo info = [] {
    TCodeClassInfo i;
    i.Name = "TCode";
    i.Parent = &TComponent::Class();
    i.GetName = &TCode::GetName;
    return i;
  }();
  return info;
}

bool TCode::IsConfigurable() { return false; }

int TCode::GetMinDistance() {
  if (MinDistance != 0) return MinDistance;
  TWord information(GetInfoLength());
  // The last information word tried goes to the debug output, also when encoding fails.
  const TScopeExit report([&information] { OutputDebugString(information.ToString()); });
  TWord codeWord(GetCodeLength());
  int32_t minimum = GetCodeLength();
  try {
    for (;;) {
      information.Increment();
      Encode(information, codeWord);
      minimum = std::min(minimum, codeWord.Weight());
    }
  } catch (const EIntOverflow&) {
    MinDistance = minimum;
  }
  return MinDistance;
}

std::string TCode::GetDescription() { return SEmptyDescription; }
int TCode::GetInfoLength() { throw EAbstractError(); }
int TCode::GetCodeLength() { throw EAbstractError(); }
std::string TCode::GetFullName() { return CodeClass().GetName(); }
std::string TCode::GetName() { return SCodeNameSample; }
bool TCode::Configure(TWindowHandle) { return false; }
void TCode::Decode(const TWord&, TWord&) { throw EAbstractError(); }
void TCode::Encode(const TWord&, TWord&) { throw EAbstractError(); }

void CodeRunByWords(const uint32_t* in, int32_t inLength, uint32_t* out, int32_t outLength, int32_t first,
                    int32_t count, const std::function<void(const TWord&, TWord&)>& codeWord) {
  TWord source(inLength), target(outLength);
  for (int32_t j = first; j < count; ++j) {
    GetBits(in, int64_t{j} * inLength, source.Data(), inLength);
    codeWord(source, target);
    PutBits(target.Data(), outLength, out, int64_t{j} * outLength);
  }
}

void TCode::EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count) {
  std::fill_n(codeWords, (int64_t{count} * GetCodeLength() + 31) / 32, 0u);
  CodeRunByWords(information, GetInfoLength(), codeWords, GetCodeLength(), 0, count,
                 [this](const TWord& u, TWord& c) { Encode(u, c); });
}

void TCode::DecodeRun(const uint32_t* received, uint32_t* information, int32_t count) {
  std::fill_n(information, (int64_t{count} * GetInfoLength() + 31) / 32, 0u);
  CodeRunByWords(received, GetCodeLength(), information, GetInfoLength(), 0, count,
                 [this](const TWord& y, TWord& u) { Decode(y, u); });
}

std::unique_ptr<TCode> TCode::CreateParallelCopy() { return nullptr; }

std::unique_ptr<TCode> TCode::StreamedCopy() {
  TMemoryStream stream;
  WriteCode(stream, *this);
  stream.SetPosition(0);
  return ReadCode(stream);
}

namespace {
std::map<const TClassInfo*, TConfigDialog>& ConfigDialogs() {
  static std::map<const TClassInfo*, TConfigDialog> dialogs;
  return dialogs;
}
}  // namespace

void SetConfigDialog(const TClassInfo& cls, TConfigDialog dialog) {
  if (dialog)
    ConfigDialogs()[&cls] = std::move(dialog);
  else
    ConfigDialogs().erase(&cls);
}

bool ShowConfigDialog(TCode& code, TWindowHandle parent) {
  const auto found = ConfigDialogs().find(&code.ClassType());
  return found != ConfigDialogs().end() && found->second(code, parent);
}

void TCodeList::Add(TCodeClass cls) {
  if (std::find(Items.begin(), Items.end(), cls) == Items.end()) Items.push_back(cls);
}

void TCodeList::Remove(TCodeClass cls) {
  Items.erase(std::remove(Items.begin(), Items.end(), cls), Items.end());
}

void TCodeList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(SListIndexError, index));
}

TCodeClass TCodeList::ClassAt(int index) const {
  CheckIndex(index);
  return Items[static_cast<size_t>(index)];
}

std::string TCodeList::ClassNameAt(int index) const { return ClassAt(index)->Name; }
std::string TCodeList::CodeNameAt(int index) const { return ClassAt(index)->GetName(); }

TCodeList* CodeList = nullptr;

void RegisterCode(TCodeClass cls) {
  CodeList->Add(cls);
  try {
    RegisterClass(*cls);
  } catch (...) {
    CodeList->Remove(cls);
    throw;
  }
}

void UnregisterCode(TCodeClass cls) {
  UnRegisterClass(*cls);
  CodeList->Remove(cls);
}

int TCodeListViewer::Count() const { return CodeList->Count(); }
std::string TCodeListViewer::ClassNameAt(int index) const { return CodeList->ClassNameAt(index); }
std::string TCodeListViewer::CodeNameAt(int index) const { return CodeList->CodeNameAt(index); }

int TCodeListViewer::IndexOfClassName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (ClassNameAt(i) == name) return i;
  return -1;
}

void InitializeCode() { CodeList = new TCodeList; }

void FinalizeCode() {
  delete CodeList;
  CodeList = nullptr;
}

// ---- block buffers ----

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

// ---- encoded files and stream coding ----

void CheckEncodeArgs(TStream* input, TStream* output, TCode* code) {
  if (code == nullptr) throw EEncoder(SNoCode);
  if (input == nullptr) throw EEncoder(SNoInputStream);
  if (output == nullptr) throw EEncoder(SNoOutputStream);
}

void CheckDecodeArgs(TStream* input, TStream* output, bool codeGiven) {
  if (!codeGiven) throw EDecoder(SNoCode);
  if (input == nullptr) throw EDecoder(SNoInputStream);
  if (output == nullptr) throw EDecoder(SNoOutputStream);
}

void WriteCodecHeader(TStream& input, TStream& output, uint32_t version) {
  const int64_t size = input.Size() - input.Position();
  if (size < 0 || size > MaxSourceSize) throw EEncoder(Format(SSourceTooLarge, static_cast<long long>(size)));
  uint8_t bytes[CodecHeaderSize];
  StoreLE32(bytes, version);
  StoreLE32(bytes + 4, static_cast<uint32_t>(size));
  output.WriteBuffer(bytes, CodecHeaderSize);
}

CodecHeader ReadCodecHeader(TStream& input) {
  uint8_t bytes[CodecHeaderSize] = {};
  input.Read(bytes, CodecHeaderSize);
  return {LoadLE32(bytes), LoadLE32(bytes + 4)};
}

void CheckCodecVersion(const CodecHeader& header) {
  if (header.Version != CodecVersion && header.Version != CheckedCodecVersion)
    throw EDecoder(Format(SUnknownCodecVersion, static_cast<int>(header.Version >> 16),
                          static_cast<int>(header.Version & 0xFFFF)));
}

void WriteCode(TStream& output, TCode& code) { WriteComponentToStream(output, code); }

std::unique_ptr<TCode> ReadCode(TStream& input) { return ReadCode(input, {}); }

std::unique_ptr<TCode> ReadCode(TStream& input, const std::function<void(const TClassInfo&)>& checkClass) {
  // Registration also enters a code's ancestors, which are not codes; refuse them, and abstract
  // codes, before anything is made.
  auto checkCode = [&checkClass](const TClassInfo& cls) {
    if (!cls.InheritsFrom(TCode::Class()) || !cls.Create)
      throw EDecoder(Format(SNotACode, cls.Name.c_str()));
    if (checkClass) checkClass(cls);
  };
  std::unique_ptr<TComponent> component = ReadComponentFromStream(input, checkCode);
  auto* code = dynamic_cast<TCode*>(component.get());
  if (code == nullptr) throw EDecoder(Format(SNotACode, component->ClassName().c_str()));
  component.release();
  return std::unique_ptr<TCode>(code);
}

std::unique_ptr<TCode> CopyCode(TCode& code) {
  TMemoryStream stream;
  WriteCode(stream, code);
  stream.SetPosition(0);
  return ReadCode(stream);
}

namespace {
thread_local const TStopCheck* RunningStopCheck = nullptr;
}  // namespace

TStopScope::TStopScope(const TStopCheck* stop) : FPrevious(RunningStopCheck) {
  if (stop != nullptr && *stop) RunningStopCheck = stop;
}

TStopScope::~TStopScope() { RunningStopCheck = FPrevious; }

namespace {

// The smallest count of words whose bits fill whole 32-bit words on both sides.
int32_t AlignedWords(int32_t inLength, int32_t outLength) {
  return std::max(32 / std::gcd(inLength, 32), 32 / std::gcd(outLength, 32));
}

// Most words per run: an even number of aligned counts, so that runs, and the halves of a run,
// follow each other without shifting.
int32_t RunWords(int32_t inLength, int32_t outLength, int64_t runBits) {
  const int32_t unit = 2 * AlignedWords(inLength, outLength);
  const int64_t words = std::max<int64_t>(1, runBits / std::max(inLength, outLength));
  return static_cast<int32_t>((words + unit - 1) / unit * unit);
}

class TRunCoder {
public:
  TRunCoder(TCode& code, bool encoding)
      : InLength(encoding ? code.GetInfoLength() : code.GetCodeLength()),
        OutLength(encoding ? code.GetCodeLength() : code.GetInfoLength()),
        FCode(code),
        FEncoding(encoding) {}

  const int32_t InLength, OutLength;

  // Takes a parallel copy of the code and a helper thread for a long input.
  void UseTwoThreads() {
    FCopy = FCode.CreateParallelCopy();
    if (FCopy) FHelper = std::make_unique<THelperThread>();
  }

  // Codes count words of the input run into the output run; on two threads when there are any.
  // meanwhile runs on this thread once its own words are coded, while the helper may still be
  // coding the rest (for a long input it reads the next run); a failed run skips it.
  void Code(const uint32_t* in, uint32_t* out, int32_t count, const std::function<void()>& meanwhile) {
    using TClock = std::chrono::steady_clock;
    // This thread's words end on whole 32-bit words on both sides.
    const int32_t unit = AlignedWords(InLength, OutLength);
    const auto own = static_cast<int32_t>(count * (1 - FHelperShare)) / unit * unit;
    if (!FHelper || own == 0 || own == count) {
      CodeOn(FCode, in, out, count);
      meanwhile();
      return;
    }
    double helperSeconds = 0;
    // The helper polls the loop's stop check too, so a stop does not wait for its long words.
    FHelper->Post([&, own, stop = RunningStopCheck] {
      const TStopScope scope(stop);
      const auto started = TClock::now();
      CodeOn(*FCopy, in + int64_t{own} * InLength / 32, out + int64_t{own} * OutLength / 32, count - own);
      helperSeconds = std::chrono::duration<double>(TClock::now() - started).count();
    });
    std::exception_ptr error;
    const auto started = TClock::now();
    double ownSeconds = 0, meanwhileSeconds = 0;
    try {
      CodeOn(FCode, in, out, own);
      const auto coded = TClock::now();
      meanwhile();
      ownSeconds = std::chrono::duration<double>(coded - started).count();
      meanwhileSeconds = std::chrono::duration<double>(TClock::now() - coded).count();
    } catch (...) {
      error = std::current_exception();
    }
    FHelper->Wait();
    // The copy's counts join the code's at once, so that a failed run can be counted again.
    FCode.DecodeStats += FCopy->DecodeStats;
    FCopy->DecodeStats = {};
    if (error) std::rethrow_exception(error);
    Balance(own, count - own, ownSeconds, helperSeconds, meanwhileSeconds);
  }

  bool HasHelper() const { return FHelper != nullptr; }
  int32_t RunWordsFor(int64_t runBits) const { return RunWords(InLength, OutLength, runBits); }
  int32_t FirstRunWords() const { return 2 * AlignedWords(InLength, OutLength); }

private:
  void CodeOn(TCode& code, const uint32_t* in, uint32_t* out, int32_t count) const {
    if (FEncoding)
      code.EncodeRun(in, out, count);
    else
      code.DecodeRun(in, out, count);
  }

  // Moves the helper's share of the next run towards the one at which both threads finish
  // together, this thread also doing the work of meanwhile. Which words go where never changes
  // the output, only how soon it is ready.
  void Balance(int32_t own, int32_t helped, double ownSeconds, double helperSeconds, double meanwhileSeconds) {
    constexpr double MinSeconds = 200e-6;  // shorter runs time too coarsely to steer by
    if (ownSeconds + helperSeconds < MinSeconds) return;
    const double ownPerWord = ownSeconds / own, helperPerWord = helperSeconds / helped;
    const double count = own + helped;
    const double share = (count * ownPerWord + meanwhileSeconds) / (count * (ownPerWord + helperPerWord));
    FHelperShare = std::clamp((FHelperShare + share) / 2, 0.25, 0.9);
  }

  TCode& FCode;
  const bool FEncoding;
  std::unique_ptr<TCode> FCopy;
  std::unique_ptr<THelperThread> FHelper;
  double FHelperShare = 0.5;  // of the words of a run, coded by the helper
};

// The array of a run, left uninitialised: runs are read and coded whole, and a long input's arrays
// are sized for its longest runs, so clearing them would cost more than coding a short input.
class TRunArray {
public:
  explicit TRunArray(size_t size) : FData(size == 0 ? nullptr : std::make_unique_for_overwrite<uint32_t[]>(size)) {}
  bool Empty() const { return FData == nullptr; }
  uint32_t* Data() { return FData.get(); }
  const uint32_t* Data() const { return FData.get(); }

private:
  std::unique_ptr<uint32_t[]> FData;
};

// Reads the input's runs. For a long input the next run is read while the helper still codes
// its part of the current one: the runs alternate between two arrays, and an error of reading
// ahead is raised when that run is asked for, where the single-threaded loop would meet it.
class TRunReader {
public:
  TRunReader(TInBuf& inBuf, size_t runSize, bool ahead)
      : FInBuf(inBuf), FRuns{TRunArray(runSize), TRunArray(ahead ? runSize : 0)} {}

  // Makes the next run of up to `words` 32-bit words current; returns its bits, 0 at the end.
  int64_t Next(int64_t words) {
    if (!FAhead) return FInBuf.ReadRun(FRuns[FCurrent].Data(), words);
    FAhead = false;
    FCurrent ^= 1;
    if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
    return FAheadBits;
  }

  // Reads the run after the current one into the other array.
  void ReadAhead(int64_t words) {
    try {
      FAheadBits = FInBuf.ReadRun(FRuns[FCurrent ^ 1].Data(), words);
    } catch (...) {
      FError = std::current_exception();
    }
    FAhead = true;
  }

  bool CanReadAhead() const { return !FRuns[1].Empty(); }
  const uint32_t* Current() const { return FRuns[FCurrent].Data(); }

private:
  TInBuf& FInBuf;
  TRunArray FRuns[2];
  size_t FCurrent = 0;
  bool FAhead = false;
  int64_t FAheadBits = 0;
  std::exception_ptr FError;
};

// Writes the coded runs into the output buffer and reports each one done once it is written.
// For a long input it writes on a thread of its own, so that writing one run overlaps reading
// and coding the next: the runs alternate between two output arrays, and Finish waits for the
// run being written before the next is handed over.
class TRunWriter {
public:
  TRunWriter(TOutBuf& outBuf, const TBlockDone& done, size_t runSize, bool ownThread)
      : FOutBuf(outBuf), FDone(done), FRuns{TRunArray(runSize), TRunArray(ownThread ? runSize : 0)} {
    if (ownThread) FThread = std::make_unique<THelperThread>();
  }

  bool OwnThread() const { return FThread != nullptr; }
  // The array to code the next run into: never the one being written.
  uint32_t* Free() { return FRuns[FFree].Data(); }

  // The run in Free(): bits of output, inBits of input consumed (for the progress hook).
  void Write(int64_t bits, int64_t inBits) {
    const uint32_t* run = Free();
    if (!FThread) {
      FOutBuf.WriteRun(run, bits);
      if (FDone) FDone(inBits);
      return;
    }
    FThread->Post([this, run, bits] { FOutBuf.WriteRun(run, bits); });
    FPendingBits = inBits;
    FFree ^= 1;
  }

  // Waits for the run being written and reports it done; its write error, if any, is raised.
  void Finish() {
    if (FPendingBits < 0) return;
    const int64_t bits = std::exchange(FPendingBits, -1);
    FThread->Wait();
    if (FDone) FDone(bits);
  }

private:
  TOutBuf& FOutBuf;
  const TBlockDone& FDone;
  TRunArray FRuns[2];
  size_t FFree = 0;
  int64_t FPendingBits = -1;
  std::unique_ptr<THelperThread> FThread;
};

// After a decoded run of `count` words, the first of them word `first` of the stream: leaves in
// the code's counts only the words the watch counts (a run past its limit is counted again over
// its counted words alone), and names each counted word beyond correction, found by decoding the
// run's words one at a time again when the run had any. The words written are not touched.
void WatchRun(TCode& code, const TWordWatch& watch, const TDecodeStats& before, const uint32_t* in,
              int64_t first, int32_t count) {
  const int32_t n = code.GetCodeLength(), k = code.GetInfoLength();
  const auto counted = static_cast<int32_t>(std::clamp<int64_t>(watch.CountedWords - first, 0, count));
  if (counted < count) {
    code.DecodeStats = before;
    if (counted > 0) {
      std::vector<uint32_t> scratch(static_cast<size_t>((int64_t{counted} * k + 31) / 32));
      code.DecodeRun(in, scratch.data(), counted);
    }
  }
  if (!watch.Beyond || code.DecodeStats.BeyondWords == before.BeyondWords) return;
  const TDecodeStats after = code.DecodeStats;
  TWord source(n), target(k);
  for (int32_t j = 0; j < counted; ++j) {
    GetBits(in, int64_t{j} * n, source.Data(), n);
    const int64_t beyond = code.DecodeStats.BeyondWords;
    code.Decode(source, target);
    if (code.DecodeStats.BeyondWords != beyond) watch.Beyond(first + j);
  }
  code.DecodeStats = after;
}

// WatchRun, false when a stop request reached into it: the run is then dropped with its counts.
bool WatchedRun(TCode& code, const TWordWatch& watch, const TDecodeStats& before, const uint32_t* in, int64_t first,
                int32_t count) {
  try {
    WatchRun(code, watch, before, in, first, count);
  } catch (const ECodingStopped&) {
    code.DecodeStats = before;
    return false;
  }
  return true;
}

// Codes words one at a time, each as a run of one (a word is a run aligned on its own); a word
// whose run fails is coded again by Encode / Decode as in CodeBlocks.
bool CodeLongWords(TInBuf& inBuf, TOutBuf& outBuf, TCode& code, bool encoding, const TStopCheck& stop,
                   const TBlockDone& done, const TWordWatch* watch) {
  const int32_t inLength = encoding ? code.GetInfoLength() : code.GetCodeLength();
  const int32_t outLength = encoding ? code.GetCodeLength() : code.GetInfoLength();
  TWord source(inLength), target(outLength);
  const TStopScope scope(stop);
  for (int64_t index = 0; inBuf.ReadWord(source); ++index) {
    if (stop && stop()) return false;
    const TDecodeStats counted = code.DecodeStats;
    try {
      if (encoding)
        code.EncodeRun(source.Data(), target.Data(), 1);
      else
        code.DecodeRun(source.Data(), target.Data(), 1);
    } catch (const ECodingStopped&) {
      code.DecodeStats = counted;
      return false;
    } catch (...) {
      code.DecodeStats = counted;
      try {
        if (encoding)
          code.Encode(source, target);
        else
          code.Decode(source, target);
      } catch (const ECodingStopped&) {
        return false;
      }
      outBuf.WriteWord(target);
      throw;
    }
    if (watch && !WatchedRun(code, *watch, counted, source.Data(), index, 1)) return false;
    outBuf.WriteWord(target);
    if (done) done(inLength);
  }
  return true;
}

// Reads runs of words, codes them and writes them. Runs start short and double while they take
// little time, so a slow code still sees the stop request and reports progress often. When a
// run fails, it is coded again word by word, so the words before the failing one are written and
// the error is the one the word loop gives. The output buffer is declared before the writer, so
// that the writer's thread ends first and the buffer's last words are written after it.
//
// A long input is written on the writer's thread: run i is coded while run i − 1 is being
// written, and only then are run i − 1 reported done and the stop check asked about run i, in the
// order of the single-threaded loop. A stop, or a failure, drops run i as that loop would. Run
// i + 1 is read while the helper thread codes its part of run i; a read error is raised only after
// run i is written, as that loop would raise it.
bool CodeBlocks(TStream& input, TStream& output, TCode& code, bool encoding, const TStopCheck& stop,
                const TBlockDone& done, const TWordWatch* watch = nullptr) {
  constexpr auto ShortRun = std::chrono::milliseconds(5);
  // From here PollStop answers to the loop's stop check, also while the parallel copy is built.
  const TStopScope scope(stop);
  TRunCoder coder(code, encoding);
  const int32_t inLength = coder.InLength, outLength = coder.OutLength;
  TInBuf inBuf(&input, CodecBufferSize);
  if (int64_t{coder.FirstRunWords()} * std::max(inLength, outLength) > MaxAlignedRunBits) {
    TOutBuf outBuf(&output, CodecBufferSize);
    return CodeLongWords(inBuf, outBuf, code, encoding, stop, done, watch);
  }
  const bool longInput = inBuf.Remaining * 8 > ParallelRuns * int64_t{coder.RunWordsFor(CodeRunBits)} * inLength;
  if (longInput) {
    // Copying a long code builds it anew, which can take a second.
    try {
      coder.UseTwoThreads();
    } catch (const ECodingStopped&) {
      return false;
    }
  }
  // Threads hand over fewer, longer runs of a long input.
  const int32_t maxWords = coder.RunWordsFor(longInput ? LongInputRunBits : CodeRunBits);
  TRunReader reader(inBuf, static_cast<size_t>(int64_t{maxWords} * inLength / 32), coder.HasHelper());
  TOutBuf outBuf(&output, CodecBufferSize);
  TRunWriter writer(outBuf, done, static_cast<size_t>(int64_t{maxWords} * outLength / 32), longInput);
  int32_t words = std::min(maxWords, coder.FirstRunWords());
  for (int64_t first = 0;; ) {
    int64_t bits = 0;
    try {
      bits = reader.Next(int64_t{words} * inLength / 32);
    } catch (...) {
      // The run before was written before this read in the single-threaded loop: its error wins.
      writer.Finish();
      throw;
    }
    if (bits == 0) break;
    if (!writer.OwnThread() && stop && stop()) return false;
    const uint32_t* in = reader.Current();
    const auto count = static_cast<int32_t>((bits + inLength - 1) / inLength);
    const auto started = std::chrono::steady_clock::now();
    const TDecodeStats counted = code.DecodeStats;
    bool stopped = false;
    std::exception_ptr failure;
    try {
      // A run read ahead has the length of this one: a run that proves quick doubles the one
      // after that.
      coder.Code(in, writer.Free(), count, [&] {
        if (reader.CanReadAhead()) reader.ReadAhead(int64_t{words} * inLength / 32);
      });
    } catch (const ECodingStopped&) {
      stopped = true;
    } catch (...) {
      failure = std::current_exception();
    }
    if (writer.OwnThread()) {
      writer.Finish();
      if (!stopped && stop) stopped = stop();
    }
    if (stopped) {
      code.DecodeStats = counted;
      return false;
    }
    if (failure) {
      // The words before the failing one are decoded again, and counted once.
      code.DecodeStats = counted;
      TWord source(inLength), target(outLength);
      try {
        for (int32_t j = 0; j < count; ++j) {
          GetBits(in, int64_t{j} * inLength, source.Data(), inLength);
          if (encoding)
            code.Encode(source, target);
          else
            code.Decode(source, target);
          outBuf.WriteWord(target);
        }
      } catch (const ECodingStopped&) {
        return false;
      }
      std::rethrow_exception(failure);
    }
    if (words < maxWords && std::chrono::steady_clock::now() - started < ShortRun)
      words = std::min(maxWords, 2 * words);
    if (watch && !WatchedRun(code, *watch, counted, in, first, count)) return false;
    first += count;
    writer.Write(int64_t{count} * outLength, int64_t{count} * inLength);
  }
  writer.Finish();
  return true;
}
}  // namespace

void PollStop() {
  const TStopCheck* stop = RunningStopCheck;
  if (stop != nullptr && (*stop)()) throw ECodingStopped(SCodingStopped);
}

bool EncodeBlocks(TStream& input, TStream& output, TCode& code, const TStopCheck& stop,
                  const TBlockDone& done) {
  return CodeBlocks(input, output, code, true, stop, done);
}

bool DecodeBlocks(TStream& input, TStream& output, TCode& code, const TStopCheck& stop,
                  const TBlockDone& done) {
  return CodeBlocks(input, output, code, false, stop, done);
}

bool DecodeBlocks(TStream& input, TStream& output, TCode& code, const TWordWatch& watch, const TStopCheck& stop,
                  const TBlockDone& done) {
  return CodeBlocks(input, output, code, false, stop, done, &watch);
}

int64_t CodeWordsFor(int64_t dataSize, int32_t k) { return (8 * dataSize + k - 1) / k; }

void EncodeStream(TStream* input, TStream* output, TCode* code) {
  CheckEncodeArgs(input, output, code);
  EncodeBlocks(*input, *output, *code);
}

void DecodeStream(TStream* input, TStream* output, TCode* code) {
  CheckDecodeArgs(input, output, code != nullptr);
  DecodeBlocks(*input, *output, *code);
}

void WriteEncodedFileHead(TStream* input, TStream* output, TCode* code) {
  CheckEncodeArgs(input, output, code);
  WriteCodecHeader(*input, *output);
  WriteCode(*output, *code);
}

TEncodedFileHead ReadEncodedFileHead(TStream* input, TStream* output) {
  CheckDecodeArgs(input, output, true);
  TEncodedFileHead head;
  head.Header = ReadCodecHeader(*input);
  CheckCodecVersion(head.Header);
  head.Code = ReadCode(*input);
  if (head.Header.Version == CheckedCodecVersion)
    head.Trailer = std::make_shared<const TChecksumTrailer>(
        ReadChecksumTrailer(*input, head.Header, head.Code->GetCodeLength(), head.Code->GetInfoLength()));
  return head;
}

int64_t RestorableBytes(int64_t blockBytes, const CodecHeader& header, int32_t n, int32_t k) {
  const int64_t words = std::max<int64_t>(0, blockBytes) * 8 / n;
  return std::min<int64_t>(header.DataSize, words * k / 8);
}

void FinishDecodedFile(TStream& output, const CodecHeader& header) { output.SetSize(header.DataSize); }

void EncodeFile(TStream* input, TStream* output, TCode* code) {
  WriteEncodedFileHead(input, output, code);
  EncodeBlocks(*input, *output, *code);
}

void DecodeFile(TStream* input, TStream* output) { DecodeCheckedFile(input, output); }
