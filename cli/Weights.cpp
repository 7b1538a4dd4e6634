/*
 * Implements the weights command. WeightMethodFor picks between enumerating the 2^k code words and
 * the 2^(n-k) dual words with the MacWilliams identities; when neither is possible the run is
 * refused before any work starts. During the computation an interrupt guard lets Ctrl+C stop it
 * through the Stopped hook, and Report redraws a progress line on standard error. The table goes
 * to standard output only after a complete run, so a stopped run prints nothing there.
 */
#include "cli/Weights.h"

#include <memory>
#include <optional>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "codes/BCHEx.h"
#include "coding/WeightDistribution.h"
#include "platform/SysUtils.h"

CLI::App* AddWeightsCommand(CLI::App& app, TWeightsArgs& args) {
  auto* command = app.add_subcommand(
      "weights", "Weight distribution (weight,count lines) and true minimum distance (last line) of a code");
  command->add_option("CODE", args.Code, "class name or alias (bch15, rm, bch, il)")->required();
  AddParamOptions(command, args.Params);
  command->footer(
      "Output: a line weight,count for every weight with code words, then \"minimum distance D\" "
      "(for BCH(m, t) \"minimum distance D, designed 2t+1\"). The 2^k code words are enumerated when "
      "k <= n - k, otherwise the 2^(n-k) dual words with the MacWilliams identities; refused when both "
      "exceed 32. Ctrl+C stops with nothing printed (status 130).");
  return command;
}

int RunWeights(const TWeightsArgs& args) {
  const std::unique_ptr<TCode> code = CreateCode(args.Code, args.Params);
  const int32_t n = code->GetCodeLength(), k = code->GetInfoLength();
  const std::optional<TWeightMethod> method = WeightMethodFor(n, k);
  if (!method)
    throw std::runtime_error(Format("n = %d, k = %d: both k and n - k exceed %d, too many words to enumerate "
                                    "(2^%d code words, 2^%d dual words)",
                                    n, k, WeightEnumerationLimit, k, n - k));

  // From here on Ctrl+C stops the run; the line below tells a script that it has begun.
  TInterruptGuard interrupt;
  // The same label serves the start line and every progress report, such as "2^10 dual words: 42.0
  // %".
  const std::string words = *method == TWeightMethod::CodeWords ? Format("2^%d code words", k)
                                                                : Format("2^%d dual words", n - k);
  // This line and the progress go to standard error, so standard output holds only the table.
  std::cerr << Format("n = %d, k = %d: %s", n, k, words.c_str())
            << (*method == TWeightMethod::DualCode ? " and the MacWilliams identities" : "") << std::endl;
  TProgressLine progress;
  TWeightHooks hooks;
  hooks.Stopped = &TInterruptGuard::Interrupted;
  hooks.Report = [&](double done) { progress.Show(Format("%s: %.1f %%", words.c_str(), 100 * done)); };
  TWeightDistribution distribution;
  const bool complete = ComputeWeightDistribution(*code, *method, distribution, hooks);
  progress.Finish();
  // 130 is the status for a run stopped by Ctrl+C.
  if (!complete) {
    std::cerr << "tessarin-cli: stopped; nothing was printed" << std::endl;
    return 130;
  }

  // Counts are decimal strings, so zero is detected as the text "0".
  for (size_t w = 0; w < distribution.Counts.size(); ++w)
    if (distribution.Counts[w] != "0") std::printf("%zu,%s\n", w, distribution.Counts[w].c_str());
  std::printf("minimum distance %d", distribution.MinDistance);
  // Only BCH(m, t) codes add a designed distance of 2t+1; for example, t = 3 gives 7.
  if (const auto* bch = dynamic_cast<const TBCHExCode*>(code.get()))
    std::printf(", designed %d", 2 * bch->ParamTValue() + 1);
  std::printf("\n");
  std::fflush(stdout);
  return 0;
}
