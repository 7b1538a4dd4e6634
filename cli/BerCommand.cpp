/*
 * Parses and runs the ber subcommand, which measures bit and word error rates of one or more codes
 * over a sweep of channel error rates or of Eb/N0 values. It can add closed-form rates from a
 * per-weight failure table and a coding gain. RunBerCommand checks every option and opens the
 * outputs first. It then runs each code in turn: SimulateCurve fills the measured points,
 * AddAnalytic adds the closed form, and the curve is printed and kept. The CSV and plot files are
 * written at the end, and only when no rank stopped. A p sweep builds its channels once for all
 * codes; Gaussian channels are built per code because they depend on the code's rate.
 */
#include "cli/BerCommand.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <thread>

#include "cli/BurstSettings.h"
#include "cli/PlotOutput.h"
#include "codes/Interleaved.h"
#include "coding/AnalyticCurves.h"
#include "coding/ErrorRates.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

// WholeInteger rejects text that is not a whole number; the bounds then keep the value inside int.
int ParseInt(const std::string& text, const std::string& context) {
  const auto value = WholeInteger(text);
  if (!value || *value < INT32_MIN || *value > INT32_MAX) throw std::runtime_error("not a whole number: \"" + text + "\" in " + context);
  return static_cast<int>(*value);
}

// The negated test also rejects NaN. The accepted range is 0 < p ≤ 1.
double ParseProbability(const std::string& text) {
  const auto value = WholeDouble(text);
  if (!value) throw std::runtime_error("not a number: \"" + text + "\" in --p");
  if (!(*value > 0 && *value <= 1)) throw std::runtime_error("channel error rate " + text + " is not in (0, 1]");
  return *value;
}

// The folder of an output must exist before hours of simulation are spent on it.
void CheckOutputFolder(const std::string& fileName, const char* option) {
  // Made absolute first, so a bare file name checks the current folder rather than an empty path.
  const std::filesystem::path folder = std::filesystem::absolute(fileName).parent_path();
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    throw std::runtime_error(Format("%s: no folder \"%s\"", option, folder.string().c_str()));
}

std::string IntervalText(const TInterval& interval) {
  return Format("[%.3g, %.3g]", interval.Low, interval.High);
}

// Both branches are 11 wide, so rows with and without a simulated point stay aligned.
std::string OptionalRate(double value, bool known) { return known ? Format("%11.4g", value) : Format("%11s", "-"); }

// The measured figures, with Eb/N0 in front when the channel was the Gaussian one and the
// closed-form rates behind when they were asked for; "-" where a point was not simulated.
// The closed form alone: p (and Eb/N0), then the rates with their bounds when sampled.
void PrintClosedForm(const TErrorRateCurve& curve, bool ebn0) {
  // The bound columns are left blank when the table was counted exactly.
  std::cout << curve.Label << (curve.AnalyticExact ? "" : " (from samples, 95 % bounds)") << '\n'
            << (ebn0 ? Format("%8s ", "Eb/N0 dB") : std::string())
            << Format("%10s %11s %-21s %11s %s\n", "p", "BER calc", curve.AnalyticExact ? "" : "95 % bounds", "WER calc",
                      curve.AnalyticExact ? "" : "95 % bounds");
  for (size_t i = 0; i < curve.Points.size(); ++i) {
    const TAnalyticRates& rates = curve.Analytic[i];
    if (ebn0) std::cout << Format("%8.3g ", curve.Points[i].EbN0Db);
    std::cout << Format("%10.4g %11.4g %-21s %11.4g %s\n", curve.Points[i].P, rates.Ber,
                        curve.AnalyticExact ? "" : IntervalText({rates.BerLow, rates.BerHigh}).c_str(), rates.Wer,
                        curve.AnalyticExact ? "" : IntervalText({rates.WerLow, rates.WerHigh}).c_str());
  }
  std::cout << std::flush;
}

