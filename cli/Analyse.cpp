#include "cli/Analyse.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>
#include <thread>

#include "coding/CodeAnalysis.h"
#include "platform/SysUtils.h"

namespace {

namespace fs = std::filesystem;

// Exhaustive runs beyond this many decodings get a hint at --samples.
constexpr double LongRun = 1e10;

// The CSV file is written under a temporary name beside its place and renamed when complete, so
// a file of that name is never a partial table. The temporary file is made before the run, so a
// place that cannot be written fails at once.
class TCsvFile {
public:
  explicit TCsvFile(const std::string& name) : FName(name) {
    const fs::path target(name);
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("cannot create " + name + ": " + std::strerror(errno));
    FTemporary = pattern;
    FFile = fdopen(fd, "w");
    if (FFile == nullptr) {
      close(fd);
      Discard();
      throw std::runtime_error("cannot create " + name);
    }
  }
  ~TCsvFile() { Discard(); }
  TCsvFile(const TCsvFile&) = delete;
  TCsvFile& operator=(const TCsvFile&) = delete;

  FILE* File() const { return FFile; }

  void Commit() {
    const bool written = std::fflush(FFile) == 0 && std::ferror(FFile) == 0;
    const bool closed = std::fclose(FFile) == 0;
    FFile = nullptr;
    if (!written || !closed) throw std::runtime_error("cannot write " + FName);
    std::error_code error;
    fs::rename(FTemporary, FName, error);
    if (error) throw std::runtime_error("cannot write " + FName + ": " + error.message());
    FTemporary.clear();
  }

private:
  void Discard() {
    if (FFile != nullptr) std::fclose(FFile);
    FFile = nullptr;
    if (!FTemporary.empty()) std::remove(FTemporary.c_str());
    FTemporary.clear();
  }

  std::string FName, FTemporary;
  FILE* FFile = nullptr;
};

void PrintTable(FILE* out, const std::vector<TAnalysisCounts>& rows, bool sampled) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const TAnalysisCounts& row = rows[i];
    std::fprintf(out, "%zu,%lld,%lld,%lld", i + 1, static_cast<long long>(row.Corrected), static_cast<long long>(row.Failed),
                 static_cast<long long>(row.InfoBitErrors));
    if (sampled) {
      // A weight not reached before a stop has no rate.
      if (row.Total() == 0) {
        std::fprintf(out, ",,,");
      } else {
        const TRateInterval rate = CorrectedRate(row);
        std::fprintf(out, ",%.6f,%.6f,%.6f", rate.Rate, rate.Low, rate.High);
      }
    }
    std::fprintf(out, "\n");
  }
}

int64_t TotalOf(TAnalysisTable& table) {
  int64_t total = 0;
  for (const TAnalysisCounts& row : table.Snapshot()) total += row.Total();
  return total;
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
      "estimate from N random words per weight instead of every pattern; adds rate,low,high (95 % interval)");
  command->add_option("--seed", args.Seed, "seed of the random samples (printed when not given)")->needs(samples);
  command->add_option("--threads", args.Threads, "threads for the samples (default: one per core)")->needs(samples);
  return command;
}

int RunAnalyse(const TAnalyseArgs& args) {
  if (args.Samples && *args.Samples < 1) throw std::runtime_error("--samples must be at least 1");
  if (args.Threads && (*args.Threads < 1 || *args.Threads > 256))
    throw std::runtime_error("--threads must be between 1 and 256");
  const std::unique_ptr<TCode> code = CreateCode(args.Code, args.Params);
  std::unique_ptr<TCsvFile> csv;
  if (!args.CsvFile.empty()) csv = std::make_unique<TCsvFile>(args.CsvFile);

  const int32_t n = code->GetCodeLength(), k = code->GetInfoLength();
  const bool sampled = args.Samples.has_value();
  const double total = sampled ? static_cast<double>(*args.Samples) * n : std::ldexp(std::ldexp(1.0, n) - 1, k);
  // From here on Ctrl+C stops the run; the name below tells a script that it has begun.
  TInterruptGuard interrupt;
  std::cerr << code->GetFullName() << std::endl;
  if (!sampled && total > LongRun)
    std::cerr << Format("tessarin-cli: %.3g decodings; --samples N estimates the rates instead", total) << std::endl;

  TAnalysisTable table(n);
  TProgressLine progress;
  TAnalysisHooks hooks;
  hooks.Stopped = &TInterruptGuard::Interrupted;
  hooks.Report = [&] {
    const auto done = static_cast<double>(TotalOf(table));
    progress.Show(Format("%.0f of %.4g decodings (%.1f %%)", done, total, 100 * done / total));
  };
  if (sampled) {
    TSampleSettings settings;
    settings.Samples = *args.Samples;
    settings.Seed = args.Seed ? *args.Seed : (uint64_t{std::random_device{}()} << 32) | std::random_device{}();
    settings.Threads = args.Threads ? *args.Threads : static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    if (!args.Seed) std::cerr << "seed " << settings.Seed << std::endl;
    AnalyseBySamples(*code, table, settings, hooks);
  } else {
    AnalyseExhaustively(*code, table, hooks);
  }
  progress.Finish();

  const std::vector<TAnalysisCounts> rows = table.Snapshot();
  PrintTable(stdout, rows, sampled);
  std::fflush(stdout);
  if (TInterruptGuard::Interrupted()) {
    std::cerr << "tessarin-cli: stopped; the counts cover the patterns tried so far"
              << (csv ? ", and " + args.CsvFile + " was not written" : std::string()) << std::endl;
    return TInterruptGuard::ExitStatus();
  }
  if (csv) {
    std::fprintf(csv->File(), sampled ? "weight,corrected,failed,info_bit_errors,rate,low,high\n"
                                      : "weight,corrected,failed,info_bit_errors\n");
    PrintTable(csv->File(), rows, sampled);
    csv->Commit();
  }
  return 0;
}
