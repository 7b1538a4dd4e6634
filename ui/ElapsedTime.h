// The elapsed-time arithmetic of the progress windows: a monotonic clock in days, whole seconds
// between two points and a span in the long time format.
#pragma once

#include <cstdint>

#include <QString>

// Points in time are days as floating-point numbers, as a time of day is.
using TDateTime = double;
inline constexpr double MSecsPerDay = 86'400'000.0;
// A monotonic clock in days; it stands in for the time of day, so a run crossing midnight still
// shows the right elapsed time.
TDateTime MonotonicNow();
// The absolute difference in whole seconds, truncated toward zero (after rounding to the
// milliseconds that the clock resolves, so 2 s never comes out as 1.999... s).
int64_t WholeSecondsBetween(TDateTime a, TDateTime b);
// A time span in the long time format "H:mm:ss" (hours of the day, as a time of day shows them).
QString LongTimeToText(TDateTime span);
