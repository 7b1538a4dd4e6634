/*
 * Runs the ber command: it reads the code arguments and channel error rates, builds one channel
 * per rate, simulates every code at every rate, prints one table per code, and then writes the CSV
 * and plot files. AddBerCommand fills a TBerOptions, and RunBerCommand consumes it in a fixed
 * order. Rates, channels, output folders, plot format, codes and channel-bit counts are all
 * checked first, and only then are the output streams opened and the simulation started. A Ctrl+C
 * or SIGTERM ends both the code loop and the rate loop and skips the files. The curves go to disk
 * only after all of them are complete.
 */
#include "cli/ErrorRateJob.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "cli/BurstSettings.h"
#include "cli/PlotOutput.h"
#include "coding/ErrorRates.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

// WholeInteger yields a 64-bit value, which is narrowed to int only inside the 32-bit range; text
// that is not whole or is out of range gets an error naming the text and its context.
int ParseInt(const std::string& text, const std::string& context) {
  const auto value = WholeInteger(text);
  if (!value || *value < INT32_MIN || *value > INT32_MAX) throw std::runtime_error("not a whole number: \"" + text + "\" in " + context);
  return static_cast<int>(*value);
}

// Rates must lie in (0, 1]: zero is refused. The comparison is written negated so that a NaN,
// which fails every comparison, is refused as well.
double ParseProbability(const std::string& text) {
  const auto value = WholeDouble(text);
  if (!value) throw std::runtime_error("not a number: \"" + text + "\" in --p");
  if (!(*value > 0 && *value <= 1)) throw std::runtime_error("channel error rate " + text + " is not in (0, 1]");
  return *value;
}

// The folder of an output must exist before hours of simulation are spent on it.
void CheckOutputFolder(const std::string& fileName, const char* option) {
  // absolute() turns a bare name such as "out.csv" into a path in the current folder, whose parent
  // is that folder rather than an empty path.
  const std::filesystem::path folder = std::filesystem::absolute(fileName).parent_path();
  // With an error_code, is_directory does not throw; a failed query counts as false and is
  // reported as a missing folder.
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    throw std::runtime_error(Format("%s: no folder \"%s\"", option, folder.string().c_str()));
}

std::string IntervalText(const TInterval& interval) {
  // Three significant digits per bound, for example [1.23e-05, 4.56e-05].
  return Format("[%.3g, %.3g]", interval.Low, interval.High);
}

// Prints the code's label, a column header, and one row per rate; a point cut short by a stop is
// marked "(stopped)".
void PrintCurve(const TErrorRateCurve& curve) {
  std::cout << curve.Label << '\n'
            << Format("%10s %12s %10s %12s %11s %-21s %11s %s\n", "p", "words", "word err", "bit err", "BER",
                      "95 % interval", "WER", "95 % interval");
  for (const TErrorRatePoint& point : curve.Points)
    std::cout << Format("%10.4g %12lld %10lld %12lld %11.4g %-21s %11.4g %s%s\n", point.P,
                        static_cast<long long>(point.Words), static_cast<long long>(point.WordErrors),
                        static_cast<long long>(point.BitErrors), point.Ber(), IntervalText(point.BerInterval()).c_str(),
                        point.Wer(), IntervalText(point.WerInterval()).c_str(), point.Stopped ? " (stopped)" : "");
  // Flushed so that each code's table appears at once while the next code is still being
  // simulated.
  std::cout << std::flush;
}

}  // namespace

// The name is the text before the first colon, or the whole word when there is none, so ":m=5" is
// refused for its empty name. For example, "bch:m=8,t=8" gives Name bch, M 8 and T 8. A repeated
// key is refused by SplitKeyValues.
TCodeArgument ParseCodeArgument(const std::string& word) {
  TCodeArgument result;
  const size_t colon = word.find(':');
  result.Name = word.substr(0, colon);
  if (result.Name.empty()) throw std::runtime_error("code \"" + word + "\" has no name");
  if (colon == std::string::npos) return result;
  const std::string context = "code \"" + word + "\"";
  for (const auto& [key, text] : SplitKeyValues(word.substr(colon + 1), context)) {
    // Only m, t, r and il map to a field; the field polynomial cannot be set this way, and any
    // other key leaves the pointer null.
    std::optional<int>* target = key == "m"    ? &result.Params.M
                                 : key == "t"  ? &result.Params.T
                                 : key == "r"  ? &result.Params.R
                                 : key == "il" ? &result.Params.Interleave
                                               : nullptr;
    if (target == nullptr) throw std::runtime_error(context + ": unknown parameter \"" + key + "\" (m, t, r, il)");
    *target = ParseInt(text, context);
  }
  return result;
}

