#include "codes/Interleaved.h"

#include <algorithm>
#include <bit>

#include "codes/BCH.h"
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

// Up to 64 bits (count >= 1) from bit `from` of a packed array, as the low bits of the result
// (zero above them). Reads only the storage words that hold them, without branches: an index
// past the last such word is pulled back onto it, and what it brings is masked off. Shifts from
// a per-row bit offset would otherwise mispredict at every other row.
inline uint64_t ReadBits(const uint32_t* source, int64_t from, int32_t count) {
  const uint32_t* s = source + (from >> 5);
  const auto shift = static_cast<uint32_t>(from & 31);
  const uint32_t last = (shift + static_cast<uint32_t>(count) - 1) >> 5;  // 0 … 2
  const uint32_t second = last != 0 ? 1 : 0;
  const uint64_t value = ((uint64_t{s[second]} << 32 | s[0]) >> shift) | (uint64_t{s[last]} << 1 << (63 - shift));
  return value & (~uint64_t{0} >> (64 - count));
}

// The low `count` bits of value (zero above them) ORed into a packed array from bit `at` on.
// Writes only the storage words that take them (an index past the last one is pulled back and
// given zero), so runs coded side by side never share a word.
inline void OrBits(uint32_t* target, int64_t at, uint64_t value, int32_t count) {
  uint32_t* t = target + (at >> 5);
  const auto shift = static_cast<uint32_t>(at & 31);
  const uint32_t last = (shift + static_cast<uint32_t>(count) - 1) >> 5;
  const uint64_t low = value << shift;
  const auto high = static_cast<uint32_t>(value >> 1 >> (63 - shift));
  t[0] |= static_cast<uint32_t>(low);
  t[last != 0 ? 1 : 0] |= last != 0 ? static_cast<uint32_t>(low >> 32) : 0u;
  t[last] |= last == 2 ? high : 0u;
}

// 64 / L square L × L bit matrices side by side, lane q of word r being row r of matrix q (bit c
// of the lane is column c), each transposed in place by the recursive block swap: at step j the
// j × j blocks above the diagonal of every 2j × 2j block trade places with those below it. The
// masks keep every step inside its lane, so the lanes never mix.
template <int L, int J = L / 2>
inline void TransposeLanes(uint64_t* a) {
  constexpr uint64_t Masks[] = {0x5555555555555555u, 0x3333333333333333u, 0x0F0F0F0F0F0F0F0Fu,
                                0x00FF00FF00FF00FFu, 0x0000FFFF0000FFFFu};
  constexpr uint64_t m = Masks[std::countr_zero(static_cast<unsigned>(J))];
  for (int k0 = 0; k0 < L; k0 += 2 * J)
    for (int k = k0; k < k0 + J; ++k) {
      const uint64_t t = ((a[k] >> J) ^ a[k + J]) & m;
      a[k] ^= t << J;
      a[k + J] ^= t;
    }
  if constexpr (J > 1) TransposeLanes<L, J / 2>(a);
}

// Fields taken one after the other from a packed run, from bit `from` on; a storage element is
// read only once a field needs its bits.
class TFieldReader {
public:
  // The element holding bit `from` is the first one read: there must be a field to take.
  TFieldReader(const uint32_t* run, int64_t from) : Next(run + (from >> 5)) {
    const auto shift = static_cast<int32_t>(from & 31);
    if (shift != 0) {
      Acc = *Next++ >> shift;
      Avail = 32 - shift;
    }
  }
  // The next `bits` bits (1 … 32), zero above them.
  uint64_t Get(int32_t bits) {
    if (Avail < bits) {
      Acc |= uint64_t{*Next++} << Avail;
      Avail += 32;
    }
    const uint64_t value = Acc & (~uint64_t{0} >> (64 - bits));
    Acc >>= bits;
    Avail -= bits;
    return value;
  }

private:
  const uint32_t* Next;
  uint64_t Acc = 0;
  int32_t Avail = 0;
};

// Fields ORed one after the other into a packed run from bit `at` on, 64 bits stored at a time;
// only the storage elements that take their bits are written.
class TFieldWriter {
public:
  TFieldWriter(uint32_t* run, int64_t at) : Out(run + (at >> 5)), Fill(static_cast<int32_t>(at & 31)) {}
  // value: zero above its first `bits` bits (1 … 64).
  void Put(uint64_t value, int32_t bits) {
    Acc |= value << Fill;
    const int32_t end = Fill + bits;
    if (end >= 64) {
      Out[0] |= static_cast<uint32_t>(Acc);
      Out[1] |= static_cast<uint32_t>(Acc >> 32);
      Out += 2;
      Acc = Fill == 0 ? 0 : value >> (64 - Fill);
    }
    Fill = end >= 64 ? end - 64 : end;
  }
  void Finish() {
    if (Fill > 0) Out[0] |= static_cast<uint32_t>(Acc);
    if (Fill > 32) Out[1] |= static_cast<uint32_t>(Acc >> 32);
  }

private:
  uint32_t* Out;
  uint64_t Acc = 0;
  int32_t Fill;
};

