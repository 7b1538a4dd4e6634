/*
 * Turns error-rate curves into plot file bytes. When built with TESSARIN_PLOT, PlotProblem checks
 * the name's format with IsPlotFileName, and PlotFileBytes renders the curves through TErrorPlot
 * and RenderPlot inside a short-lived offscreen Qt application. Without it, PlotProblem always
 * reports that plotting is unavailable, and PlotFileBytes throws that message.
 */
#include "cli/PlotOutput.h"

#include <cstdio>
#include <stdexcept>

#ifdef TESSARIN_PLOT
#include <QFile>
#include <QGuiApplication>

#include "ui/ErrorPlot.h"
#include "platform/SysUtils.h"

std::string PlotProblem(const std::string& fileName) {
  // An empty string means the name is acceptable; the caller throws any other text.
  if (!IsPlotFileName(QFile::decodeName(fileName.c_str())))
    return Format(SPlotBadFormat, fileName.c_str());
  return {};
}

std::string PlotFileBytes(const std::string& fileName, const std::vector<TErrorRateCurve>& curves, double pMin,
                          double pMax, bool ebn0Axis) {
  // Painting text needs an application object; the offscreen platform needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's notes on its own set-up (runtime folders and the like) are no business of the user.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Messages below critical are dropped; critical and fatal ones go to standard error with the
    // tool's prefix.
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "tessarin-cli: %s\n", text.toLocal8Bit().constData());
  });
  // These are static because QGuiApplication requires argc and argv to stay valid for its whole
  // lifetime.
  static int argc = 1;
  static char name[] = "tessarin-cli";
  static char* argv[] = {name, nullptr};
  QGuiApplication application(argc, argv);
  TErrorPlot plot;
  plot.Curves = curves;
  plot.PMin = pMin;
  plot.PMax = pMax;
  plot.EbN0Axis = ebn0Axis;
  const QByteArray bytes = RenderPlot(plot, QFile::decodeName(fileName.c_str()));
  // The bytes are copied into a std::string before the application object is destroyed at the end
  // of the call.
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

#else

// Without Qt, every plot name is refused with this one message.
std::string PlotProblem(const std::string&) {
  return "--plot is not available: this tessarin-cli was built without Qt (-DTESSARIN_GUI=OFF)";
}

std::string PlotFileBytes(const std::string& fileName, const std::vector<TErrorRateCurve>&, double, double, bool) {
  throw std::runtime_error(PlotProblem(fileName));
}

#endif
