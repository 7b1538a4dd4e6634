// Decoding runs of words bit-sliced: slice x holds position x of 64, 128 or 256 words, one word
// per lane, so each check sum, vote count and row subtraction serves them all. Codes with tables
// and n <= 32 take their check sums from the tables' positions, codes without tables up to
// SlicedFoldsMaxM from folds of the slices; the others go word by word (RMWordDecoders.cpp).
// The votes are those of Decode, on every lane at once.
#include "codes/RM.h"

// The widest slices are used only inside the functions built for processors that have them,
// all inlined there, so no value of them crosses a call: GCC's note on their calling convention
// does not apply (the kernels' counter included).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include <algorithm>
#include <bit>
#include <cstdint>

#include "codes/RMKernels.h"
#include "coding/BitTranspose.h"
#include "coding/PackedBits.h"

int RMInstructions = 3;

namespace {
// The sliced decoders hold bit x of 64·G words in one slice of type L: G groups of 64 lanes,
// a 64-bit word or a vector of them (element g is group g). Wider slices serve more words with
// each operation.
using TLanes2 = TWords2;
using TLanes4 = TWords4;

template <class L>
constexpr int Groups = WordsOf<L>;

template <class L>
RM_INLINE bool AnyLane(const L& v) {
  uint64_t any = 0;
  for (int g = 0; g < Groups<L>; ++g) any |= Element(v, g);
  return any != 0;
}

// Lanes of group g that hold one of the `present` words of a pass.
template <class L>
RM_INLINE int32_t LanesOf(int32_t present, int g) {
  return std::clamp(present - 64 * g, 0, 64);
}

// The counts of the words of a sliced decode, `present` of them from lane 0 on: `weight` counts
// each lane's word after the votes above level 0, `one` is the constant decided, `ties` the
// lanes with a tied vote at any level.
template <class L>
RM_INLINE void CountLanes(const TSlicedCounter<L>& weight, int m, L one, L ties, int32_t present,
                          TDecodeStats& stats) {
  for (int g = 0; g < Groups<L>; ++g) {
    const int32_t inGroup = LanesOf<L>(present, g);
    const uint64_t lanes = inGroup == 64 ? ~uint64_t{0} : (uint64_t{1} << inGroup) - 1;
    const uint64_t tied = Element(ties, g) & lanes;
    stats.BeyondWords += std::popcount(tied);
    // The errors are the word's ones under a constant 0, its zeros under a 1.
    const uint64_t zeros = lanes & ~tied & ~Element(one, g), ones = lanes & ~tied & Element(one, g);
    uint64_t any = 0;
    int64_t bits = std::popcount(ones) * (int64_t{1} << m);
    for (int b = 0; b <= m; ++b) {
      const uint64_t c = Element(weight.Bit(b), g);
      any |= c;
      bits += (int64_t{std::popcount(c & zeros)} - std::popcount(c & ones)) << b;
    }
    stats.CorrectedWords += std::popcount((zeros & any) | (ones & ~Element(weight.Bit(m), g)));
    stats.CorrectedBits += bits;
  }
}

// Level 0 on the slices left after the other levels: the constant of every lane, and the counts.
template <class L>
RM_INLINE L VoteConstant(const L* slices, int m, L ties, int32_t present, TDecodeStats& stats) {
  TSlicedCounter<L> weight(m + 1);
  for (int32_t x = 0; x < (int32_t{1} << m); x += 2) weight.AddPair(slices[x], slices[x + 1]);
  const TMajority<L> constant = MajorityVote(weight, m);
  CountLanes(weight, m, constant.One, ties | constant.Tied, present, stats);
  return constant.One;
}

// What the sliced decoders work with: the code's shape, and for codes with tables of n <= 32
// the positions of each check sum and each row, one after another (row i's check sums from
// SumPositions[SlicedSums[i]] on, its positions from RowPositions[SlicedRows[i]] on).
struct TSlicedShape {
  int M, R, N, K;
  const int32_t* LevelSizes;
  const uint32_t* RowMasks;
  const uint8_t* SumPositions;
  const size_t* SlicedSums;
  const uint8_t* RowPositions;
  const size_t* SlicedRows;
};

// The votes of Decode on the slices of one pass, check sums from the tables' positions;
// bits[i] gets information bit i of every lane (the rest of the 64 entries zero).
template <class L>
RM_INLINE void DecodeSlices(const TSlicedShape& s, L* slices, L* bits, int32_t present, TDecodeStats& stats) {
  for (int i = 0; i < 64; ++i) bits[i] = L{};
  L ties = L{};
  int32_t i = s.K - 1;
  for (int32_t l = s.R; l >= 1; --l) {
    const int32_t top = i;
    const int h = s.M - l;  // 2^h check sums per row, h >= 1
    for (int32_t q = 0; q < s.LevelSizes[l]; ++q, --i) {
      TSlicedCounter<L> ones(h + 1);
      const uint8_t* p = s.SumPositions + s.SlicedSums[i];
      const int32_t size = 1 << l;
      // 2^h >= 2 check sums, taken two at a time.
      for (int32_t j = 0; j < (1 << h); j += 2, p += 2 * size) {
        L a = L{}, b = L{};
        for (int32_t x = 0; x < size; ++x) a ^= slices[p[x]], b ^= slices[p[size + x]];
        ones.AddPair(a, b);
      }
      const TMajority<L> vote = MajorityVote(ones, h);
      bits[i] = vote.One;
      ties |= vote.Tied;
    }
    for (int32_t j = top; j > i; --j) {
      const L u = bits[j];
      if (!AnyLane(u)) continue;
      for (size_t x = s.SlicedRows[j]; x < s.SlicedRows[j + 1]; ++x) slices[s.RowPositions[x]] ^= u;
    }
  }
  bits[0] = VoteConstant(slices, s.M, ties, present, stats);
}

// Codes of n <= 32 with tables: 64·G words a pass, read and written in order through 64-bit
// registers.
template <class L>
RM_INLINE void DecodeRunByTablesT(const TSlicedShape& s, const uint32_t* received, uint32_t* information,
                                  int32_t count, TDecodeStats& stats) {
  const int32_t n = s.N, k = s.K;
  TBitReader in(received, 0);
  TBitWriter out(information, 0);
  L slices[64], bits[64];
  uint64_t group[64];
  for (int32_t first = 0; first < count; first += 64 * Groups<L>) {
    const int32_t present = std::min(64 * Groups<L>, count - first);
    for (int g = 0; g < Groups<L>; ++g) {
      const int32_t lanes = LanesOf<L>(present, g);
      uint32_t words[64];
      for (int32_t j = 0; j < 64; ++j) words[j] = j < lanes ? static_cast<uint32_t>(in.Get(n)) : 0;
      for (int32_t j = 0; j < 32; ++j) group[j] = words[j] | uint64_t{words[j + 32]} << 32;
      TransposeLanes<32>(group);
      for (int32_t x = 0; x < 32; ++x) SetElement(slices[x], g, group[x]);
    }
    DecodeSlices(s, slices, bits, present, stats);
    for (int g = 0; g < Groups<L>; ++g) {
      const int32_t lanes = LanesOf<L>(present, g);
      for (int32_t x = 0; x < 32; ++x) group[x] = Element(bits[x], g);
      TransposeLanes<32>(group);
      for (int32_t j = 0; j < lanes; ++j) out.Put(j < 32 ? group[j] & LowBits64(k) : group[j - 32] >> 32, k);
    }
  }
  out.FinishRun();
}

// Words of n >= 32 bits: the working slices of one pass, each array in one aligned block of
// 64-bit words: the word (n slices), the fold of each depth 1 … r - 1 (n / 2^d), the level's
// sum (n) and the information bits (32 per 32 bits of k).
template <class L>
class TSlicedFolds {
public:
  TSlicedFolds(int32_t n, int r, int32_t infoChunks) : FStart(static_cast<size_t>(r) + 1, 0) {
    size_t total = static_cast<size_t>(n);
    for (size_t d = 1; d < static_cast<size_t>(r); ++d) FStart[d] = total, total += static_cast<size_t>(n) >> d;
    const size_t sumStart = total, bitsStart = total + static_cast<size_t>(n);
    // Vector loads of the widest version want 32-byte alignment.
    FBlock.resize((bitsStart + 32 * static_cast<size_t>(infoChunks)) * Groups<L> + 8);
    auto* base = reinterpret_cast<L*>((reinterpret_cast<uintptr_t>(FBlock.data()) + 63) & ~uintptr_t{63});
    FBase = base;
    Slices = base;
    LevelSum = base + sumStart;
    Bits = base + bitsStart;
  }
  // Depth 0 is the word itself.
  L* Fold(int d) const { return FBase + FStart[static_cast<size_t>(d)]; }

