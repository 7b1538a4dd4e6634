#include "codes/Interleaved.h"

#include <algorithm>
#include <bit>

#include "codes/BCH.h"
#include "coding/BitTranspose.h"
#include "coding/PackedBits.h"
#include "coding/DecodeTrace.h"
#include "coding/EncodedFile.h"
#include "coding/Registry.h"
#include "platform/ScopeExit.h"
#include "platform/Streaming.h"
#include "platform/Streams.h"

namespace {

// The runs are de-interleaved this many bits of code words at a time (at least one code word), so
// the working storage stays small however long the run is.
constexpr int64_t ChunkBits = int64_t{1} << 21;

// The inner code words of `words` code words, packed from bit 0 (D words of innerN bits each per
// code word), interleaved into `out` from bit `at` on, whose bits there must be zero: each code
// word is the D × innerN matrix of its inner words transposed.
void Interleave(const uint32_t* inner, int32_t words, int32_t depth, int32_t innerN, uint32_t* out, int64_t at) {
  const int64_t n = int64_t{depth} * innerN;
  if (depth == 1) {
    PutBits(inner, static_cast<int32_t>(words * n), out, at);
    return;
  }
  for (int32_t w = 0; w < words; ++w) TransposeBits(inner, w * n, innerN, depth, innerN, out, at + w * n, depth);
}

// The reverse: `words` code words of `in` from bit `from` on into their inner words, packed from
// bit 0 of `inner`, whose bits must be zero.
void Deinterleave(const uint32_t* in, int64_t from, int32_t words, int32_t depth, int32_t innerN, uint32_t* inner) {
  const int64_t n = int64_t{depth} * innerN;
  if (depth == 1) {
    GetBits(in, from, inner, static_cast<int32_t>(words * n));
    return;
  }
  for (int32_t w = 0; w < words; ++w) TransposeBits(in, from + w * n, depth, innerN, depth, inner, w * n, innerN);
}

size_t StorageWords(int64_t bits) { return static_cast<size_t>((bits + 31) / 32); }

}  // namespace

const TCodeClassInfo& TInterleavedCode::Class() {
  static const TCodeClassInfo info = MakeCodeClassInfo<TInterleavedCode>(
      "TInterleavedCode", TCode::Class(),
      {TPropInfo{"Depth", [](const TComponent& c) { return static_cast<const TInterleavedCode&>(c).GetDepth(); },
                 [](TComponent& c, int32_t v) { static_cast<TInterleavedCode&>(c).SetDepth(v); },
                 InterleaveDefaultDepth}});
  return info;
}

TInterleavedCode::TInterleavedCode(TComponent* owner) : TCode(owner) {
  SetParts(InterleaveDefaultDepth, std::make_unique<TBCHCode>(nullptr));
}

TInterleavedCode::~TInterleavedCode() = default;

void TInterleavedCode::CheckParts(int32_t depth, TCode* inner) {
  if (inner == nullptr) throw EInterleavedCode(SInterleavedNoInner);
  if (inner->InheritsFrom(Class())) throw EInterleavedCode(SInterleavedNested);
  if (depth < 1 || depth > InterleaveMaxDepth) throw EInterleavedCode(Format(SInterleavedBadDepth, depth, InterleaveMaxDepth));
  const int32_t innerN = inner->GetCodeLength();
  const int64_t bits = int64_t{depth} * innerN;
  if (bits > InterleaveMaxBits)
    throw EInterleavedCode(Format(SInterleavedTooLong, depth, innerN, static_cast<long long>(bits),
                                  static_cast<long long>(InterleaveMaxBits)));
}

int32_t TInterleavedCode::GetDepth() const { return FDepth; }

void TInterleavedCode::SetDepth(int32_t depth) {
  CheckParts(depth, FInner.get());
  FDepth = depth;
  MinDistance = 0;
}

TCode& TInterleavedCode::GetInner() const { return *FInner; }

void TInterleavedCode::SetInner(std::unique_ptr<TCode> inner) { SetParts(FDepth, std::move(inner)); }

void TInterleavedCode::SetParts(int32_t depth, std::unique_ptr<TCode> inner) {
  CheckParts(depth, inner.get());
  const int32_t k = inner->GetInfoLength(), n = inner->GetCodeLength();
  auto info = std::make_unique<TWord>(k);
  auto code = std::make_unique<TWord>(n);
  // Nothing fails from here on.
  FInner = std::move(inner);
  FDepth = depth;
  FInnerK = k;
  FInnerN = n;
  FInnerInfo = std::move(info);
  FInnerCode = std::move(code);
  FRunInfo.clear();
  FRunCode.clear();
  MinDistance = 0;
}

void TInterleavedCode::SyncInner() {
  const int32_t k = FInner->GetInfoLength(), n = FInner->GetCodeLength();
  if (k == FInnerK && n == FInnerN) return;
  CheckParts(FDepth, FInner.get());
  FInnerInfo = std::make_unique<TWord>(k);
  FInnerCode = std::make_unique<TWord>(n);
  FInnerK = k;
  FInnerN = n;
}

