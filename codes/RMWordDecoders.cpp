// Decoding one word at a time. Decode is the literal reference, level by level from the
// products of r variables down to the constant, its check sums either inner products with the
// tables' check-sum words or folds of the word in 32-bit storage words; every faster decoder is
// tested against it. Runs of codes too long for the sliced decoders go through a word decoder
// of the same votes on folds of 64-bit words, in versions for what the processor offers.
#include "codes/RM.h"

#include "coding/DecodeTrace.h"
#include "coding/PackedBits.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "codes/RMKernels.h"

namespace {
// Without a branch on the value: a vote's outcome on random words is a coin toss.
inline void PutBit(uint32_t* data, int32_t index, bool value) {
  const auto at = static_cast<uint32_t>(index);
  const uint32_t bit = uint32_t{1} << (at % 32);
  data[at / 32] = (data[at / 32] & ~bit) | (bit & (0u - uint32_t{value}));
}

// The vote counts are popcounts; where the processor may lack the instruction, the compiler
// picks the fastest of these versions when the program loads. Sanitizer runtimes are not ready
// when those load-time resolvers run, so sanitised builds take the portable version.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && \
    !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define RM_POPCOUNT_VERSIONS __attribute__((target_clones("popcnt", "default")))
#else
#define RM_POPCOUNT_VERSIONS
#endif

// Ones among words w < count, each masked.
RM_POPCOUNT_VERSIONS int CountOnes(const uint32_t* a, int count, uint32_t mask) {
  int ones = 0;
  for (int w = 0; w < count; ++w) ones += std::popcount(a[w] & mask);
  return ones;
}

// A word is beyond correction when a vote was tied; otherwise corrected when bits were flipped.
void CountWord(TDecodeStats& stats, bool tied, int64_t flipped) {
  if (tied) {
    ++stats.BeyondWords;
  } else if (flipped != 0) {
    ++stats.CorrectedWords;
    stats.CorrectedBits += flipped;
  }
}

// The check sums of a row equal to 1, each an inner product of a check-sum word with the word s;
// Listing also writes each sum into listed.
template <bool Listing>
int32_t CheckSumOnes(const uint32_t* __restrict cs, const uint32_t* __restrict s, size_t words, int32_t sums,
                     uint8_t* listed) {
  int32_t ones = 0;
  if (words == 1) {
    const uint32_t s0 = s[0];
    for (int32_t j = 0; j < sums; ++j) {
      const int sum = std::popcount(cs[j] & s0) & 1;
      ones += sum;
      if constexpr (Listing) listed[j] = static_cast<uint8_t>(sum);
    }
  } else {
    // Two elements a step: half the loads and XORs of one at a time.
    for (int32_t j = 0; j < sums; ++j, cs += words) {
      uint64_t parity = 0;
      size_t w = 0;
      for (; w + 2 <= words; w += 2) parity ^= LoadPair(cs + w) & LoadPair(s + w);
      if (w < words) parity ^= cs[w] & s[w];
      const int sum = std::popcount(parity) & 1;
      ones += sum;
      if constexpr (Listing) listed[j] = static_cast<uint8_t>(sum);
    }
  }
  return ones;
}

// The word minus the code word whose monomial coefficients `sum` holds (sum is left holding that
// code word): the subtraction of a level's decided rows.
template <class W>
RM_INLINE void RemoveRows(W* __restrict word, W* __restrict sum, size_t words, int m) {
  SubsetSumTransform(sum, words, m);
  for (size_t w = 0; w < words; ++w) word[w] ^= sum[w];
}
}  // namespace

