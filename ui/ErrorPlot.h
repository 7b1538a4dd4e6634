// The plot of error-rate curves: decoded bit error rate against the channel's error rate, both on
// logarithmic axes, one curve per code with its 95 % intervals, the uncoded line BER = p, and a
// legend with the codes' names. One renderer for the window and for tessarin-cli: it needs Qt's
// painting (QtGui, QtSvg) but no widgets and no display.
#pragma once

#include <QByteArray>

#include <vector>

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>

#include "coding/ErrorRates.h"

class QPainter;

// Localisable texts of the module.
inline constexpr const char* SPlotAxisP = QT_TRANSLATE_NOOP("ErrorPlot", "Вероятность ошибки в канале p");
inline constexpr const char* SPlotAxisBer = QT_TRANSLATE_NOOP("ErrorPlot", "Вероятность ошибки на бит после декодирования");
inline constexpr const char* SPlotUncoded = QT_TRANSLATE_NOOP("ErrorPlot", "Без кодирования (BER = p)");
inline constexpr const char* SPlotAxisEbN0 = QT_TRANSLATE_NOOP("ErrorPlot", "Eb/N0, дБ");
inline constexpr const char* SPlotUncodedBpsk = QT_TRANSLATE_NOOP("ErrorPlot", "Без кодирования (BPSK)");
inline constexpr const char* SPlotAnalytic = QT_TRANSLATE_NOOP("ErrorPlot", "Расчётная кривая (по таблице весов ошибок)");
inline constexpr const char* SPlotBadFormat = QT_TRANSLATE_NOOP("ErrorPlot", "Рисунок сохраняется только в файлы PNG и SVG: \"%s\"");
inline constexpr const char* SPlotWriteError = QT_TRANSLATE_NOOP("ErrorPlot", "Не удалось записать рисунок \"%s\"");

struct TErrorPlot {
  std::vector<TErrorRateCurve> Curves;
  // The channel error rates the run covers; the axes take in whole decades around them. On the
  // Eb/N0 axis, the dB values it covers, widened to whole dB.
  double PMin = 1e-4, PMax = 1e-1;
  bool EbN0Axis = false;
  // Draws the curves' closed forms (their Line) as dashed lines.
  bool ShowAnalytic = true;
  // The colour and marker of each curve, so that hiding one does not restyle the others; empty:
  // curve i takes style i.
  std::vector<int> Styles;
  int StyleOf(size_t index) const { return index < Styles.size() ? Styles[index] : static_cast<int>(index); }

  // Draws the whole plot into the rectangle.
  void Draw(QPainter& painter, const QRectF& area) const;
  // The colour of curve i, also for the window's table.
  static QColor CurveColor(int index);
};

// True for the file names the plot can be saved to (".png", ".svg", any case).
bool IsPlotFileName(const QString& fileName);
// Writes the plot as PNG or SVG by the name's extension, under a temporary name beside it that
// is renamed once complete. std::runtime_error with the texts above when it cannot.
void SavePlot(const TErrorPlot& plot, const QString& fileName, QSize size = QSize(960, 720));
// The bytes of that file: an SVG drawing when the name ends in .svg, else a PNG picture.
QByteArray RenderPlot(const TErrorPlot& plot, const QString& fileName, QSize size = QSize(960, 720));