// A tall matrix of at most L columns whose rows follow each other in the source (the inner words
// of a code word): the rows are read in turn, and a full tile's rows land in lanes by fixed
// indices, so the tile stays in registers. Eight tiles are transposed before any is written, so
// each target row takes a whole cache line at once: rows a power of two apart share cache sets,
// and written a word at a time they evict each other.
template <int L>
void TransposeTallRows(const uint32_t* source, int64_t from, int32_t rows, int32_t columns, uint32_t* target,
                       int64_t at, int64_t targetStride) {
  constexpr int32_t Tiles = 8;
  TFieldReader in(source, from);
  uint64_t block[L][Tiles];
  for (int32_t b0 = 0; b0 < rows; b0 += 64 * Tiles) {
    const int32_t tiles = std::min<int32_t>(Tiles, (rows - b0 + 63) / 64);
    for (int32_t t = 0; t < tiles; ++t) {
      const int32_t rowCount = std::min(64, rows - b0 - 64 * t);
      uint64_t a[L] = {};
      if (rowCount == 64) {
        for (int q = 0; q < 64 / L; ++q)
          for (int r = 0; r < L; ++r) a[r] |= in.Get(columns) << (q * L);
      } else {
        for (int32_t i = 0; i < rowCount; ++i) a[i % L] |= in.Get(columns) << (i / L * L);
      }
      TransposeLanes<L>(a);
      for (int32_t c = 0; c < columns; ++c) block[c][t] = a[c];
    }
    for (int32_t c = 0; c < columns; ++c)
      for (int32_t t = 0; t < tiles; ++t)
        OrBits(target, at + c * targetStride + b0 + 64 * t, block[c][t], std::min(64, rows - b0 - 64 * t));
  }
}

// The reverse shape: a wide matrix of at most L rows whose target rows follow each other (the
// inner words taken out of a code word), written in turn. Each source row gives eight tiles'
// words, a cache line, before the tiles are transposed, for the reason the tall form writes so.
template <int L>
void TransposeWideRows(const uint32_t* source, int64_t from, int64_t sourceStride, int32_t rows, int32_t columns,
                       uint32_t* target, int64_t at) {
  constexpr uint64_t LaneMask = (uint64_t{1} << L) - 1;
  constexpr int32_t Tiles = 8;
  TFieldWriter out(target, at);
  const bool aligned = ((from | sourceStride) & 31) == 0;
  const int32_t group = 64 / rows;
  uint64_t block[L][Tiles];
  for (int32_t b0 = 0; b0 < columns; b0 += 64 * Tiles) {
    const int32_t tiles = std::min<int32_t>(Tiles, (columns - b0 + 63) / 64);
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t t = 0; t < tiles; ++t) {
        const int32_t columnCount = std::min(64, columns - b0 - 64 * t);
        const int64_t bit = from + r * sourceStride + b0 + 64 * t;
        if (aligned && columnCount == 64) {
          const uint32_t* s = source + bit / 32;
          block[r][t] = uint64_t{s[1]} << 32 | s[0];
        } else {
          block[r][t] = ReadBits(source, bit, columnCount);
        }
      }
    for (int32_t t = 0; t < tiles; ++t) {
      const int32_t columnCount = std::min(64, columns - b0 - 64 * t);
      uint64_t a[L] = {};
      for (int32_t r = 0; r < rows; ++r) a[r] = block[r][t];
      TransposeLanes<L>(a);
      if (columnCount == 64) {
        // Neighbouring columns lie in the same lane of neighbouring words: as many as fill 64
        // bits go out at once.
        for (int q = 0; q < 64 / L; ++q)
          for (int32_t c = 0; c < L; c += group) {
            const int32_t g = std::min(group, L - c);
            uint64_t x = 0;
            for (int32_t i = 0; i < g; ++i) x |= ((a[c + i] >> (q * L)) & LaneMask) << (i * rows);
            out.Put(x, g * rows);
          }
      } else {
        for (int32_t c = 0; c < columnCount; ++c) out.Put((a[c % L] >> (c / L * L)) & LaneMask, rows);
      }
    }
  }
  out.Finish();
}

