// The analysis of corrected error patterns: the known tables of the two length-15 codes, the fast
// loop against the literal one, stops, reports and failures, and the sampled estimate.
#include "coding/CodeAnalysis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "FreshCachesTest.h"
#include "TestSupport.h"
#include "algebra/BinaryPolynom.h"
#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/MathUtils.h"
#include "codes/RM.h"

namespace {

// The loop exactly as the windows' worker describes it, on the words' own operations.
std::vector<TAnalysisCounts> LiteralAnalysis(TCode& code) {
  const int32_t k = code.GetInfoLength(), n = code.GetCodeLength();
  std::vector<TAnalysisCounts> rows(static_cast<size_t>(n));
  TWord info(k), codeWord(n), error(n), received(n), decoded(k);
  for (;;) {
    code.Encode(info, codeWord);
    error.Clear();
    for (;;) {
      try {
        error.Increment();
      } catch (const EIntOverflow&) {
        break;
      }
      received.Assign(codeWord);
      received.XorWith(error);
      code.Decode(received, decoded);
      TAnalysisCounts& row = rows[static_cast<size_t>(error.Weight() - 1)];
      ++(decoded.IsEqual(info) ? row.Corrected : row.Failed);
      for (int32_t i = 0; i < k; ++i) row.InfoBitErrors += decoded.GetBit(i) != info.GetBit(i) ? 1 : 0;
    }
    try {
      info.Increment();
    } catch (const EIntOverflow&) {
      break;
    }
  }
  return rows;
}

std::vector<TAnalysisCounts> Exhaustive(TCode& code, const TAnalysisHooks& hooks = {}) {
  TAnalysisTable table(code.GetCodeLength());
  AnalyseExhaustively(code, table, hooks);
  return table.Snapshot();
}

std::vector<TAnalysisCounts> Sampled(TCode& code, const TSampleSettings& settings, const TAnalysisHooks& hooks = {}) {
  TAnalysisTable table(code.GetCodeLength());
  AnalyseBySamples(code, table, settings, hooks);
  return table.Snapshot();
}

// A code of the test: repeats each of its 2 bits three times; Decode raises after a set number
// of calls when asked to.
class TRepeatCode : public TCode {
public:
  explicit TRepeatCode(TComponent* owner) : TCode(owner) {}
  int GetInfoLength() override { return 2; }
  int GetCodeLength() override { return 6; }
  void Encode(const TWord& information, TWord& codeWord) override {
    const uint32_t i = information.Data()[0];
    codeWord.Data()[0] = (i & 1 ? 0x7u : 0) | (i & 2 ? 0x38u : 0);
  }
  void Decode(const TWord& received, TWord& information) override {
    if (FailAfter >= 0 && Calls++ == FailAfter) throw EDecoder("Декодер сломан");
    const uint32_t r = received.Data()[0];
    information.Data()[0] = (std::popcount(r & 0x7u) >= 2 ? 1u : 0) | (std::popcount(r & 0x38u) >= 2 ? 2u : 0);
  }
  int64_t FailAfter = -1;
  int64_t Calls = 0;
};

using CodeAnalysisTest = FreshCachesTest;

void ExpectRowsAddUp(TCode& code, const std::vector<TAnalysisCounts>& rows) {
  for (int32_t w = 1; w <= code.GetCodeLength(); ++w) {
    SCOPED_TRACE(w);
    EXPECT_EQ(rows[static_cast<size_t>(w - 1)].Total(),
              (int64_t{1} << code.GetInfoLength()) * Binomial(static_cast<uint32_t>(code.GetCodeLength()),
                                                               static_cast<uint32_t>(w)));
  }
}

}  // namespace

