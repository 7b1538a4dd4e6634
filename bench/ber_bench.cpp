// Error-rate simulation against the decoder alone, in the same run: information bits per second
// of one simulated point (random words, encoding, the binary symmetric channel, decoding and
// counting) beside the in-memory decoding of code words carrying t errors each. The simulation
// should keep at least half the decoder's pace, so the channel and the counting do not dominate.

#include "BenchMain.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/RM.h"
#include "coding/ErrorRates.h"

namespace {

// 0: BCH(15,5), 1: RM(2, 5), 2: BCH(8, 8), 3: BCH(15, 3).
struct TCodeCase {
  std::unique_ptr<TCode> Code;
  int T;
};

TCodeCase MakeCode(int which) {
  if (which == 0) return {std::make_unique<TBCHCode>(nullptr), 3};
  if (which == 1) {
    auto rm = std::make_unique<TRMCode>(nullptr);
    rm->SetM(5);
    rm->SetR(2);
    return {std::move(rm), 3};
  }
  auto bch = std::make_unique<TBCHExCode>(nullptr);
  const int m = which == 2 ? 8 : 15, t = which == 2 ? 8 : 3;
  bch->Build(static_cast<uint32_t>(m), static_cast<uint32_t>(t));
  return {std::move(bch), t};
}

void SetRate(benchmark::State& state, TCode& code, double infoBitsPerIteration) {
  state.counters["info_Mbit/s"] = benchmark::Counter(infoBitsPerIteration / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(CurveLabel(code));
}

// Decoding words with exactly t errors each, from a pool so the loop is not served from the cache,
// and large enough for short codes that the branch predictor cannot learn the pool's words.
void BM_DecodeWithTErrors(benchmark::State& state) {
  TCodeCase c = MakeCode(static_cast<int>(state.range(0)));
  const int n = c.Code->GetCodeLength(), k = c.Code->GetInfoLength();
  std::mt19937 random(42);
  std::vector<std::unique_ptr<TWord>> noisy;
  TWord info(k), decoded(k);
  for (int i = 0; i < (n > 4096 ? 8 : std::max(64, (1 << 19) / n)); ++i) {
    for (int b = 0; b < k; ++b) info.SetBit(b, random() & 1);
    auto word = std::make_unique<TWord>(n);
    c.Code->Encode(info, *word);
    std::vector<bool> flipped(static_cast<size_t>(n));
    for (int e = 0; e < c.T;) {
      const auto at = static_cast<int>(random() % static_cast<unsigned>(n));
      if (flipped[static_cast<size_t>(at)]) continue;
      flipped[static_cast<size_t>(at)] = true;
      word->SetBit(at, !word->GetBit(at));
      ++e;
    }
    noisy.push_back(std::move(word));
  }
  size_t i = 0;
  for (auto _ : state) {
    c.Code->Decode(*noisy[i], decoded);
    benchmark::DoNotOptimize(decoded.Data());
    i = (i + 1) % noisy.size();
  }
  SetRate(state, *c.Code, k);
}

// DecodeRun of one run of code words (about 2^20 channel bits) through the symmetric channel at
// p = 10^-range(1): the pace the simulation of that point should approach.
void BM_DecodeRunNoisy(benchmark::State& state) {
  TCodeCase c = MakeCode(static_cast<int>(state.range(0)));
  const int n = c.Code->GetCodeLength(), k = c.Code->GetInfoLength();
  const auto count = static_cast<int32_t>(std::max<int64_t>(64, (int64_t{1} << 20) / n));
  std::vector<uint32_t> info(static_cast<size_t>((int64_t{count} * k + 31) / 32));
  std::vector<uint32_t> received(static_cast<size_t>((int64_t{count} * n + 31) / 32));
  std::vector<uint32_t> decoded(info.size());
  TRandom random(42);
  for (uint32_t& word : info) word = static_cast<uint32_t>(random.Next());
  if (int64_t{count} * k % 32 != 0) info.back() &= (1u << (int64_t{count} * k % 32)) - 1;
  c.Code->EncodeRun(info.data(), received.data(), count);
  // Several noisy copies in turn, so that the processor cannot learn the branches of one.
  TBinarySymmetricChannel channel(std::pow(10.0, -static_cast<double>(state.range(1))), 7);
  std::vector<std::vector<uint32_t>> noisy(8, received);
  for (auto& run : noisy) channel.Transmit(reinterpret_cast<uint8_t*>(run.data()), int64_t{count} * n);
  size_t next = 0;
  for (auto _ : state) {
    c.Code->DecodeRun(noisy[next].data(), decoded.data(), count);
    benchmark::DoNotOptimize(decoded.data());
    next = (next + 1) % noisy.size();
  }
  SetRate(state, *c.Code, static_cast<double>(count) * k);
}

// One simulated point of about 2^25 channel bits per iteration, at p = 10^-range(1), on range(2)
// threads: long enough that starting the workers (a fraction of a millisecond) does not hide
// what a second thread gives, as it would not in a real sweep.
void BM_SimulatePoint(benchmark::State& state) {
  TCodeCase c = MakeCode(static_cast<int>(state.range(0)));
  const double p = std::pow(10.0, -static_cast<double>(state.range(1)));
  TErrorRateSimulator simulator(*c.Code, static_cast<int>(state.range(2)));
  const int64_t words = std::max<int64_t>(64, (int64_t{1} << 25) / c.Code->GetCodeLength());
  const TBinarySymmetricChannel channel(p);
  uint64_t seed = 1;
  for (auto _ : state) {
    const TErrorRatePoint point = simulator.Run(channel, {words, 0}, seed++);
    benchmark::DoNotOptimize(point.BitErrors);
  }
  SetRate(state, *c.Code, static_cast<double>(words) * c.Code->GetInfoLength());
}

// A channel alone on a long buffer: bits per second.
void TimeChannel(benchmark::State& state, TChannel& channel) {
  std::vector<uint8_t> buffer(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(channel.Transmit(buffer.data(), 8 * static_cast<int64_t>(buffer.size())));
  state.counters["Mbit/s"] = benchmark::Counter(8.0 * static_cast<double>(buffer.size()) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Channel(benchmark::State& state) {
  TBinarySymmetricChannel channel(std::pow(10.0, -static_cast<double>(state.range(0))), 1);
  TimeChannel(state, channel);
}

// The burst channels on the same buffer: 0 the two-state channel at mean burst 64 bits and
// average rate 1e-3 (bad state 1/2), 1 the same with bad state 0.3 and good state 1e-5, 2 bursts of
// 4096 random bits every 2^22 bits. Peers: BM_Channel at minus_log_p 3 (the same rate, by gaps)
// and at p = 0.25 (one comparison per bit, the floor of any bit-by-bit form).
void BM_BurstChannel(benchmark::State& state) {
  std::unique_ptr<TChannel> channel;
  switch (state.range(0)) {
    case 0: channel = std::make_unique<TMarkovBurstChannel>(TMarkovBurstChannel::WithErrorRate(1e-3, 0, 0.5, 64, 1)); break;
    case 1: channel = std::make_unique<TMarkovBurstChannel>(TMarkovBurstChannel::WithErrorRate(1e-3, 1e-5, 0.3, 64, 1)); break;
    default: channel = std::make_unique<TFixedBurstChannel>(int64_t{1} << 22, 4096, 1); break;
  }
  TimeChannel(state, *channel);
}

void BM_ChannelQuarter(benchmark::State& state) {
  TBinarySymmetricChannel channel(0.25, 1);
  TimeChannel(state, channel);
}

}  // namespace

// Real time on both sides: the simulation works on other threads than the one timed.
BENCHMARK(BM_DecodeWithTErrors)->ArgName("code")->DenseRange(0, 3)->UseRealTime();
BENCHMARK(BM_SimulatePoint)
    ->ArgNames({"code", "minus_log_p", "threads"})
    ->ArgsProduct({{0, 1, 2, 3}, {3}, {1, 2}})
    ->Args({2, 2, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// At p = 0.01 against DecodeRun on the same noise, both by processor time (the simulation's
// workers are counted by the process's time), and on one and two threads by wall time.
BENCHMARK(BM_DecodeRunNoisy)->ArgNames({"code", "minus_log_p"})->ArgsProduct({{0, 1, 2, 3}, {2}});
BENCHMARK(BM_SimulatePoint)
    ->ArgNames({"code", "minus_log_p", "threads"})
    ->ArgsProduct({{0, 1, 2, 3}, {2}, {1}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulatePoint)
    ->ArgNames({"code", "minus_log_p", "threads"})
    ->ArgsProduct({{0, 1, 2, 3}, {2}, {1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Channel)->ArgName("minus_log_p")->DenseRange(0, 5)->Arg(1);
BENCHMARK(BM_BurstChannel)->ArgName("kind")->DenseRange(0, 2);
BENCHMARK(BM_ChannelQuarter);

TBenchSteps BenchSteps() { return {}; }
