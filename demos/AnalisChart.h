// The bar chart of the code analysis: per error weight, the share of the patterns counted so far
// that the code corrected (green, from the bottom) and did not (red, above). When there are more
// weights than pixels, neighbouring weights share a bar with their counts summed.
#pragma once

#include <cstdint>
#include <vector>

#include <QRect>
#include <QString>
#include <QWidget>

#include "coding/CodeAnalysis.h"

// Localisable texts of the module.
inline constexpr const char* SChartCorrected = QT_TRANSLATE_NOOP("TAnalisChart", "Исправлено");
inline constexpr const char* SChartFailed = QT_TRANSLATE_NOOP("TAnalisChart", "Не исправлено");
inline constexpr const char* SChartBarHint = QT_TRANSLATE_NOOP("TAnalisChart", "Вес ошибки %s: исправлено %lld, не исправлено %lld");
inline constexpr const char* SChartShareHint = QT_TRANSLATE_NOOP("TAnalisChart", " (%s %% исправлено)");
inline constexpr const char* SChartIntervalHint = QT_TRANSLATE_NOOP("TAnalisChart", ", 95 %% интервал %s … %s %%");
inline constexpr const char* SChartUnfinished = QT_TRANSLATE_NOOP("TAnalisChart", "Не подсчитано до конца");
inline constexpr const char* SChartUnfinishedHint = QT_TRANSLATE_NOOP("TAnalisChart", " (подсчёт веса не закончен: доля ещё неизвестна)");

class TAnalisChart : public QWidget {
  Q_OBJECT

public:
  explicit TAnalisChart(QWidget* parent = nullptr);

  // Row w - 1 counts error weight w; the chart redraws.
  void SetCounts(std::vector<TAnalysisCounts> counts);
  const std::vector<TAnalysisCounts>& Counts() const { return FCounts; }
  // The count at which weight w's row is complete (row w - 1): its bar shows a share only then,
  // since a partial count of the exhaustive run is no sample of anything. With intervals, a bar
  // of one weight also shows its 95 % interval (an estimate from samples). Empty: every row counts.
  void SetComplete(std::vector<double> totals, bool intervals);

  // One bar as drawn at the present size: the weights First … Last, their counts summed.
  struct TBar {
    int32_t First = 0, Last = 0;
    TAnalysisCounts Counts;
    bool Complete = true;  // every weight of the bar counted to its end
    QRect Area;  // the full height of the plot, 0 % to 100 %
  };
  std::vector<TBar> Bars() const;
  // The bar under a point of the widget; -1 when none.
  int BarAt(const QPoint& point) const;
  QString BarHint(const TBar& bar) const;

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

private:
  QRect PlotArea() const;
  void PaintLegend(class QPainter& painter) const;
  void PaintAxes(QPainter& painter, const QRect& plot, const std::vector<TBar>& bars) const;

  std::vector<TAnalysisCounts> FCounts;
  std::vector<double> FComplete;
  bool FIntervals = false;
};
