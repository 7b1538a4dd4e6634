#include "coding/ErrorRates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cmath>
#include <mutex>
#include <numeric>
#include <random>
#include <sstream>
#include <thread>
#include <tuple>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/RM.h"

namespace {

std::unique_ptr<TCode> MakeBCHEx(uint32_t m, uint32_t t) {
  auto code = std::make_unique<TBCHExCode>(nullptr);
  code->Build(m, t);
  return code;
}

std::unique_ptr<TCode> MakeRM(int32_t r, int32_t m) {
  auto code = std::make_unique<TRMCode>(nullptr);
  code->SetM(m);
  code->SetR(r);
  return code;
}

TErrorRatePoint Simulate(TCode& code, double p, int64_t words, int64_t errors, uint64_t seed = 1, int threads = 2) {
  TErrorRateSimulator simulator(code, threads);
  return simulator.Run(TBinarySymmetricChannel(p), {words, errors}, seed);
}

// BCH(15,5) decodes by a complete coset-leader table: sent as the zero word, an error pattern is
// corrected exactly when it is a coset leader. The leaders by weight give the word error rate
// 1 - sum_w A_w p^w (1 - p)^(15 - w) exactly.
TEST(ErrorRateSimulator, BCH15WordErrorRateMatchesTheCosetLeaders) {
  TBCHCode code(nullptr);
  TWord received(15), decoded(5);
  std::vector<int64_t> leaders(16, 0);
  for (uint32_t e = 0; e < (1u << 15); ++e) {
    received.Data()[0] = e;
    code.Decode(received, decoded);
    if (decoded.Data()[0] == 0) ++leaders[static_cast<size_t>(std::popcount(e))];
  }
  EXPECT_EQ(leaders, (std::vector<int64_t>{1, 15, 105, 455, 420, 28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  struct Case {
    double p;
    int64_t words;
  };
  for (const Case c : {Case{0.01, 4'000'000}, Case{0.05, 400'000}, Case{0.1, 200'000}}) {
    SCOPED_TRACE(c.p);
    double correct = 0;
    for (int w = 0; w <= 15; ++w)
      correct += static_cast<double>(leaders[static_cast<size_t>(w)]) * std::pow(c.p, w) * std::pow(1 - c.p, 15 - w);
    const double exact = 1 - correct;
    const TErrorRatePoint point = Simulate(code, c.p, c.words, 0, 2024);
    const TInterval interval = point.WerInterval();
    EXPECT_GT(point.WordErrors, 30);
    EXPECT_LE(interval.Low, exact);
    EXPECT_GE(interval.High, exact);
    EXPECT_EQ(point.Words, c.words);
    EXPECT_NEAR(point.ChannelRate(), c.p, 4 * std::sqrt(c.p / static_cast<double>(point.ChannelBits)));
  }
}

double ProbabilityOfExactly(int32_t w, int32_t n, double p) {
  return std::exp(std::lgamma(n + 1.0) - std::lgamma(w + 1.0) - std::lgamma(n - w + 1.0) + w * std::log(p) +
                  (n - w) * std::log1p(-p));
}

// The fraction of error patterns of weight w that the decoder undoes, each on a random code word
// (the Reed–Muller decoder breaks ties towards 1, so what it corrects depends on the word sent).
double CorrectedFraction(TCode& code, int32_t w, int samples, std::mt19937_64& random) {
  const int32_t n = code.GetCodeLength(), k = code.GetInfoLength();
  TWord info(k), codeWord(n), decoded(k);
  std::vector<int32_t> positions(static_cast<size_t>(n));
  int corrected = 0;
  for (int s = 0; s < samples; ++s) {
    for (int32_t i = 0; i < k; ++i) info.SetBit(i, random() & 1);
    code.Encode(info, codeWord);
    std::iota(positions.begin(), positions.end(), 0);
    for (int32_t i = 0; i < w; ++i) {
      std::swap(positions[static_cast<size_t>(i)],
                positions[static_cast<size_t>(i + static_cast<int32_t>(random() % static_cast<uint64_t>(n - i)))]);
      const int32_t at = positions[static_cast<size_t>(i)];
      codeWord.SetBit(at, !codeWord.GetBit(at));
    }
    code.Decode(codeWord, decoded);
    if (decoded.IsEqual(info)) ++corrected;
  }
  return static_cast<double>(corrected) / samples;
}

// These decoders correct every pattern of up to t errors, so at small p a word fails with about
// the chance of more than t flips. BCH(m, t) decodes nothing beyond t; majority logic decodes a
// part of the patterns of weight t + 1 and t + 2 (ties at d/2 go to 1), which the expectation
// takes off, measured apart from the simulator.
TEST(ErrorRateSimulator, WordErrorRateAtSmallPIsTheChanceOfMoreThanTErrors) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TCode>()> make;
    int32_t t;
    double p;
  };
  const std::vector<Case> cases = {
      {"BCH(6, 2)", [] { return MakeBCHEx(6, 2); }, 2, 3e-3},
      {"BCH(8, 8)", [] { return MakeBCHEx(8, 8); }, 8, 8e-3},
      {"BCH(10, 4)", [] { return MakeBCHEx(10, 4); }, 4, 1e-3},
      {"RM(2, 5)", [] { return MakeRM(2, 5); }, 3, 1e-2},
      {"RM(1, 4)", [] { return MakeRM(1, 4); }, 3, 3e-2},
  };
  std::mt19937_64 random(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto code = c.make();
    const int32_t n = code->GetCodeLength();
    for (int32_t w = 0; w <= c.t; ++w) EXPECT_EQ(CorrectedFraction(*code, w, 500, random), 1.0) << w;
    double expected = ProbabilityOfMoreThan(c.t, n, c.p);
    for (int32_t w = c.t + 1; w <= c.t + 2; ++w)
      expected -= CorrectedFraction(*code, w, 20000, random) * ProbabilityOfExactly(w, n, c.p);
    if (c.name[0] == 'B') {
      EXPECT_NEAR(expected, ProbabilityOfMoreThan(c.t, n, c.p), 0.01 * expected);
    }

    const TErrorRatePoint point = Simulate(*code, c.p, 20'000'000, 300, 77);
    const TInterval interval = point.WerInterval();
    EXPECT_EQ(point.WordErrors, 300);
    EXPECT_LE(interval.Low, expected);
    EXPECT_GE(interval.High, expected);
  }
}

std::string CsvOf(const std::vector<TErrorRateCurve>& curves) {
  std::ostringstream out;
  WriteErrorRateCsv(out, curves);
  return out.str();
}

// A curve of simulated points alone.
TErrorRateCurve SimulatedCurve(std::string label, int32_t n, int32_t k, std::vector<TErrorRatePoint> points) {
  TErrorRateCurve curve;
  curve.Label = std::move(label);
  curve.N = n;
  curve.K = k;
  curve.Points = std::move(points);
  return curve;
}

std::vector<TErrorRateCurve> Curves(int threads) {
  std::vector<TErrorRateCurve> curves;
  std::vector<std::unique_ptr<TCode>> codes;
  codes.push_back(std::make_unique<TBCHCode>(nullptr));
  codes.push_back(MakeRM(2, 5));
  codes.push_back(MakeBCHEx(8, 8));
  for (auto& code : codes) {
    TErrorRateSimulator simulator(*code, threads);
    TErrorRateCurve curve = SimulatedCurve(CurveLabel(*code), code->GetCodeLength(), code->GetInfoLength(), {});
    for (double p : {1e-3, 1e-2, 5e-2}) curve.Points.push_back(simulator.Run(TBinarySymmetricChannel(p), {40000, 150}, 9));
    // The Gaussian channel draws a noise sample per bit: its stream too must follow the chunks.
    const double rate = static_cast<double>(curve.K) / curve.N;
    for (double db : {3.0, 5.0}) {
      curve.Points.push_back(simulator.Run(TGaussianChannel(db, rate), {40000, 150}, 9));
      curve.Points.back().EbN0Db = db;
    }
    curves.push_back(std::move(curve));
  }
  return curves;
}

// Chunks are taken by whichever thread is free but merged in order, and a run ends at the word
// that reaches a limit, so the figures do not depend on the number of threads.
TEST(ErrorRateSimulator, SameSeedSameCsvWhateverTheThreads) {
  const std::string one = CsvOf(Curves(1));
  EXPECT_EQ(one, CsvOf(Curves(2)));
  EXPECT_EQ(one, CsvOf(Curves(3)));
  EXPECT_NE(std::count(one.begin(), one.end(), '\n'), 1);
}

// The simulation of one chunk word by word, by Encode and Decode: its words are cut from one run
// of random bits and its code words sent through one channel stream, as the chunk's runs are.
TErrorRatePoint WordByWord(TCode& code, double p, int64_t words, int64_t maxErrors, uint64_t seed) {
  const uint64_t pBits = std::bit_cast<uint64_t>(p);
  TRandom random(MixSeed(seed, pBits, 0));
  TBinarySymmetricChannel channel(p, MixSeed(seed, pBits, 1));
  const int32_t n = code.GetCodeLength(), k = code.GetInfoLength();
  std::vector<uint32_t> run(static_cast<size_t>((words * k + 63) / 64 * 2));
  for (size_t i = 0; i < run.size(); i += 2) {
    const uint64_t bits = random.Next();
    run[i] = static_cast<uint32_t>(bits);
    run[i + 1] = static_cast<uint32_t>(bits >> 32);
  }
  TErrorRatePoint point;
  TWord info(k), codeWord(n), decoded(k);
  while (point.Words < words && (maxErrors == 0 || point.WordErrors < maxErrors)) {
    GetBits(run.data(), point.Words * k, info.Data(), k);
    code.Encode(info, codeWord);
    point.ChannelFlips += channel.Transmit(codeWord.Bytes(), n);
    code.Decode(codeWord, decoded);
    int64_t wrong = 0;
    for (int32_t i = 0; i < k; ++i) wrong += info.GetBit(i) != decoded.GetBit(i);
    point.WordErrors += wrong != 0;
    point.BitErrors += wrong;
    point.BitErrorSquares += static_cast<double>(wrong * wrong);
    ++point.Words;
  }
  return point;
}

// A chunk is simulated through the codes' runs; its figures are those of coding word by word,
// up to the very word that reaches the error limit, for codes of every length and rate.
TEST(ErrorRateSimulator, RunsGiveTheFiguresOfCodingWordByWord) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TCode>()> make;
    double p;
  };
  const std::vector<Case> cases = {
      {"BCH(15, 5)", [] { return std::make_unique<TBCHCode>(nullptr); }, 0.08},
      {"RM(2, 5)", [] { return MakeRM(2, 5); }, 0.06},
      {"RM(1, 7)", [] { return MakeRM(1, 7); }, 0.2},
      {"BCH(6, 2)", [] { return MakeBCHEx(6, 2); }, 0.03},
      {"BCH(8, 8)", [] { return MakeBCHEx(8, 8); }, 0.03},
      {"BCH(11, 1)", [] { return MakeBCHEx(11, 1); }, 2e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto code = c.make();
    TErrorRateSimulator simulator(*code, 2);
    const int64_t words = simulator.ChunkWords();
    for (const int64_t maxErrors : {int64_t{0}, int64_t{5}}) {
      const TErrorRatePoint runs = simulator.Run(TBinarySymmetricChannel(c.p), {words, maxErrors}, 21);
      const TErrorRatePoint reference = WordByWord(*code, c.p, words, maxErrors, 21);
      EXPECT_EQ(runs.Words, reference.Words);
      EXPECT_EQ(runs.WordErrors, reference.WordErrors);
      EXPECT_EQ(runs.BitErrors, reference.BitErrors);
      EXPECT_EQ(runs.BitErrorSquares, reference.BitErrorSquares);
      EXPECT_EQ(runs.ChannelFlips, reference.ChannelFlips);
      EXPECT_GE(reference.WordErrors, 5);
    }
  }
}

TEST(ErrorRateSimulator, RunsEndExactlyAtTheirLimits) {
  auto code = MakeRM(2, 5);
  TErrorRateSimulator simulator(*code, 2);
  // A word count that is no multiple of the chunk.
  const int64_t words = 3 * simulator.ChunkWords() + 17;
  TErrorRatePoint point = simulator.Run(TBinarySymmetricChannel(1e-3), {words, 0}, 3);
  EXPECT_EQ(point.Words, words);
  EXPECT_EQ(point.InfoBits, words * 16);
  EXPECT_EQ(point.ChannelBits, words * 32);
  EXPECT_FALSE(point.Stopped);

  // The error limit falls inside a chunk: the run stops at that very word, which is in error.
  point = simulator.Run(TBinarySymmetricChannel(0.08), {1'000'000, 37}, 3);
  EXPECT_EQ(point.WordErrors, 37);
  EXPECT_LT(point.Words, simulator.ChunkWords());
  const TErrorRatePoint shorter = simulator.Run(TBinarySymmetricChannel(0.08), {point.Words - 1, 0}, 3);
  EXPECT_EQ(shorter.WordErrors, 36);
  EXPECT_GT(point.BitErrors, shorter.BitErrors);
  EXPECT_GE(point.ChannelFlips, shorter.ChannelFlips + 4);

  // Without noise nothing is wrong; with no words there is nothing to count.
  point = simulator.Run(TBinarySymmetricChannel(0), {5000, 10}, 3);
  EXPECT_EQ(point.Words, 5000);
  EXPECT_EQ(point.WordErrors + point.BitErrors + point.ChannelFlips, 0);
  point = simulator.Run(TBinarySymmetricChannel(0.1), {0, 10}, 3);
  EXPECT_EQ(point.Words, 0);
  EXPECT_FALSE(point.Stopped);
}

TEST(ErrorRateSimulator, StopRequestEndsTheRunEarly) {
  auto code = MakeBCHEx(8, 8);
  TErrorRateSimulator simulator(*code, 2);
  std::atomic<int> reports{0};
  std::vector<int64_t> seen;
  const TErrorRatePoint point = simulator.Run(
      TBinarySymmetricChannel(1e-3), {1'000'000'000, 0}, 1, [&] { return reports >= 2; },
      [&](const TErrorRatePoint& sofar) {
        ++reports;
        seen.push_back(sofar.Words);
      },
      20);
  EXPECT_TRUE(point.Stopped);
  EXPECT_LT(point.Words, 1'000'000'000);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_LE(seen.front(), seen.back());
  EXPECT_LE(seen.back(), point.Words);
}

// Processes sharing a run, played by threads: SumAll waits until every one has called it and
// gives each the sums, as an all-reduce of MPI does.
class TThreadRanks {
public:
  explicit TThreadRanks(int size) : Size(size) {}

  template <class T>
  void Sum(T* values, size_t count) {
    std::unique_lock lock(Lock);
    auto& sums = std::get<std::vector<T>>(Sums);
    if (Arrived == 0) sums.assign(count, T{});
    for (size_t i = 0; i < count; ++i) sums[i] += values[i];
    const uint64_t generation = Generation;
    if (++Arrived == Size) {
      std::get<std::vector<T>>(Results) = sums;
      Arrived = 0;
      ++Generation;
      Changed.notify_all();
    } else {
      Changed.wait(lock, [&] { return Generation != generation; });
    }
    const auto& result = std::get<std::vector<T>>(Results);
    std::copy(result.begin(), result.end(), values);
  }

  const int Size;

private:
  std::mutex Lock;
  std::condition_variable Changed;
  int Arrived = 0;
  uint64_t Generation = 0;
  std::tuple<std::vector<int64_t>, std::vector<double>> Sums, Results;
};

class TThreadRank final : public TProcessGroup {
public:
  TThreadRank(TThreadRanks& ranks, int rank) : Ranks(ranks), FRank(rank) {}
  int Rank() const override { return FRank; }
  int Size() const override { return Ranks.Size; }
  void SumAll(int64_t* values, size_t count) override { Ranks.Sum(values, count); }
  void SumAll(double* values, size_t count) override { Ranks.Sum(values, count); }

private:
  TThreadRanks& Ranks;
  const int FRank;
};

// The points of `size` processes sharing one run, rank r with 1 + r mod 2 threads; stopAt(r)
// is rank r's stop check.
std::vector<TErrorRatePoint> SharedRun(TCode& code, int size, double p, const TErrorRateLimits& limits,
                                       const std::function<TErrorRateSimulator::TStopCheck(int)>& stopAt = {}) {
  TThreadRanks ranks(size);
  std::vector<std::unique_ptr<TThreadRank>> groups;
  std::vector<std::unique_ptr<TErrorRateSimulator>> simulators;
  for (int r = 0; r < size; ++r) {
    groups.push_back(std::make_unique<TThreadRank>(ranks, r));
    simulators.push_back(std::make_unique<TErrorRateSimulator>(code, 1 + r % 2));
    simulators.back()->ShareWith(groups.back().get());
  }
  std::vector<TErrorRatePoint> points(static_cast<size_t>(size));
  std::vector<std::thread> processes;
  for (int r = 0; r < size; ++r)
    processes.emplace_back([&, r] {
      points[static_cast<size_t>(r)] =
          simulators[static_cast<size_t>(r)]->Run(TBinarySymmetricChannel(p), limits, 7, stopAt ? stopAt(r) : nullptr, {}, 5);
    });
  for (std::thread& process : processes) process.join();
  return points;
}

void ExpectSamePoint(const TErrorRatePoint& a, const TErrorRatePoint& b) {
  EXPECT_EQ(a.Words, b.Words);
  EXPECT_EQ(a.WordErrors, b.WordErrors);
  EXPECT_EQ(a.BitErrors, b.BitErrors);
  EXPECT_EQ(a.BitErrorSquares, b.BitErrorSquares);
  EXPECT_EQ(a.ChannelFlips, b.ChannelFlips);
  EXPECT_EQ(a.Stopped, b.Stopped);
}

// Every process of a shared run ends with the figures of one process: limits by words that are no
// multiple of a chunk, and word error limits that fall inside a chunk of a later round.
TEST(ErrorRateSimulator, SharedRunsGiveTheFiguresOfOneProcess) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TCode>()> make;
    double p;
    int64_t chunks, extraWords, errors;
  };
  const std::vector<Case> cases = {
      {"BCH(15, 5) by words", [] { return std::make_unique<TBCHCode>(nullptr); }, 0.08, 11, 17, 0},
      {"BCH(15, 5) by errors", [] { return std::make_unique<TBCHCode>(nullptr); }, 0.05, 1000, 0, 1500},
      {"RM(2, 5) by errors", [] { return MakeRM(2, 5); }, 0.06, 1000, 0, 8000},
      {"BCH(6, 2) by words", [] { return MakeBCHEx(6, 2); }, 0.03, 5, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto code = c.make();
    TErrorRateSimulator alone(*code, 2);
    const TErrorRateLimits limits{c.chunks * alone.ChunkWords() + c.extraWords, c.errors};
    const TErrorRatePoint expected = alone.Run(TBinarySymmetricChannel(c.p), limits, 7);
    if (c.errors > 0) {
      EXPECT_EQ(expected.WordErrors, c.errors);
      EXPECT_GT(expected.Words, 8 * alone.ChunkWords());  // beyond the first round of any size here
    }
    for (int size = 1; size <= 4; ++size) {
      SCOPED_TRACE(size);
      for (const TErrorRatePoint& point : SharedRun(*code, size, c.p, limits)) ExpectSamePoint(point, expected);
    }
  }
}

// A stop asked of one process stops them all at the same word: the chunks merged before it, an
// honest prefix of the run of one process.
TEST(ErrorRateSimulator, AStopOfOneSharingProcessStopsAllAtTheSameWord) {
  auto code = MakeRM(2, 5);
  std::atomic<int> checks{0};
  const auto points = SharedRun(*code, 3, 0.06, {1'000'000'000'000, 0}, [&](int rank) -> TErrorRateSimulator::TStopCheck {
    if (rank != 1) return [] { return false; };
    return [&] { return ++checks > 3; };
  });
  ASSERT_EQ(points.size(), 3u);
  EXPECT_TRUE(points[0].Stopped);
  EXPECT_GT(points[0].Words, 0);
  for (const TErrorRatePoint& point : points) ExpectSamePoint(point, points[0]);
  TErrorRateSimulator alone(*code, 2);
  EXPECT_EQ(points[0].Words % alone.ChunkWords(), 0);
  TErrorRatePoint prefix = alone.Run(TBinarySymmetricChannel(0.06), {points[0].Words, 0}, 7);
  prefix.Stopped = true;
  ExpectSamePoint(points[0], prefix);
}

// A stop while the copies of the code are made ends the making (a long code takes long to copy):
// the run, without a worker, says it was stopped.
TEST(ErrorRateSimulator, AStopWhileCopyingTheCodeMakesNoMoreCopies) {
  auto code = MakeBCHEx(8, 8);
  TErrorRateSimulator all(*code, 3, [] { return false; });
  EXPECT_EQ(all.Threads(), 3);
  TErrorRateSimulator none(*code, 4, [] { return true; });
  EXPECT_EQ(none.Threads(), 0);
  const TErrorRatePoint point = none.Run(TBinarySymmetricChannel(1e-3), {1000, 0}, 1);
  EXPECT_TRUE(point.Stopped);
  EXPECT_EQ(point.Words, 0);
}

TEST(ErrorRatePoint, IntervalsAndRates) {
  TErrorRatePoint point;
  point.Words = 100;
  point.WordErrors = 50;
  point.InfoBits = 1000;
  point.BitErrors = 100;
  point.BitErrorSquares = 50 * 4;  // 50 words with 2 wrong bits each
  EXPECT_DOUBLE_EQ(point.Wer(), 0.5);
  EXPECT_DOUBLE_EQ(point.Ber(), 0.1);
  // Wilson score interval of 50 in 100.
  EXPECT_NEAR(point.WerInterval().Low, 0.4038, 1e-4);
  EXPECT_NEAR(point.WerInterval().High, 0.5962, 1e-4);
  // Per-word counts 0 or 2: mean 1, variance 100/99, so BER = 0.1 ± 1.96·sqrt(100/99/100)/10.
  EXPECT_NEAR(point.BerInterval().Low, 0.1 - 0.019698, 1e-5);
  EXPECT_NEAR(point.BerInterval().High, 0.1 + 0.019698, 1e-5);

  // No error in 1000 words: the bound of both is the rule of about three in n.
  point.Words = 1000;
  point.WordErrors = point.BitErrors = 0;
  point.BitErrorSquares = 0;
  point.InfoBits = 16000;
  EXPECT_EQ(point.WerInterval().Low, 0);
  EXPECT_NEAR(point.WerInterval().High, 3.83 / 1003.8, 1e-4);
  EXPECT_EQ(point.BerInterval().High, point.WerInterval().High);
}

TEST(ErrorRateCurve, LabelsAndCsv) {
  TBCHCode bch15(nullptr);
  auto rm = MakeRM(2, 5);
  auto bch = MakeBCHEx(8, 8);
  EXPECT_EQ(CurveLabel(bch15), "БЧХ(5, 15) n = 15, k = 5, t = 3");
  EXPECT_EQ(CurveLabel(*rm), "Код Рида-Маллера (2, 5) n = 32, k = 16, t = 3");
  EXPECT_EQ(CurveLabel(*bch), std::string(SBCHExFullName) + " n = 255, k = 191, t = 8");

  TErrorRatePoint point;
  point.P = 0.001;
  point.Words = 10;
  point.WordErrors = 1;
  point.BitErrors = 2;
  point.BitErrorSquares = 4;
  point.InfoBits = 50;
  point.ChannelBits = 150;
  point.ChannelFlips = 4;
  const std::string csv = CsvOf({SimulatedCurve(CurveLabel(bch15), 15, 5, {point})});
  std::istringstream lines(csv);
  std::string header, row, extra;
  std::getline(lines, header);
  std::getline(lines, row);
  EXPECT_FALSE(std::getline(lines, extra));
  EXPECT_EQ(header, "code,n,k,p,words,word_errors,bit_errors,info_bits,channel_bits,channel_flips,"
                    "ber,ber_low,ber_high,wer,wer_low,wer_high,stopped");
  // The name holds a comma, so it is quoted.
  EXPECT_EQ(row.substr(0, row.find(",0.001,")), "\"БЧХ(5, 15) n = 15, k = 5, t = 3\",15,5");
  EXPECT_NE(row.find(",0.001,10,1,2,50,150,4,4.000000e-02,"), std::string::npos) << row;
  EXPECT_NE(row.find(",1.000000e-01,"), std::string::npos) << row;
  EXPECT_EQ(row.back(), '0');

  // Eb/N0 and the closed form add their columns; a point not simulated leaves its figures empty.
  TErrorRateCurve analytic = SimulatedCurve("c", 15, 5, {point, TErrorRatePoint{}});
  analytic.Points[0].EbN0Db = 2.5;
  analytic.Points[1].P = 0.01;
  analytic.Points[1].EbN0Db = 5;
  analytic.Analytic = {{1e-2, 1e-2, 1e-2, 3e-3, 3e-3, 3e-3}, {2e-4, 1e-4, 3e-4, 5e-5, 4e-5, 6e-5}};
  analytic.AnalyticExact = false;
  std::istringstream more(CsvOf({analytic}));
  std::getline(more, header);
  EXPECT_EQ(header, "code,n,k,p,words,word_errors,bit_errors,info_bits,channel_bits,channel_flips,"
                    "ber,ber_low,ber_high,wer,wer_low,wer_high,stopped,ebn0_db,wer_analytic,ber_analytic,"
                    "wer_analytic_low,wer_analytic_high,ber_analytic_low,ber_analytic_high");
  std::getline(more, row);
  EXPECT_NE(row.find(",0,2.5,1.000000e-02,3.000000e-03,1.000000e-02,"), std::string::npos) << row;
  std::getline(more, row);
  EXPECT_EQ(row, "c,15,5,0.01,,,,,,,,,,,,,,5,2.000000e-04,5.000000e-05,1.000000e-04,3.000000e-04,4.000000e-05,6.000000e-05");
}

TEST(ErrorRateCurve, ProbabilityOfMoreThanT) {
  // Direct sums for a short word.
  EXPECT_NEAR(ProbabilityOfMoreThan(0, 3, 0.1), 1 - 0.729, 1e-12);
  EXPECT_NEAR(ProbabilityOfMoreThan(1, 3, 0.1), 0.028, 1e-12);
  EXPECT_NEAR(ProbabilityOfMoreThan(2, 3, 0.1), 0.001, 1e-12);
  EXPECT_EQ(ProbabilityOfMoreThan(3, 3, 0.1), 0);
  EXPECT_EQ(ProbabilityOfMoreThan(2, 15, 0), 0);
  EXPECT_EQ(ProbabilityOfMoreThan(2, 15, 1), 1);
}

}  // namespace
