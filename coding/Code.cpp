#include "coding/Code.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <map>
#include <memory>

#include "platform/ScopeExit.h"
#include "platform/Streaming.h"
#include "platform/Streams.h"

int32_t TWord::Weight() const {
  int32_t weight = 0;
  for (int32_t j = 0; j < WordCount(); ++j) weight += PopCount32(Data()[j]);
  return weight;
}

int PopCount32(uint32_t x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return static_cast<int>((x * 0x01010101u) >> 24);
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
    if (WordFreeBits == 0) {
      if (FreeBits > 0) {
        ++Current;
        WordFreeBits = 32;
      } else {
        Flush();
      }
    }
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

void WriteCodecHeader(TStream& input, TStream& output) {
  const int64_t size = input.Size() - input.Position();
  if (size < 0 || size > MaxSourceSize) throw EEncoder(Format(SSourceTooLarge, static_cast<long long>(size)));
  uint8_t bytes[CodecHeaderSize];
  StoreLE32(bytes, CodecVersion);
  StoreLE32(bytes + 4, static_cast<uint32_t>(size));
  output.WriteBuffer(bytes, CodecHeaderSize);
}

CodecHeader ReadCodecHeader(TStream& input) {
  uint8_t bytes[CodecHeaderSize] = {};
  input.Read(bytes, CodecHeaderSize);
  return {LoadLE32(bytes), LoadLE32(bytes + 4)};
}

void CheckCodecVersion(const CodecHeader& header) {
  if (header.Version != CodecVersion)
    throw EDecoder(Format(SUnknownCodecVersion, static_cast<int>(header.Version >> 16),
                          static_cast<int>(header.Version & 0xFFFF)));
}

void WriteCode(TStream& output, TCode& code) { WriteComponentToStream(output, code); }

std::unique_ptr<TCode> ReadCode(TStream& input) {
  // Registration also enters a code's ancestors, which are not codes; refuse them, and abstract
  // codes, before anything is made.
  auto checkClass = [](const TClassInfo& cls) {
    if (!cls.InheritsFrom(TCode::Class()) || !cls.Create)
      throw EDecoder(Format(SNotACode, cls.Name.c_str()));
  };
  std::unique_ptr<TComponent> component = ReadComponentFromStream(input, checkClass);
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

// Makes a block loop's stop check the one PollStop reads on this thread, for the loop's lifetime.
class TStopScope {
public:
  explicit TStopScope(const TStopCheck& stop) : FPrevious(RunningStopCheck) {
    if (stop) RunningStopCheck = &stop;
  }
  ~TStopScope() { RunningStopCheck = FPrevious; }
  TStopScope(const TStopScope&) = delete;
  TStopScope& operator=(const TStopScope&) = delete;

private:
  const TStopCheck* FPrevious;
};

// Reads words of inLength bits, codes each into a word of outLength bits and writes it. The
// output buffer is declared last so that it is freed, and its last words written, first.
template <class CodeFn>
bool CodeBlocks(TStream& input, TStream& output, int32_t inLength, int32_t outLength,
                const TStopCheck& stop, const TBlockDone& done, CodeFn codeWord) {
  TWord in(inLength);
  TWord out(outLength);
  TInBuf inBuf(&input, CodecBufferSize);
  TOutBuf outBuf(&output, CodecBufferSize);
  const TStopScope scope(stop);
  while (inBuf.ReadWord(in)) {
    if (stop && stop()) return false;
    try {
      codeWord(in, out);
    } catch (const ECodingStopped&) {
      return false;
    }
    outBuf.WriteWord(out);
    if (done) done(inLength);
  }
  return true;
}
}  // namespace

void PollStop() {
  const TStopCheck* stop = RunningStopCheck;
  if (stop != nullptr && (*stop)()) throw ECodingStopped(SCodingStopped);
}

bool EncodeBlocks(TStream& input, TStream& output, TCode& code, const TStopCheck& stop,
                  const TBlockDone& done) {
  return CodeBlocks(input, output, code.GetInfoLength(), code.GetCodeLength(), stop, done,
                    [&code](const TWord& information, TWord& codeWord) { code.Encode(information, codeWord); });
}

bool DecodeBlocks(TStream& input, TStream& output, TCode& code, const TStopCheck& stop,
                  const TBlockDone& done) {
  return CodeBlocks(input, output, code.GetCodeLength(), code.GetInfoLength(), stop, done,
                    [&code](const TWord& received, TWord& information) { code.Decode(received, information); });
}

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

void DecodeFile(TStream* input, TStream* output) {
  TEncodedFileHead head = ReadEncodedFileHead(input, output);
  DecodeBlocks(*input, *output, *head.Code);
  FinishDecodedFile(*output, head.Header);
}