void PrintCurve(const TErrorRateCurve& curve) {
  // A finite EbN0Db on the first point marks an Eb/N0 sweep. An empty curve prints without that
  // column.
  const bool ebn0 = !curve.Points.empty() && std::isfinite(curve.Points.front().EbN0Db);
  const bool analytic = !curve.Analytic.empty();
  // With --analytic-only no point has words, so the measured columns would all be "-"; the
  // closed-form layout is printed instead.
  if (analytic && std::none_of(curve.Points.begin(), curve.Points.end(), [](const auto& point) { return point.Words > 0; }))
    return PrintClosedForm(curve, ebn0);
  std::cout << curve.Label << '\n' << (ebn0 ? Format("%8s ", "Eb/N0 dB") : std::string())
            << Format("%10s %12s %10s %12s %11s %-21s %11s %s", "p", "words", "word err", "bit err", "BER",
                      "95 % interval", "WER", "95 % interval")
            << (analytic ? Format(" %11s %11s", "BER calc", "WER calc") : std::string()) << '\n';
  for (size_t i = 0; i < curve.Points.size(); ++i) {
    const TErrorRatePoint& point = curve.Points[i];
    const bool simulated = point.Words > 0;
    if (ebn0) std::cout << Format("%8.3g ", point.EbN0Db);
    // With calculated columns following, the last interval is padded to 21 so they line up;
    // otherwise it ends the line unpadded.
    std::cout << Format(analytic ? "%10.4g %12lld %10lld %12lld %s %-21s %s %-21s" : "%10.4g %12lld %10lld %12lld %s %-21s %s %s", point.P, static_cast<long long>(point.Words),
                        static_cast<long long>(point.WordErrors), static_cast<long long>(point.BitErrors),
                        OptionalRate(point.Ber(), simulated).c_str(),
                        simulated ? IntervalText(point.BerInterval()).c_str() : "-",
                        OptionalRate(point.Wer(), simulated).c_str(),
                        simulated ? IntervalText(point.WerInterval()).c_str() : "-");
    if (analytic) std::cout << Format(" %11.4g %11.4g", curve.Analytic[i].Ber, curve.Analytic[i].Wer);
    // A point cut short by Ctrl+C is marked, since its counts stop short of the limits.
    std::cout << (point.Stopped ? " (stopped)" : "") << '\n';
  }
  std::cout << std::flush;
}

}  // namespace