// An item without a colon is a single rate; FROM:TO:N is expanded by LogGrid. An extra colon, as
// in "a:b:c:d", leaves "c:d" for N, which ParseInt refuses.
std::vector<double> ParseProbabilities(const std::vector<std::string>& items) {
  std::vector<double> values;
  for (const std::string& item : items) {
    const size_t first = item.find(':');
    if (first == std::string::npos) {
      values.push_back(ParseProbability(item));
      continue;
    }
    const size_t second = item.find(':', first + 1);
    if (second == std::string::npos) throw std::runtime_error("range \"" + item + "\" in --p: expected FROM:TO:N");
    const double from = ParseProbability(item.substr(0, first));
    const double to = ParseProbability(item.substr(first + 1, second - first - 1));
    const int perDecade = ParseInt(item.substr(second + 1), "--p range \"" + item + "\"");
    if (perDecade < 1 || perDecade > 100) throw std::runtime_error("range \"" + item + "\" in --p: N must be 1 … 100");
    // FROM equal to TO is accepted.
    if (to < from) throw std::runtime_error("range \"" + item + "\" in --p runs backwards");
    const std::vector<double> grid = LogGrid(from, to, perDecade);
    values.insert(values.end(), grid.begin(), grid.end());
  }
  // Sorting and removing adjacent equal values merge duplicates, so "0.01,1e-2" yields one rate.
  // The result is never empty, which RunBerCommand relies on when it takes front() and back().
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  if (values.empty()) throw std::runtime_error("--p gives no channel error rate");
  return values;
}

// Channels are built in the order of the rates, so channels[i] belongs to probabilities[i] in
// RunBerCommand.
std::vector<std::unique_ptr<TChannel>> MakeBerChannels(const std::string& channel, const std::vector<double>& rates) {
  std::vector<std::unique_ptr<TChannel>> channels;
  if (channel == "bsc") {
    for (double p : rates) channels.push_back(std::make_unique<TBinarySymmetricChannel>(p));
    return channels;
  }
  if (channel.rfind("burst:", 0) != 0)
    throw std::runtime_error("--channel \"" + channel + "\": expected bsc or burst:SETTINGS");
  // The six characters of "burst:" are cut off. The settings are parsed and checked once, before
  // any channel is built, so a bad setting fails without depending on the rates.
  const TBurstSettings settings = ParseBurstSettings(channel.substr(6), "--channel burst");
  CheckSweptBurstSettings(settings, "--channel burst");
  for (double p : rates) channels.push_back(MakeSweptBurstChannel(settings, p, "--channel burst"));
  return channels;
}

// Registers the ber options into TBerOptions; --bits and --words exclude each other, and a
// --threads value of 0 is accepted and passed on to CapThreads.
CLI::App* AddBerCommand(CLI::App& app, TBerOptions& options) {
  auto* command = app.add_subcommand("ber", "Measure bit and word error rates of codes through a noisy channel");
  command->footer(
      "CODE is NAME[:KEY=VALUE,...] with NAME a class name or alias (bch15, rm, bch, il) and the keys m, t, r,\n"
      "and il=D to interleave the code with depth D:\n"
      "  bch15   rm:r=2,m=5   bch:m=8,t=8   bch15:il=1024\n"
      "P is a list of channel error rates and ranges FROM:TO:N (N points per decade), e.g.\n"
      "  --p 1e-4:1e-1:4   or   --p 0.001,0.01,0.05\n"
      "CHANNEL is bsc (the binary symmetric channel, default) or burst:SETTINGS with SETTINGS as for channel\n"
      "--burst, less what P decides: P is then the burst channel's average error rate, swept with the\n"
      "rest fixed: burst:mean=L[,bad=B][,good=G] (no rate or start), or burst:length=B (bursts of B\n"
      "random bits every B / (2P) bits, no every), e.g.\n"
      "  --channel burst:mean=64 --p 1e-4:1e-2:4\n"
      "Each point runs until WORDS words or ERRORS word errors, whichever comes first; with --bits,\n"
      "codes of different lengths see the same number of channel bits. The same seed\n"
      "gives the same figures with any number of threads. Bursts put word errors in clumps: raise\n"
      "ERRORS (or give 0) for steady figures; the 95 % intervals take words as independent and are\n"
      "too narrow there.");
  command->add_option("CODE", options.Codes, "codes to measure, one or more")->required();
  command->add_option("--p", options.PList, "channel error rates: values and FROM:TO:N ranges")
      ->required()
      ->delimiter(',')
      ->type_name("LIST");
  command->add_option("--channel", options.Channel, "bsc (default) or burst:SETTINGS")->type_name("CHANNEL");
  auto* words = command->add_option("--words", options.Words, "words per point at most, 1 … 10^12 (default 1000000)")
                    ->check(WholeNumberIn(1, MaxWords));
  command->add_option("--bits", options.Bits,
                      "channel bits per point at most instead, 1 … 10^18: ⌈BITS / n⌉ words for each code")
      ->check(WholeNumberIn(1, MaxChannelBits))
      ->excludes(words);
  command->add_option("--errors", options.Errors, "word errors that end a point (default 100; 0: no limit)")
      ->check(WholeNumberIn(0, MaxWords));
  command->add_option("--seed", options.Seed, "seed of the simulation, 0 … 2^64 − 1 (default 1)")->check(SeedNumber());
  command->add_option("--threads", options.Threads,
                      "worker threads (default: one per processor; more than 4 per processor are capped)")
      ->check(WholeNumberIn(0, INT32_MAX));
  command->add_option("--csv", options.Csv, "write the figures as CSV, one row per code and p");
  command->add_option("--plot", options.Plot, "draw the curves into a .png or .svg file");
  return command;
}

