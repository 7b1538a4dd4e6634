/*
 * Draws error-rate curves onto any QPainter and turns that drawing into PNG or SVG bytes or a
 * file. Draw first asks ChooseDecades for whole-decade (or whole-dB) axis limits that cover the
 * run's range and every rate to be shown. It then lays out the frame, titles and legend from a
 * font size scaled to the area's height. Drawing goes grid and axes, uncoded reference, analytic
 * lines, measured curves with intervals and markers, and legend last, with the painter's state
 * saved and restored around it all. RenderPlot picks the SVG or PNG device by the name's suffix,
 * and SavePlot checks that suffix before rendering and writing.
 */
#include "ui/ErrorPlot.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include "platform/Streams.h"
#include "platform/SysUtils.h"
#include "platform/Translation.h"

namespace {

// Through the core's translator, which tessarin-cli fills without the toolkit's catalogue.
std::string TrPlot(const char* text) { return TranslateText("ErrorPlot", text); }
// The translated text as a QString, for the painter and the SVG title.
QString TrPlotText(const char* text) { return QString::fromStdString(TrPlot(text)); }

// Decades shown at most below the top of the BER axis.
constexpr int MaxDecades = 16;

// Maps data values to pixels inside Frame; the limits are whole exponents of ten, or whole dB when
// Linear, and ChooseDecades keeps each pair at least one unit apart so the divisions below never
// divide by zero.
struct TAxes {
  QRectF Frame;  // the plotting area inside the axes
  int XLow, XHigh, YLow, YHigh;  // decades of p, or whole dB on a linear Eb/N0 axis
  bool Linear = false;

  // On a log axis with XLow -4 and XHigh -1, p = 1e-2 gives log10 -2, so (-2 + 4) / 3 puts it two
  // thirds of the width from the left; on the linear axis the dB value is used as it is.
  double X(double p) const {
    return Frame.left() + ((Linear ? p : std::log10(p)) - XLow) / (XHigh - XLow) * Frame.width();
  }
  // Counts upward from the frame's bottom; ber must be positive, so callers clamp or skip zero
  // rates before calling.
  double Y(double ber) const {
    return Frame.bottom() - (std::log10(ber) - YLow) / (YHigh - YLow) * Frame.height();
  }
};

// Pixel size rounded to whole pixels and never below 8, so tiny areas keep readable text.
QFont PlotFont(double pixels) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(std::max(8, static_cast<int>(std::lround(pixels))));
  return font;
}

// The x value of a point on the plot's axis; not a number when it has none there.
double XOf(const TErrorPlot& plot, double p, double db) { return plot.EbN0Axis ? db : p; }