void TRMCode::Decode(const TWord& received, TWord& information) {
  // The inner product of the first vote refuses a word of another length before any
  // information bit is written; the first bit written is bit k - 1.
  if (received.BitCount() != CodeLength) throw EWord(SWordSizeMismatch);
  if (information.BitCount() < InfoLength) throw EBits(Format(SBitIndexOutOfRange, InfoLength - 1));
  Scratch->Assign(received);
  if (DecodeObserver != nullptr) DecodeObserver->Received(received);
  const bool tied = HasTables() ? DecodeByTables(information) : DecodeByFolds(information);
  // Level 0: the constant is 1 when at least half of the remaining positions are 1. What then
  // remains of the word, the received word minus the decoded code word, is the error pattern.
  const int32_t weight = Scratch->Weight();
  const TMajority<bool> constant = MajorityVote(weight, CodeLength);
  const int32_t errors = constant.One ? CodeLength - weight : weight;
  PutBit(information.Data(), 0, constant.One);
  CountWord(DecodeStats, tied || constant.Tied, errors);
  if (DecodeObserver != nullptr) {
    DecodeObserver->ConstantVote(weight, CodeLength, constant.One);
    DecodeObserver->Decoded(nullptr, information, tied || constant.Tied ? BeyondCorrection : errors);
  }
}

bool TRMCode::DecodeByTables(TWord& information) {
  bool tied = false;
  uint32_t* __restrict s = Scratch->Data();
  uint32_t* u = information.Data();
  const auto words = static_cast<size_t>(Scratch->WordCount());
  int32_t i = InfoLength - 1;
  for (int32_t l = ActiveR; l >= 1; --l) {
    const int32_t top = i;
    const int32_t sums = int32_t{1} << (ActiveM - l);
    for (int32_t q = 0; q < LevelSizes[static_cast<size_t>(l)]; ++q, --i) {
      const uint32_t* __restrict cs = SumWords.data() + SumStart[static_cast<size_t>(i)];
      // Each check sum for an observer that lists them; empty (and never allocated) otherwise.
      std::vector<uint8_t> listed;
      if (DecodeObserver != nullptr && DecodeObserver->WantsCheckSums(sums)) listed.resize(static_cast<size_t>(sums));
      const int32_t ones = listed.empty() ? CheckSumOnes<false>(cs, s, words, sums, nullptr)
                                          : CheckSumOnes<true>(cs, s, words, sums, listed.data());
      const TMajority<bool> vote = MajorityVote(ones, sums);
      PutBit(u, i, vote.One);
      tied |= vote.Tied;
      if (DecodeObserver != nullptr) DecodeObserver->Vote(l, i, listed, sums, ones, vote.One);
    }
    // The level's rows leave the word only after the whole level has voted: each row masked by
    // its bit rather than behind a branch on it, which random words mispredict half the time.
    for (int32_t j = top; j > i; --j) {
      const uint32_t take = 0u - ((u[j / 32] >> (j % 32)) & 1);
      const uint32_t* __restrict row = RowWords.data() + static_cast<size_t>(j) * words;
      for (size_t w = 0; w < words; ++w) s[w] ^= row[w] & take;
    }
    if (DecodeObserver != nullptr) DecodeObserver->LevelDone(l, *Scratch);
  }
  return tied;
}

// The check sums of the row with variable set S are the XORs of the word over the 2^l
// positions of each subcube spanned by S; folding the word along the variables of S, highest
// position bit first, leaves one parity per subcube. Rows share the folds of their common
// leading variables, so a level costs about n·(3/2)^m bit operations in place of
// n·C(m,l)·2^(m-l). Rows of a level come out in lexicographic order, as their indices run.
bool TRMCode::DecodeByFolds(TWord& information) {
  bool tied = false;
  const int32_t m = ActiveM;
  const int32_t words = Scratch->WordCount();
  const uint32_t allPositions = CodeLength >= 32 ? ~uint32_t{0} : (uint32_t{1} << CodeLength) - 1;
  int32_t levelStart = InfoLength;
  for (int32_t l = ActiveR; l >= 1; --l) {
    levelStart -= LevelSizes[static_cast<size_t>(l)];
    int32_t row = levelStart;
    tied |= VoteFolds(l, 0, 1, words, allPositions, row, information);
    std::fill(LevelSum.begin(), LevelSum.end(), 0u);
    const uint32_t* u = information.Data();
    PlaceMonomials(u, levelStart, row, RowMasks.data(), LevelSum.data(), LevelSum.size());
    RemoveRows(Scratch->Data(), LevelSum.data(), LevelSum.size(), m);
    if (DecodeObserver != nullptr) DecodeObserver->LevelDone(l, *Scratch);
  }
  return tied;
}

