#include "coding/WeightDistribution.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/RM.h"
#include "FreshCachesTest.h"
#include "TestSupport.h"

namespace {

using TCounts = std::map<int32_t, std::string>;

// The nonzero counts by weight.
TCounts NonZero(const TWeightDistribution& distribution) {
  TCounts counts;
  for (size_t w = 0; w < distribution.Counts.size(); ++w)
    if (distribution.Counts[w] != "0") counts[static_cast<int32_t>(w)] = distribution.Counts[w];
  return counts;
}

TWeightDistribution Distribution(TCode& code, TWeightMethod method) {
  TWeightDistribution result;
  EXPECT_TRUE(ComputeWeightDistribution(code, method, result));
  EXPECT_EQ(result.Counts.size(), static_cast<size_t>(code.GetCodeLength()) + 1);
  return result;
}

// x^6 + x + 1, x^5 + x^2 + 1 and x^4 + x + 1: fields for BCH(m, t) without the random search.
const char* FieldOf(int32_t m) {
  switch (m) {
    case 2: return "111";
    case 3: return "1011";
    case 4: return "10011";
    case 5: return "100101";
    default: return "1000011";
  }
}

std::unique_ptr<TBCHExCode> MakeBCH(uint32_t m, uint32_t t) {
  auto code = std::make_unique<TBCHExCode>(nullptr);
  TBinaryPolynom prime;
  prime.FromString(FieldOf(static_cast<int32_t>(m)));
  code->BuildOnField(m, t, prime);
  return code;
}

// Two unit words with the same code word: not one-to-one.
class TCollapsingCode : public TCode {
public:
  TCollapsingCode() : TCode(nullptr) {}
  int GetInfoLength() override { return 2; }
  int GetCodeLength() override { return 4; }
  void Encode(const TWord& information, TWord& codeWord) override {
    codeWord.Clear();
    if (information.GetBit(0) != information.GetBit(1)) codeWord.SetBit(3, true);
  }
};

using WeightDistributionTest = FreshCachesTest;

TEST_F(WeightDistributionTest, KnownDistributionsByEitherMethod) {
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TCode>()> Make;
    TCounts Expected;
    int32_t Distance;
  };
  const Case cases[] = {
      {"BCH(15,5) by table", [] { return std::make_unique<TBCHCode>(nullptr); },
       {{0, "1"}, {7, "15"}, {8, "15"}, {15, "1"}}, 7},
      {"BCH(4, 3)", [] { return MakeBCH(4, 3); }, {{0, "1"}, {7, "15"}, {8, "15"}, {15, "1"}}, 7},
      {"RM(1,4)", [] { return MakeRMCode(4, 1); }, {{0, "1"}, {8, "30"}, {16, "1"}}, 8},
      {"RM(2,5)", [] { return MakeRMCode(5, 2); },
       {{0, "1"}, {8, "620"}, {12, "13888"}, {16, "36518"}, {20, "13888"}, {24, "620"}, {32, "1"}}, 8},
      // Hamming code (15, 11): A_3 = 35, A_4 = 105, …
      {"BCH(4, 1)", [] { return MakeBCH(4, 1); },
       {{0, "1"},    {3, "35"},   {4, "105"},  {5, "168"}, {6, "280"}, {7, "435"},  {8, "435"}, {9, "280"},
        {10, "168"}, {11, "105"}, {12, "35"}, {15, "1"}},
       3},
      // t = 4 takes the same cosets as t = 5: designed distance 9, true distance 11.
      {"BCH(5, 4)", [] { return MakeBCH(5, 4); },
       {{0, "1"}, {11, "186"}, {12, "310"}, {15, "527"}, {16, "527"}, {19, "310"}, {20, "186"}, {31, "1"}}, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TCode> code = c.Make();
    for (const TWeightMethod method : {TWeightMethod::CodeWords, TWeightMethod::DualCode}) {
      const TWeightDistribution distribution = Distribution(*code, method);
      EXPECT_EQ(NonZero(distribution), c.Expected);
      EXPECT_EQ(distribution.MinDistance, c.Distance);
    }
  }
}

// The MacWilliams route against plain enumeration on every code small enough for both.
TEST_F(WeightDistributionTest, DualRouteAgreesWithEnumeration) {
  std::vector<std::unique_ptr<TCode>> codes;
  for (uint32_t m = 2; m <= 6; ++m)
    for (uint32_t t = 0; 2 * t <= (1u << m) - 2; ++t) codes.push_back(MakeBCH(m, t));
  for (int32_t m = 2; m <= 6; ++m)
    for (int32_t r = 1; r < m; ++r) codes.push_back(MakeRMCode(m, r));
  int compared = 0;
  for (const auto& code : codes) {
    const int32_t n = code->GetCodeLength(), k = code->GetInfoLength();
    if (k > 22 || n - k > 22) continue;
    SCOPED_TRACE(code->GetDescription());
    const TWeightDistribution words = Distribution(*code, TWeightMethod::CodeWords);
    const TWeightDistribution dual = Distribution(*code, TWeightMethod::DualCode);
    EXPECT_EQ(words.Counts, dual.Counts);
    EXPECT_EQ(words.MinDistance, dual.MinDistance);
    ++compared;
  }
  EXPECT_GE(compared, 20);  // the filter above leaves most of the codes
}

// Counts of a long code are exact to the last digit: the Hamming code (63, 57) through its dual,
// against the closed form A_3 = n(n - 1)/6 and the total 2^57.
TEST_F(WeightDistributionTest, LongCodeCountsAreExact) {
  const auto code = MakeBCH(6, 1);
  ASSERT_EQ(WeightMethodFor(63, 57), TWeightMethod::DualCode);
  const TWeightDistribution distribution = Distribution(*code, TWeightMethod::DualCode);
  EXPECT_EQ(distribution.Counts[1], "0");
  EXPECT_EQ(distribution.Counts[2], "0");
  EXPECT_EQ(distribution.Counts[3], "651");
  EXPECT_EQ(distribution.Counts[63], "1");
  EXPECT_EQ(distribution.MinDistance, 3);
  // 2^57 as a sum of decimal counts up to 2^64 each.
  unsigned __int128 total = 0;
  for (const std::string& count : distribution.Counts) total += std::stoull(count);
  EXPECT_TRUE(total == (static_cast<unsigned __int128>(1) << 57));
}

// A span of 2^21 words cut between one, two or four threads: the counts are those of the dual
// route, by either bit-count version, and a stop in the middle ends every thread with nothing written.
TEST_F(WeightDistributionTest, LongSpansCountOnEveryThreadAndStop) {
  const auto code = MakeBCH(5, 2);
  ASSERT_EQ(code->GetInfoLength(), 21);
  const TWeightDistribution dual = Distribution(*code, TWeightMethod::DualCode);
  const int savedInstructions = WeightInstructions, savedThreads = WeightThreads;
  for (const int instructions : {0, 1})
    for (const int threads : {1, 2, 4}) {
      SCOPED_TRACE(testing::Message() << instructions << " " << threads);
      WeightInstructions = instructions;
      WeightThreads = threads;
      EXPECT_EQ(Distribution(*code, TWeightMethod::CodeWords).Counts, dual.Counts);
    }
  WeightInstructions = savedInstructions;
  WeightThreads = savedThreads;

  TWeightDistribution result;
  int asked = 0;
  TWeightHooks hooks;
  hooks.Stopped = [&] { return ++asked == 3; };
  EXPECT_FALSE(ComputeWeightDistribution(*code, TWeightMethod::CodeWords, result, hooks));
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(result.Counts.empty());
}

TEST_F(WeightDistributionTest, MethodFollowsTheSmallerSide) {
  EXPECT_EQ(WeightMethodFor(15, 5), TWeightMethod::CodeWords);
  EXPECT_EQ(WeightMethodFor(32, 16), TWeightMethod::CodeWords);
  EXPECT_EQ(WeightMethodFor(63, 39), TWeightMethod::DualCode);
  EXPECT_EQ(WeightMethodFor(32767, 32737), TWeightMethod::DualCode);
  EXPECT_EQ(WeightMethodFor(65, 32), TWeightMethod::CodeWords);
  EXPECT_EQ(WeightMethodFor(66, 33), std::nullopt);
  EXPECT_EQ(WeightMethodFor(255, 191), std::nullopt);
}

TEST_F(WeightDistributionTest, StopLeavesTheResultAndDependentRowsAreRefused) {
  const auto code = MakeRMCode(5, 2);
  for (const TWeightMethod method : {TWeightMethod::CodeWords, TWeightMethod::DualCode}) {
    TWeightDistribution result;
    result.MinDistance = -1;
    TWeightHooks hooks;
    hooks.Stopped = [] { return true; };
    EXPECT_FALSE(ComputeWeightDistribution(*code, method, result, hooks));
    EXPECT_TRUE(result.Counts.empty());
    EXPECT_EQ(result.MinDistance, -1);
  }
  TCollapsingCode collapsing;
  for (const TWeightMethod method : {TWeightMethod::CodeWords, TWeightMethod::DualCode}) {
    TWeightDistribution result;
    EXPECT_THROW(ComputeWeightDistribution(collapsing, method, result), ECode);
  }
}

}  // namespace