// The decades that hold the run's channel error rates (or its dB) and every rate worth showing.
void ChooseDecades(const TErrorPlot& plot, TAxes& axes) {
  // low only ever falls and high only ever rises below, so these starting values are replaced by
  // the first real rate.
  double low = 1, high = 1e-300;
  axes.Linear = plot.EbN0Axis;
  if (plot.EbN0Axis) {
    // The 1e-9 slack keeps a value that is whole up to rounding on its own unit instead of
    // widening the axis by one.
    axes.XLow = static_cast<int>(std::floor(plot.PMin + 1e-9));
    // At least one unit wide even when PMin and PMax fall on the same whole number.
    axes.XHigh = std::max(axes.XLow + 1, static_cast<int>(std::ceil(plot.PMax - 1e-9)));
    // The uncoded BPSK rates at the two ends of the dB axis, so the reference curve fits; the
    // 1e-12 floor stops it alone from stretching the BER axis over many empty decades.
    low = std::max(BpskErrorProbability(axes.XHigh, 1), 1e-12);
    high = BpskErrorProbability(axes.XLow, 1);
  } else {
    // Clamped so log10 stays finite on zero or negative input and pMax never lies below pMin.
    const double pMin = std::max(plot.PMin, 1e-300), pMax = std::max(plot.PMax, pMin);
    // log10(1e-4) may come out as -3.9999999999 or -4.0000000001; with the slack both floor to -4.
    axes.XLow = static_cast<int>(std::floor(std::log10(pMin) + 1e-9));
    axes.XHigh = std::max(axes.XLow + 1, static_cast<int>(std::ceil(std::log10(pMax) - 1e-9)));
    low = pMin;
    high = pMax;
  }
  for (const TErrorRateCurve& curve : plot.Curves) {
    for (const TErrorRatePoint& point : curve.Points) {
      // Points with no simulated words carry no rate and are left out of the range.
      if (point.Words <= 0) continue;
      const TInterval interval = point.BerInterval();
      if (point.Ber() > 0) low = std::min(low, point.Ber());
      // A point without errors shows its upper bound, with room for the arrow below it.
      if (point.Ber() <= 0) low = std::min(low, interval.High / 5);
      // The interval's lower bound counts only when positive, because log10 of zero has no place
      // on the axis.
      if (interval.Low > 0) low = std::min(low, interval.Low);
      high = std::max(high, interval.High);
    }
    // Analytic rates widen the range only when they will be drawn, and only when positive.
    if (plot.ShowAnalytic)
      for (const TAnalyticLinePoint& point : curve.Line)
        if (point.Rates.Ber > 0) {
          low = std::min(low, point.Rates.Ber);
          high = std::max(high, point.Rates.Ber);
        }
  }
  // The top decade never goes above 10^0: high 0.3 gives ceil(-0.52) = 0, high 0.03 gives
  // ceil(-1.52) = -1.
  axes.YHigh = std::min(0, static_cast<int>(std::ceil(std::log10(high) - 1e-9)));
  // low 2e-7 gives floor(-6.7) = -7, unless that lies more than MaxDecades below the top.
  axes.YLow = std::max(axes.YHigh - MaxDecades, static_cast<int>(std::floor(std::log10(low) + 1e-9)));
  // When every rate sits on one power of ten, for example all of them 1, both limits come out
  // equal; one decade is added below.
  if (axes.YLow >= axes.YHigh) axes.YLow = axes.YHigh - 1;
}

// "10" with the exponent raised, centred on (x, y) or right-aligned at x.
void DrawPowerOfTen(QPainter& painter, int exponent, double x, double y, bool rightAligned) {
  // The caller's font is restored at the end, so the tick loops can keep using it.
  const QFont base = painter.font();
  QFont small = base;
  // The exponent at three quarters of the base size, at least 7 pixels.
  small.setPixelSize(std::max(7, base.pixelSize() * 3 / 4));
  const QString mantissa = QStringLiteral("10"), power = QString::number(exponent);
  const double wm = QFontMetricsF(base).horizontalAdvance(mantissa);
  const double wp = QFontMetricsF(small).horizontalAdvance(power);
  const double ascent = QFontMetricsF(base).ascent();
  // Centred labels sit under an x tick; right-aligned ones end at x, left of the frame.
  const double left = rightAligned ? x - wm - wp : x - (wm + wp) / 2;
  // Moving the baseline down by half the ascent centres the digits vertically on y.
  const double baseline = y + ascent / 2;
  painter.drawText(QPointF(left, baseline), mantissa);
  painter.setFont(small);
  // The exponent starts where the mantissa ends and is raised by about half the ascent.
  painter.drawText(QPointF(left + wm, baseline - ascent * 0.45), power);
  painter.setFont(base);
}