int RunBerCommand(const TBerOptions& options) {
  // Everything given is checked before the first word is simulated.
  const std::vector<double> probabilities = ParseProbabilities(options.PList);
  const std::vector<std::unique_ptr<TChannel>> channels = MakeBerChannels(options.Channel, probabilities);
  if (!options.Csv.empty()) CheckOutputFolder(options.Csv, "--csv");
  if (!options.Plot.empty()) {
    const std::string problem = PlotProblem(options.Plot);
    if (!problem.empty()) throw std::runtime_error(problem);
    CheckOutputFolder(options.Plot, "--plot");
  }
  // The outputs are opened before the first word is simulated, so a target that cannot be
  // replaced fails at once; each is written under a temporary name and renamed when complete.
  std::unique_ptr<TReplacingFileStream> csvFile, plotFile;
  if (!options.Csv.empty()) csvFile = std::make_unique<TReplacingFileStream>(options.Csv);
  if (!options.Plot.empty()) plotFile = std::make_unique<TReplacingFileStream>(options.Plot);
  std::vector<std::unique_ptr<TCode>> codes;
  for (const std::string& word : options.Codes) {
    const TCodeArgument parsed = ParseCodeArgument(word);
    codes.push_back(CreateCode(parsed.Name, parsed.Params));
    // The point's counts of channel bits stay far from overflow.
    const int64_t n = codes.back()->GetCodeLength();
    // Only in --words mode: this guarantees Words × n ≤ 10^18, tested by division so the check
    // itself cannot overflow. With --bits, a point sends at most BITS + n − 1 bits.
    if (options.Bits == 0 && options.Words > MaxChannelBits / n)
      throw std::runtime_error(Format("--words %lld with %s (n = %lld) sends more than 10^18 channel bits per point",
                                      static_cast<long long>(options.Words), word.c_str(), static_cast<long long>(n)));
  }
  // Threads are capped once and shared by all codes.
  const int threads = CapThreads(options.Threads, "--threads");

  // The guard is created only after all checks, so a Ctrl+C during setup still ends the process at
  // once; from here on it only sets the flag.
  TInterruptGuard interrupt;
  std::vector<TErrorRateCurve> curves;
  bool stopped = false;
  for (size_t c = 0; c < codes.size() && !stopped; ++c) {
    TCode& code = *codes[c];
    TErrorRateSimulator simulator(code, threads, [] { return TInterruptGuard::Interrupted(); });
    const int64_t n = code.GetCodeLength();
    // Ceiling division: with BITS 1000 and n 15, (1000 + 14) / 15 gives 67 words, which is 1005
    // channel bits.
    const int64_t words = options.Bits > 0 ? std::max<int64_t>(1, (options.Bits + n - 1) / n) : options.Words;
    TErrorRateCurve curve{CurveLabel(code), code.GetCodeLength(), code.GetInfoLength(), {}};
    // Each code has its own progress line, finished before its table is printed so that the table
    // starts on a line of its own.
    TProgressLine progress;
    for (size_t i = 0; i < probabilities.size() && !stopped; ++i) {
      // Run calls this with the counts so far; c and i are captured by reference and read the
      // current loop position.
      const auto show = [&](const TErrorRatePoint& sofar) {
        progress.Show(Format("code %d/%d, p = %g (%d/%d): %lld words, %lld word errors", static_cast<int>(c + 1),
                             static_cast<int>(codes.size()), probabilities[i], static_cast<int>(i + 1),
                             static_cast<int>(probabilities.size()), static_cast<long long>(sofar.Words),
                             static_cast<long long>(sofar.WordErrors)));
      };
      // Every point of every code is given the same seed.
      const TErrorRatePoint point =
          simulator.Run(*channels[i], {words, options.Errors}, options.Seed,
                        [] { return TInterruptGuard::Interrupted(); }, show);
      curve.Points.push_back(point);
      // A stopped point is still stored and printed with its partial counts, and it ends both
      // loops.
      stopped = point.Stopped;
    }
    progress.Finish();
    PrintCurve(curve);
    curves.push_back(std::move(curve));
  }
  // Any stop returns 130, and neither output stream is committed.
  if (stopped) {
    std::cerr << "tessarin-cli: stopped; no file written" << std::endl;
    return 130;
  }
  if (csvFile) {
    // The CSV is built in memory and handed to the stream in one write.
    std::ostringstream csv;
    WriteErrorRateCsv(csv, curves);
    const std::string text = csv.str();
    csvFile->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  }
  if (plotFile) {
    // The plot's rate axis runs from the smallest to the largest rate; the list is sorted and
    // non-empty.
    const std::string bytes = PlotFileBytes(options.Plot, curves, probabilities.front(), probabilities.back());
    plotFile->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  // Both are written before either is committed: a failed drawing or write leaves both targets.
  if (csvFile) csvFile->Commit();
  if (plotFile) plotFile->Commit();
  return 0;
}
