/*
 * Draws the analysis bar chart and its tooltips from the per-weight counts given by SetCounts and
 * the completion thresholds given by SetComplete. Nothing is cached: every paint, legend, hit test
 * and tooltip calls Bars again, which takes the plot rectangle from the current font and size, so
 * grouping follows the widget's present width. A counted bar is split into a red top and a green
 * bottom by its share corrected. It is grey while any of its weights is unfinished and left empty
 * when it has no counts. Tooltips find the bar under the pointer and describe it.
 */
#include "demos/AnalisChart.h"

#include <algorithm>
#include <cmath>

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "platform/SysUtils.h"
#include "ui/DisplayTexts.h"
#include "ui/Language.h"

namespace {

const QColor CorrectedColor(64, 150, 72);
const QColor FailedColor(204, 72, 60);
const QColor UnfinishedColor(200, 200, 200);

// Least pixels per bar; narrower plots group neighbouring weights.
constexpr int MinBarWidth = 2;

// PercentText(100) also sizes the left margin in PlotArea, so the widest axis label of PaintAxes
// fits.
QString PercentText(int percent) { return QStringLiteral("%1 %").arg(percent); }

}  // namespace

TAnalisChart::TAnalisChart(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TAnalisChart::SetCounts(std::vector<TAnalysisCounts> counts) {
  FCounts = std::move(counts);
  update();
}

void TAnalisChart::SetComplete(std::vector<double> totals, bool intervals) {
  FComplete = std::move(totals);
  FIntervals = intervals;
  update();
}

QSize TAnalisChart::minimumSizeHint() const { return {120, 4 * fontMetrics().height() + 24}; }

QSize TAnalisChart::sizeHint() const { return {254, 120}; }

// The margins are the widest percent label plus 6 pixels on the left, a legend row on top, a row
// of weight labels below and 4 pixels on the right, all taken from the font.
QRect TAnalisChart::PlotArea() const {
  const QFontMetrics metrics = fontMetrics();
  const int left = metrics.horizontalAdvance(PercentText(100)) + 6;
  const int top = metrics.height() + 8;  // the legend
  const int bottom = metrics.height() + 4;  // the weights
  return rect().adjusted(left, top, -4, -bottom);
}

// Group g takes weights floor(g·n/groups)+1 … floor((g+1)·n/groups), so each weight falls in
// exactly one bar. No bar is empty, since groups ≤ n; n = 10 with 4 groups gives 1–2, 3–5, 6–7,
// 8–10.
std::vector<TAnalisChart::TBar> TAnalisChart::Bars() const {
  std::vector<TBar> bars;
  const auto n = static_cast<int32_t>(FCounts.size());
  const QRect plot = PlotArea();
  if (n == 0 || plot.width() < 1 || plot.height() < 1) return bars;
  // A plot 100 pixels wide gives 50 groups, so with 30 weights each weight has its own bar.
  const int32_t groups = std::clamp(plot.width() / MinBarWidth, 1, n);
  bars.reserve(static_cast<size_t>(groups));
  for (int32_t g = 0; g < groups; ++g) {
    TBar bar;
    bar.First = static_cast<int32_t>(int64_t{g} * n / groups) + 1;
    bar.Last = static_cast<int32_t>(int64_t{g + 1} * n / groups);
    for (int32_t w = bar.First; w <= bar.Last; ++w) {
      bar.Counts.Corrected += FCounts[static_cast<size_t>(w - 1)].Corrected;
      bar.Counts.Failed += FCounts[static_cast<size_t>(w - 1)].Failed;
      // Weights beyond FComplete's size never mark a bar unfinished, so an empty FComplete makes
      // every bar complete.
      if (static_cast<size_t>(w - 1) < FComplete.size() &&
          static_cast<double>(FCounts[static_cast<size_t>(w - 1)].Total()) < FComplete[static_cast<size_t>(w - 1)])
        bar.Complete = false;
    }
    // Both edges come from the same proportional split, so neighbouring bars share an edge
    // pixel-exactly before the gap is taken.
    const int x0 = plot.left() + static_cast<int>(int64_t{g} * plot.width() / groups);
    const int x1 = plot.left() + static_cast<int>(int64_t{g + 1} * plot.width() / groups);
    // A gap between bars once they are wide enough to spare it.
    const int gap = x1 - x0 >= 6 ? std::max(1, (x1 - x0) / 5) : 0;
    // The gap is split between both sides; x0 = 0 and x1 = 10 give gap 2 and a bar over pixels 1 …
    // 8.
    bar.Area = QRect(QPoint(x0 + gap / 2, plot.top()), QPoint(x1 - 1 - (gap - gap / 2), plot.bottom()));
    bars.push_back(bar);
  }
  return bars;
}

// It recomputes the bars, so the index matches a later Bars() call only while the size is
// unchanged.
int TAnalisChart::BarAt(const QPoint& point) const {
  const std::vector<TBar> bars = Bars();
  for (size_t i = 0; i < bars.size(); ++i)
    if (bars[i].Area.contains(point)) return static_cast<int>(i);
  return -1;
}

// A complete bar with no counts gets only the weights and counts, without any share or interval.
QString TAnalisChart::BarHint(const TBar& bar) const {
  const std::string weights =
      bar.First == bar.Last ? std::to_string(bar.First) : std::to_string(bar.First) + "–" + std::to_string(bar.Last);
  std::string text = Format(TrFormat("TAnalisChart", SChartBarHint).c_str(), weights.c_str(), static_cast<long long>(bar.Counts.Corrected),
                            static_cast<long long>(bar.Counts.Failed));
  if (!bar.Complete) {
    text += TrFormat("TAnalisChart", SChartUnfinishedHint);
  } else if (bar.Counts.Total() > 0) {
    // Percentages with the decimal separator of the window's language.
    const QLocale locale = WindowLocale();
    const auto percent = [&locale](double share) { return locale.toString(100 * share, 'f', 1).toStdString(); };
    text += Format(TrFormat("TAnalisChart", SChartShareHint).c_str(),
                   percent(static_cast<double>(bar.Counts.Corrected) / static_cast<double>(bar.Counts.Total())).c_str());
    if (FIntervals) {
      const TRateInterval rate = CorrectedRate(bar.Counts);
      text += Format(TrFormat("TAnalisChart", SChartIntervalHint).c_str(), percent(rate.Low).c_str(),
                     percent(rate.High).c_str());
    }
  }
  return QString::fromStdString(text);
}

void TAnalisChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect plot = PlotArea();
  if (plot.width() < 1 || plot.height() < 1) return;
  painter.fillRect(plot, palette().base());
  const std::vector<TBar> bars = Bars();
  for (const TBar& bar : bars) {
    const int64_t total = bar.Counts.Total();
    if (total == 0) continue;
    const QRect& area = bar.Area;
    if (!bar.Complete) {
      painter.fillRect(area, UnfinishedColor);
      continue;
    }
    // The green height is rounded: a 100-pixel bar with 3 of 8 corrected gets lround(37.5) = 38
    // green pixels under 62 red ones.
    const int corrected = static_cast<int>(
        std::lround(static_cast<double>(area.height()) * static_cast<double>(bar.Counts.Corrected) /
                    static_cast<double>(total)));
    painter.fillRect(QRect(area.left(), area.top(), area.width(), area.height() - corrected), FailedColor);
    // QRect's bottom() is inclusive, hence the +1: the green part ends exactly on the bar's last
    // row.
    painter.fillRect(QRect(area.left(), area.bottom() - corrected + 1, area.width(), corrected), CorrectedColor);
    // Whiskers are drawn only on bars of a single weight; grouped bars sum weights whose intervals
    // are not combined.
    if (FIntervals && bar.First == bar.Last) {
      // The 95 % interval of the share corrected, as a whisker over the bar's boundary.
      const TRateInterval rate = CorrectedRate(bar.Counts);
      // A share of 0 maps to the bar's bottom row and a share of 1 to bottom − (height − 1), its
      // top row.
      const auto y = [&](double share) { return area.bottom() - static_cast<int>(std::lround(share * (area.height() - 1))); };
      const int x = area.center().x(), half = std::max(1, area.width() / 3);
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawLine(x, y(rate.Low), x, y(rate.High));
      painter.drawLine(x - half, y(rate.Low), x + half, y(rate.Low));
      painter.drawLine(x - half, y(rate.High), x + half, y(rate.High));
    }
  }
  // The axes and legend are painted after the bars, so the frame lies over the bar edges.
  PaintAxes(painter, plot, bars);
  PaintLegend(painter);
}