// Folds the array of the given depth along each variable that may come next in a set of
// `level` variables and recurses; at full depth the parities at the positions in lowMask (of
// every remaining word) are the row's check sums. Returns whether one of the votes was tied.
bool TRMCode::VoteFolds(int level, int depth, int firstVar, int words, uint32_t lowMask, int32_t& row,
                        TWord& information) {
  bool tied = false;
  const int32_t m = ActiveM;
  const uint32_t* src = depth == 0 ? Scratch->Data() : FoldBuffers[static_cast<size_t>(depth)].data();
  uint32_t* dst = FoldBuffers[static_cast<size_t>(depth) + 1].data();
  for (int v = firstVar; v <= m - (level - depth - 1); ++v) {
    const int b = m - v;
    int outWords = words;
    uint32_t outMask = lowMask;
    if (b >= PositionBits<uint32_t>) {
      outWords = words / 2;
      FoldAcross(src, dst, static_cast<size_t>(words), size_t{1} << (b - PositionBits<uint32_t>));
    } else {
      for (int w = 0; w < words; ++w) dst[w] = FoldWithin(src[w], b);
      outMask &= BitZero<uint32_t>(b);
    }
    if (depth + 1 == level) {
      const int ones = CountOnes(dst, outWords, outMask);
      // Each outcome from a call of its own: the compiler packs a returned pair of bools into one
      // register, spilled in this loop, which chained each vote to the one before.
      const int64_t sums = int64_t{1} << (m - level);
      PutBit(information.Data(), row, MajorityVote(ones, sums).One);
      tied |= MajorityVote(ones, sums).Tied;
      if (DecodeObserver != nullptr) ReportFoldedVote(level, row, dst, outWords, outMask, ones);
      ++row;
    } else {
      tied |= VoteFolds(level, depth + 1, v + 1, outWords, outMask, row, information);
    }
  }
  return tied;
}

// The check sums of a folded vote are the bits of the remaining words at the positions in mask.
void TRMCode::ReportFoldedVote(int level, int32_t row, const uint32_t* sums, int words, uint32_t mask,
                               int ones) const {
  const int32_t count = int32_t{1} << (ActiveM - level);
  std::vector<uint8_t> listed;
  if (DecodeObserver->WantsCheckSums(count))
    for (int w = 0; w < words; ++w)
      for (int b = 0; b < 32; ++b)
        if ((mask >> b) & 1) listed.push_back(static_cast<uint8_t>((sums[w] >> b) & 1));
  DecodeObserver->Vote(level, row, listed, count, ones, MajorityVote(ones, count).One);
}

// --- Words of 64-bit folds, for runs of long codes --------------------------------------------