void DrawGridAndAxes(QPainter& painter, const TAxes& axes, double fontPixels) {
  const QRectF& f = axes.Frame;
  const QPen minor(QColor(0xE4, 0xE4, 0xE4), 1), major(QColor(0xC4, 0xC4, 0xC4), 1);
  // Minor lines at 2·10^d to 9·10^d; the Linear test in the condition leaves a dB axis without
  // them.
  for (int d = axes.XLow; d < axes.XHigh && !axes.Linear; ++d)
    for (int j = 2; j <= 9; ++j) {
      painter.setPen(minor);
      const double x = axes.X(j * std::pow(10.0, d));
      painter.drawLine(QPointF(x, f.top()), QPointF(x, f.bottom()));
    }
  for (int d = axes.YLow; d < axes.YHigh; ++d)
    for (int j = 2; j <= 9; ++j) {
      // The test breaks only the inner loop, but it holds for every decade, so a range of more
      // than eight decades gets no minor y lines at all.
      if (axes.YHigh - axes.YLow > 8) break;  // minor lines would crowd a tall range
      painter.setPen(minor);
      const double y = axes.Y(j * std::pow(10.0, d));
      painter.drawLine(QPointF(f.left(), y), QPointF(f.right(), y));
    }
  painter.setPen(QPen(Qt::black, 1));
  // Every dB labelled on a short Eb/N0 axis, every second on a long one.
  const int step = axes.Linear && axes.XHigh - axes.XLow > 12 ? 2 : 1;
  for (int d = axes.XLow; d <= axes.XHigh; d += step) {
    const double x = axes.X(axes.Linear ? d : std::pow(10.0, d));
    painter.setPen(major);
    painter.drawLine(QPointF(x, f.top()), QPointF(x, f.bottom()));
    painter.setPen(Qt::black);
    if (axes.Linear) {
      const double width = fontPixels * 4;
      painter.drawText(QRectF(x - width / 2, f.bottom() + fontPixels * 0.3, width, fontPixels * 1.6), Qt::AlignCenter,
                       QString::number(d));
    } else {
      // Decade labels sit just below the frame, above the axis title.
      DrawPowerOfTen(painter, d, x, f.bottom() + fontPixels * 1.1, false);
    }
  }
  for (int d = axes.YLow; d <= axes.YHigh; ++d) {
    const double y = axes.Y(std::pow(10.0, d));
    painter.setPen(major);
    painter.drawLine(QPointF(f.left(), y), QPointF(f.right(), y));
    painter.setPen(Qt::black);
    // BER labels end a little left of the frame, in the margin Draw leaves there.
    DrawPowerOfTen(painter, d, f.left() - fontPixels * 0.4, y, true);
  }
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::NoBrush);
  // The frame is drawn last so grid lines do not cover it.
  painter.drawRect(f);
}

// The style's remainder by four chooses circle, square, triangle or diamond, so styles 0 and 4
// share a shape but may differ in colour.
void DrawMarker(QPainter& painter, int shape, QPointF at, double r) {
  switch (shape % 4) {
    case 0: painter.drawEllipse(at, r, r); break;
    case 1: painter.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r)); break;
    case 2: {
      const QPointF corners[3] = {{at.x(), at.y() - r * 1.2}, {at.x() - r * 1.1, at.y() + r * 0.8}, {at.x() + r * 1.1, at.y() + r * 0.8}};
      painter.drawPolygon(corners, 3);
      break;
    }
    default: {
      const QPointF corners[4] = {{at.x(), at.y() - r * 1.3}, {at.x() + r * 1.3, at.y()}, {at.x(), at.y() + r * 1.3}, {at.x() - r * 1.3, at.y()}};
      painter.drawPolygon(corners, 4);
    }
  }
}

// The point's place on the x axis, or none when it has no value there.
std::optional<double> PointX(const TErrorPlot& plot, const TAxes& axes, double p, double db) {
  const double x = XOf(plot, p, db);
  // NaN marks a point without a value on this axis; on the log p axis zero or negative p has no
  // place either.
  if (!std::isfinite(x) || (!plot.EbN0Axis && x <= 0)) return std::nullopt;
  return axes.X(x);
}

// The closed form as a dashed line, its sampled bounds dotted.
void DrawAnalytic(QPainter& painter, const TErrorPlot& plot, const TAxes& axes, const TErrorRateCurve& curve, QColor color) {
  // Paths for the rate and its low and high bounds; each open flag says whether its path continues
  // from the last sample.
  QPainterPath lines[3];
  bool open[3] = {false, false, false};
  for (const TAnalyticLinePoint& point : curve.Line) {
    const auto x = PointX(plot, axes, point.P, point.EbN0Db);
    const double values[3] = {point.Rates.Ber, point.Rates.BerLow, point.Rates.BerHigh};
    // An exact closed form has no bounds, so only the rate's path is filled and the two bound
    // paths stay empty and draw nothing.
    for (int i = 0; i < (curve.AnalyticExact ? 1 : 3); ++i) {
      // A sample with no place or a zero rate closes the path, so the next valid sample starts a
      // new piece and no line bridges the gap.
      if (!x || values[i] <= 0) {
        open[i] = false;
        continue;
      }
      const QPointF at(*x, axes.Y(values[i]));
      if (open[i]) lines[i].lineTo(at); else lines[i].moveTo(at);
      open[i] = true;
    }
  }
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(color, 1.6, Qt::DashLine));
  painter.drawPath(lines[0]);
  painter.setPen(QPen(color.lighter(130), 1, Qt::DotLine));
  painter.drawPath(lines[1]);
  painter.drawPath(lines[2]);
}

