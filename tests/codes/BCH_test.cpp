#include "codes/BCH.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>

namespace {

class BCHCodeTest : public ::testing::Test {
protected:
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
  for (const Case c : {Case{0, 0x0000}, {1, 0x0537}, {2, 0x0A6E}, {3, 0x0F59}, {16, 0x5370},
                       {25, 0x7FFF}, {31, 0x614D}}) {
    SCOPED_TRACE(c.info);
    EXPECT_EQ(Encode(c.info), c.word);
  }
  information.Data()[0] = 1;
  code.Encode(information, codeWord);
  EXPECT_EQ(codeWord.ToString(), "000010100110111");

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
  EXPECT_EQ(Decode(0xFFFF8000u | 0x0537), 1u);  // bits above 14 are not looked at
}

TEST_F(BCHCodeTest, CorrectsExactlyTheCountedHeavyPatterns) {
  int corrected[16] = {};
  for (uint32_t e = 1; e < 32768; ++e)
    if (Decode(e) == 0) ++corrected[std::popcount(e)];
  EXPECT_EQ(corrected[4], 420);
  EXPECT_EQ(corrected[5], 28);
  for (int w = 6; w < 16; ++w) EXPECT_EQ(corrected[w], 0) << w;
}

TEST_F(BCHCodeTest, InstancesHaveIdenticalTables) {
  TBCHCode other(nullptr);
  EXPECT_EQ(other.DecodeTable, code.DecodeTable);
  EXPECT_EQ(other.CodeWords, code.CodeWords);
}
