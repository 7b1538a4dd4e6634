// The one main of the benchmark programs. It makes the program's own temporary folder and points
// the caches there (BCH.cache, Irreducible.cache and their locks go neither beside the programs
// nor into the user's cache folder), starts the modules, runs the benchmarks between what the
// program adds around them, stops the modules and removes the folder.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

// What a benchmark program adds to the shared main; every step may be left empty.
struct TBenchSteps {
  // Runs after the modules started and before the library reads its flags: takes the program's
  // own options out of argv, writes its input files, registers benchmarks that depend on them.
  std::function<void(int& argc, char** argv)> Prepare;
  // Receives the results instead of the library's console reporter.
  benchmark::BenchmarkReporter* Reporter = nullptr;
  // Runs after the benchmarks, while the modules are still started: tables of their results.
  std::function<void()> Report;
};

// Defined once by every benchmark program (`return {};` when it adds nothing).
TBenchSteps BenchSteps();

// The full name of a file in the program's temporary folder.
std::string BenchFile(const std::string& name);
