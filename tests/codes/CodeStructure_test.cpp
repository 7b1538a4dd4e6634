#include "codes/CodeStructure.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/RM.h"

#include "FreshCachesTest.h"
#include "TestSupport.h"

namespace {

class CodeStructureTest : public FreshCachesTest {};

}  // namespace

// BCH(15, 7) over x^4 + x + 1: cosets {1, 2, 4, 8} with x^4 + x + 1 and {3, 6, 12, 9} with
// x^4 + x^3 + x^2 + x + 1, whose product is g = x^8 + x^7 + x^6 + x^4 + 1.
TEST_F(CodeStructureTest, CyclotomicCosetsOfBch15_7) {
  const auto code = MakeBCHExCode(4, 2);
  const std::vector<TCyclotomicCoset> cosets = CyclotomicCosets(*code);
  ASSERT_EQ(cosets.size(), 2u);
  EXPECT_EQ(cosets[0].Exponents, (std::vector<int32_t>{1, 2, 4, 8}));
  EXPECT_EQ(cosets[0].Minimal, "10011");
  EXPECT_EQ(cosets[1].Exponents, (std::vector<int32_t>{3, 6, 12, 9}));
  EXPECT_EQ(cosets[1].Minimal, "11111");
  EXPECT_EQ(code->GeneratorPoly.ToString(), "111010001");
}

// 2^10 syndromes, each with its least-weight word: the leader has that syndrome, weighs at most
// 5, and weighs at most 3 exactly for the 1 + 15 + 105 + 455 = 576 patterns of up to 3 errors.
TEST_F(CodeStructureTest, CosetLeadersOfBch15_5) {
  const TBCHCode code(nullptr);
  const auto table = CosetLeaders(code);
  ASSERT_EQ(table.size(), 1024u);
  int upToThree = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].first, i);
    EXPECT_EQ(TBCHCode::Syndrome(table[i].second), table[i].first);
    EXPECT_LE(std::popcount(table[i].second), 5);
    upToThree += std::popcount(table[i].second) <= 3;
  }
  EXPECT_EQ(upToThree, 576);
}

// Each monomial's row is the product of the rows of its variables.
TEST_F(CodeStructureTest, RowsOfRmAreTheirMonomials) {
  for (const auto& [m, r] : std::vector<std::pair<int, int>>{{4, 2}, {5, 3}, {7, 2}}) {
    SCOPED_TRACE(m * 10 + r);
    const auto code = MakeRMCode(m, r);
    const std::vector<std::string> rows = RowMonomials(*code);
    ASSERT_EQ(static_cast<int32_t>(rows.size()), code->GetInfoLength());
    EXPECT_EQ(rows[0], "1");
    EXPECT_EQ(rows[1], "x1");
    EXPECT_EQ(rows[static_cast<size_t>(m) + 1], "x1x2");
    const TBitMatrix g = GeneratorMatrix(*code);
    for (size_t i = 1; i < rows.size(); ++i) {
      std::vector<int> vars;
      std::istringstream text(rows[i]);
      for (char x; text >> x;) {
        int v;
        text >> v;
        vars.push_back(v);
      }
      for (int32_t c = 0; c < g.Columns; ++c) {
        bool product = true;
        for (const int v : vars) product = product && g.At(v, c);
        ASSERT_EQ(g.At(static_cast<int32_t>(i), c), product) << rows[i] << " at " << c;
      }
    }
  }
}

TEST_F(CodeStructureTest, MatricesAsTextAndCsv) {
  TBitMatrix m(2, 3);
  m.Set(0, 0);
  m.Set(1, 2);
  std::ostringstream text, csv;
  WriteMatrix(text, m, false);
  WriteMatrix(csv, m, true);
  EXPECT_EQ(text.str(), "1 0 0\n0 0 1\n");
  EXPECT_EQ(csv.str(), "c0,c1,c2\n1,0,0\n0,0,1\n");
}
