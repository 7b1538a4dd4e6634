// The code analysis window: a worker thread counts, per error weight, the error patterns the
// current code corrects and those it does not, and the information bits it gets wrong; the window
// shows the table, refreshed at most every 500 ms, with a bar chart of the shares. Two ways: the
// exhaustive run over every information word and every nonzero pattern, taken when it can finish
// in about a minute at the speed measured on this machine, and otherwise an estimate from random
// words of each weight on every core, with its seed shown and changeable and a 95 % interval per
// weight. A user may switch between them. Closing the window stops the work. The counting itself
// lives in coding/CodeAnalysis, which tessarin-cli shares.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QDialog>

#include "coding/CodeAnalysis.h"
#include "platform/Threads.h"
#include "ui_AnalisFrm.h"

// Localisable texts of the module.
inline constexpr const char* SAnalisCaption = QT_TRANSLATE_NOOP("TAnalisWnd", "Анализ кода");
inline constexpr const char* SAnalisRunning = QT_TRANSLATE_NOOP("TAnalisWnd", "Анализ кода... пожалуйста, подождите");
inline constexpr const char* SAnalisDone = QT_TRANSLATE_NOOP("TAnalisWnd", "Анализ кода завершен");

// One row of the results: the counters of one error weight.
using TAnalisResultItem = TAnalysisCounts;
// The results table, which is itself the lock that guards its counters.
using TAnalisResults = TAnalysisTable;

// The worker: created suspended, started once; destroying it stops it and waits.
class TAnalisThread : public TThread {
public:
  explicit TAnalisThread(TCode* code);
  ~TAnalisThread() override;

  TCode* CurrentCode;
  const Exception* LastError = nullptr;  // the exception that ended the run, while OnError runs
  std::unique_ptr<TAnalisResults> Results;
  // The estimate from samples instead of the exhaustive run, with its settings.
  bool Sampled = false;
  TSampleSettings Settings;
  uint32_t ProgressInterval = 500;
  std::function<void(TAnalisThread& sender, const Exception& error)> OnError;
  std::function<void(TAnalisThread& sender, TAnalisResults& results)> OnProgress;
  // The millisecond tick counter; tests put a clock of their own here.
  std::function<uint32_t()> TickCounter = GetTickCount;

protected:
  void Execute() override;

private:
  void DoProgress();
  void DoError();
};

class TAnalisWnd : public QDialog {
  Q_OBJECT

public:
  explicit TAnalisWnd(QWidget* owner);
  ~TAnalisWnd() override;

  // Binds the window to the code, shows n rows of zeros and chooses the way of counting: the
  // exhaustive run when it fits in about a minute at the speed measured here, else samples.
  void SetCode(TCode* code);
  // Whether a code of these lengths is estimated from samples at this speed (decodings a second).
  static bool ChooseSampled(int32_t n, int32_t k, double speed);
  // Stops a run and starts again in the way chosen, with the seed and samples of the fields.
  void Restart();
  // Switches between the exhaustive run and the estimate, and restarts.
  void ModeButtonClick();
  void FormShow();
  // Stops the worker and waits for it, serving its notifications meanwhile; never refuses.
  bool FormCloseQuery();
  void WorkerProgress(TAnalisThread& sender, TAnalisResults& results);
  void WorkerError(TAnalisThread& sender, const Exception& error);
  void WorkerTerminate(TThread& sender);

  Ui::AnalisWnd ui;
  TCode* CurrentCode = nullptr;
  std::unique_ptr<TAnalisThread> Worker;
  bool Sampled = false;
  double Speed = 0;  // decodings a second, measured on the code
  uint64_t Seed = 1;
  int64_t Samples = 0;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void ShowMode();
  void ClearRows();
  // Reads the seed and samples fields; false, after telling the user, when one is wrong.
  bool ReadFields();
  QString StatusTitle(const char* status) const;

  bool Centred = false;
};

// Lets the main window open the analysis of its code.
void InstallCodeAnalysis();
