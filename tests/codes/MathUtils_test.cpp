#include "codes/MathUtils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/SysUtils.h"

TEST(MathUtilsTest, FactorialIsExactUpTo20) {
  EXPECT_EQ(Factorial(0), 1.0L);
  EXPECT_EQ(Factorial(1), 1.0L);
  EXPECT_EQ(static_cast<uint64_t>(Factorial(20)), 2432902008176640000ull);
}

TEST(MathUtilsTest, BinomialValues) {
  struct Case { uint32_t n, k, expected; };
  for (const Case c : {Case{5, 2, 10}, {15, 7, 6435}, {5, 0, 1}, {0, 0, 1}, {15, 15, 1},
                       {20, 10, 184756}, {13, 6, 1716}}) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.k);
    EXPECT_EQ(Binomial(c.n, c.k), c.expected);
  }
  // Pascal's rule over every pair the codes can ask for.
  for (uint32_t n = 1; n <= 20; ++n)
    for (uint32_t k = 1; k < n; ++k) EXPECT_EQ(Binomial(n, k), Binomial(n - 1, k - 1) + Binomial(n - 1, k));
}

TEST(MathUtilsTest, BinomialErrors) {
  EXPECT_THROW(Binomial(3, 5), EIntOverflow);
  // C(40, 20) = 137,846,528,820 does not fit 32 bits.
  EXPECT_THROW(Binomial(40, 20), ERangeError);
  // Infinite factorials on both sides: refused, not a garbage number.
  EXPECT_THROW(Binomial(3000, 1), ERangeError);
}

TEST(MathUtilsTest, HugeFactorialEndsInfinite) {
  // Must neither overflow the stack nor run through four billion factors.
  EXPECT_TRUE(std::isinf(Factorial(4000000000u)));
}