TEST_F(CodeAnalysisTest, KnownTablesOfTheLength15Codes) {
  struct Row {
    int32_t Weight;
    int64_t Corrected, Failed;
  };
  TBCHCode fixed(nullptr);
  auto rows = Exhaustive(fixed);
  ExpectRowsAddUp(fixed, rows);
  const Row fixedRows[] = {{1, 480, 0},     {2, 3360, 0},       {3, 14560, 0}, {4, 13440, 30240},
                           {5, 896, 95200}, {6, 0, 160160},     {15, 0, 32}};
  for (const Row& row : fixedRows) {
    SCOPED_TRACE(row.Weight);
    const TAnalysisCounts& counts = rows[static_cast<size_t>(row.Weight - 1)];
    EXPECT_EQ(counts.Corrected, row.Corrected);
    EXPECT_EQ(counts.Failed, row.Failed);
  }
  // A failure gets at least one information bit wrong and at most all five.
  for (const TAnalysisCounts& counts : rows) {
    EXPECT_GE(counts.InfoBitErrors, counts.Failed);
    EXPECT_LE(counts.InfoBitErrors, 5 * counts.Failed);
  }
  // The all-ones pattern is itself a code word: every word is decoded as the code word plus it,
  // whose information differs from the word sent by that of the all-ones word, in the same bits.
  TWord ones(15), shift(5);
  ones.Data()[0] = 0x7FFF;
  fixed.Decode(ones, shift);
  ASSERT_GT(std::popcount(shift.Data()[0]), 0);
  EXPECT_EQ(rows[14].InfoBitErrors, 32 * std::popcount(shift.Data()[0]));
  for (int32_t w = 6; w <= 15; ++w) EXPECT_EQ(rows[static_cast<size_t>(w - 1)].Corrected, 0) << w;

  TBCHExCode primitive(nullptr);
  ASSERT_EQ(primitive.PrimePoly.ToString(), "10011");
  rows = Exhaustive(primitive);
  ExpectRowsAddUp(primitive, rows);
  for (int32_t w = 1; w <= 3; ++w) EXPECT_EQ(rows[static_cast<size_t>(w - 1)].Failed, 0) << w;
  EXPECT_EQ(rows[3].Failed, 39232);
  EXPECT_EQ(rows[3].Corrected, 4448);
  for (int32_t w = 12; w <= 15; ++w) EXPECT_EQ(rows[static_cast<size_t>(w - 1)].Corrected, 0) << w;
}

TEST_F(CodeAnalysisTest, FastLoopCountsAsTheLiteralLoop) {
  std::vector<std::unique_ptr<TCode>> codes;
  codes.push_back(std::make_unique<TBCHCode>(nullptr));
  codes.push_back(MakeRMCode(3, 1));
  codes.push_back(MakeRMCode(4, 1));  // majority ties make the result depend on the information word
  codes.push_back(MakeRMCode(3, 2));
  auto bch = std::make_unique<TBCHExCode>(nullptr);
  bch->Build(3, 1);
  codes.push_back(std::move(bch));
  codes.push_back(std::make_unique<TRepeatCode>(nullptr));
  for (auto& code : codes) {
    SCOPED_TRACE(code->GetFullName());
    const auto rows = Exhaustive(*code);
    EXPECT_EQ(rows, LiteralAnalysis(*code));
    ExpectRowsAddUp(*code, rows);
  }
}

TEST(AdvanceWordTest, AddsOneAndKeepsTheWeight) {
  // Lengths that end inside, at and just past a storage word; starting values around carries.
  for (const int32_t bits : {1, 5, 31, 32, 33, 64, 65, 100}) {
    TBits word(bits), reference(bits);
    for (const uint32_t low : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
      SCOPED_TRACE(testing::Message() << bits << " bits from " << low);
      word.Clear();
      if (bits > 32) word.Data()[0] = low;
      if (bits > 64) word.Data()[1] = 0xFFFFFFFFu;
      if (bits <= 32) word.Data()[0] = low & (bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1);
      reference.Assign(word);
      int32_t weight = 0;
      for (int32_t q = 0; q < word.WordCount(); ++q) weight += std::popcount(word.Data()[q]);
      for (int step = 0; step < 40; ++step) {
        bool overflow = false;
        try {
          reference.Increment();
        } catch (const EIntOverflow&) {
          overflow = true;
        }
        ASSERT_EQ(AdvanceWord(word, weight), !overflow);
        ASSERT_TRUE(word.IsEqual(reference));
        int32_t count = 0;
        for (int32_t q = 0; q < word.WordCount(); ++q) count += std::popcount(word.Data()[q]);
        ASSERT_EQ(weight, count);
        if (overflow) break;
      }
    }
  }
}

