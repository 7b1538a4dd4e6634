// The code analysis: complete exhaustive runs of the two length-15 codes (the goal is under a
// second each) and the sampled estimate of BCH(8, 8) in decodings per second on one and on two
// threads (the goal is a million a second with both cores).

#include "BenchMain.h"

#include <memory>

#include "coding/CodeAnalysis.h"
#include "coding/WeightDistribution.h"
#include "codes/RM.h"
#include "codes/BCH.h"
#include "codes/BCHEx.h"

namespace {

void RunExhaustive(benchmark::State& state, TCode& code) {
  int64_t decodes = 0;
  for (auto _ : state) {
    TAnalysisTable table(code.GetCodeLength());
    AnalyseExhaustively(code, table, {});
    for (const TAnalysisCounts& row : table.Snapshot()) decodes += row.Total();
  }
  state.SetItemsProcessed(decodes);
}

void BM_ExhaustiveBCH15(benchmark::State& state) {
  TBCHCode code(nullptr);
  RunExhaustive(state, code);
}
BENCHMARK(BM_ExhaustiveBCH15)->Unit(benchmark::kMillisecond);

// The default BCH(m, t) of the parameter dialog: m = 4, t = 3, so BCH(15, 5) by Berlekamp–Massey.
void BM_ExhaustiveDefaultBCH(benchmark::State& state) {
  TBCHExCode code(nullptr);
  RunExhaustive(state, code);
}
BENCHMARK(BM_ExhaustiveDefaultBCH)->Unit(benchmark::kMillisecond);

void BM_SampledBCH8_8(benchmark::State& state) {
  TBCHExCode code(nullptr);
  code.Build(8, 8);
  const TSampleSettings settings{1000, 1, static_cast<int32_t>(state.range(0))};
  int64_t decodes = 0;
  for (auto _ : state) {
    TAnalysisTable table(code.GetCodeLength());
    AnalyseBySamples(code, table, settings, {});
    for (const TAnalysisCounts& row : table.Snapshot()) decodes += row.Total();
  }
  state.SetItemsProcessed(decodes);
}
// Wall time shows what the shared machine gave; the process CPU time (all threads) shows the
// cost of a decoding, from which the rate on two free cores follows.
BENCHMARK(BM_SampledBCH8_8)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SampledBCH8_8)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The weight distribution of RM(2, 7): 2^29 code words enumerated on range(0) threads. Wall time
// gives the gain of the second thread on a quiet machine; the process CPU time, the cost.
void BM_WeightsRM2_7(benchmark::State& state) {
  TRMCode code(nullptr);
  code.SetM(7);
  code.SetR(2);
  const int saved = WeightThreads;
  WeightThreads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TWeightDistribution result;
    ComputeWeightDistribution(code, TWeightMethod::CodeWords, result);
    benchmark::DoNotOptimize(result.MinDistance);
  }
  WeightThreads = saved;
  state.SetItemsProcessed(state.iterations() * (int64_t{1} << code.GetInfoLength()));
}
BENCHMARK(BM_WeightsRM2_7)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_WeightsRM2_7)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(2);

}  // namespace

TBenchSteps BenchSteps() { return {}; }
