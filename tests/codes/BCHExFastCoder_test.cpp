#include "codes/BCHExFastCoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// GF(32) = GF(2)[x]/(x^5 + x^2 + 1) with alpha = x; for t = 1 the generator is x^5 + x^2 + 1
// itself, the minimal polynomial of alpha (and of alpha^2), so the coder has its decoder.
class GF32CoderTest : public ::testing::Test {
protected:
  GF32CoderTest() : Alpha(&Prime) {
    Prime.FromString("100101");
    Alpha.FromString("10");
    // The table takes a copy of the field polynomial as it is now: alpha^0 … alpha^31.
    Powers = std::make_unique<TGF2ItemTable>(32, Prime);
    Powers->FillPowers(Alpha);
    Coder = std::make_unique<TBCHExFastCoder>(*Powers, Prime, 5, 1);
  }

  // log z of every nonzero z with z^deg + a1·z^(deg-1) + … + a_deg = 0, by trying all 31.
  std::vector<int32_t> BruteForceRoots(const TGFIndex* a, int32_t deg) const {
    const TGFTables& gf = Coder->Field();
    std::vector<int32_t> roots;
    for (TGFIndex z = 1; z < 32; ++z) {
      TGFIndex value = 1;
      for (int32_t l = 1; l <= deg; ++l) value = gf.Mul(value, z) ^ a[l];
      if (value == 0) roots.push_back(static_cast<int32_t>(gf.Log(z)));
    }
    std::sort(roots.begin(), roots.end());
    return roots;
  }

  TBinaryPolynom Prime;
  TGF2Item Alpha;
  std::unique_ptr<TGF2ItemTable> Powers;
  std::unique_ptr<TBCHExFastCoder> Coder;
};

TEST_F(GF32CoderTest, FieldHelpersAgreeWithTheTextbook) {
  ASSERT_TRUE(Coder->CanDecode());
  const TGFTables& gf = Coder->Field();
  EXPECT_EQ(gf.Order(), 31u);
  EXPECT_EQ(gf.Mul(0, 7), 0u);
  EXPECT_EQ(gf.Sqrt(0), 0u);
  EXPECT_EQ(gf.Exp(5), 0b00101u);  // x^5 = x^2 + 1
  for (TGFIndex a = 1; a < 32; ++a) {
    SCOPED_TRACE(a);
    EXPECT_EQ(gf.Exp(gf.Log(a)), a);
    EXPECT_EQ(gf.Mul(a, gf.Inv(a)), 1u);
    EXPECT_EQ(gf.Sqr(gf.Sqrt(a)), a);
    EXPECT_EQ(gf.Div(0, a), 0u);
    for (TGFIndex b = 1; b < 32; ++b) EXPECT_EQ(gf.Mul(gf.Div(a, b), b), a);
  }
}

// Every monic polynomial of degree 2, 3 and 4 with a nonzero constant term: distinct, repeated
// and missing roots, and every zero coefficient in between. The closed forms must name exactly
// the roots a search of all points finds, each once.
TEST_F(GF32CoderTest, ClosedFormRootsMatchABruteForceSearchForEveryLowDegreePolynomial) {
  ASSERT_TRUE(Coder->CanDecode());
  for (int32_t deg = 2; deg <= 4; ++deg) {
    SCOPED_TRACE("degree " + std::to_string(deg));
    std::vector<int> withRoots(static_cast<size_t>(deg) + 1, 0);
    TGFIndex a[5] = {1, 0, 0, 0, 0};
    const TGFIndex count = TGFIndex{1} << (5 * (deg - 1));
    for (TGFIndex middle = 0; middle < count; ++middle) {
      for (int32_t l = 1; l < deg; ++l) a[l] = (middle >> (5 * (l - 1))) & 31;
      for (a[deg] = 1; a[deg] < 32; ++a[deg]) {
        const std::vector<int32_t> expected = BruteForceRoots(a, deg);
        std::vector<int32_t> found = Coder->LowDegreeRoots(a, deg);
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, expected) << a[1] << " " << a[2] << " " << a[3] << " " << a[4];
        ++withRoots[expected.size()];
      }
    }
    // Polynomials with deg distinct roots are the products of deg distinct linear factors:
    // C(31, deg) of them.
    const int distinct[5] = {0, 0, 31 * 30 / 2, 31 * 30 * 29 / 6, 31 * 30 * 29 * 28 / 24};
    EXPECT_EQ(withRoots[static_cast<size_t>(deg)], distinct[deg]);
    EXPECT_GT(withRoots[0], 0);
  }
}

}  // namespace
