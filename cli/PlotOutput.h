// The plot of a ber run as a PNG or SVG file. Drawing needs Qt's painting (the window's own
// renderer), so this is the one module of tessarin-cli that links Qt, and only in builds with the
// windowed program; elsewhere --plot is refused before any simulation starts.
#pragma once

#include <string>
#include <vector>

#include "coding/ErrorRates.h"

// Empty when plots can be written to the file; otherwise why not.
std::string PlotProblem(const std::string& fileName);
// Draws the curves over the channel error rates pMin … pMax, or over Eb/N0 from pMin to pMax dB;
// std::runtime_error when it cannot.
void WritePlotFile(const std::string& fileName, const std::vector<TErrorRateCurve>& curves, double pMin, double pMax,
                   bool ebn0Axis = false);
