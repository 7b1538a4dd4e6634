// analyse: which error patterns a code corrects, per error weight, counted exhaustively or
// estimated from random samples, as a table on standard output and optionally in a CSV file.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "cli/CliSupport.h"
#include "cli/Ranks.h"

struct TAnalyseArgs {
  std::string Code;
  TCodeParams Params;
  std::string CsvFile;
  std::optional<int64_t> Samples;
  std::optional<uint64_t> Seed;
  std::optional<int32_t> Threads;
};

CLI::App* AddAnalyseCommand(CLI::App& app, TAnalyseArgs& args);

// Returns the exit status: 0, or 130 when Ctrl+C stopped the run (the counts so far are printed,
// the CSV file is not written). Errors are thrown. The ranks of a shared job share the samples;
// rank 0 alone prints and writes the file.
int RunAnalyse(const TAnalyseArgs& args, TRanks& ranks);
