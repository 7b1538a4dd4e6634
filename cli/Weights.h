// weights: the weight distribution of a code and its true minimum distance.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "cli/CliSupport.h"

struct TWeightsArgs {
  std::string Code;
  TCodeParams Params;
};

CLI::App* AddWeightsCommand(CLI::App& app, TWeightsArgs& args);

// Prints one line "weight,count" per weight with a nonzero count, then "minimum distance D"
// (for BCH(m, t) "minimum distance D, designed 2t+1"). Returns 0, or 130 when Ctrl+C stopped the
// run (nothing is printed then). A code too long for either method is refused with its sizes.
int RunWeights(const TWeightsArgs& args);
