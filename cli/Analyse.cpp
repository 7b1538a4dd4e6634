/*
 * Registers the analyse subcommand and runs it. The run builds the code and counts, per error
 * weight, how many error patterns the decoder corrects or fails on, either over every pattern or
 * from random samples shared out over the ranks. The counts are merged over ranks, printed as CSV
 * lines to standard output and, on rank 0, written to a file. The output file is opened before any
 * counting and committed only after every rank has passed a barrier with no stop.
 */
#include "cli/Analyse.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <random>
#include <stdexcept>
#include <thread>

#include "coding/CodeAnalysis.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

// Exhaustive runs beyond this many decodings get a hint at --samples.
constexpr double LongRun = 1e10;

// Row i holds weight i + 1, so a first row with 5 corrected, 2 failed and 3 info bit errors prints
// as "1,5,2,3". Sampled runs append the rate from CorrectedRate and its interval.
std::string TableText(const std::vector<TAnalysisCounts>& rows, bool sampled) {
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TAnalysisCounts& row = rows[i];
    text += Format("%zu,%lld,%lld,%lld", i + 1, static_cast<long long>(row.Corrected), static_cast<long long>(row.Failed),
                   static_cast<long long>(row.InfoBitErrors));
    if (sampled) {
      // A weight not reached before a stop has no rate.
      if (row.Total() == 0) {
        text += ",,,";
      } else {
        const TRateInterval rate = CorrectedRate(row);
        text += Format(",%.6f,%.6f,%.6f", rate.Rate, rate.Low, rate.High);
      }
    }
    text += "\n";
  }
  return text;
}

// Sums the decodings done so far. Before CombineRanks runs, the table holds only this rank's
// share.
int64_t TotalOf(TAnalysisTable& table) {
  int64_t total = 0;
  for (const TAnalysisCounts& row : table.Snapshot()) total += row.Total();
  return total;
}

// The counts of every rank added up into each rank's table; true when any rank was stopped.
bool CombineRanks(TAnalysisTable& table, TRanks& ranks) {
  // The snapshot is summed over ranks without the lock; the lock is held only while the summed
  // rows replace the table's items.
  std::vector<TAnalysisCounts> rows = table.Snapshot();
  ranks.SumRows(rows);
  std::lock_guard lock(table);
  for (int32_t i = 0; i < table.Count(); ++i) table.Items(i) = rows[static_cast<size_t>(i)];
  // Every rank passes its own interrupt flag, so all ranks agree on whether the run was stopped.
  return ranks.Any(TInterruptGuard::Interrupted());
}

}  // namespace

CLI::App* AddAnalyseCommand(CLI::App& app, TAnalyseArgs& args) {
  auto* command = app.add_subcommand(
      "analyse", "Count per error weight the error patterns the code corrects: weight,corrected,failed,info_bit_errors");
  command->add_option("CODE", args.Code, "class name or alias (bch15, rm, bch, il)")->required();
  AddParamOptions(command, args.Params);
  command->add_option("--csv", args.CsvFile, "also write the table, with a header line, to this CSV file");
  auto* samples = command->add_option(
      "--samples", args.Samples,
      "estimate from N random words per weight (1 … 10^12) instead of every pattern; adds rate,low,high "
      "(95 % interval)")->check(WholeNumberIn(1, MaxSamples));
  command->add_option("--seed", args.Seed, "seed of the random samples, 0 … 2^64 − 1 (printed when not given)")
      ->check(SeedNumber())
      ->needs(samples);
  command->add_option("--threads", args.Threads,
                      "threads for the samples (default: one per core; more than 4 per core are capped)")
      ->check(WholeNumberIn(1, INT32_MAX))
      ->needs(samples);
  return command;
}