// A tall matrix (more rows than columns) in tiles of 64 rows × L columns: row r0 + q·L + r of the
// tile goes into lane q of word r, so after the lane transpose word c holds 64 bits of target
// row c0 + c, written at once. Rows that follow each other in the source (the inner words of a
// code word) are read several at a time.
template <int L>
void TransposeTall(const uint32_t* source, int64_t from, int64_t sourceStride, int32_t rows, int32_t columns,
                   uint32_t* target, int64_t at, int64_t targetStride) {
  uint64_t a[L];
  for (int32_t r0 = 0; r0 < rows; r0 += 64) {
    const int32_t rowCount = std::min(64, rows - r0);
    for (int32_t c0 = 0; c0 < columns; c0 += L) {
      const int32_t columnCount = std::min(L, columns - c0);
      std::fill_n(a, L, uint64_t{0});
      if (sourceStride == columnCount) {
        const int32_t group = 64 / columnCount;
        const uint64_t mask = (uint64_t{1} << columnCount) - 1;
        for (int32_t r = 0; r < rowCount; r += group) {
          const int32_t g = std::min(group, rowCount - r);
          uint64_t x = ReadBits(source, from + (r0 + r) * sourceStride + c0, g * columnCount);
          for (int32_t i = r; i < r + g; ++i, x >>= columnCount) a[i % L] |= (x & mask) << (i / L * L);
        }
      } else {
        for (int32_t r = 0; r < rowCount; ++r)
          a[r % L] |= ReadBits(source, from + (r0 + r) * sourceStride + c0, columnCount) << (r / L * L);
      }
      TransposeLanes<L>(a);
      for (int32_t c = 0; c < columnCount; ++c) OrBits(target, at + (c0 + c) * targetStride + r0, a[c], rowCount);
    }
  }
}

// A wide matrix in tiles of L rows × 64 columns: row r0 + r is word r, its columns c0 + q·L …
// in lane q, so after the lane transpose lane q of word c holds L bits of target row
// c0 + q·L + c. Target rows that follow each other (the inner words) are written several at a time.
template <int L>
void TransposeWide(const uint32_t* source, int64_t from, int64_t sourceStride, int32_t rows, int32_t columns,
                   uint32_t* target, int64_t at, int64_t targetStride) {
  constexpr uint64_t LaneMask = (uint64_t{1} << L) - 1;
  uint64_t a[L];
  for (int32_t r0 = 0; r0 < rows; r0 += L) {
    const int32_t rowCount = std::min(L, rows - r0);
    for (int32_t c0 = 0; c0 < columns; c0 += 64) {
      const int32_t columnCount = std::min(64, columns - c0);
      for (int32_t r = 0; r < rowCount; ++r) a[r] = ReadBits(source, from + (r0 + r) * sourceStride + c0, columnCount);
      std::fill(a + rowCount, a + L, uint64_t{0});
      TransposeLanes<L>(a);
      auto piece = [&](int32_t c) { return (a[c % L] >> (c / L * L)) & LaneMask; };
      if (targetStride == rowCount) {
        const int32_t group = 64 / rowCount;
        for (int32_t c = 0; c < columnCount; c += group) {
          const int32_t g = std::min(group, columnCount - c);
          uint64_t x = 0;
          for (int32_t i = 0; i < g; ++i) x |= piece(c + i) << (i * rowCount);
          OrBits(target, at + (c0 + c) * targetStride + r0, x, g * rowCount);
        }
      } else {
        for (int32_t c = 0; c < columnCount; ++c) OrBits(target, at + (c0 + c) * targetStride + r0, piece(c), rowCount);
      }
    }
  }
}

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

// Tiles of 16-bit lanes when the short side is that short (n = 15 …), else of 32-bit lanes: the
// lane transposes cost less per bit than one 64 × 64 transpose, and a short side fills its lanes.
// A matrix of a few bits (a small depth of a short code) is cheaper bit by bit than in a tile.
// The shapes of interleaving, with the long side's rows packed one after another, are read or
// written as consecutive fields instead of row by row.
void TransposeBits(const uint32_t* source, int64_t from, int64_t sourceStride, int32_t rows, int32_t columns,
                   uint32_t* target, int64_t at, int64_t targetStride) {
  if (int64_t{rows} * columns <= 32) {
    for (int32_t c = 0; c < columns; ++c) {
      int64_t s = from + c, t = at + c * targetStride;
      for (int32_t r = 0; r < rows; ++r, s += sourceStride, ++t)
        target[t >> 5] |= ((source[s >> 5] >> (s & 31)) & 1u) << (t & 31);
    }
  } else if (rows >= columns && sourceStride == columns && columns <= 32) {
    if (columns <= 16)
      TransposeTallRows<16>(source, from, rows, columns, target, at, targetStride);
    else
      TransposeTallRows<32>(source, from, rows, columns, target, at, targetStride);
  } else if (rows < columns && targetStride == rows && rows <= 32) {
    if (rows <= 16)
      TransposeWideRows<16>(source, from, sourceStride, rows, columns, target, at);
    else
      TransposeWideRows<32>(source, from, sourceStride, rows, columns, target, at);
  } else if (rows >= columns) {
    if (columns <= 16)
      TransposeTall<16>(source, from, sourceStride, rows, columns, target, at, targetStride);
    else
      TransposeTall<32>(source, from, sourceStride, rows, columns, target, at, targetStride);
  } else {
    if (rows <= 16)
      TransposeWide<16>(source, from, sourceStride, rows, columns, target, at, targetStride);
    else
      TransposeWide<32>(source, from, sourceStride, rows, columns, target, at, targetStride);
  }
}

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
