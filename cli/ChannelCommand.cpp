/*
 * Registers the channel subcommand and runs it. One channel, binary symmetric or burst, is built
 * from the options, and the file is streamed through it in 1 MiB blocks into a replacing output.
 * With --keep-head, the encoded head passes unchanged, and for a checked file so do the bytes
 * after the code-word blocks. The output is committed only after the last block, so a Ctrl+C
 * leaves it uncommitted.
 */
#include "cli/ChannelCommand.h"

#include <algorithm>
#include <iostream>
#include <random>
#include <vector>

#include "cli/BurstSettings.h"
#include "cli/CliSupport.h"
#include "coding/Channel.h"
#include "coding/CheckedFile.h"
#include "coding/EncodedFile.h"
#include "platform/Streams.h"

CLI::App* AddChannelCommand(CLI::App& app, TNoiseOptions& options) {
  auto* command = app.add_subcommand(
      "channel", "Pass INPUT through a binary symmetric channel (every bit flips with probability p) or a burst "
                 "channel into OUTPUT");
  auto* p = command->add_option("--p", options.P, "bit flip probability, 0 … 1");
  auto* level = command->add_option("--level", options.Level,
                                    "noise level of the image demonstration: 0 none, L >= 1 flips with p = 1/L");
  auto* burst = command->add_option("--burst", options.Burst, "a burst channel instead: see below")->type_name("SETTINGS");
  // Each of the three excludes the other two in both directions, so CLI11 rejects any pair. That
  // none is given is checked only when the command runs.
  p->excludes(level)->excludes(burst);
  level->excludes(p)->excludes(burst);
  burst->excludes(p)->excludes(level);
  command->footer(
      "SETTINGS is one word of KEY=VALUE pairs, either\n"
      "  mean=L,rate=R[,bad=B][,good=G]   two-state bursts: stays in the bad state last L bits on\n"
      "        average (L >= 1); bits flip with probability B there (default 0.5) and G outside\n"
      "        (default 0); R is the average error rate (G < R <= G + (B - G)·L/(L + 1)); start=A in\n"
      "        place of rate gives the probability per bit outside a burst that one starts\n"
      "  every=N,length=B   a burst of B bits set to random values every N bits (B <= N), the first\n"
      "        one at a place drawn from the seed; the average error rate is B / (2N)\n"
      "  e.g. --burst mean=64,rate=1e-3   or   --burst every=65536,length=32768");
  command->add_option("--seed", options.Seed, "seed of the noise, 0 … 2^64 − 1 (default: a fresh one, printed)")
      ->check(SeedNumber());
  command->add_flag("--keep-head", options.KeepHead,
                    "INPUT is an encoded file: its header and code (and the checksums of a checked file) pass "
                    "unchanged, only the code words are damaged");
  command->add_option("INPUT", options.Input)->required();
  command->add_option("OUTPUT", options.Output)->required();
  return command;
}

int RunChannelCommand(const TNoiseOptions& options) {
  if (!options.P && !options.Level && !options.Burst) throw std::runtime_error("channel needs --p P, --level L or --burst SETTINGS");
  // Without --seed, two draws of std::random_device are combined into one 64-bit seed, the first
  // shifted into the upper half. The seed is printed after the run so that it can be repeated.
  const uint64_t seed = options.Seed ? *options.Seed : (uint64_t{std::random_device()()} << 32) ^ std::random_device()();
  std::unique_ptr<TChannel> channel;
  if (options.Burst)
    channel = MakeBurstChannel(ParseBurstSettings(*options.Burst, "--burst"), "--burst", seed);
  else
    channel = std::make_unique<TBinarySymmetricChannel>(options.P ? *options.P : LevelToProbability(*options.Level), seed);

  // The output is refused untouched when it is the input under any name.
  TFileStream input(options.Input, TFileMode::OpenReadDenyWrite);
  const int64_t size = input.Size();
  // blocksEnd is where damage stops: the file size, unless a checked file's trailer follows the
  // code words.
  int64_t sent = 0, flips = 0, head = 0, blocksEnd = size;
  {
    // Written under a temporary name and renamed over OUTPUT only when complete: a stopped or
    // failed run leaves an existing OUTPUT as it was. OUTPUT that is INPUT under any name is refused.
    TReplacingFileStream output(options.Output);

    std::vector<uint8_t> block(1 << 20);
    if (options.KeepHead) {
      // Reading the head checks that it is one; what it spans is copied as it is, and so is the
      // checksum trailer of a checked file.
      const TEncodedFileHead encoded = ReadEncodedFileHead(&input, &output);
      head = input.Position();
      if (encoded.Trailer)
        blocksEnd = head + BlockStreamBytes(encoded.Header.DataSize, encoded.Code->GetCodeLength(),
                                            encoded.Code->GetInfoLength());
      // After the rewind and copy, the input stands at the first code word, where the loop starts.
      // sent counts from the file's start so that it compares directly with blocksEnd.
      input.SetPosition(0);
      output.CopyFrom(input, head);
      sent = head;
    }
    TInterruptGuard interrupt;
    TProgressLine progress;
    for (;;) {
      const int64_t n = input.Read(block.data(), static_cast<int64_t>(block.size()));
      if (n == 0) break;
      // Only the part of a block before blocksEnd is damaged. With blocksEnd 1000, sent 900 and n
      // 200, the first 100 bytes (800 bits) go through the channel and the rest is written as
      // read.
      const int64_t noisy = std::clamp<int64_t>(blocksEnd - sent, 0, n);
      flips += channel->Transmit(block.data(), 8 * noisy);
      output.WriteBuffer(block.data(), n);
      sent += n;
      progress.Show(Format("%s of %s", SizeText(static_cast<double>(sent)).c_str(), SizeText(static_cast<double>(size)).c_str()));
      // Checked after the block is written and counted, so a stop always falls between blocks.
      if (TInterruptGuard::Interrupted()) break;
    }
    progress.Finish();
    if (TInterruptGuard::Interrupted()) {
      std::cerr << "tessarin-cli: stopped" << std::endl;
      // Returning before Commit leaves OUTPUT as it was, and neither the seed nor the counts are
      // printed.
      return 130;
    }
    output.Commit();
  }
  if (!options.Seed) std::cerr << "seed " << seed << std::endl;
  // Only bits that went through the channel count: sent can run past blocksEnd into the trailer,
  // so it is capped. With no such bits, the rate shown is 0 rather than a division by zero.
  const double bits = 8.0 * static_cast<double>(std::min(sent, blocksEnd) - head);
  std::cout << Format(options.Burst ? "%lld of %.0f bits flipped (%.3g; bursts, average %g)" : "%lld of %.0f bits flipped (%.3g; p = %g)",
                      static_cast<long long>(flips), bits, bits > 0 ? static_cast<double>(flips) / bits : 0.0,
                      channel->ErrorRate())
            << std::endl;
  return 0;
}