int32_t TInterleavedCode::CorrectableErrors(TCode& code) {
  const std::string description = code.GetDescription();
  for (size_t at = description.find("t = "); at != std::string::npos; at = description.find("t = ", at + 1)) {
    if (at != 0 && description[at - 1] != '\n') continue;
    return std::max(0, std::atoi(description.c_str() + at + 4));
  }
  // Without the line the distance is found by trying every information word: small codes only.
  if (code.MinDistance == 0 && code.GetInfoLength() > 20) return 0;
  return std::max(0, (code.GetMinDistance() - 1) / 2);
}

int64_t TInterleavedCode::GuaranteedBurstBits() const { return int64_t{FDepth} * CorrectableErrors(*FInner); }

bool TInterleavedCode::IsConfigurable() { return true; }
int TInterleavedCode::GetMinDistance() { return FInner->GetMinDistance(); }

std::string TInterleavedCode::GetDescription() {
  const int32_t t = CorrectableErrors(*FInner);
  const int64_t burst = int64_t{FDepth} * t;
  const std::string format = TranslateText(CodeTextContext, SInterleavedDescription);
  std::string description =
      Format(format.c_str(), static_cast<long long>(GetCodeLength()), static_cast<long long>(GetInfoLength()),
             t, FDepth, static_cast<long long>(burst), static_cast<long long>(burst / 8),
             FInner->GetFullName().c_str());
  // The inner code's own lines below, indented.
  const std::string inner = FInner->GetDescription();
  for (size_t start = 0; start < inner.size();) {
    size_t end = inner.find("\r\n", start);
    if (end == std::string::npos) end = inner.size();
    description.append("\r\n    ").append(inner, start, end - start);
    start = end + 2;
  }
  return description;
}

int TInterleavedCode::GetInfoLength() { return FDepth * FInner->GetInfoLength(); }
int TInterleavedCode::GetCodeLength() { return FDepth * FInner->GetCodeLength(); }

std::string TInterleavedCode::GetFullName() {
  return Format(TranslateText(CodeTextContext, SInterleavedFullName).c_str(), FDepth, FInner->GetFullName().c_str());
}

std::string TInterleavedCode::GetName() { return TranslateText(CodeTextContext, SInterleavedName); }
bool TInterleavedCode::Configure(TWindowHandle parent) { return ShowConfigDialog(*this, parent); }

void TInterleavedCode::TakeInnerStats() {
  DecodeStats += FInner->DecodeStats;
  FInner->DecodeStats = {};
}

void TInterleavedCode::Encode(const TWord& information, TWord& codeWord) {
  SyncInner();
  if (information.BitCount() < GetInfoLength() || codeWord.BitCount() < GetCodeLength())
    throw EInterleavedCode(SInterleavedWordLength);
  codeWord.Clear();
  for (int32_t j = 0; j < FDepth; ++j) {
    GetBits(information.Data(), int64_t{j} * FInnerK, FInnerInfo->Data(), FInnerK);
    FInner->Encode(*FInnerInfo, *FInnerCode);
    for (int32_t i = 0; i < FInnerN; ++i)
      if (FInnerCode->GetBit(i)) codeWord.SetBit(i * FDepth + j, true);
  }
}

void TInterleavedCode::Decode(const TWord& received, TWord& information) {
  SyncInner();
  if (received.BitCount() < GetCodeLength() || information.BitCount() < GetInfoLength())
    throw EInterleavedCode(SInterleavedWordLength);
  // Counts a failed call left behind are not this word's.
  FInner->DecodeStats = {};
  information.Clear();
  if (DecodeObserver != nullptr) {
    DecodeObserver->Received(received);
    DecodeObserver->Interleaving(FDepth, FInnerN);
  }
  for (int32_t j = 0; j < FDepth; ++j) {
    FInnerCode->Clear();
    for (int32_t i = 0; i < FInnerN; ++i)
      if (received.GetBit(i * FDepth + j)) FInnerCode->SetBit(i, true);
    if (DecodeObserver == nullptr) {
      FInner->Decode(*FInnerCode, *FInnerInfo);
    } else {
      DecodeInnerObserved(j);
    }
    PutBits(FInnerInfo->Data(), FInnerK, information.Data(), int64_t{j} * FInnerK);
  }
  const TDecodeStats inner = FInner->DecodeStats;
  TakeInnerStats();
  if (DecodeObserver != nullptr)
    DecodeObserver->Decoded(nullptr, information,
                            inner.BeyondWords > 0 ? BeyondCorrection : static_cast<int32_t>(inner.CorrectedBits));
}

