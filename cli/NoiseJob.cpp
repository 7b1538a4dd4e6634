#include "cli/NoiseJob.h"

#include <iostream>
#include <random>
#include <vector>

#include "cli/CliSupport.h"
#include "coding/Channel.h"
#include "coding/Code.h"
#include "platform/Streams.h"

CLI::App* AddChannelCommand(CLI::App& app, TNoiseOptions& options) {
  auto* command = app.add_subcommand(
      "channel", "Pass INPUT through a binary symmetric channel into OUTPUT: every bit flips with probability p");
  auto* p = command->add_option("--p", options.P, "bit flip probability, 0 … 1");
  auto* level = command->add_option("--level", options.Level,
                                    "noise level of the image demonstration: 0 none, L >= 1 flips with p = 1/L");
  p->excludes(level);
  level->excludes(p);
  command->add_option("--seed", options.Seed, "seed of the noise (default: a fresh one, printed)");
  command->add_flag("--keep-head", options.KeepHead,
                    "INPUT is an encoded file: its header and code pass unchanged, only the code words are damaged");
  command->add_option("INPUT", options.Input)->required();
  command->add_option("OUTPUT", options.Output)->required();
  return command;
}

int RunChannelCommand(const TNoiseOptions& options) {
  if (!options.P && !options.Level) throw std::runtime_error("channel needs --p P or --level L");
  const double p = options.P ? *options.P : LevelToProbability(*options.Level);
  const uint64_t seed = options.Seed ? *options.Seed : (uint64_t{std::random_device()()} << 32) ^ std::random_device()();
  TBinarySymmetricChannel channel(p, seed);

  // The output is refused untouched when it is the input under any name.
  TFileStream input(options.Input, TFileMode::OpenReadDenyWrite);
  const int64_t size = input.Size();
  int64_t sent = 0, flips = 0, head = 0;
  {
    // Written under a temporary name and renamed over OUTPUT only when complete: a stopped or
    // failed run leaves an existing OUTPUT as it was. OUTPUT that is INPUT under any name is refused.
    TReplacingFileStream output(options.Output);

    std::vector<uint8_t> block(1 << 20);
    if (options.KeepHead) {
      // Reading the head checks that it is one; what it spans is copied as it is.
      ReadEncodedFileHead(&input, &output);
      head = input.Position();
      input.SetPosition(0);
      output.CopyFrom(input, head);
      sent = head;
    }
    TInterruptGuard interrupt;
    TProgressLine progress;
    for (;;) {
      const int64_t n = input.Read(block.data(), static_cast<int64_t>(block.size()));
      if (n == 0) break;
      flips += channel.Transmit(block.data(), 8 * n);
      output.WriteBuffer(block.data(), n);
      sent += n;
      progress.Show(Format("%s of %s", SizeText(static_cast<double>(sent)).c_str(), SizeText(static_cast<double>(size)).c_str()));
      if (TInterruptGuard::Interrupted()) break;
    }
    progress.Finish();
    if (TInterruptGuard::Interrupted()) {
      std::cerr << "tessarin-cli: stopped" << std::endl;
      return 130;
    }
    output.Commit();
  }
  if (!options.Seed) std::cerr << "seed " << seed << std::endl;
  const double bits = 8.0 * static_cast<double>(sent - head);
  std::cout << Format("%lld of %.0f bits flipped (%.3g; p = %g)", static_cast<long long>(flips), bits,
                      bits > 0 ? static_cast<double>(flips) / bits : 0.0, p)
            << std::endl;
  return 0;
}