void TAnalisChart::PaintAxes(QPainter& painter, const QRect& plot, const std::vector<TBar>& bars) const {
  const QFontMetrics metrics = fontMetrics();
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(plot.adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::WindowText));
  for (const int percent : {0, 50, 100}) {
    const int y = plot.bottom() - (plot.height() - 1) * percent / 100;
    painter.drawLine(plot.left() - 3, y, plot.left() - 1, y);
    const QRect label(0, y - metrics.height() / 2, plot.left() - 5, metrics.height());
    painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, PercentText(percent));
  }
  if (bars.empty()) return;
  // Weights under their bars, at a step that keeps the labels apart.
  const int n = bars.back().Last;
  const double perWeight = static_cast<double>(plot.width()) / n;
  const int widest = metrics.horizontalAdvance(QString::number(n)) + 6;
  int step = 1;
  // Steps go 1, 2, 5, 10, 20, 50 … until labels are at least widest apart. With 1.18 pixels per
  // weight and widest 24, 20 gives 23.5 and fails, so step becomes 50.
  for (int scale = 1; step * perWeight < widest; scale *= 10)
    for (const int base : {1, 2, 5})
      if ((step = base * scale) * perWeight >= widest) break;
  // With a step above 1, labels fall on its multiples (50, 100, …). Each sits under the centre of
  // its weight's column, at (w − 0.5)·perWeight.
  for (int w = step == 1 ? 1 : step; w <= n; w += step) {
    const int x = plot.left() + static_cast<int>((w - 0.5) * perWeight);
    const QRect label(x - widest / 2, plot.bottom() + 2, widest, metrics.height());
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, QString::number(w));
  }
}

