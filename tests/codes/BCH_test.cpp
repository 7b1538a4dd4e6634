/*
 * Checks the fixed code with 15-bit code words and 5-bit information words, which corrects up to
 * three errors. A fixture encodes or decodes one word at a time, passing it through the first
 * 32-bit element of a TWord. The tests cover its names, the exact code words, exhaustive
 * correction, the tie-break on words beyond correction and the decode counts. They also check that
 * the eight-word run path decodes and counts the same as the base word-by-word path.
 */
#include "codes/BCH.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <random>
#include <vector>

namespace {

class BCHCodeTest : public ::testing::Test {
protected:
  // Both helpers work only because 5 and 15 bits fit in one storage element; the whole element is
  // written and returned, so bits above the word length pass through unchanged.
  uint32_t Encode(uint32_t value) {
    information.Data()[0] = value;
    code.Encode(information, codeWord);
    return codeWord.Data()[0];
  }
  uint32_t Decode(uint32_t value) {
    received.Data()[0] = value;
    code.Decode(received, information);
    return information.Data()[0];
  }

  TBCHCode code{nullptr};
  // The sizes 5 and 15 match k and n; received is reused, and each Decode overwrites its first
  // element completely.
  TWord information{5}, codeWord{15}, received{15};
};

}  // namespace

TEST_F(BCHCodeTest, NamesAndDescription) {
  EXPECT_EQ(code.GetDescription(), "n = 15\r\nk = 5\r\nt = 3");
  EXPECT_EQ(code.GetFullName(), "БЧХ(5, 15)");
  EXPECT_EQ(code.CodeClass().GetName(), "БЧХ");
  EXPECT_EQ(code.GetMinDistance(), 7);
  EXPECT_EQ(code.MinDistance, 0);  // a constant, not an enumeration
  EXPECT_FALSE(code.IsConfigurable());
}

TEST_F(BCHCodeTest, CodeWordsAreMultiplesOfTheGenerator) {
  struct Case { uint32_t info, word; };
  // The cases show linearity: 3 = 1 ^ 2 gives 0x0537 ^ 0x0A6E = 0x0F59, and 0x0A6E is 0x0537
  // shifted left once.
  for (const Case c : {Case{0, 0x0000}, {1, 0x0537}, {2, 0x0A6E}, {3, 0x0F59}, {16, 0x5370},
                       {25, 0x7FFF}, {31, 0x614D}}) {
    SCOPED_TRACE(c.info);
    EXPECT_EQ(Encode(c.info), c.word);
  }
  information.Data()[0] = 1;
  code.Encode(information, codeWord);
  // Bit 14 is printed first: 0x0537 padded to 15 bits.
  EXPECT_EQ(codeWord.ToString(), "000010100110111");

  // Of the 31 nonzero code words, 15 weigh 7 and 15 weigh 8; the remaining one is 0x7FFF, of
  // weight 15.
  int weight7 = 0, weight8 = 0;
  for (uint32_t i = 1; i < 32; ++i) {
    const int w = std::popcount(Encode(i));
    weight7 += w == 7;
    weight8 += w == 8;
    EXPECT_EQ(Encode(i) ^ Encode(i ^ 5), Encode(5));  // linear
  }
  EXPECT_EQ(weight7, 15);
  EXPECT_EQ(weight8, 15);
}

TEST_F(BCHCodeTest, EncodeKeepsTheHighHalfOfTheStorageWord) {
  TWord wide(32);
  wide.Data()[0] = 0xABCD0000u;
  information.Data()[0] = 1;
  code.Encode(information, wide);
  EXPECT_EQ(wide.Data()[0], 0xABCD0537u);
}

TEST_F(BCHCodeTest, CorrectsEveryPatternOfUpToThreeErrors) {
  for (uint32_t i = 0; i < 32; ++i) {
    const uint32_t word = Encode(i);
    // Of the 2^15 patterns, 1 + 15 + 105 + 455 = 576 have weight at most 3, so 18432 decodes run
    // in all.
    for (uint32_t e = 0; e < 32768; ++e) {
      if (std::popcount(e) > 3) continue;
      ASSERT_EQ(Decode(word ^ e), i) << "word " << i << " error " << e;
    }
  }
}

TEST_F(BCHCodeTest, TieBreakPicksTheFirstWordOfLeastWeight) {
  EXPECT_EQ(Decode(0x000F), 0u);
  EXPECT_EQ(Decode(0x2C80), 9u);
  EXPECT_EQ(Decode(0x0017), 1u);
  EXPECT_EQ(Decode(0x7FFF), 25u);
  // Bits 15 to 31 are set over code word 1, and it still decodes to 1.
  EXPECT_EQ(Decode(0xFFFF8000u | 0x0537), 1u);  // bits above 14 are not looked at
}

TEST_F(BCHCodeTest, CorrectsExactlyTheCountedHeavyPatterns) {
  int corrected[16] = {};
  // Every weight 1 to 3 pattern decodes to 0. Among heavier ones, 420 + 28 = 448 do, one per coset
  // whose leader weighs 4 or 5: the leader the tie-break picks.
  for (uint32_t e = 1; e < 32768; ++e)
    if (Decode(e) == 0) ++corrected[std::popcount(e)];
  EXPECT_EQ(corrected[4], 420);
  EXPECT_EQ(corrected[5], 28);
  for (int w = 6; w < 16; ++w) EXPECT_EQ(corrected[w], 0) << w;
}

