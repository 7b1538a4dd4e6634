#include "demos/AnalisFrm.h"

#include <new>

#include <QCloseEvent>
#include <QHeaderView>
#include <QShowEvent>

#include "ui/HelpFrm.h"
#include "ui/MiscUtils.h"

TAnalisThread::TAnalisThread(TCode* code)
    : TThread(true), CurrentCode(code), Results(std::make_unique<TAnalisResults>(code->GetCodeLength())) {}

TAnalisThread::~TAnalisThread() { StopAndWait(); }

void TAnalisThread::Execute() {
  TAnalysisHooks hooks;
  hooks.Stopped = [this] { return Terminated(); };
  hooks.Report = [this] { Synchronize([this] { DoProgress(); }); };
  hooks.Interval = ProgressInterval;
  hooks.TickCounter = TickCounter;
  // The run stops at the first exception; it reaches the window, and no last report follows.
  auto fail = [this](const Exception& error) {
    LastError = &error;
    Synchronize([this] { DoError(); });
    LastError = nullptr;
  };
  try {
    AnalyseExhaustively(*CurrentCode, *Results, hooks);
  } catch (const Exception& error) {
    fail(error);
  } catch (const std::bad_alloc&) {
    fail(EOutOfMemory());
  } catch (const std::exception& error) {
    fail(Exception(error.what()));
  }
}

void TAnalisThread::DoProgress() {
  if (OnProgress) OnProgress(*this, *Results);
}

void TAnalisThread::DoError() {
  if (OnError && LastError != nullptr) OnError(*this, *LastError);
}

TAnalisWnd::TAnalisWnd(QWidget* owner) : QDialog(owner) {
  ui.setupUi(this);
  SetHelpPage(*this, QStringLiteral("analysis.html"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMaximizeButtonHint);
  setFont(FormFont());
  setWindowTitle(QString::fromUtf8(SAnalisCaption));
  QTableWidget* view = ui.ResultListView;
  view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  QHeaderView* header = view->horizontalHeader();
  // The first column takes what the two count columns leave.
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->setSectionResizeMode(1, QHeaderView::Fixed);
  header->setSectionResizeMode(2, QHeaderView::Fixed);
  header->resizeSection(1, 80);
  header->resizeSection(2, 90);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

TAnalisWnd::~TAnalisWnd() {
  // A running worker is stopped; its last notifications still reach this window.
  Worker.reset();
}

void TAnalisWnd::SetCode(TCode* code) {
  CurrentCode = code;
  const QString name = QString::fromStdString(code->GetFullName());
  ui.CodeNameLabel->setText(name);
  ui.CodeNameLabel->setToolTip(name);
  QTableWidget* view = ui.ResultListView;
  view->clearContents();
  const int n = code->GetCodeLength();
  view->setRowCount(n);
  for (int i = 0; i < n; ++i) {
    view->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
    view->setItem(i, 1, new QTableWidgetItem(QStringLiteral("0")));
    view->setItem(i, 2, new QTableWidgetItem(QStringLiteral("0")));
  }
  ui.ResultChart->SetCounts(std::vector<TAnalysisCounts>(static_cast<size_t>(n)));
}

void TAnalisWnd::FormShow() {
  Worker = std::make_unique<TAnalisThread>(CurrentCode);
  Worker->OnProgress = [this](TAnalisThread& sender, TAnalisResults& results) { WorkerProgress(sender, results); };
  Worker->OnError = [this](TAnalisThread& sender, const Exception& error) { WorkerError(sender, error); };
  Worker->OnTerminate = [this](TThread& sender) { WorkerTerminate(sender); };
  setWindowTitle(QString::fromUtf8(SAnalisRunning));
  Worker->Start();
}

bool TAnalisWnd::FormCloseQuery() {
  if (Worker) {
    Worker->Terminate();
    Worker->WaitFor();
    Worker.reset();
  }
  return true;
}

void TAnalisWnd::WorkerProgress(TAnalisThread&, TAnalisResults& results) {
  const std::vector<TAnalysisCounts> rows = results.Snapshot();
  QTableWidget* view = ui.ResultListView;
  for (int i = 0; i < static_cast<int>(rows.size()) && i < view->rowCount(); ++i) {
    view->item(i, 1)->setText(QString::number(rows[static_cast<size_t>(i)].Corrected));
    view->item(i, 2)->setText(QString::number(rows[static_cast<size_t>(i)].Failed));
  }
  ui.ResultChart->SetCounts(rows);
}

void TAnalisWnd::WorkerError(TAnalisThread&, const Exception& error) {
  MessageBox(this, QMessageBox::Critical, QString::fromUtf8(SApplicationError),
             QString::fromStdString(error.Message()));
}

void TAnalisWnd::WorkerTerminate(TThread&) { setWindowTitle(QString::fromUtf8(SAnalisDone)); }

void TAnalisWnd::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  if (!Centred) {
    Centred = true;
    CentreOnDesktop(*this);
  }
  if (!Worker) FormShow();
}

void TAnalisWnd::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery())
    event->accept();
  else
    event->ignore();
}

// Escape closes the window the same way, so the worker is stopped first.
void TAnalisWnd::reject() {
  if (FormCloseQuery()) QDialog::reject();
}
