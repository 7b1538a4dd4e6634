// The closed-form curves against the exhaustive tables and against simulation, and the Eb/N0
// mapping of BPSK.
#include "coding/AnalyticCurves.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "coding/ErrorRates.h"
#include "FreshCachesTest.h"

namespace {

using AnalyticCurvesTest = FreshCachesTest;

std::unique_ptr<TCode> MakeRM(int32_t r, int32_t m) {
  auto code = std::make_unique<TRMCode>(nullptr);
  code->SetM(m);
  code->SetR(r);
  return code;
}

TWeightTable TableOf(TCode& code, TWeightTableSettings settings = {}) {
  settings.Threads = 2;
  return MeasureWeightTable(code, TInterleavedCode::CorrectableErrors(code), settings);
}

// The word and bit error rates summed pattern by pattern over every information word, each error
// pattern weighted by its own probability: no grouping by weight at all.
std::pair<double, double> RatesPatternByPattern(TCode& code, double p) {
  const int32_t k = code.GetInfoLength(), n = code.GetCodeLength();
  TWord info(k), codeWord(n), received(n), decoded(k);
  double wer = 0, ber = 0;
  for (uint32_t i = 0; i < (1u << k); ++i) {
    info.Data()[0] = i;
    code.Encode(info, codeWord);
    for (uint32_t e = 0; e < (1u << n); ++e) {
      received.Data()[0] = codeWord.Data()[0] ^ e;
      code.Decode(received, decoded);
      const int wrong = std::popcount(decoded.Data()[0] ^ i);
      if (wrong == 0) continue;
      const int w = std::popcount(e);
      const double chance = std::pow(p, w) * std::pow(1 - p, n - w);
      wer += chance;
      ber += chance * wrong / k;
    }
  }
  return {wer / (1u << k), ber / (1u << k)};
}

}  // namespace

TEST_F(AnalyticCurvesTest, ClosedFormsEqualThePatternByPatternSumsOfTheLength15Codes) {
  std::vector<std::unique_ptr<TCode>> codes;
  codes.push_back(std::make_unique<TBCHCode>(nullptr));
  codes.push_back(std::make_unique<TBCHExCode>(nullptr));  // the default BCH(m, t): n = 15, k = 5
  for (auto& code : codes) {
    SCOPED_TRACE(code->GetFullName());
    const TWeightTable table = TableOf(*code);
    ASSERT_TRUE(table.Exact);
    EXPECT_EQ(table.Corrects, 3);
    for (const double p : {1e-3, 0.05, 0.3}) {
      SCOPED_TRACE(p);
      const auto [wer, ber] = RatesPatternByPattern(*code, p);
      const TAnalyticRates rates = AnalyticRates(table, p);
      EXPECT_NEAR(rates.Wer, wer, 1e-12 + 1e-9 * wer);
      EXPECT_NEAR(rates.Ber, ber, 1e-12 + 1e-9 * ber);
      EXPECT_EQ(rates.WerLow, rates.Wer);
      EXPECT_EQ(rates.BerHigh, rates.Ber);
      EXPECT_LT(rates.Ber, rates.Wer);
    }
  }
}

TEST(AnalyticRates, EndsAndKnownCorrectionAndBounds) {
  // A decoder that fails on every pattern beyond t is the chance of more than t errors.
  TWeightTable table;
  table.N = 31;
  table.K = 16;
  table.Corrects = 3;
  table.Exact = true;
  table.Rows.assign(31, TAnalysisCounts{10, 0, 80});
  for (const double p : {0.01, 0.2}) {
    SCOPED_TRACE(p);
    const TAnalyticRates rates = AnalyticRates(table, p);
    EXPECT_NEAR(rates.Wer, ProbabilityOfMoreThan(3, 31, p), 1e-9 * rates.Wer + 1e-15);
    EXPECT_NEAR(rates.Ber, rates.Wer * 8 / 16, 1e-9 * rates.Wer);
  }
  // Deep down only weight t + 1 counts: C(31, 4) p^4.
  EXPECT_NEAR(AnalyticRates(table, 1e-15).Wer, 31465e-60, 1e-3 * 31465e-60);
  EXPECT_EQ(AnalyticRates(table, 0).Wer, 0);
  EXPECT_EQ(AnalyticRates(table, 1).Wer, 1);

  // Sampled: the bounds hold the estimate, and the weights up to t stay at 0 whatever was counted.
  table.Exact = false;
  table.Rows.assign(31, TAnalysisCounts{40, 60, 200});
  table.Rows[0] = TAnalysisCounts{100, 0, 300};
  const TAnalyticRates rates = AnalyticRates(table, 0.05);
  EXPECT_LT(rates.WerLow, rates.Wer);
  EXPECT_GT(rates.WerHigh, rates.Wer);
  EXPECT_LT(rates.BerLow, rates.Ber);
  EXPECT_GT(rates.BerHigh, rates.Ber);
  EXPECT_NEAR(rates.Wer, 0.4 * ProbabilityOfMoreThan(3, 31, 0.05), 1e-12);
}

