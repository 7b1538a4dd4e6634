// channel: passes a file through the binary symmetric channel or a burst channel, so that an
// encoded file can be damaged on purpose and restored with decode.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

struct TNoiseOptions {
  std::optional<double> P;
  std::optional<int32_t> Level;
  // A burst channel instead (see cli/BurstSettings.h).
  std::optional<std::string> Burst;
  std::optional<uint64_t> Seed;
  // The input is an encoded file whose head (header and code) passes undamaged.
  bool KeepHead = false;
  std::string Input, Output;
};

CLI::App* AddChannelCommand(CLI::App& app, TNoiseOptions& options);
// Exit status: 0, 1 on an error, 130 when stopped by Ctrl+C (no output is left then).
int RunChannelCommand(const TNoiseOptions& options);
