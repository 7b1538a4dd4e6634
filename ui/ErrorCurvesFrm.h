// The error-curves window: runs the simulator for the current code over a range of channel error
// rates, draws the curve (with the uncoded line BER = p) as the points arrive, and saves the plot
// and the figures. The worker reaches the window only by synchronous calls; closing the window
// stops it and waits, serving those calls meanwhile.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "coding/ErrorRates.h"
#include "platform/Threads.h"
#include "ui/ErrorPlot.h"
#include "ui/MainFrm.h"
#include "ui_ErrorCurvesFrm.h"

// Localisable texts of the module.
inline constexpr const char* SCurvesBadNumber = "Неверное значение поля \"%s\": %s";
inline constexpr const char* SCurvesBadRange =
    "Вероятности ошибки должны лежать в (0, 1], и первая не больше второй";
inline constexpr const char* SCurvesPointStatus = "Точка %d из %d: p = %s (уровень шума %s), слов %lld, ошибок в словах %lld";
inline constexpr const char* SCurvesDone = "Готово, точек: %d";
inline constexpr const char* SCurvesStopped = "Остановлено, точек: %d из %d";
inline constexpr const char* SCurvesSavePlotTitle = "Сохранить рисунок";
inline constexpr const char* SCurvesPlotFilter = "Рисунок PNG (*.png)|*.png|Рисунок SVG (*.svg)|*.svg";
inline constexpr const char* SCurvesSaveTableTitle = "Сохранить таблицу";
inline constexpr const char* SCurvesTableFilter = "Таблица CSV (*.csv)|*.csv";
inline constexpr const char* SCurvesWriteError = "Не удалось записать файл \"%s\"";

// The worker: one simulator point after another, each handed to OnPoint when done.
class TErrorCurvesThread : public TThread {
public:
  // Takes the simulator (with its own copies of the code) made on the user-interface thread.
  TErrorCurvesThread(std::unique_ptr<TErrorRateSimulator> simulator, std::vector<double> probabilities,
                     TErrorRateLimits limits, uint64_t seed);
  ~TErrorCurvesThread() override;

  // All on the user-interface thread, while the worker waits.
  std::function<void(int index, const TErrorRatePoint& sofar)> OnProgress;
  std::function<void(int index, const TErrorRatePoint& point)> OnPoint;
  std::function<void(const std::string& message)> OnError;

  // How often the point in progress is reported.
  int ProgressInterval = 300;

protected:
  void Execute() override;

private:
  std::unique_ptr<TErrorRateSimulator> Simulator;
  std::vector<double> Probabilities;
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

  void SetCode(TCode* code);
  void StartButtonClick();
  void StopButtonClick();
  void SavePlotButtonClick();
  void SaveTableButtonClick();
  // Stops the worker and waits for it, serving its calls meanwhile.
  void FormCloseQuery();
  void ThreadProgress(int index, const TErrorRatePoint& sofar);
  void ThreadPoint(int index, const TErrorRatePoint& point);
  void ThreadError(const std::string& message);
  void ThreadTerminate();
  void PlotPaintBoxPaint();

  bool Running() const { return Thread != nullptr && !Thread->Finished(); }

  Ui::ErrorCurvesWnd ui;
  TCode* CurrentCode = nullptr;
  TErrorPlot Plot;  // one curve: the current code's
  std::vector<double> Probabilities;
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
};
