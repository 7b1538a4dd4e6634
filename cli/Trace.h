// trace: one word decoded step by step by the code's reference decoder, as text or as JSON.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliSupport.h"

struct TTraceArgs {
  std::string Code;
  TCodeParams Params;
  std::string Info;
  std::vector<int64_t> Errors;
  std::optional<int32_t> RandomErrors;
  uint64_t Seed = 1;
  int32_t InnerWord = 0;
  bool Json = false;
};

CLI::App* AddTraceCommand(CLI::App& app, TTraceArgs& args);

// Prints the trace; returns 0. Errors (a bad word or position) are thrown before anything is
// printed.
int RunTrace(const TTraceArgs& args);
