// The code analysis window: a worker thread runs the current code over every information word and
// every nonzero error pattern and counts, per error weight, the patterns it corrects and those it
// does not; the window shows the table, refreshed at most every 500 ms, with a bar chart of the
// shares. Closing the window stops the work. The counting itself lives in coding/CodeAnalysis,
// which tessarin-cli shares.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QDialog>

#include "coding/CodeAnalysis.h"
#include "platform/Threads.h"
#include "ui_AnalisFrm.h"

// Localisable texts of the module.
inline constexpr const char* SAnalisCaption = "Анализ кода";
inline constexpr const char* SAnalisRunning = "Анализ кода... пожалуйста, подождите";
inline constexpr const char* SAnalisDone = "Анализ кода завершен";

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

  // Binds the window to the code and shows n rows of zeros.
  void SetCode(TCode* code);
  void FormShow();
  // Stops the worker and waits for it, serving its notifications meanwhile; never refuses.
  bool FormCloseQuery();
  void WorkerProgress(TAnalisThread& sender, TAnalisResults& results);
  void WorkerError(TAnalisThread& sender, const Exception& error);
  void WorkerTerminate(TThread& sender);

  Ui::AnalisWnd ui;
  TCode* CurrentCode = nullptr;
  std::unique_ptr<TAnalisThread> Worker;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  bool Centred = false;
};