// Draws one measured curve in three passes: intervals or arrows, then the line joining the rates,
// then the markers on top of the line.
void DrawCurve(QPainter& painter, const TErrorPlot& plot, const TAxes& axes, const TErrorRateCurve& curve, int index,
               double r) {
  const int count = static_cast<int>(plot.Curves.size());
  // The style index, not the curve's position, chooses both colour and marker, so hiding a curve
  // does not restyle the rest.
  const QColor color = TErrorPlot::CurveColor(plot.StyleOf(static_cast<size_t>(index)));
  const int marker = plot.StyleOf(static_cast<size_t>(index));
  const double floorY = axes.Frame.bottom();
  QPainterPath line;
  bool open = false;
  for (const TErrorRatePoint& point : curve.Points) {
    const auto at = PointX(plot, axes, point.P, point.EbN0Db);
    if (point.Words <= 0 || !at) continue;
    const double x = *at;
    const TInterval interval = point.BerInterval();
    painter.setPen(QPen(color, 1));
    // The clamp keeps log10 finite when an upper bound is zero.
    const double top = axes.Y(std::max(interval.High, 1e-300));
    if (point.Ber() <= 0) {
      // No bit was wrong: only the upper bound is known, shown as an arrow pointing down from it.
      // Curves measured alike share their bounds, so each curve's arrows stand a little apart.
      const double arrow = x + (index - (count - 1) / 2.0) * 2.5 * r;
      painter.drawLine(QPointF(arrow - r, top), QPointF(arrow + r, top));
      painter.drawLine(QPointF(arrow, top), QPointF(arrow, top + 4 * r));
      painter.drawLine(QPointF(arrow - r, top + 3 * r), QPointF(arrow, top + 4 * r));
      painter.drawLine(QPointF(arrow + r, top + 3 * r), QPointF(arrow, top + 4 * r));
      // The rate line breaks at an error-free point, since it has no rate to join.
      open = false;
      continue;
    }
    // The interval, cut at the bottom of the axis.
    const double bottom = interval.Low > 0 ? std::min(floorY, axes.Y(interval.Low)) : floorY;
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    painter.drawLine(QPointF(x - r, top), QPointF(x + r, top));
    // The lower cap marks a real bound; a bar cut at the frame gets none.
    if (interval.Low > 0 && bottom < floorY) painter.drawLine(QPointF(x - r, bottom), QPointF(x + r, bottom));
    const QPointF point2(x, axes.Y(point.Ber()));
    if (open) line.lineTo(point2); else line.moveTo(point2);
    open = true;
  }
  painter.setPen(QPen(color, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(line);
  painter.setBrush(color);
  painter.setPen(QPen(color.darker(130), 1));
  // Markers go last, over the line, and only for points with a positive rate, matching the line's
  // vertices.
  for (const TErrorRatePoint& point : curve.Points) {
    const auto at = PointX(plot, axes, point.P, point.EbN0Db);
    if (point.Words > 0 && at && point.Ber() > 0) DrawMarker(painter, marker, QPointF(*at, axes.Y(point.Ber())), r);
  }
}

// True only when analytic lines are shown and at least one curve has samples, which decides
// whether the legend gets its last row.
bool HasAnalytic(const TErrorPlot& plot) {
  if (!plot.ShowAnalytic) return false;
  for (const TErrorRateCurve& curve : plot.Curves)
    if (!curve.Line.empty()) return true;
  return false;
}

// Rows in the order DrawLegend expects: one per curve, then the uncoded reference, then the
// analytic sample when there is one.
QStringList LegendLabels(const TErrorPlot& plot) {
  QStringList labels;
  for (const TErrorRateCurve& curve : plot.Curves) labels << QString::fromStdString(curve.Label);
  labels << TrPlotText(plot.EbN0Axis ? SPlotUncodedBpsk : SPlotUncoded);
  if (HasAnalytic(plot)) labels << TrPlotText(SPlotAnalytic);
  return labels;
}

// The legend in the box, one line per curve and the uncoded line last.
void DrawLegend(QPainter& painter, const QRectF& box, const TErrorPlot& plot, double fontPixels, double r) {
  const QFontMetricsF metrics(painter.font());
  const double lineHeight = fontPixels * 1.5, sample = fontPixels * 2.4, pad = fontPixels * 0.6;
  const QStringList labels = LegendLabels(plot);
  for (int i = 0; i < labels.size(); ++i) {
    const double y = box.top() + (i + 0.5) * lineHeight;
    const QPointF from(box.left() + pad, y), to(box.left() + pad + sample, y);
    const int curves = static_cast<int>(plot.Curves.size());
    // Rows are told apart by index alone, so this must follow LegendLabels' order.
    const bool uncoded = i == curves, analytic = i > curves;
    const QColor color = uncoded || analytic ? QColor(0x50, 0x50, 0x50) : TErrorPlot::CurveColor(plot.StyleOf(static_cast<size_t>(i)));
    painter.setPen(QPen(color, uncoded ? 1.5 : 2, uncoded ? Qt::DashDotLine : analytic ? Qt::DashLine : Qt::SolidLine));
    // A curve with at least one simulated point shows its line with a marker; one without shows
    // the dashed analytic style it is drawn in.
    const bool simulated = !uncoded && !analytic &&
                           std::any_of(plot.Curves[static_cast<size_t>(i)].Points.begin(),
                                       plot.Curves[static_cast<size_t>(i)].Points.end(),
                                       [](const TErrorRatePoint& point) { return point.Words > 0; });
    if (!uncoded && !analytic && !simulated) painter.setPen(QPen(color, 1.6, Qt::DashLine));
    painter.drawLine(from, to);
    if (simulated) {
      painter.setPen(QPen(color.darker(130), 1));
      painter.setBrush(color);
      DrawMarker(painter, plot.StyleOf(static_cast<size_t>(i)), (from + to) / 2, r);
    }
    painter.setPen(Qt::black);
    const QRectF text(to.x() + pad, y - lineHeight / 2, box.right() - to.x() - 2 * pad, lineHeight);
    // Labels wider than the box are cut with an ellipsis, not wrapped.
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(labels[i], Qt::ElideRight, text.width()));
  }
}

}  // namespace

