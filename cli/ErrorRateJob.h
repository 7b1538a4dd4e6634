// ber: error-rate curves of several codes through the binary symmetric channel, as a table, a
// CSV file and a plot.
//
// Codes are positional arguments NAME[:KEY=VALUE,...] (bch15, rm:r=2,m=5, bch:m=8,t=8, bch15:il=1024), so
// that any number of codes with their own parameters parse without ambiguity. Channel error rates
// are a comma-separated list of values and ranges FROM:TO:N (N points a decade from FROM up to TO).
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/CliSupport.h"

struct TBerOptions {
  std::vector<std::string> Codes;
  std::vector<std::string> PList;
  int64_t Words = 1'000'000;
  int64_t Errors = 100;
  uint64_t Seed = 1;
  int Threads = 0;
  std::string Csv, Plot;
};

struct TCodeArgument {
  std::string Name;
  TCodeParams Params;
};

// "rm:r=2,m=5" → rm with R = 2, M = 5; std::runtime_error on a malformed argument.
TCodeArgument ParseCodeArgument(const std::string& word);
// The sorted, distinct channel error rates of the --p items; each in (0, 1].
std::vector<double> ParseProbabilities(const std::vector<std::string>& items);

CLI::App* AddBerCommand(CLI::App& app, TBerOptions& options);
// Exit status: 0, 1 on an error, 130 when stopped by Ctrl+C (then no file is written).
int RunBerCommand(const TBerOptions& options);