// Splits "bch:m=8,t=8" into the name "bch" with M = 8 and T = 8. Text without a colon is a name
// alone, and ":m=5" is rejected for its empty name.
TCodeArgument ParseCodeArgument(const std::string& word) {
  TCodeArgument result;
  const size_t colon = word.find(':');
  result.Name = word.substr(0, colon);
  if (result.Name.empty()) throw std::runtime_error("code \"" + word + "\" has no name");
  if (colon == std::string::npos) return result;
  const std::string context = "code \"" + word + "\"";
  for (const auto& [key, text] : SplitKeyValues(word.substr(colon + 1), context)) {
    // Each known key points at its optional field; any other key leaves nullptr and is rejected
    // below.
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

// Takes single values and FROM:TO:N ranges, so "1e-4:1e-1:4" expands through LogGrid to 4 points
// per decade. The result is sorted and exact duplicates are removed, so overlapping ranges give
// each p once.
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
    // Bounds the points per decade at 1 … 100.
    if (perDecade < 1 || perDecade > 100) throw std::runtime_error("range \"" + item + "\" in --p: N must be 1 … 100");
    // FROM equal to TO is allowed; only a backwards range is rejected.
    if (to < from) throw std::runtime_error("range \"" + item + "\" in --p runs backwards");
    const std::vector<double> grid = LogGrid(from, to, perDecade);
    values.insert(values.end(), grid.begin(), grid.end());
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  if (values.empty()) throw std::runtime_error("--p gives no channel error rate");
  return values;
}

// Works like ParseProbabilities but in dB: values must lie in −20 … 40, and ranges are
// FROM:TO:STEP expanded by LinearGrid, so "0:10:0.5" gives steps of 0.5 dB.
std::vector<double> ParseEbN0(const std::vector<std::string>& items) {
  const auto number = [](const std::string& text, const std::string& item) {
    const auto value = WholeDouble(text);
    if (!value || !(*value >= -20 && *value <= 40))
      throw std::runtime_error("Eb/N0 \"" + text + "\" in --ebn0 \"" + item + "\" is not a number of dB in -20 … 40");
    return *value;
  };
  std::vector<double> values;
  for (const std::string& item : items) {
    const size_t first = item.find(':');
    if (first == std::string::npos) {
      values.push_back(number(item, item));
      continue;
    }
    const size_t second = item.find(':', first + 1);
    if (second == std::string::npos) throw std::runtime_error("range \"" + item + "\" in --ebn0: expected FROM:TO:STEP");
    const double from = number(item.substr(0, first), item), to = number(item.substr(first + 1, second - first - 1), item);
    const auto step = WholeDouble(item.substr(second + 1));
    // The step of at least 0.01 dB bounds the grid's size, and the negated test also rejects NaN.
    if (!step || !(*step >= 0.01)) throw std::runtime_error("range \"" + item + "\" in --ebn0: STEP must be at least 0.01 dB");
    if (to < from) throw std::runtime_error("range \"" + item + "\" in --ebn0 runs backwards");
    const std::vector<double> grid = LinearGrid(from, to, *step);
    values.insert(values.end(), grid.begin(), grid.end());
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  if (values.empty()) throw std::runtime_error("--ebn0 gives no value");
  return values;
}

// With "bsc", one binary symmetric channel is built per p. Otherwise the text must start with
// "burst:", and the remainder after those 6 characters is parsed once and used for a swept burst
// channel at each p.
std::vector<std::unique_ptr<TChannel>> MakeBerChannels(const std::string& channel, const std::vector<double>& rates) {
  std::vector<std::unique_ptr<TChannel>> channels;
  if (channel == "bsc") {
    for (double p : rates) channels.push_back(std::make_unique<TBinarySymmetricChannel>(p));
    return channels;
  }
  // rfind at position 0 tests only for the prefix.
  if (channel.rfind("burst:", 0) != 0)
    throw std::runtime_error("--channel \"" + channel + "\": expected bsc or burst:SETTINGS");
  const TBurstSettings settings = ParseBurstSettings(channel.substr(6), "--channel burst");
  CheckSweptBurstSettings(settings, "--channel burst");
  for (double p : rates) channels.push_back(MakeSweptBurstChannel(settings, p, "--channel burst"));
  return channels;
}

// CLI11 enforces the pairings here: --analytic-only excludes --analytic, --bits excludes --words,
// and the range checks reject out-of-bounds numbers before the run starts.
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
      "too narrow there.\n"
      "--ebn0 sweeps Eb/N0 (dB per information bit) instead of P: BPSK over a Gaussian channel, each\n"
      "bit's noise drawn and its sign decided, so a code of rate R sees p = Q(sqrt(2 R Eb/N0)):\n"
      "  ber bch15 rm:r=2,m=5 --ebn0 0:10:0.5 --gain 1e-5\n"
      "--analytic adds the closed-form curves from the decoder's failures per error weight (every pattern\n"
      "counted when 2^k (2^n - 1) decodings are few, else --analytic-samples random words per weight with\n"
      "95 % bounds); --analytic-only draws them without simulating:\n"
      "  ber bch15 --p 1e-6:1e-1:4 --analytic --csv curves.csv\n"
      "  ber bch15 bch:m=8,t=8 --p 1e-15:1e-1:2 --analytic-only --analytic-samples 5000 --plot curves.png\n"
      "Under mpirun (a build with MPI) the ranks share every point, each with its --threads, and rank 0\n"
      "prints and writes the same figures as one process:\n"
      "  mpirun -n 4 tessarin-cli ber bch:m=8,t=8 --p 1e-3:1e-2:4 --threads 1 --csv ber.csv");
  command->add_option("CODE", options.Codes, "codes to measure, one or more")->required();
  command->add_option("--p", options.PList, "channel error rates: values and FROM:TO:N ranges")
                ->delimiter(',')
                ->type_name("LIST");
  command
      ->add_option("--ebn0", options.EbN0List,
                   "Eb/N0 in dB instead of --p: values and FROM:TO:STEP ranges, BPSK over a Gaussian channel decided "
                   "hard (e.g. --ebn0 0:10:0.5)")
      ->delimiter(',')
      ->type_name("LIST");
  auto* analytic = command->add_flag(
      "--analytic", options.Analytic,
      "also the closed-form WER and BER from the decoder's failures per error weight (counted, or sampled for long codes)");
  command->add_flag("--analytic-only", options.AnalyticOnly, "the closed form alone, without simulation (e.g. down to 1e-15)")
      ->excludes(analytic);
  command->add_option("--analytic-samples", options.AnalyticSamples,
                      "random words per error weight for the closed form of long codes (default 20000)")
      ->check(CLI::PositiveNumber);
  command->add_option("--gain", options.Gain, "print each code's coding gain at this BER, e.g. --gain 1e-5 (needs --ebn0)");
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

namespace {

// What a ber run sweeps: channel error rates, or Eb/N0 values of BPSK over the Gaussian channel.
struct TBerSweep {
  // True when Values holds dB values rather than channel error rates.
  bool EbN0 = false;
  std::vector<double> Values;  // p, or dB
  std::vector<std::unique_ptr<TChannel>> Channels;  // for p; the Gaussian ones depend on each code's rate
};

// Checks that the chosen options fit together and parses the sweep; Channels is filled only for a
// p sweep.
TBerSweep MakeSweep(const TBerOptions& options) {
  TBerSweep sweep;
  // Equal emptiness means both lists were given or neither was, and both cases are rejected.
  if (options.PList.empty() == options.EbN0List.empty()) throw std::runtime_error("give either --p or --ebn0, not both");
  const bool analytic = options.Analytic || options.AnalyticOnly;
  // The closed form assumes independent bit errors, so it is allowed only with the bsc channel.
  if (analytic && options.Channel != "bsc")
    throw std::runtime_error("--analytic needs independent bit errors: the burst channel has no closed form here");
  // A Gain of 0 means no gain was asked for; any other value must lie in (0, 0.5).
  if (options.Gain != 0 && !(options.Gain > 0 && options.Gain < 0.5)) throw std::runtime_error("--gain must lie in (0, 0.5)");
  sweep.EbN0 = !options.EbN0List.empty();
  if (!sweep.EbN0) {
    if (options.Gain > 0) throw std::runtime_error("--gain compares Eb/N0: it needs --ebn0");
    sweep.Values = ParseProbabilities(options.PList);
    sweep.Channels = MakeBerChannels(options.Channel, sweep.Values);
    return sweep;
  }
  // The Eb/N0 sweep builds its own Gaussian channels per code, so any --channel other than bsc is
  // an error here.
  if (options.Channel != "bsc") throw std::runtime_error("--ebn0 sends BPSK over a Gaussian channel: --channel does not apply");
  sweep.Values = ParseEbN0(options.EbN0List);
  return sweep;
}

std::vector<std::unique_ptr<TChannel>> ChannelsFor(TCode& code, const TBerSweep& sweep) {
  std::vector<std::unique_ptr<TChannel>> channels;
  // The code rate scales Eb/N0 to the channel: bch15 with k = 7 and n = 15 has rate 0.467.
  const double rate = static_cast<double>(code.GetInfoLength()) / code.GetCodeLength();
  for (double db : sweep.Values) channels.push_back(std::make_unique<TGaussianChannel>(db, rate));
  return channels;
}

// The simulated points of one code; false when Ctrl+C stopped it.
bool SimulateCurve(TCode& code, const TBerOptions& options, const TBerSweep& sweep, const std::string& name,
                   TErrorRateCurve& curve, TRanks& ranks) {
  // The simulator polls the interrupt flag and shares its work with the ranks.
  TErrorRateSimulator simulator(code, options.Threads, [] { return TInterruptGuard::Interrupted(); });
  simulator.ShareWith(&ranks);
  const int64_t n = code.GetCodeLength();
  // With --bits, each point gets ⌈Bits / n⌉ words and at least 1, so --bits 1000 with n = 15 gives
  // 67 words.
  const int64_t words = options.Bits > 0 ? std::max<int64_t>(1, (options.Bits + n - 1) / n) : options.Words;
  // `own` keeps the per-code Gaussian channels alive for the loop; `channels` refers either to
  // them or to the sweep's shared ones.
  const auto own = sweep.EbN0 ? ChannelsFor(code, sweep) : std::vector<std::unique_ptr<TChannel>>();
  const auto& channels = sweep.EbN0 ? own : sweep.Channels;
  TProgressLine progress;
  for (size_t i = 0; i < sweep.Values.size(); ++i) {
    const auto show = [&](const TErrorRatePoint& sofar) {
      progress.Show(Format("%s, %s = %g (%d/%d): %lld words, %lld word errors", name.c_str(), sweep.EbN0 ? "Eb/N0" : "p",
                           sweep.Values[i], static_cast<int>(i + 1), static_cast<int>(sweep.Values.size()),
                           static_cast<long long>(sofar.Words), static_cast<long long>(sofar.WordErrors)));
    };
    // Each point stops at the word limit or at Errors word errors. Every point starts from the
    // same seed.
    TErrorRatePoint point = simulator.Run(*channels[i], {words, options.Errors}, options.Seed,
                                          [] { return TInterruptGuard::Interrupted(); }, show);
    if (sweep.EbN0) point.EbN0Db = sweep.Values[i];
    curve.Points.push_back(point);
    // A stopped point is kept so the partial curve can still be printed.
    if (point.Stopped) return false;
  }
  return true;
}

// The channel error probability at a value of the sweep for a code of rate R.
double ChannelP(const TBerSweep& sweep, double value, double rate) {
  // For Eb/N0 the value is turned into BPSK's bit error probability at this rate; for a p sweep it
  // is already p.
  return sweep.EbN0 ? BpskErrorProbability(value, rate) : value;
}

// Counts the code's per-weight table and puts the closed form at every point (making the points
// when nothing was simulated) and on a finer grid for the plot. False when Ctrl+C stopped it.
bool AddAnalytic(TCode& code, const TBerOptions& options, const TBerSweep& sweep, const std::string& name,
                 TErrorRateCurve& curve, TWeightTable& table, TRanks& ranks) {
  TWeightTableSettings settings;
  settings.Samples = options.AnalyticSamples;
  settings.Seed = options.Seed;
  // hardware_concurrency may return 0, hence the floor of 1.
  settings.Threads = options.Threads > 0 ? options.Threads : static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  // The largest p of the run: that of the lowest Eb/N0, or the top of --p.
  settings.PMax = ChannelP(sweep, sweep.EbN0 ? sweep.Values.front() : sweep.Values.back(),
                           static_cast<double>(curve.K) / curve.N);
  TProgressLine progress;
  TAnalysisHooks hooks;
  hooks.Stopped = &TInterruptGuard::Interrupted;
  hooks.Report = [&] { progress.Show(name + ": counting the decoder's failures per error weight"); };
  settings.Part = ranks.Rank();
  settings.Parts = ranks.Size();
  // The table is measured with the number of errors the code can correct.
  table = MeasureWeightTable(code, TInterleavedCode::CorrectableErrors(code), settings, hooks);
  // Every rank counted a share of the samples, or the whole exhaustive table alone.
  if (!table.Exact) ranks.SumRows(table.Rows);
  progress.Finish();
  // A stop during counting leaves the table incomplete, so no closed form is added.
  if (TInterruptGuard::Interrupted()) return false;
  const double rate = static_cast<double>(curve.K) / curve.N;
  // With --analytic-only no point was simulated, so points are made with only p, and EbN0Db where
  // it applies, for the closed form to fill.
  if (curve.Points.empty())
    for (double value : sweep.Values) {
      TErrorRatePoint point;
      point.P = ChannelP(sweep, value, rate);
      if (sweep.EbN0) point.EbN0Db = value;
      curve.Points.push_back(point);
    }
  // The sweep's endpoints bound the finer grid drawn on the plot.
  AddClosedForm(curve, table, sweep.EbN0, sweep.Values.front(), sweep.Values.back());
  return true;
}

std::string GainText(const std::optional<double>& at, double uncoded, const char* how) {
  // The gain is the uncoded Eb/N0 minus the code's; a positive value means the code needs less. No
  // crossing prints "not reached".
  return at ? Format("%.2f dB %s", uncoded - *at, how) : Format("not reached %s", how);
}

// The coding gain at the target BER: how much less Eb/N0 than uncoded BPSK the code needs there.
void PrintGain(const TErrorRateCurve& curve, const TWeightTable* table, double target) {
  // Uncoded BPSK is rate 1. If it never reaches the target, no gain line is printed at all.
  const auto uncoded = EbN0AtBer([](double db) { return BpskErrorProbability(db, 1); }, target);
  if (!uncoded) return;
  std::vector<std::pair<double, double>> measured;
  for (const TErrorRatePoint& point : curve.Points)
    if (point.Words > 0) measured.emplace_back(point.EbN0Db, point.Ber());
  std::string text = Format("coding gain at BER %g: ", target);
  if (!measured.empty()) text += GainText(CrossingDb(measured, target), *uncoded, "measured");
  if (table != nullptr) {
    const double rate = static_cast<double>(curve.K) / curve.N;
    // The calculated gain searches the closed-form BER over Eb/N0.
    const auto at = EbN0AtBer([&](double db) { return AnalyticRates(*table, BpskErrorProbability(db, rate)).Ber; }, target);
    text += (measured.empty() ? "" : ", ") + GainText(at, *uncoded, "calculated");
  }
  std::cout << text << Format(" (uncoded BPSK reaches it at %.2f dB)\n", *uncoded) << std::flush;
}

// The codes named, each checked against the bound on a point's channel bits.
std::vector<std::unique_ptr<TCode>> CreateCodes(const TBerOptions& options, TRanks& ranks) {
  std::vector<std::unique_ptr<TCode>> codes;
  for (const std::string& word : options.Codes) {
    const TCodeArgument parsed = ParseCodeArgument(word);
    codes.push_back(CreateCode(parsed.Name, parsed.Params));
    ranks.CheckSameCode(*codes.back(), word);
    // The point's counts of channel bits stay far from overflow.
    const int64_t n = codes.back()->GetCodeLength();
    // The check divides instead of multiplying, so Words × n ≤ 10^18 is tested without overflow.
    // With --bits the words are derived from the bound, so no check is needed.
    if (options.Bits == 0 && options.Words > MaxChannelBits / n)
      throw std::runtime_error(Format("--words %lld with %s (n = %lld) sends more than 10^18 channel bits per point",
                                      static_cast<long long>(options.Words), word.c_str(), static_cast<long long>(n)));
  }
  return codes;
}

}  // namespace

int RunBerCommand(const TBerOptions& options, TRanks& ranks) {
  // Everything given is checked before the first word is simulated.
  const TBerSweep sweep = MakeSweep(options);
  // Only rank 0 checks folders and writes files.
  const bool writes = ranks.Rank() == 0;
  if (!options.Csv.empty() && writes) CheckOutputFolder(options.Csv, "--csv");
  if (!options.Plot.empty()) {
    // PlotProblem returns an empty text when the plot name is acceptable. It runs on every rank,
    // so all ranks fail alike.
    const std::string problem = PlotProblem(options.Plot);
    if (!problem.empty()) throw std::runtime_error(problem);
    if (writes) CheckOutputFolder(options.Plot, "--plot");
  }
  // The outputs are opened before the first word is simulated, so a target that cannot be
  // replaced fails at once; each is written under a temporary name and renamed when complete.
  std::unique_ptr<TReplacingFileStream> csvFile, plotFile;
  if (!options.Csv.empty() && writes) csvFile = std::make_unique<TReplacingFileStream>(options.Csv);
  if (!options.Plot.empty() && writes) plotFile = std::make_unique<TReplacingFileStream>(options.Plot);
  const std::vector<std::unique_ptr<TCode>> codes = CreateCodes(options, ranks);
  // The figures are the same for any thread count; too many threads only cost a copy of the code each.
  TBerOptions run = options;
  // CapThreads bounds the worker count.
  run.Threads = CapThreads(options.Threads, "--threads");

  TInterruptGuard interrupt;
  std::vector<TErrorRateCurve> curves;
  bool stopped = false;
  const bool analytic = options.Analytic || options.AnalyticOnly;
  for (size_t c = 0; c < codes.size() && !stopped; ++c) {
    TCode& code = *codes[c];
    TErrorRateCurve curve;
    curve.Label = CurveLabel(code);
    curve.N = code.GetCodeLength();
    curve.K = code.GetInfoLength();
    const std::string name = Format("code %d/%d", static_cast<int>(c + 1), static_cast<int>(codes.size()));
    TWeightTable table;
    // Short-circuit order: --analytic-only skips the simulation, and a stopped simulation skips
    // the counting.
    stopped = (!options.AnalyticOnly && !SimulateCurve(code, run, sweep, name, curve, ranks)) ||
              (analytic && !AddAnalytic(code, run, sweep, name, curve, table, ranks));
    // A stop that came while a rank counted the closed form must stop them all.
    stopped = ranks.Any(stopped);
    PrintCurve(curve);
    // The gain needs complete points; the table is passed only when it was counted.
    if (!stopped && options.Gain > 0) PrintGain(curve, analytic ? &table : nullptr, options.Gain);
    curves.push_back(std::move(curve));
  }
  if (stopped) {
    // Outputs opened earlier are never committed, so the targets keep what they held.
    std::cerr << "tessarin-cli: stopped; no file written" << std::endl;
    // A rank stopped by its own signal gives its status; the others that of the SIGTERM mpirun sends.
    return TInterruptGuard::Interrupted() ? TInterruptGuard::ExitStatus() : 128 + SIGTERM;
  }
  if (csvFile) {
    std::ostringstream csv;
    // The whole CSV is built in memory before any of it goes to the file.
    WriteErrorRateCsv(csv, curves);
    const std::string text = csv.str();
    csvFile->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  }
  if (plotFile) {
    const std::string bytes =
        PlotFileBytes(options.Plot, curves, sweep.Values.front(), sweep.Values.back(), sweep.EbN0);
    plotFile->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  // Both are written before either is committed: a failed drawing or write leaves both targets.
  // Every rank must still be there: a lost one ends the job here, before a file is committed.
  ranks.Barrier();
  // Commit puts each complete file in place of its target, only after the barrier has passed.
  if (csvFile) csvFile->Commit();
  if (plotFile) plotFile->Commit();
  return 0;
}