// Inner word j with its own observer, if the outer one names one, and its outcome from the inner
// code's counts of that word.
void TInterleavedCode::DecodeInnerObserved(int32_t j) {
  const TDecodeStats before = FInner->DecodeStats;
  FInner->DecodeObserver = DecodeObserver->InnerObserver(j);
  const TScopeExit detach([this] { FInner->DecodeObserver = nullptr; });
  FInner->Decode(*FInnerCode, *FInnerInfo);
  const TDecodeStats& after = FInner->DecodeStats;
  const int32_t outcome = after.BeyondWords > before.BeyondWords
                              ? BeyondCorrection
                              : static_cast<int32_t>(after.CorrectedBits - before.CorrectedBits);
  DecodeObserver->InnerDecoded(j, *FInnerCode, *FInnerInfo, outcome);
}

void TInterleavedCode::EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count) {
  SyncInner();
  const int64_t k = GetInfoLength(), n = GetCodeLength();
  const auto chunk = static_cast<int32_t>(std::max<int64_t>(1, ChunkBits / n));
  for (int32_t first = 0; first < count; first += chunk) {
    const int32_t words = std::min(chunk, count - first);
    // Each piece's output zeroed just before it is interleaved, while still in the cache; an
    // element shared with the piece before was zeroed by that one.
    const size_t zeroFrom = StorageWords(first * n);
    std::fill(codeWords + zeroFrom, codeWords + StorageWords((first + words) * n), 0u);
    FRunCode.resize(std::max(FRunCode.size(), StorageWords(words * n)));
    // Information that starts on a storage element is read where it lies.
    const uint32_t* info = information + first * k / 32;
    if (first * k % 32 != 0) {
      FRunInfo.resize(std::max(FRunInfo.size(), StorageWords(words * k)));
      GetBits(information, first * k, FRunInfo.data(), static_cast<int32_t>(words * k));
      info = FRunInfo.data();
    }
    FInner->EncodeRun(info, FRunCode.data(), words * FDepth);
    Interleave(FRunCode.data(), words, FDepth, FInnerN, codeWords, first * n);
  }
}

void TInterleavedCode::DecodeRun(const uint32_t* received, uint32_t* information, int32_t count) {
  SyncInner();
  const int64_t k = GetInfoLength(), n = GetCodeLength();
  // Information words of whole storage elements are written whole by the inner runs below; other
  // pieces are ORed in.
  if (k % 32 != 0) std::fill_n(information, StorageWords(count * k), 0u);
  FInner->DecodeStats = {};
  const auto chunk = static_cast<int32_t>(std::max<int64_t>(1, ChunkBits / n));
  for (int32_t first = 0; first < count; first += chunk) {
    const int32_t words = std::min(chunk, count - first);
    FRunCode.resize(std::max(FRunCode.size(), StorageWords(words * n)));
    std::fill_n(FRunCode.data(), StorageWords(words * n), 0u);
    Deinterleave(received, first * n, words, FDepth, FInnerN, FRunCode.data());
    // With whole storage elements per word the inner information goes straight to its place: the
    // chunks then start and end on element bounds.
    if (k % 32 == 0) {
      FInner->DecodeRun(FRunCode.data(), information + first * k / 32, words * FDepth);
      continue;
    }
    FRunInfo.resize(std::max(FRunInfo.size(), StorageWords(words * k)));
    FInner->DecodeRun(FRunCode.data(), FRunInfo.data(), words * FDepth);
    PutBits(FRunInfo.data(), static_cast<int32_t>(words * k), information, first * k);
  }
  TakeInnerStats();
}

std::unique_ptr<TCode> TInterleavedCode::CreateParallelCopy() {
  std::unique_ptr<TCode> inner = FInner->CreateParallelCopy();
  if (!inner) return nullptr;
  auto copy = std::make_unique<TInterleavedCode>(nullptr);
  copy->SetParts(FDepth, std::move(inner));
  return copy;
}

void TInterleavedCode::DefineExtraProperties(TFiler& filer) {
  TCode::DefineExtraProperties(filer);
  filer.DefineProperty(
      SInterleavedInnerProperty, [this](TReader& reader) { ReadInner(reader); },
      [this](TWriter& writer) { WriteInner(writer); }, true);
}

void TInterleavedCode::WriteInner(TWriter& writer) {
  TMemoryStream stream;
  WriteCode(stream, *FInner);
  writer.WriteBinary(stream.Memory(), static_cast<int32_t>(stream.Size()));
}

// The inner stream comes from a file: read as an encoded file's code is, an interleaved class
// refused before it is made (so no stream nests codes without end), and every failure named as
// one of the inner code.
void TInterleavedCode::ReadInner(TReader& reader) {
  std::unique_ptr<TCode> inner;
  try {
    TMemoryStream stream(reader.ReadBinary());
    inner = ReadCode(stream, [](const TClassInfo& cls) {
      if (cls.InheritsFrom(Class())) throw EInterleavedCode(SInterleavedNested);
    });
  } catch (const Exception& error) {
    throw EInterleavedCode(Format(SInterleavedBadInner, error.Message().c_str()));
  }
  SetInner(std::move(inner));
}

void InitializeInterleaved() { RegisterCode(&TInterleavedCode::Class()); }
void FinalizeInterleaved() { UnregisterCode(&TInterleavedCode::Class()); }
