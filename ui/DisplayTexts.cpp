/*
 * Builds display texts: numbers followed by translated unit suffixes, translated formats turned
 * into UTF-8, and paths shortened from the left until they fit a pixel width.
 */
#include "ui/DisplayTexts.h"

#include <cmath>

#include <QCoreApplication>
#include <QFontMetrics>

QString SpeedToText(double speed) {
  return QString::number(static_cast<int64_t>(std::trunc(speed))) + QCoreApplication::translate("MiscUtils", SBytesPerSec);
}

QString SecondsToText(int64_t seconds) { return QString::number(seconds); }

std::string TrFormat(const char* context, const char* text) {
  return QCoreApplication::translate(context, text).toStdString();
}

QString SizeToText(int64_t size) { return QString::number(size) + QCoreApplication::translate("MiscUtils", SBytes); }

namespace {
const QString Slash = QStringLiteral("/");
const QString Marker = QStringLiteral(".../");
const QString RootMarker = QStringLiteral("/.../");
}  // namespace

void CutLeadingDirectory(QString& dir) {
  if (dir == Slash) {
    dir.clear();
    return;
  }
  // The root slash is taken off and put back so it survives every step; for example "/a/b/c/"
  // becomes "/.../b/c/", then "/.../c/", then "/.../".
  const bool rooted = dir.startsWith(Slash);
  if (rooted) dir.remove(0, 1);
  if (dir.startsWith(Marker)) dir.remove(0, Marker.size());
  const qsizetype slash = dir.indexOf(Slash);
  if (slash >= 0)
    dir = Marker + dir.mid(slash + 1);
  else
    dir.clear();
  if (rooted) dir.prepend(Slash);
}

QString ShortenPath(const QString& path, const QFontMetrics& metrics, int width) {
  // With no slash, lastIndexOf gives -1, so split is 0, dir is empty and the path comes back
  // unchanged.
  const qsizetype split = path.lastIndexOf(Slash) + 1;
  QString dir = path.left(split);
  const QString name = path.mid(split);
  QString result = path;
  while (!dir.isEmpty() && metrics.horizontalAdvance(result) > width) {
    // "/.../" first loses its slash and becomes ".../"; the next cut empties the directory, which
    // leaves the bare name and ends the loop.
    if (dir == RootMarker)
      dir = Marker;
    else
      CutLeadingDirectory(dir);
    result = dir + name;
  }
  return result;
}