// Eight colours repeat in turn: style 9 takes the same colour as style 1.
QColor TErrorPlot::CurveColor(int index) {
  static const QColor colors[] = {QColor(0x1F, 0x77, 0xB4), QColor(0xD6, 0x27, 0x28), QColor(0x2C, 0xA0, 0x2C),
                                  QColor(0x94, 0x67, 0xBD), QColor(0xFF, 0x7F, 0x0E), QColor(0x8C, 0x56, 0x4B),
                                  QColor(0xE3, 0x77, 0xC2), QColor(0x17, 0xBE, 0xCF)};
  return colors[static_cast<size_t>(index) % std::size(colors)];
}

void TErrorPlot::Draw(QPainter& painter, const QRectF& area) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(area, Qt::white);
  // A 720-pixel-high area gives about 15.7-pixel text; areas under 414 pixels stay at 9, those
  // over 736 at 16.
  const double fontPixels = std::clamp(area.height() / 46, 9.0, 16.0);
  painter.setFont(PlotFont(fontPixels));
  // Marker radius, cap half-width and arrow size all scale with the text.
  const double r = fontPixels * 0.32;

  TAxes axes;
  ChooseDecades(*this, axes);
  // Below the axes: the tick labels, the axis title, then the legend.
  const double legendHeight = (static_cast<double>(Curves.size()) + (HasAnalytic(*this) ? 2 : 1)) * fontPixels * 1.5;
  // Left margin for the BER labels and rotated title, a small top margin, and the bottom kept for
  // tick labels, axis title and legend.
  axes.Frame = QRectF(area.left() + fontPixels * 5.2, area.top() + fontPixels * 1.2, area.width() - fontPixels * 7,
                      area.height() - fontPixels * 5.8 - legendHeight);
  // 4.4 font heights below the frame, under tick labels near 1.1 and the axis title from 2 to 3.6.
  const QRectF legend(axes.Frame.left(), axes.Frame.bottom() + fontPixels * 4.4, axes.Frame.width(), legendHeight);
  DrawGridAndAxes(painter, axes, fontPixels);

  painter.setPen(Qt::black);
  painter.drawText(QRectF(axes.Frame.left(), axes.Frame.bottom() + fontPixels * 2, axes.Frame.width(), fontPixels * 1.6),
                   Qt::AlignCenter, TrPlotText(EbN0Axis ? SPlotAxisEbN0 : SPlotAxisP));
  painter.save();
  // Rotating by -90 around a point left of the frame runs the BER title upward along the y axis.
  painter.translate(area.left() + fontPixels * 1.2, axes.Frame.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-axes.Frame.height() / 2, -fontPixels, axes.Frame.height(), fontPixels * 2), Qt::AlignCenter,
                   TrPlotText(SPlotAxisBer));
  painter.restore();

  // Reference and analytic lines are clipped exactly to the frame.
  painter.setClipRect(axes.Frame);
  // The uncoded reference across the whole axis: BER = p, or uncoded BPSK against Eb/N0.
  painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.5, Qt::DashDotLine));
  painter.setBrush(Qt::NoBrush);
  if (EbN0Axis) {
    QPainterPath bpsk;
    // 201 samples evenly across the dB axis, joined into one path.
    for (int i = 0; i <= 200; ++i) {
      const double db = axes.XLow + (axes.XHigh - axes.XLow) * i / 200.0;
      const QPointF at(axes.X(db), axes.Y(std::max(BpskErrorProbability(db, 1), 1e-300)));
      if (i == 0) bpsk.moveTo(at); else bpsk.lineTo(at);
    }
    painter.drawPath(bpsk);
  } else {
    // BER = p is drawn only where x and y decades overlap: x -4 to -1 and y -7 to 0 give the line
    // from 1e-4 to 1e-1.
    const double from = std::pow(10.0, std::max(axes.XLow, axes.YLow)), to = std::pow(10.0, std::min(axes.XHigh, axes.YHigh));
    if (from < to) painter.drawLine(QPointF(axes.X(from), axes.Y(from)), QPointF(axes.X(to), axes.Y(to)));
  }
  if (ShowAnalytic)
    for (size_t i = 0; i < Curves.size(); ++i) DrawAnalytic(painter, *this, axes, Curves[i], CurveColor(StyleOf(i)));
  // Points on the frame are drawn whole: markers and intervals may reach past it by their size.
  painter.setClipRect(axes.Frame.adjusted(-3 * r, -3 * r, 3 * r, 3 * r));
  for (size_t i = 0; i < Curves.size(); ++i) DrawCurve(painter, *this, axes, Curves[i], static_cast<int>(i), r);
  // Clipping is switched off because the legend lies outside the frame.
  painter.setClipping(false);
  DrawLegend(painter, legend, *this, fontPixels, r);
  painter.restore();
}