  L* Slices;
  L* LevelSum;
  L* Bits;

private:
  std::vector<uint64_t> FBlock;
  std::vector<size_t> FStart;
  L* FBase;
};

// Lanes of group g from the words of the run, 32 positions at a time.
template <class L>
RM_INLINE void LoadSlices(const uint32_t* received, int32_t chunks, int32_t firstLane, int32_t lanes, int g,
                          L* slices) {
  uint64_t group[32];
  auto chunk = [&](int32_t lane, int32_t c) -> uint64_t {
    return lane < lanes ? received[int64_t{firstLane + lane} * chunks + c] : 0;
  };
  for (int32_t c = 0; c < chunks; ++c) {
    for (int32_t j = 0; j < 32; ++j) group[j] = chunk(j, c) | chunk(j + 32, c) << 32;
    TransposeLanes<32>(group);
    for (int32_t x = 0; x < 32; ++x) SetElement(slices[32 * c + x], g, group[x]);
  }
}

// The information bits of lanes of group g into the run, back from slices to words.
template <class L>
RM_INLINE void StoreBits(L* bits, int32_t k, int32_t firstLane, int32_t lanes, int g, uint32_t* information) {
  const int32_t infoChunks = (k + 31) / 32;
  uint64_t group[32];
  uint32_t word[(1 << RMMaxM) / 32];
  for (int32_t c = 0; c < infoChunks; ++c) {
    for (int32_t x = 0; x < 32; ++x) group[x] = Element(bits[32 * c + x], g);
    TransposeLanes<32>(group);
    for (int32_t x = 0; x < 32; ++x) SetElement(bits[32 * c + x], g, group[x]);
  }
  for (int32_t j = 0; j < lanes; ++j) {
    for (int32_t c = 0; c < infoChunks; ++c) {
      const uint64_t both = Element(bits[32 * c + j % 32], g);
      word[c] = static_cast<uint32_t>(j < 32 ? both : both >> 32);
    }
    PutBits(word, k, information, int64_t{firstLane + j} * k);
  }
}

// The votes of level l, the folds of DecodeByFolds on slices: folding along the variables in
// increasing order removes ever lower position bits, so bit b of the position stays bit b of
// the index until it is folded; the rows are visited in lexicographic order of their variables,
// each new row folding again only from the first variable that changed. Rows from `row` on.
template <class L>
RM_INLINE void VoteLevelBySlicedFolds(const TSlicedShape& s, const TSlicedFolds<L>& w, int l, int32_t row,
                                      L& ties) {
  const int32_t m = s.M, n = s.N;
  // a[0 … l-1] are the row's variables; the folds from depth `from` to l - 1 are to be made,
  // the last one only counted.
  int32_t a[RMMaxM + 1];
  for (int d = 0; d < l; ++d) a[d] = d + 1;
  for (int from = 0; from >= 0; ++row, from = NextCombinationStep(a, l, m)) {
    for (int d = from; d < l - 1; ++d)
      FoldAcross(w.Fold(d), w.Fold(d + 1), static_cast<size_t>(n >> d), size_t{1} << (m - a[d]));
    const L* __restrict src = w.Fold(l - 1);
    const int32_t size = n >> (l - 1), half = int32_t{1} << (m - a[l - 1]);
    // The last fold is counted two pairs at a time, never written.
    TSlicedCounter<L> ones(m - l + 1);
    if (half == 1) {
      for (int32_t x = 0; x < size; x += 4) ones.AddPair(src[x] ^ src[x + 1], src[x + 2] ^ src[x + 3]);
    } else {
      for (int32_t hi = 0; hi < size; hi += 2 * half)
        for (int32_t lo = 0; lo < half; lo += 2)
          ones.AddPair(src[hi + lo] ^ src[hi + half + lo], src[hi + lo + 1] ^ src[hi + half + lo + 1]);
    }
    const TMajority<L> vote = MajorityVote(ones, m - l);
    w.Bits[row] = vote.One;
    ties |= vote.Tied;
  }
}

// The level's rows leave the slices: the sliced subset-sum transform of their coefficients.
template <class L>
RM_INLINE void RemoveLevel(const TSlicedShape& s, const TSlicedFolds<L>& w, int32_t levelStart, int l) {
  const int32_t n = s.N;
  L* __restrict sum = w.LevelSum;
  for (int32_t x = 0; x < n; ++x) sum[x] = L{};
  for (int32_t j = levelStart; j < levelStart + s.LevelSizes[l]; ++j) sum[s.RowMasks[j]] = w.Bits[j];
  SubsetSumAcross(sum, static_cast<size_t>(n), 1);
  for (int32_t x = 0; x < n; ++x) w.Slices[x] ^= sum[x];
}

// Words of n >= 32 bits, 64·G a pass: the slices are transposed 32 positions at a time, the
// levels voted by folds and their rows removed, and the bits transposed back.
template <class L>
RM_INLINE void DecodeRunByFoldsT(const TSlicedShape& s, const uint32_t* received, uint32_t* information,
                                 int32_t count, TDecodeStats& stats) {
  const int32_t n = s.N, k = s.K;
  const int32_t chunks = n / 32, infoChunks = (k + 31) / 32;
  std::fill_n(information, (int64_t{count} * k + 31) / 32, 0u);
  const TSlicedFolds<L> w(n, s.R, infoChunks);
  for (int32_t first = 0; first < count; first += 64 * Groups<L>) {
    const int32_t present = std::min(64 * Groups<L>, count - first);
    for (int g = 0; g < Groups<L>; ++g)
      LoadSlices(received, chunks, first + 64 * g, LanesOf<L>(present, g), g, w.Slices);
    for (int32_t x = 0; x < 32 * infoChunks; ++x) w.Bits[x] = L{};
    L ties = L{};
    int32_t levelStart = k;
    for (int32_t l = s.R; l >= 1; --l) {
      levelStart -= s.LevelSizes[l];
      VoteLevelBySlicedFolds(s, w, l, levelStart, ties);
      RemoveLevel(s, w, levelStart, l);
    }
    w.Bits[0] = VoteConstant(w.Slices, s.M, ties, present, stats);
    for (int g = 0; g < Groups<L> && LanesOf<L>(present, g) > 0; ++g)
      StoreBits(w.Bits, k, first + 64 * g, LanesOf<L>(present, g), g, information);
  }
}

// The sliced decoders in versions for what the processor offers, chosen when they run: 256
// words a pass in the vector registers of the newer processors, 128 in those every x86-64
// processor has, 64 in 64-bit words elsewhere.
using TSlicedDecoder = void (*)(const TSlicedShape&, const uint32_t*, uint32_t*, int32_t, TDecodeStats&);

template <class L>
void DecodeByTablesOf(const TSlicedShape& s, const uint32_t* in, uint32_t* out, int32_t count, TDecodeStats& stats) {
  DecodeRunByTablesT<L>(s, in, out, count, stats);
}
template <class L>
void DecodeByFoldsOf(const TSlicedShape& s, const uint32_t* in, uint32_t* out, int32_t count, TDecodeStats& stats) {
  DecodeRunByFoldsT<L>(s, in, out, count, stats);
}
#if RM_X86_VERSIONS
__attribute__((target("avx2"))) void DecodeByTablesAvx2(const TSlicedShape& s, const uint32_t* in, uint32_t* out,
                                                        int32_t count, TDecodeStats& stats) {
  DecodeRunByTablesT<TLanes4>(s, in, out, count, stats);
}
__attribute__((target("avx2"))) void DecodeByFoldsAvx2(const TSlicedShape& s, const uint32_t* in, uint32_t* out,
                                                       int32_t count, TDecodeStats& stats) {
  DecodeRunByFoldsT<TLanes4>(s, in, out, count, stats);
}
#endif

// Slices no wider than the run needs.
TSlicedDecoder ChooseSlicedDecoder(bool tables, int32_t count) {
#if RM_X86_VERSIONS
  if (RMInstructions >= 2 && count > 128) {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return tables ? DecodeByTablesAvx2 : DecodeByFoldsAvx2;
  }
#endif
  if (RMInstructions >= 1 && count > 64) return tables ? DecodeByTablesOf<TLanes2> : DecodeByFoldsOf<TLanes2>;
  return tables ? DecodeByTablesOf<uint64_t> : DecodeByFoldsOf<uint64_t>;
}
}  // namespace

void TRMCode::DecodeRun(const uint32_t* received, uint32_t* information, int32_t count) {
  if (HasTables() && CodeLength <= 32)
    DecodeRunSliced(true, received, information, count, DecodeStats);
  else if (!HasTables() && CodeLength >= 32 && ActiveM <= SlicedFoldsMaxM)
    DecodeRunSliced(false, received, information, count, DecodeStats);
  else
    DecodeRunByWordFolds(received, information, count, DecodeStats);
}

void TRMCode::DecodeRunSliced(bool tables, const uint32_t* received, uint32_t* information, int32_t count,
                              TDecodeStats& stats) const {
  const TSlicedShape shape{ActiveM,           ActiveR,         CodeLength,          InfoLength,
                           LevelSizes.data(), RowMasks.data(), SumPositions.data(), SlicedSums.data(),
                           RowPositions.data(), SlicedRows.data()};
  ChooseSlicedDecoder(tables, count)(shape, received, information, count, stats);
}
