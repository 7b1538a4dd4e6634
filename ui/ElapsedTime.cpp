/*
 * Converts the monotonic millisecond clock to days, and days back into whole seconds or an H:mm:ss
 * text.
 */
#include "ui/ElapsedTime.h"

#include <cmath>

#include "platform/Threads.h"

TDateTime MonotonicNow() { return static_cast<double>(MonotonicMilliseconds()) / MSecsPerDay; }

int64_t WholeSecondsBetween(TDateTime a, TDateTime b) {
  return std::llround(std::fabs(a - b) * MSecsPerDay) / 1000;
}

QString LongTimeToText(TDateTime span) {
  const int64_t ms = std::llround(span * MSecsPerDay);
  const int64_t seconds = ms / 1000;
  // Hours wrap at 24, so a span of 90000 s shows as "1:00:00".
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600 % 24)
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
