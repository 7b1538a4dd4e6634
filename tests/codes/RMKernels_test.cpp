#include "codes/RMKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// A value table of 2^m positions packed into storage words W (position x at bit x % bits of word
// x / bits), at least one word.
template <class W>
std::vector<W> Pack(const std::vector<bool>& table) {
  constexpr size_t Bits = sizeof(W) * 8;
  std::vector<W> words(std::max<size_t>(1, table.size() / Bits), 0);
  for (size_t x = 0; x < table.size(); ++x)
    if (table[x]) words[x / Bits] |= W{1} << (x % Bits);
  return words;
}

template <class W>
bool Bit(const std::vector<W>& words, size_t x) {
  constexpr size_t Bits = sizeof(W) * 8;
  return (words[x / Bits] >> (x % Bits)) & 1;
}

// The definition: position x of the transform is the XOR of the positions y ⊆ x.
std::vector<bool> NaiveSubsetSum(const std::vector<bool>& a) {
  std::vector<bool> out(a.size());
  for (size_t x = 0; x < a.size(); ++x)
    for (size_t y = 0; y < a.size(); ++y)
      if ((y & ~x) == 0 && a[y]) out[x] = !out[x];
  return out;
}

std::vector<bool> RandomTable(int m, std::mt19937& rng) {
  std::vector<bool> table(size_t{1} << m);
  for (size_t x = 0; x < table.size(); ++x) table[x] = rng() & 1;
  return table;
}

}  // namespace

// The transform of every decoder shape, 32- and 64-bit storage words and one position per
// element (the sliced decoders), against the definition; m from a part of one word to several
// words of each kind.
TEST(RMKernelsTest, SubsetSumTransformOfEveryElementShapeIsTheDefinition) {
  std::mt19937 rng(3);
  for (int m = 1; m <= 8; ++m) {
    SCOPED_TRACE(testing::Message() << "m = " << m);
    const std::vector<bool> table = RandomTable(m, rng);
    const std::vector<bool> expected = NaiveSubsetSum(table);
    std::vector<uint32_t> w32 = Pack<uint32_t>(table);
    std::vector<uint64_t> w64 = Pack<uint64_t>(table);
    std::vector<uint8_t> slices(table.begin(), table.end());
    SubsetSumTransform(w32.data(), w32.size(), m);
    SubsetSumTransform(w64.data(), w64.size(), m);
    SubsetSumAcross(slices.data(), slices.size(), 1);
    for (size_t x = 0; x < table.size(); ++x) {
      ASSERT_EQ(Bit(w32, x), expected[x]) << "32-bit words, position " << x;
      ASSERT_EQ(Bit(w64, x), expected[x]) << "64-bit words, position " << x;
      ASSERT_EQ(slices[x] != 0, expected[x]) << "slices, position " << x;
    }
  }
}

// A fold along bit b gives the parity of each pair of positions that differ in bit b: within a
// word at the pair's lower position, across words (b at or above the word's bits) packed in order
// with bit b removed from the index.
TEST(RMKernelsTest, FoldsGiveTheParitiesOfPairs) {
  std::mt19937 rng(8);
  const int m = 8;
  const std::vector<bool> table = RandomTable(m, rng);
  for (int b = 0; b < m; ++b) {
    SCOPED_TRACE(testing::Message() << "bit " << b);
    const std::vector<uint32_t> w32 = Pack<uint32_t>(table);
    const std::vector<uint64_t> w64 = Pack<uint64_t>(table);
    for (size_t x = 0; x < table.size(); ++x) {
      if ((x >> b) & 1) continue;
      const bool parity = table[x] != table[x | size_t{1} << b];
      const size_t low = x & ((size_t{1} << b) - 1), packed = (x >> (b + 1) << b) | low;
      if (b < 5) {
        const uint32_t word = FoldWithin(w32[x / 32], b);
        ASSERT_EQ((((word & BitZero<uint32_t>(b)) >> (x % 32)) & 1) != 0, parity) << "32-bit, position " << x;
      } else {
        std::vector<uint32_t> folded(w32.size() / 2);
        FoldAcross(w32.data(), folded.data(), w32.size(), size_t{1} << (b - 5));
        ASSERT_EQ(Bit(folded, packed), parity) << "32-bit, position " << x;
      }
      if (b < 6) {
        ASSERT_EQ((((FoldWithin(w64[x / 64], b) & BitZero<uint64_t>(b)) >> (x % 64)) & 1) != 0, parity)
            << "64-bit, position " << x;
      } else {
        std::vector<uint64_t> folded(w64.size() / 2);
        FoldAcross(w64.data(), folded.data(), w64.size(), size_t{1} << (b - 6));
        ASSERT_EQ(Bit(folded, packed), parity) << "64-bit, position " << x;
      }
    }
  }
}

// Every l-subset of 1 … high once, in lexicographic order, each step reporting the first place
// it changed, then -1; started from {0, high, …, high} as the table builder starts it.
TEST(RMKernelsTest, NextCombinationStepVisitsEverySubsetInOrder) {
  struct Case { int l, high, count; };
  for (const Case c : {Case{1, 4, 4}, {2, 5, 10}, {3, 6, 20}, {4, 4, 1}, {5, 9, 126}}) {
    SCOPED_TRACE(testing::Message() << c.l << " of " << c.high);
    std::vector<int32_t> a(static_cast<size_t>(c.l), c.high);
    a[0] = 0;
    ASSERT_EQ(NextCombinationStep(a.data(), c.l, c.high), 0);
    int visited = 1;
    for (std::vector<int32_t> previous = a;; previous = a, ++visited) {
      for (size_t d = 0; d < a.size(); ++d) ASSERT_TRUE(a[d] >= 1 && a[d] <= c.high && (d == 0 || a[d] > a[d - 1]));
      const int changed = NextCombinationStep(a.data(), c.l, c.high);
      if (changed < 0) {
        EXPECT_EQ(a, previous);
        break;
      }
      ASSERT_LT(previous, a);
      size_t first = 0;
      while (previous[first] == a[first]) ++first;
      ASSERT_EQ(static_cast<size_t>(changed), first);
    }
    EXPECT_EQ(visited, c.count);
  }
}

// The one majority rule: ties go to 1 and are marked, for counts and for sliced counters alike.
TEST(RMKernelsTest, MajorityVoteTiesGoToOne) {
  struct Case { int ones, sums; bool one, tied; };
  for (const Case c : {Case{0, 8, false, false}, {3, 8, false, false}, {4, 8, true, true}, {5, 8, true, false},
                       {8, 8, true, false}, {1, 2, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.ones << " of " << c.sums);
    const TMajority<bool> vote = MajorityVote(c.ones, c.sums);
    EXPECT_EQ(vote.One, c.one);
    EXPECT_EQ(vote.Tied, c.tied);
    // The same count in lane 5 of a sliced counter, the other lanes counting none.
    const int h = std::countr_zero(static_cast<unsigned>(c.sums));
    TSlicedCounter<uint64_t> counter(h + 1);
    for (int j = 0; j < c.sums; j += 2)
      counter.AddPair(j < c.ones ? uint64_t{1} << 5 : 0, j + 1 < c.ones ? uint64_t{1} << 5 : 0);
    const TMajority<uint64_t> lanes = MajorityVote(counter, h);
    EXPECT_EQ(lanes.One, c.one ? uint64_t{1} << 5 : 0);
    EXPECT_EQ(lanes.Tied, c.tied ? uint64_t{1} << 5 : 0);
  }
}