// A parallel copy takes the tables of its source instead of building them.
TEST_F(BCHCodeTest, InstancesAndParallelCopiesHaveIdenticalTables) {
  // An independently built instance must reach the same tables as the fixture's.
  TBCHCode other(nullptr);
  const std::unique_ptr<TCode> copy = code.CreateParallelCopy();
  const auto* parallel = dynamic_cast<const TBCHCode*>(copy.get());
  ASSERT_NE(parallel, nullptr);
  for (const TBCHCode* instance : {static_cast<const TBCHCode*>(&other), parallel}) {
    EXPECT_EQ(instance->DecodeTable, code.DecodeTable);
    EXPECT_EQ(instance->DecodeEntries, code.DecodeEntries);
    EXPECT_EQ(instance->CodeWords, code.CodeWords);
    EXPECT_EQ(instance->PairWords, code.PairWords);
  }
}

// The counts follow the distance to the nearest code word, found here by trying all 32: within
// 3 the word is corrected with that many bits flipped, farther it is beyond correction (the
// coset leader weighs 4 or 5), and a code word is neither.
TEST_F(BCHCodeTest, DecodeCountsFollowTheDistanceToTheNearestCodeWord) {
  uint32_t codeWords[32];
  for (uint32_t i = 0; i < 32; ++i) codeWords[i] = Encode(i);
  int beyond = 0;
  for (uint32_t r = 0; r < 32768; ++r) {
    // Starts at 15, the largest distance two 15-bit words can have.
    int distance = 15;
    for (const uint32_t c : codeWords) distance = std::min(distance, std::popcount(r ^ c));
    // Cleared each time, so the stats hold the counts of this one decode only.
    code.DecodeStats = {};
    Decode(r);
    const TDecodeStats expected =
        distance == 0 ? TDecodeStats{} : distance <= 3 ? TDecodeStats{1, distance, 0} : TDecodeStats{0, 0, 1};
    ASSERT_EQ(code.DecodeStats, expected) << "word " << r << " at distance " << distance;
    beyond += distance > 3;
  }
  // 448 cosets of leaders of weight 4 or 5, 32 words each.
  EXPECT_EQ(beyond, 448 * 32);
}

TEST_F(BCHCodeTest, DecodeCountsOfCraftedWordsAddUp) {
  struct Case {
    uint32_t received;
    TDecodeStats counts;
  };
  const Case cases[] = {
      {0x0537, {}},                      // code word 1
      {0x0537 ^ 0x4000, {1, 1, 0}},      // one error
      {0x7FFF ^ 0x0111, {1, 3, 0}},      // code word 25, three errors
      {0x000F, {0, 0, 1}},               // weight 4: the tie-break's guess
      {0x2C80, {0, 0, 1}},               // the same coset
      {0x0537 ^ 0x001F, {0, 0, 1}},      // five errors
  };
  TDecodeStats total;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.received);
    // The stats accumulate over the loop, so each case's share is the difference from the value
    // before it.
    const TDecodeStats before = code.DecodeStats;
    Decode(c.received);
    TDecodeStats added = code.DecodeStats;
    added.CorrectedWords -= before.CorrectedWords;
    added.CorrectedBits -= before.CorrectedBits;
    added.BeyondWords -= before.BeyondWords;
    EXPECT_EQ(added, c.counts);
    total += c.counts;
  }
  EXPECT_EQ(code.DecodeStats, total);
}

// The eight-word run path counts as the word path, and decodes the same, on random received
// words of every distance, groups with and without errors mixed.
TEST_F(BCHCodeTest, RunsCountAsWordsDo) {
  std::mt19937 random(31);
  for (const int errorsPerWord : {0, 1, 3, 8}) {
    SCOPED_TRACE(errorsPerWord);
    // 20003 = 8 · 2500 + 3, so three words follow the last full group of eight.
    const int32_t count = 20003;
    std::vector<uint32_t> infoRun((count * 5 + 31) / 32), receivedRun((count * 15 + 31) / 32);
    for (auto& w : infoRun) w = static_cast<uint32_t>(random());
    // 20003 · 5 = 100015 bits, and 100015 % 32 = 15, so this keeps the low 15 bits of the last
    // element and clears the padding.
    infoRun.back() &= (uint32_t{1} << (count * 5 % 32)) - 1;
    code.EncodeRun(infoRun.data(), receivedRun.data(), count);
    for (int32_t j = 0; j < count; ++j)
      // Some groups of eight stay clean.
      if (random() % 4 != 0)
        for (int e = 0; e < errorsPerWord; ++e) {
          // A position drawn twice flips back, so a word may carry fewer errors than
          // errorsPerWord.
          const int64_t bit = int64_t{j} * 15 + static_cast<int64_t>(random() % 15);
          receivedRun[static_cast<size_t>(bit / 32)] ^= uint32_t{1} << (bit % 32);
        }
    std::vector<uint32_t> fast(infoRun.size()), literal(infoRun.size());
    TBCHCode words(nullptr);
    code.DecodeStats = {};
    code.DecodeRun(receivedRun.data(), fast.data(), count);
    // The qualified call skips the override and runs the base word-by-word path on a separate
    // instance with its own counts.
    words.TCode::DecodeRun(receivedRun.data(), literal.data(), count);
    EXPECT_EQ(fast, literal);
    EXPECT_EQ(code.DecodeStats, words.DecodeStats);
    if (errorsPerWord == 0) {
      EXPECT_EQ(code.DecodeStats, TDecodeStats{});
    } else if (errorsPerWord == 1) {
      EXPECT_EQ(code.DecodeStats.CorrectedBits, code.DecodeStats.CorrectedWords);
      // About three words in four get a flip, each corrected as one bit, so the count exceeds
      // half.
      EXPECT_GT(code.DecodeStats.CorrectedWords, count / 2);
    } else if (errorsPerWord == 8) {
      EXPECT_GT(code.DecodeStats.BeyondWords, 0);
    }
  }
}