// Compares only the lowercased suffix, so "Plot.SVG" passes.
bool IsPlotFileName(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  return suffix == QStringLiteral("png") || suffix == QStringLiteral("svg");
}

QByteArray RenderPlot(const TErrorPlot& plot, const QString& fileName, QSize size) {
  // The name is turned into UTF-8 once, for the error message.
  const QByteArray shown = fileName.toUtf8();
  QByteArray bytes;
  // Both formats write into the in-memory buffer; nothing reaches disk here.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  bool written = true;
  if (QFileInfo(fileName).suffix().toLower() == QStringLiteral("svg")) {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(TrPlotText(SPlotAxisBer));
    QPainter painter;
    // If the painter cannot start on the generator, Draw is skipped and written stays false,
    // leading to the exception below.
    written = painter.begin(&svg);
    if (written) {
      plot.Draw(painter, QRectF(QPointF(0, 0), size));
      painter.end();
    }
  } else {
    // Any suffix but svg gives a PNG; the white fill stands under anything Draw does not cover.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    plot.Draw(painter, QRectF(QPointF(0, 0), size));
    painter.end();
    written = image.save(&buffer, "PNG");
  }
  // Every failure carries the file's name in the translated message.
  if (!written) throw std::runtime_error(Format(TrPlot(SPlotWriteError).c_str(), shown.constData()));
  return bytes;
}

void SavePlot(const TErrorPlot& plot, const QString& fileName, QSize size) {
  // The name is checked before drawing, so an unsupported one fails without any rendering.
  if (!IsPlotFileName(fileName)) throw std::runtime_error(Format(TrPlot(SPlotBadFormat).c_str(), fileName.toUtf8().constData()));
  const QByteArray bytes = RenderPlot(plot, fileName, size);
  // Checked, written under a temporary name and renamed when complete; errors name the cause.
  SaveFileReplacing(QFile::encodeName(fileName).toStdString(), bytes.constData(), bytes.size());
}
