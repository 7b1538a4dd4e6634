// One ber point shared over two MPI ranks of one thread each against one process with two
// threads, in the same run: words per second by wall time and by the processor time of the
// children (the tool and mpirun's own processes). The ranks should keep at least 0.9 of the
// threads' pace. Points last some seconds, as the long runs worth sharing do; the start of mpirun
// and MPI (a second or two on a busy machine) is timed on its own by a point of one word. The tool
// runs as a copy in the benchmark's folder, so its caches stay there.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchMain.h"

namespace {

double ChildrenSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The tool copied into the program's temporary folder, so that its caches are written there.
const std::string& Tool() {
  static const std::string tool = [] {
    const std::string copy = BenchFile("tessarin-cli");
    std::filesystem::copy_file(TESSARIN_CLI, copy);
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    setenv("OMPI_MCA_btl_vader_single_copy_mechanism", "none", 1);
    return copy;
  }();
  return tool;
}

// code: 0 BCH(15, 5), 1 BCH(8, 8); ranks 0: one process with two threads; words: 0 the long
// point, else that many.
void BerPoint(benchmark::State& state) {
  const bool bch15 = state.range(0) == 0;
  const int ranks = static_cast<int>(state.range(1));
  const int64_t words = state.range(2) > 0 ? state.range(2) : bch15 ? 1'000'000'000 : 16'000'000;
  const std::string& tool = Tool();
  const std::string ber = tool + (bch15 ? " ber bch15 --p 0.01" : " ber bch:m=8,t=8 --p 0.01") +
                          " --errors 0 --words " + std::to_string(words);
  const std::string command = (ranks == 0 ? ber + " --threads 2"
                                          : std::string(MPIEXEC) + " --oversubscribe -n " + std::to_string(ranks) +
                                                " " + ber + " --threads 1") +
                              " >/dev/null 2>&1";
  // Builds the code's cache before the timing.
  if (std::system((tool + (bch15 ? " describe bch15" : " describe bch --m 8 --t 8") + " >/dev/null").c_str()) != 0)
    state.SkipWithError("tessarin-cli failed");
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    const double cpuBefore = ChildrenSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("the run failed");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    wall += seconds;
    cpu += ChildrenSeconds() - cpuBefore;
    state.SetIterationTime(seconds);
  }
  const auto total = static_cast<double>(words) * static_cast<double>(state.iterations());
  state.counters["words/s wall"] = total / wall;
  state.counters["words/s cpu"] = total / cpu;
  state.counters["cpu/wall"] = cpu / wall;
}

}  // namespace

// Alone, then two ranks, alternating codes, so that both see the same load of the machine.
BENCHMARK(BerPoint)
    ->ArgsProduct({{0, 1}, {0, 2}, {0}})
    ->Args({0, 0, 1})
    ->Args({0, 2, 1})
    ->ArgNames({"code", "ranks", "words"})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

TBenchSteps BenchSteps() { return {}; }
