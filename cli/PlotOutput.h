// The plot of a ber run as a PNG or SVG file. Drawing needs Qt's painting (the window's own
// renderer), so this is the one module of tessarin-cli that links Qt, and only in builds with the
// windowed program; elsewhere --plot is refused before any simulation starts.
#pragma once

#include <string>
#include <vector>

#include "coding/ErrorRates.h"

// Empty when plots can be written to the file; otherwise why not.
std::string PlotProblem(const std::string& fileName);
// The file's bytes: the curves drawn over the channel error rates pMin … pMax, or over Eb/N0 from
// pMin to pMax dB, as PNG or SVG by the name's extension; std::runtime_error when they cannot be
// drawn.
std::string PlotFileBytes(const std::string& fileName, const std::vector<TErrorRateCurve>& curves, double pMin,
                          double pMax, bool ebn0Axis = false);
