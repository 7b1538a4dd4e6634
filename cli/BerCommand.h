// ber: error-rate curves of several codes through the binary symmetric channel or a burst
// channel, as a table, a CSV file and a plot.
//
// Codes are positional arguments NAME[:KEY=VALUE,...] (bch15, rm:r=2,m=5, bch:m=8,t=8, bch15:il=1024), so
// that any number of codes with their own parameters parse without ambiguity. Channel error rates
// are a comma-separated list of values and ranges FROM:TO:N (N points a decade from FROM up to TO);
// with a burst channel they are its average error rates, its other parameters fixed.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "cli/Ranks.h"
#include "coding/Channel.h"

struct TBerOptions {
  std::vector<std::string> Codes;
  std::vector<std::string> PList;
  std::string Channel = "bsc";  // or "burst:SETTINGS"
  int64_t Words = 1'000'000;
  // Channel bits per point instead of words: each code sends ⌈Bits / n⌉ words; 0 when not given.
  int64_t Bits = 0;
  int64_t Errors = 100;
  uint64_t Seed = 1;
  int Threads = 0;
  std::string Csv, Plot;
  // Eb/N0 values and FROM:TO:STEP ranges in dB instead of --p: BPSK over a Gaussian channel.
  std::vector<std::string> EbN0List;
  bool Analytic = false, AnalyticOnly = false;
  int64_t AnalyticSamples = 20000;  // per weight, for codes too long to count every pattern
  double Gain = 0;                  // target BER of the coding gain; 0: none
};

struct TCodeArgument {
  std::string Name;
  TCodeParams Params;
};

// "rm:r=2,m=5" → rm with R = 2, M = 5; std::runtime_error on a malformed argument.
TCodeArgument ParseCodeArgument(const std::string& word);
// The sorted, distinct channel error rates of the --p items; each in (0, 1].
std::vector<double> ParseProbabilities(const std::vector<std::string>& items);

// The sorted, distinct Eb/N0 values (dB) of the --ebn0 items: values and FROM:TO:STEP ranges.
std::vector<double> ParseEbN0(const std::vector<std::string>& items);

// One channel per error rate, all made before anything is simulated: the binary symmetric
// channel ("bsc") or a burst channel ("burst:SETTINGS") at each rate; std::runtime_error naming the
// field of a bad SETTINGS.
std::vector<std::unique_ptr<TChannel>> MakeBerChannels(const std::string& channel, const std::vector<double>& rates);

CLI::App* AddBerCommand(CLI::App& app, TBerOptions& options);
// Exit status: 0, 1 on an error, 130 when stopped by Ctrl+C (then no file is written). The ranks
// of a shared job share every point; rank 0 alone prints and writes the files.
int RunBerCommand(const TBerOptions& options, TRanks& ranks);
