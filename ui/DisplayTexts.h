// Display texts of the windows: sizes, speeds and seconds, file names shortened to a width, and
// the windows' localisable texts as printf-style formats.
#pragma once

#include <cstdint>
#include <string>

#include <QString>

class QFontMetrics;

// Localisable texts of the module.
inline constexpr const char* SBytesPerSec = QT_TRANSLATE_NOOP("MiscUtils", " bytes/sec");
inline constexpr const char* SBytes = QT_TRANSLATE_NOOP("MiscUtils", " bytes");

// A localisable text of the windows in the installed language, as UTF-8 for a printf-style format.
std::string TrFormat(const char* context, const char* text);

// The number truncated toward zero, followed by " bytes/sec".
QString SpeedToText(double speed);
// The number in decimal, nothing else.
QString SecondsToText(int64_t seconds);
// The number followed by " bytes".
QString SizeToText(int64_t size);

// One shortening step of a directory text ending in "/": its leading directory becomes ".../"
// (an earlier ".../" is replaced, not repeated); a lone "/" or a last directory goes entirely.
void CutLeadingDirectory(QString& dir);
// The path with leading directories replaced by ".../" until it fits the width in pixels in the
// given font; the bare file name is the shortest result, even when it is still too wide.
QString ShortenPath(const QString& path, const QFontMetrics& metrics, int width);