TEST_F(CodeAnalysisTest, ReportsArePacedAndTheLastComesAtTheEnd) {
  TRepeatCode code(nullptr);
  uint32_t clock = 0xFFFFFF00u;  // wraps during the run
  int reports = 0;
  int64_t reportedTotal = 0;
  TAnalysisTable table(code.GetCodeLength());
  TAnalysisHooks hooks;
  hooks.Interval = 10;
  hooks.TickCounter = [&] { return clock++; };
  hooks.Report = [&] {
    ++reports;
    std::lock_guard lock(table);
    reportedTotal = 0;
    for (int32_t i = 0; i < table.Count(); ++i) reportedTotal += table.Items(i).Total();
  };
  AnalyseExhaustively(code, table, hooks);
  // 4 × 63 patterns, the clock read once at the start and once per pattern: a report every 10
  // patterns, then the last one with everything.
  EXPECT_EQ(reports, 252 / 10 + 1);
  EXPECT_EQ(reportedTotal, 252);
}

TEST_F(CodeAnalysisTest, AStopEndsAfterThePatternAndStillReports) {
  TBCHCode code(nullptr);
  int64_t asked = 0;
  int reports = 0;
  TAnalysisHooks hooks;
  hooks.Stopped = [&] { return ++asked >= 1000; };
  hooks.Report = [&] { ++reports; };
  hooks.Interval = 0xFFFFFFFFu;
  const auto rows = Exhaustive(code, hooks);
  int64_t total = 0;
  for (const auto& row : rows) total += row.Total();
  EXPECT_EQ(total, 1000);
  EXPECT_EQ(reports, 1);
}

TEST_F(CodeAnalysisTest, AFailureEndsTheRunWithoutTheLastReport) {
  TRepeatCode code(nullptr);
  code.FailAfter = 100;
  TAnalysisTable table(code.GetCodeLength());
  int reports = 0;
  TAnalysisHooks hooks;
  hooks.Report = [&] { ++reports; };
  EXPECT_THROW(AnalyseExhaustively(code, table, hooks), EDecoder);
  EXPECT_EQ(reports, 0);
  int64_t total = 0;
  for (const auto& row : table.Snapshot()) total += row.Total();
  EXPECT_EQ(total, 100);

  // A table of the wrong size is refused before any decoding.
  TAnalysisTable wrong(5);
  code.Calls = 0;
  EXPECT_THROW(AnalyseExhaustively(code, wrong, hooks), EListError);
  EXPECT_EQ(code.Calls, 0);
  EXPECT_THROW(table.Items(6), EListError);
  EXPECT_THROW(table.Items(-1), EListError);
}