TEST_F(AnalyticCurvesTest, SampledTableBoundsHoldTheExactCurve) {
  TBCHCode code(nullptr);
  const TWeightTable exact = TableOf(code);
  TWeightTableSettings settings;
  settings.MaxExhaustive = 0;
  settings.Samples = 20000;
  settings.Seed = 5;
  settings.PMax = 0.02;
  const TWeightTable sampled = TableOf(code, settings);
  ASSERT_FALSE(sampled.Exact);
  // Weights a word of 15 bits reaches at p = 0.02 only with a chance below 10^-15 are not sampled.
  const int32_t heaviest = HeaviestLikelyWeight(15, 0.02);
  EXPECT_GT(heaviest, 5);
  EXPECT_LT(heaviest, 15);
  EXPECT_EQ(sampled.Rows[static_cast<size_t>(heaviest - 1)].Total(), 20000);
  EXPECT_EQ(sampled.Rows[static_cast<size_t>(heaviest)].Total(), 0);
  for (const double p : {1e-4, 0.01, 0.02}) {
    SCOPED_TRACE(p);
    const TAnalyticRates truth = AnalyticRates(exact, p), estimate = AnalyticRates(sampled, p);
    EXPECT_LE(estimate.WerLow, truth.Wer);
    EXPECT_GE(estimate.WerHigh, truth.Wer);
    EXPECT_LE(estimate.BerLow, truth.Ber);
    EXPECT_GE(estimate.BerHigh, truth.Ber);
  }
}

// Simulated points through the binary symmetric channel and through the Gaussian one land on the
// closed form: every 95 % interval holds it (the sampled one's bounds, for RM(2, 5)).
TEST_F(AnalyticCurvesTest, SimulatedPointsHoldTheClosedForm) {
  std::vector<std::unique_ptr<TCode>> codes;
  codes.push_back(std::make_unique<TBCHCode>(nullptr));
  codes.push_back(MakeRM(2, 5));
  codes.push_back(std::make_unique<TBCHExCode>(nullptr));
  for (auto& code : codes) {
    SCOPED_TRACE(code->GetFullName());
    const TWeightTable table = TableOf(*code);
    TErrorRateSimulator simulator(*code, 2);
    const double rate = static_cast<double>(code->GetInfoLength()) / code->GetCodeLength();
    std::vector<std::unique_ptr<TChannel>> channels;
    channels.push_back(std::make_unique<TBinarySymmetricChannel>(0.02));
    channels.push_back(std::make_unique<TBinarySymmetricChannel>(0.08));
    channels.push_back(std::make_unique<TGaussianChannel>(4, rate));
    for (const auto& channel : channels) {
      SCOPED_TRACE(channel->ErrorRate());
      const TErrorRatePoint point = simulator.Run(*channel, {400000, 3000}, 3);
      const TAnalyticRates rates = AnalyticRates(table, channel->ErrorRate());
      EXPECT_LE(point.WerInterval().Low, rates.WerHigh);
      EXPECT_GE(point.WerInterval().High, rates.WerLow);
      EXPECT_LE(point.BerInterval().Low, rates.BerHigh);
      EXPECT_GE(point.BerInterval().High, rates.BerLow);
    }
  }
}

TEST(AnalyticRates, HeaviestLikelyWeightLeavesOnlyANegligibleTail) {
  for (const auto& [n, p] : {std::pair{15, 0.1}, std::pair{255, 0.05}, std::pair{255, 1e-6}, std::pair{15360, 0.01}}) {
    SCOPED_TRACE(testing::Message() << n << ", " << p);
    const int32_t w = HeaviestLikelyWeight(n, p);
    // The chance of more than w errors is below 10^-15, that of more than w - 1 is not.
    TWeightTable above;
    above.N = n;
    above.K = 1;
    above.Exact = true;
    above.Rows.assign(static_cast<size_t>(n), TAnalysisCounts{1, 0, 1});
    above.Corrects = w;
    EXPECT_LT(AnalyticRates(above, p).Wer, 1e-15);
    above.Corrects = w - 2;
    EXPECT_GE(AnalyticRates(above, p).Wer, 1e-15);
  }
  EXPECT_EQ(HeaviestLikelyWeight(31, 1), 31);
}

TEST(BpskMapping, QFunctionUncodedReferenceAndCrossings) {
  EXPECT_DOUBLE_EQ(QFunction(0), 0.5);
  EXPECT_NEAR(QFunction(3), 1.3498980316e-3, 1e-12);
  // Uncoded BPSK: 10^-5 at 9.6 dB, the textbook figure.
  const auto uncoded = EbN0AtBer([](double db) { return BpskErrorProbability(db, 1); }, 1e-5);
  ASSERT_TRUE(uncoded.has_value());
  EXPECT_NEAR(*uncoded, 9.59, 0.01);
  // A code of rate 1/2 spends half the energy per channel bit: 3 dB more for the same p.
  EXPECT_NEAR(BpskErrorProbability(7, 0.5), BpskErrorProbability(7 - 10 * std::log10(2.0), 1), 1e-15);
  EXPECT_FALSE(EbN0AtBer([](double) { return 0.1; }, 1e-5).has_value());

  // Measured points: log BER linear in Eb/N0 between the two around the target; none when none
  // straddle it. Halfway in log BER between 5 and 6 dB is halfway between 3.162 and 3.981.
  const auto at = CrossingDb({{4, 1e-3}, {5, 1e-4}, {6, 1e-6}}, 1e-5);
  ASSERT_TRUE(at.has_value());
  EXPECT_NEAR(*at, 10 * std::log10((std::pow(10, 0.5) + std::pow(10, 0.6)) / 2), 1e-12);
  // On uncoded BPSK points a decibel apart the crossing lands within 0.02 dB of the exact 9.59 dB.
  std::vector<std::pair<double, double>> bpsk;
  for (double db = 6; db <= 12; db += 1) bpsk.emplace_back(db, BpskErrorProbability(db, 1));
  const auto bpskAt = CrossingDb(bpsk, 1e-5);
  ASSERT_TRUE(bpskAt.has_value());
  EXPECT_NEAR(*bpskAt, *uncoded, 0.02);
  EXPECT_FALSE(CrossingDb({{4, 1e-3}, {5, 1e-4}}, 1e-5).has_value());
  EXPECT_FALSE(CrossingDb({{4, 1e-3}, {5, 0}}, 1e-5).has_value());
}