int RunAnalyse(const TAnalyseArgs& args, TRanks& ranks) {
  const bool sampled = args.Samples.has_value();
  // Exhaustive counting is not split, so a shared job must sample.
  if (ranks.Shared() && !sampled)
    throw std::runtime_error("only analyse --samples shares its work over MPI ranks; count every pattern as one process");
  const std::unique_ptr<TCode> code = CreateCode(args.Code, args.Params);
  ranks.CheckSameCode(*code, args.Code);
  // Opened before the run, so that a place that cannot take the table fails at once; written under
  // a temporary name and renamed when complete.
  std::unique_ptr<TReplacingFileStream> csv;
  if (!args.CsvFile.empty() && ranks.Rank() == 0) csv = std::make_unique<TReplacingFileStream>(args.CsvFile);

  const int32_t n = code->GetCodeLength(), k = code->GetInfoLength();
  // Sampled runs do N words for each of the n weights. Exhaustive runs do every nonzero error
  // pattern for each of the 2^k info words: n = 15, k = 7 gives (2^15 − 1)·2^7 ≈ 4.2e6 decodings.
  // ldexp keeps this in floating point, where an integer would overflow.
  const double total = sampled ? static_cast<double>(*args.Samples) * n : std::ldexp(std::ldexp(1.0, n) - 1, k);
  // From here on Ctrl+C stops the run; the name below tells a script that it has begun.
  TInterruptGuard interrupt;
  std::cerr << code->GetFullName() << std::endl;
  if (!sampled && total > LongRun)
    std::cerr << Format("tessarin-cli: %.3g decodings; --samples N estimates the rates instead", total) << std::endl;

  // One row per error weight, 1 … n.
  TAnalysisTable table(n);
  TProgressLine progress;
  TAnalysisHooks hooks;
  hooks.Stopped = &TInterruptGuard::Interrupted;
  hooks.Report = [&] {
    // A rank counts its own share.
    const auto done = static_cast<double>(TotalOf(table)), share = total / ranks.Size();
    // Compares this rank's own count against its share of the total.
    progress.Show(Format("%.0f of %.4g decodings (%.1f %%)", done, share, 100 * done / share));
  };
  if (sampled) {
    TSampleSettings settings;
    settings.Samples = *args.Samples;
    // A seed that was not given is built from two 32-bit draws. FromRankZero gives the ranks one
    // seed, and Part and Parts divide the samples among them.
    settings.Seed = ranks.FromRankZero(args.Seed ? *args.Seed
                                                 : (uint64_t{std::random_device{}()} << 32) | std::random_device{}());
    settings.Part = ranks.Rank();
    settings.Parts = ranks.Size();
    settings.Threads = args.Threads ? CapThreads(*args.Threads, "--threads")
                                    : static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    // Printed so that the same samples can be drawn again with --seed.
    if (!args.Seed) std::cerr << "seed " << settings.Seed << std::endl;
    AnalyseBySamples(*code, table, settings, hooks);
  } else {
    AnalyseExhaustively(*code, table, hooks);
  }
  progress.Finish();
  const bool stopped = CombineRanks(table, ranks);

  const std::vector<TAnalysisCounts> rows = table.Snapshot();
  const std::string text = TableText(rows, sampled);
  // The table is printed even after a stop; only the file depends on a complete run.
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  if (stopped) {
    std::cerr << "tessarin-cli: stopped; the counts cover the patterns tried so far"
              << (csv ? ", and " + args.CsvFile + " was not written" : std::string()) << std::endl;
    // A rank that caught the signal itself returns its status; any other rank returns the status
    // of SIGTERM, 143.
    return TInterruptGuard::Interrupted() ? TInterruptGuard::ExitStatus() : 128 + SIGTERM;
  }
  // A lost rank ends the job here, before the file is committed.
  ranks.Barrier();
  if (csv) {
    const std::string header = sampled ? "weight,corrected,failed,info_bit_errors,rate,low,high\n"
                                       : "weight,corrected,failed,info_bit_errors\n";
    csv->WriteBuffer(header.data(), static_cast<int64_t>(header.size()));
    csv->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    // Commit puts the complete file in place of the target.
    csv->Commit();
  }
  return 0;
}