namespace {
// The parities of the pairs of positions of x that differ in bit B, packed in order into the
// low 32 bits: by the processor's bit-gather instruction where the caller runs only on processors
// that have it (Bmi2), else by halving shifts.
template <int B, bool Bmi2>
RM_INLINE uint64_t FoldInWord(uint64_t x) {
  x = FoldWithin(x, B);
#if RM_X86_VERSIONS
  if constexpr (Bmi2) {
    uint64_t packed;
    asm("pextq %2, %1, %0" : "=r"(packed) : "r"(x), "r"(BitZeroMask[B]));
    return packed;
  }
#endif
  x &= BitZeroMask[B];
  for (int s = B; s < 5; ++s) x = (x | x >> (1 << s)) & BitZeroMask[s + 1];
  return x;
}

// Calls f.template operator()<V>() for the V < N that equals `value`: a number known when the
// program runs made one the compiler knows, so the loops it selects have fixed sizes and strides.
template <int N, class F>
RM_INLINE void WithConstant(int value, F&& f) {
  [&]<int... V>(std::integer_sequence<int, V...>) RM_INLINE_LAMBDA {
    static_cast<void>(((value == V && (f.template operator()<V>(), true)) || ...));
  }(std::make_integer_sequence<int, N>{});
}

// 64-bit words of a value table of 2^P bits; tables of fewer bits sit low in one word.
template <int P>
constexpr size_t TableWords = P >= 6 ? size_t{1} << (P - 6) : 1;

// Folds a value table of 2^P bits (packed, zero above them) along position bit B < P: the
// 2^(P-1) parities of the pairs of positions that differ in bit B, the position bits above B
// moving down by one.
template <int P, int B, bool Bmi2>
RM_INLINE void FoldTable(const uint64_t* __restrict src, uint64_t* __restrict dst) {
  constexpr size_t Words = TableWords<P>;
  if constexpr (B >= 6) {
    FoldAcross(src, dst, Words, size_t{1} << (B - 6));
  } else if constexpr (P <= 6) {
    dst[0] = FoldInWord<B, Bmi2>(src[0]);
  } else {
    for (size_t j = 0; j < Words / 2; ++j)
      dst[j] = FoldInWord<B, Bmi2>(src[2 * j]) | FoldInWord<B, Bmi2>(src[2 * j + 1]) << 32;
  }
}

// Tables of up to this many 64-bit words count their pairs in straight code.
constexpr size_t SmallTableWords = 16;

// Ones among the parities of FoldTable, without writing them.
template <int P, int B>
RM_INLINE int FoldedOnes(const uint64_t* __restrict src) {
  constexpr size_t Words = TableWords<P>;
  int ones = 0;
  if constexpr (B >= 6 && B < 9 && Words <= SmallTableWords) {
    // Every word against its partner, so each pair counts twice: with the size fixed this
    // becomes straight code, measured quicker than the loop over pairs for these short strides.
    constexpr size_t Half = size_t{1} << (B - 6);
    for (size_t i = 0; i < Words; ++i) ones += std::popcount(src[i] ^ src[i ^ Half]);
    ones /= 2;
  } else if constexpr (B >= 6 && B < 9) {
    // Every word against the one Half on, kept where that is its partner: contiguous loads.
    constexpr size_t Half = size_t{1} << (B - 6);
    for (size_t i = 0; i + Half < Words; ++i) ones += (i & Half) == 0 ? std::popcount(src[i] ^ src[i + Half]) : 0;
  } else if constexpr (B >= 6) {
    constexpr size_t Half = size_t{1} << (B - 6);
    for (size_t hi = 0; hi < Words; hi += 2 * Half)
      for (size_t lo = 0; lo < Half; ++lo) ones += std::popcount(src[hi + lo] ^ src[hi + Half + lo]);
  } else {
    for (size_t w = 0; w < Words; ++w) ones += std::popcount(FoldWithin(src[w], B) & BitZeroMask[B]);
  }
  return ones;
}

// What the 64-bit word decoder works with: the code's shape and buffers of the right sizes.
struct TWordFolds {
  int M, R;
  const int32_t* LevelSizes;
  const uint32_t* RowMasks;
  int32_t InfoLength;
  // Fold depth d (d = 1 … r) at Folds + Offset[d], 2^(m-d) bits.
  uint64_t* Folds;
  const size_t* Offset;
  // n bits each: the decided coefficients at the positions of their monomials, all levels and
  // the level's.
  uint64_t* Coefficients;
  uint64_t* LevelSum;
};

// The votes of level l on one word. The rows are visited in lexicographic order of their sets
// of position bits, lowest bit first, so that consecutive rows share the folds of their common
// lowest bits: the folds within a 64-bit word, which cost most, then come early, on few shared
// tables, and a bit's place at fold depth d is its place in the word minus d. Each row's bit
// goes to `sum` at the position of its monomial; true when one of them is 1.
template <bool Bmi2>
RM_INLINE bool VoteLevelByWordFolds(const TWordFolds& f, const uint64_t* __restrict word, int l,
                                    uint64_t* __restrict sum, bool& tied) {
  const int m = f.M;
  const int sums = 1 << (m - l);
  bool any = false;
  // a[0 … l-1] are the row's position bits, prefix[d] the mask of a[0 … d-1].
  int32_t a[RMMaxM + 1];
  uint32_t prefix[RMMaxM + 1];
  prefix[0] = 0;
  for (int d = 0; d < l; ++d) a[d] = d, prefix[d + 1] = prefix[d] | uint32_t{1} << d;
  // The folds from depth `from` to l - 1 are to be made; the last one is only counted.
  for (int from = 0;;) {
    for (int d = from; d < l - 1; ++d) {
      const uint64_t* src = d == 0 ? word : f.Folds + f.Offset[d];
      uint64_t* dst = f.Folds + f.Offset[d + 1];
      WithConstant<RMMaxM + 1>(m - d, [&]<int P>() RM_INLINE_LAMBDA {
        WithConstant<P>(a[d] - d, [&]<int B>() RM_INLINE_LAMBDA { FoldTable<P, B, Bmi2>(src, dst); });
      });
    }
    // The rows that differ from this one in their last bit alone share all its folds: that
    // bit takes the places from the one after a[l - 2] on, P - 1 at most.
    const uint64_t* last = l == 1 ? word : f.Folds + f.Offset[l - 1];
    const int firstBit = l == 1 ? 0 : a[l - 2] - (l - 2);
    auto vote = [&](int ones, int b) RM_INLINE_LAMBDA {
      // Half the votes go each way, so no branch.
      const TMajority<bool> v = MajorityVote(ones, sums);
      const uint32_t mask = prefix[l - 1] | uint32_t{1} << (b + l - 1);
      sum[mask / 64] |= uint64_t{v.One} << (mask % 64);
      any |= v.One;
      tied |= v.Tied;
    };
    WithConstant<RMMaxM + 1>(m - l + 1, [&]<int P>() RM_INLINE_LAMBDA {
      [&]<int... B>(std::integer_sequence<int, B...>) RM_INLINE_LAMBDA {
        ((B >= firstBit ? vote(FoldedOnes<P, B>(last), B) : void()), ...);
      }(std::make_integer_sequence<int, P>{});
    });
    // The first l - 1 bits step on; the last one takes every place after them.
    from = NextCombinationStep(a, l - 1, m - 2);
    if (from < 0) return any;
    for (int d = from; d < l - 1; ++d) prefix[d + 1] = prefix[d] | uint32_t{1} << a[d];
  }
}

// Information bits 1 … k - 1 from the coefficients at the positions of their monomials, and a 0
// for bit 0.
RM_INLINE void GatherCoefficients(const TWordFolds& f, uint32_t* info) {
  const int32_t k = f.InfoLength;
  for (int32_t w = 0; w * 32 < k; ++w) {
    uint32_t bits = 0;
    for (int32_t j = std::max(w * 32, 1); j < std::min(w * 32 + 32, k); ++j) {
      const uint32_t mask = f.RowMasks[j];
      bits |= static_cast<uint32_t>((f.Coefficients[mask / 64] >> (mask % 64)) & 1) << (j % 32);
    }
    info[w] = bits;
  }
}

// Decode above level 0 on one word. `word` (n bits) is left holding the error pattern; `info`
// gets bits 1 … k - 1 and a 0 for bit 0, the caller's (level 0). True when a vote was tied.
template <bool Bmi2>
RM_INLINE bool DecodeWordByFolds(const TWordFolds& f, uint64_t* __restrict word, uint32_t* info) {
  const int m = f.M;
  const size_t words = size_t{1} << (std::max(m, 6) - 6);
  bool tied = false;
  std::fill_n(f.Coefficients, words, uint64_t{0});
  for (int l = f.R; l >= 1; --l) {
    std::fill_n(f.LevelSum, words, uint64_t{0});
    if (!VoteLevelByWordFolds<Bmi2>(f, word, l, f.LevelSum, tied)) continue;
    for (size_t w = 0; w < words; ++w) f.Coefficients[w] |= f.LevelSum[w];
    RemoveRows(word, f.LevelSum, words, m);
  }
  GatherCoefficients(f, info);
  return tied;
}

// The word decoder in versions for what the processor offers, chosen for each run: the newer
// vector, bit-count and bit-gather instructions, the bit count alone, or none.
bool DecodeWordPortable(const TWordFolds& f, uint64_t* word, uint32_t* info) {
  return DecodeWordByFolds<false>(f, word, info);
}
#if RM_X86_VERSIONS
__attribute__((target("popcnt"))) bool DecodeWordPopcnt(const TWordFolds& f, uint64_t* word, uint32_t* info) {
  return DecodeWordByFolds<false>(f, word, info);
}
__attribute__((target("avx2,bmi2,popcnt"))) bool DecodeWordHaswell(const TWordFolds& f, uint64_t* word, uint32_t* info) {
  return DecodeWordByFolds<true>(f, word, info);
}
// Here the folds within a word pack their bits by shifts, which run on eight words at once,
// in place of the bit gather, which takes one.
__attribute__((target("avx512f,avx512vl,avx512bw,avx512vpopcntdq,avx2,bmi2,popcnt"))) bool DecodeWordAvx512(
    const TWordFolds& f, uint64_t* word, uint32_t* info) {
  return DecodeWordByFolds<false>(f, word, info);
}
#endif

using TDecodeWord = bool (*)(const TWordFolds&, uint64_t*, uint32_t*);

TDecodeWord ChooseWordDecoder() {
#if RM_X86_VERSIONS
  __builtin_cpu_init();
  if (RMInstructions >= 3 && __builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2"))
    return DecodeWordAvx512;
  if (RMInstructions >= 2 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
      __builtin_cpu_supports("popcnt"))
    return DecodeWordHaswell;
  if (RMInstructions >= 1 && __builtin_cpu_supports("popcnt")) return DecodeWordPopcnt;
#endif
  return DecodeWordPortable;
}
}  // namespace

// One word at a time, in 64-bit words and with tables that shrink at every fold.
void TRMCode::DecodeRunByWordFolds(const uint32_t* received, uint32_t* information, int32_t count,
                                   TDecodeStats& stats) const {
  const int32_t m = ActiveM, n = CodeLength, k = InfoLength;
  const size_t words = size_t{1} << (std::max(m, 6) - 6);
  std::vector<size_t> offset(static_cast<size_t>(ActiveR) + 2, 0);
  for (size_t d = 1; d <= static_cast<size_t>(ActiveR); ++d)
    offset[d + 1] = offset[d] + std::max(words >> d, size_t{1});
  std::vector<uint64_t> folds(offset.back()), coefficients(words), levelSum(words), word(words);
  std::vector<uint32_t> half(2 * words), info(static_cast<size_t>((k + 31) / 32));
  const TWordFolds f{m,           ActiveR,       LevelSizes.data(),   RowMasks.data(), k,
                     folds.data(), offset.data(), coefficients.data(), levelSum.data()};
  std::fill_n(information, (int64_t{count} * k + 31) / 32, 0u);
  const TDecodeWord decodeWord = ChooseWordDecoder();
  for (int32_t j = 0; j < count; ++j) {
    GetBits(received, int64_t{j} * n, half.data(), n);
    for (size_t w = 0; w < words; ++w) word[w] = half[2 * w] | uint64_t{n > 32 ? half[2 * w + 1] : 0} << 32;
    const bool tied = decodeWord(f, word.data(), info.data());
    int32_t weight = 0;
    for (const uint64_t w : word) weight += std::popcount(w);
    const TMajority<bool> constant = MajorityVote(weight, n);
    if (constant.One) info[0] |= 1;
    CountWord(stats, tied || constant.Tied, constant.One ? n - weight : weight);
    PutBits(info.data(), k, information, int64_t{j} * k);
  }
}