TEST_F(CodeAnalysisTest, SamplesDependOnTheSeedOnly) {
  auto code = std::make_unique<TBCHExCode>(nullptr);
  code->Build(5, 3);  // n = 31, k = 16
  TSampleSettings settings{5000, 42, 1};  // two blocks per weight, the second one short
  const auto one = Sampled(*code, settings);
  for (int32_t w = 1; w <= 31; ++w) {
    SCOPED_TRACE(w);
    const TAnalysisCounts& row = one[static_cast<size_t>(w - 1)];
    EXPECT_EQ(row.Total(), 5000);
    // Up to t errors are always corrected; far beyond, the information comes back only by chance
    // (errors in the parity bits alone, or flips that happen to undo them).
    if (w <= 3) {
      EXPECT_EQ(row.Failed, 0);
    }
    if (w >= 10) {
      EXPECT_LT(row.Corrected, 50);
    }
  }
  EXPECT_GT(one[3].Failed, 0);
  for (const int32_t threads : {2, 3, 8}) {
    settings.Threads = threads;
    EXPECT_EQ(Sampled(*code, settings), one) << threads << " threads";
  }
  settings.Seed = 43;
  EXPECT_NE(Sampled(*code, settings), one);

  // Processes sharing the blocks each count their part; the parts add up to the whole, and the
  // last part gets no block at all when there are more parts than blocks.
  settings.Seed = 42;
  settings.Threads = 2;
  for (const int32_t parts : {2, 3, 70}) {
    SCOPED_TRACE(parts);
    settings.Parts = parts;
    std::vector<TAnalysisCounts> sum(one.size());
    for (int32_t part = 0; part < parts; ++part) {
      settings.Part = part;
      const auto counts = Sampled(*code, settings);
      for (size_t w = 0; w < sum.size(); ++w) {
        sum[w].Corrected += counts[w].Corrected;
        sum[w].Failed += counts[w].Failed;
        sum[w].InfoBitErrors += counts[w].InfoBitErrors;
      }
      if (part == 0) {
        EXPECT_NE(counts, one);
      }
    }
    EXPECT_EQ(sum, one);
  }
}

TEST_F(CodeAnalysisTest, SampledRatesAgreeWithTheExhaustiveTable) {
  TBCHCode code(nullptr);
  const auto exact = Exhaustive(code);
  const auto sampled = Sampled(code, {20000, 7, 2});
  int outside = 0;
  for (size_t i = 0; i < exact.size(); ++i) {
    const double rate = static_cast<double>(exact[i].Corrected) / static_cast<double>(exact[i].Total());
    const TRateInterval interval = CorrectedRate(sampled[i]);
    if (rate < interval.Low || rate > interval.High) ++outside;
  }
  // Each interval misses the true rate with a chance of 5 %; the two uncertain weights here are 4 and 5.
  EXPECT_EQ(outside, 0);
  // Every error pattern weight is drawn uniformly: weight 4 near 13440 / 43680.
  EXPECT_NEAR(CorrectedRate(sampled[3]).Rate, 13440.0 / 43680.0, 0.02);
}

TEST_F(CodeAnalysisTest, SampledRunsStopFailAndReport) {
  auto code = std::make_unique<TBCHExCode>(nullptr);
  code->Build(5, 3);
  int reports = 0;
  TAnalysisHooks hooks;
  hooks.Stopped = [] { return true; };
  hooks.Report = [&] { ++reports; };
  const auto stopped = Sampled(*code, {1'000'000, 1, 2}, hooks);
  int64_t total = 0;
  for (const auto& row : stopped) total += row.Total();
  EXPECT_LT(total, 31 * int64_t{1'000'000});
  EXPECT_EQ(reports, 1);

  // A failure in a thread stops the others and reaches the caller, without the last report.
  TRepeatCode failing(nullptr);
  failing.FailAfter = 10;
  reports = 0;
  hooks.Stopped = {};
  TAnalysisTable table(failing.GetCodeLength());
  EXPECT_THROW(AnalyseBySamples(failing, table, {1000, 1, 1}, hooks), EDecoder);
  EXPECT_EQ(reports, 0);
}

TEST(CorrectedRateTest, WilsonIntervals) {
  struct Case {
    int64_t Corrected, Failed;
    double Rate, Low, High;
  };
  const Case cases[] = {
      {0, 10, 0, 0, 0.27753},     {10, 0, 1, 0.72247, 1},         {50, 50, 0.5, 0.40383, 0.59617},
      {1, 99, 0.01, 0.00177, 0.05448}, {0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Corrected << " of " << c.Corrected + c.Failed);
    const TRateInterval interval = CorrectedRate({c.Failed, c.Corrected});
    EXPECT_NEAR(interval.Rate, c.Rate, 1e-9);
    EXPECT_NEAR(interval.Low, c.Low, 5e-5);
    EXPECT_NEAR(interval.High, c.High, 5e-5);
  }
}
