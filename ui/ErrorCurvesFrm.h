// The error-curves window: keeps a list of codes (kept while the program runs, so reopening the
// window after changing the code adds to it), runs the simulator for each over a range of channel
// error rates or of Eb/N0 (BPSK over a Gaussian channel), draws all shown curves on one plot as
// the points arrive, with the uncoded reference and, when asked, each code's closed-form curve
// from its per-weight table, and saves the plot and the figures. The fields are remembered. The
// worker reaches the window only by synchronous calls; closing the window stops it and waits,
// serving those calls meanwhile.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "coding/ErrorRates.h"
#include "platform/Threads.h"
#include "ui/ErrorPlot.h"
#include "ui/FileDialog.h"
#include "ui_ErrorCurvesFrm.h"

// Localisable texts of the module.
inline constexpr const char* SCurvesBadNumber = QT_TRANSLATE_NOOP("TErrorCurvesWnd", "Неверное значение поля \"%s\": %s");
inline constexpr const char* SCurvesBadRange =
    QT_TRANSLATE_NOOP("TErrorCurvesWnd", "Вероятности ошибки должны лежать в (0, 1], и первая не больше второй");
inline constexpr const char* SCurvesPointStatus = QT_TRANSLATE_NOOP("TErrorCurvesWnd", "Точка %d из %d: p = %s (уровень шума %s), слов %lld, ошибок в словах %lld");
inline constexpr const char* SCurvesDone = QT_TRANSLATE_NOOP("TErrorCurvesWnd", "Готово, точек: %d");
inline constexpr const char* SCurvesStopped = QT_TRANSLATE_NOOP("TErrorCurvesWnd", "Остановлено, точек: %d из %d");
inline constexpr const char* SCurvesSavePlotTitle = QT_TRANSLATE_NOOP("TErrorCurvesWnd", "Сохранить рисунок");
inline constexpr const char* SCurvesPlotFilter = QT_TRANSLATE_NOOP("TErrorCurvesWnd", "Рисунок PNG (*.png)|*.png|Рисунок SVG (*.svg)|*.svg");
inline constexpr const char* SCurvesSaveTableTitle = QT_TRANSLATE_NOOP("TErrorCurvesWnd", "Сохранить таблицу");
inline constexpr const char* SCurvesTableFilter = QT_TRANSLATE_NOOP("TErrorCurvesWnd", "Таблица CSV (*.csv)|*.csv");
inline constexpr const char* SCurvesWriteError = QT_TRANSLATE_NOOP("TErrorCurvesWnd", "Не удалось записать файл \"%s\"");

// One code of the window's list: its own copy of the code, its curve and whether it is drawn.
struct TCurveEntry {
  std::shared_ptr<TCode> Code;
  TErrorRateCurve Curve;
  bool Visible = true;
  std::optional<TWeightTable> Table;  // counted once, when the closed form is first asked for
};

// The work of one code in a run: the closed form's table when it is missing, then its points.
struct TCurveJob {
  int Entry = 0;
  std::unique_ptr<TCode> TableCode;  // set when the table is to be counted
  std::unique_ptr<TErrorRateSimulator> Simulator;  // none: no simulation
  std::vector<std::unique_ptr<TChannel>> Channels;
  std::vector<double> EbN0;  // one per channel on the Eb/N0 axis
};

// The worker: for each code, its table when asked for, then one simulator point after another,
// each handed to OnPoint when done.
class TErrorCurvesThread : public TThread {
public:
  TErrorCurvesThread(std::vector<TCurveJob> jobs, TErrorRateLimits limits, uint64_t seed);
  ~TErrorCurvesThread() override;

  // All on the user-interface thread, while the worker waits.
  std::function<void(int job, int index, const TErrorRatePoint& sofar)> OnProgress;
  std::function<void(int job, int index, const TErrorRatePoint& point)> OnPoint;
  std::function<void(int job, const TWeightTable& table)> OnTable;
  std::function<void(const std::string& message)> OnError;

  // How often the point in progress is reported.
  int ProgressInterval = 300;

  std::vector<TCurveJob> Jobs;

protected:
  void Execute() override;

private:
  TErrorRateLimits Limits;
  uint64_t Seed;
};

class TErrorCurvesWnd : public QDialog {
  Q_OBJECT

public:
  explicit TErrorCurvesWnd(QWidget* owner);
  ~TErrorCurvesWnd() override;

  // Shows the window modally for the code and returns when it has closed.
  static void Execute(QWidget* owner, TCode* code);
  // The list of codes kept between openings.
  static std::vector<std::shared_ptr<TCurveEntry>>& KeptCurves();

  // The main window's current code; with an empty list it becomes the list's first code.
  void SetCode(TCode* code);
  // Adds a copy of the current code to the list.
  void AddCodeButtonClick();
  void RemoveCodeButtonClick();
  void StartButtonClick();
  void StopButtonClick();
  void SavePlotButtonClick();
  void SaveTableButtonClick();
  // Stops the worker and waits for it, serving its calls meanwhile.
  void FormCloseQuery();
  void ThreadProgress(int job, int index, const TErrorRatePoint& sofar);
  void ThreadPoint(int job, int index, const TErrorRatePoint& point);
  void ThreadTable(int job, const TWeightTable& table);
  void ThreadError(const std::string& message);
  void ThreadTerminate();
  void PlotPaintBoxPaint();
  // Redraws from the list: the shown curves, the axis chosen, the closed forms on it.
  void RebuildPlot();
  bool EbN0Axis() const { return ui.AxisComboBox->currentIndex() == 1; }

  bool Running() const { return Thread != nullptr && !Thread->Finished(); }

  Ui::ErrorCurvesWnd ui;
  TCode* CurrentCode = nullptr;
  std::vector<std::shared_ptr<TCurveEntry>>& Entries;
  TErrorPlot Plot;  // the shown curves
  std::vector<double> Values;  // the run's channel error rates, or its Eb/N0 values
  TErrorRateLimits Limits;
  std::unique_ptr<TErrorCurvesThread> Thread;
  TFileDialog SavePlotDialog, SaveTableDialog;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void SetRunning(bool running);
  void WriteTable(const QString& fileName) const;
  void FillList();
  void ShowAxisFields();
  void LoadFields();
  void SaveFields() const;
  // Starts the worker on the jobs; analyticOnly counts the missing tables without simulating.
  void StartJobs(bool simulate);
  QString GainText() const;
  int PointsTotal = 0, PointsDone = 0;
};