// Items run left to right from the plot's left edge. The unfinished item appears only while some
// bar is incomplete.
void TAnalisChart::PaintLegend(QPainter& painter) const {
  const QFontMetrics metrics = fontMetrics();
  const int box = metrics.ascent() - 1;
  int x = PlotArea().left();
  const int y = 2;
  std::vector<std::pair<QColor, const char*>> items = {{CorrectedColor, SChartCorrected}, {FailedColor, SChartFailed}};
  const std::vector<TBar> bars = Bars();
  if (std::any_of(bars.begin(), bars.end(), [](const TBar& bar) { return !bar.Complete; }))
    items.emplace_back(UnfinishedColor, SChartUnfinished);
  for (const auto& [color, text] : items) {
    painter.fillRect(QRect(x, y + (metrics.height() - box) / 2, box, box), color);
    x += box + 4;
    const QString caption = tr(text);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(x, y, metrics.horizontalAdvance(caption) + 2, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     caption);
    x += metrics.horizontalAdvance(caption) + 14;
  }
}

// Returning true for every tooltip event keeps QWidget from handling it. Outside any bar, the tip
// is hidden and the event marked ignored.
bool TAnalisChart::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = BarAt(help->pos());
    if (index < 0) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), BarHint(Bars()[static_cast<size_t>(index)]), this);
    }
    return true;
  }
  return QWidget::event(event);
}
