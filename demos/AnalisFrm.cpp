/*
 * Runs the code analysis in a worker thread and shows its counts in a table and in the chart.
 * SetCode times decoding, picks exhaustive or sampled mode and fills the seed and sample fields.
 * showEvent then starts the worker through FormShow, and the worker's progress reports, passed to
 * the window through Synchronize, refresh the rows and chart from a snapshot of the results.
 * Restart and the mode button stop the running worker with FormCloseQuery, clear the rows and
 * start a new one; closing, Escape and destruction also stop it. InstallCodeAnalysis registers a
 * modal window per code as the analysis hook.
 */
#include "demos/AnalisFrm.h"

#include <cmath>
#include <new>
#include <thread>

#include <QCloseEvent>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QShowEvent>

#include "ui/DemoHooks.h"
#include "ui/Forms.h"
#include "ui/HelpFrm.h"
#include "ui/Language.h"
#include "ui/MessageBoxes.h"

TAnalisThread::TAnalisThread(TCode* code)
    : TThread(true), CurrentCode(code), Results(std::make_unique<TAnalisResults>(code->GetCodeLength())) {}

TAnalisThread::~TAnalisThread() { StopAndWait(); }

// Stopped polls Terminated, and Report runs DoProgress on the window's thread. Sampled selects
// AnalyseBySamples with Settings, otherwise every pattern is counted.
void TAnalisThread::Execute() {
  TAnalysisHooks hooks;
  hooks.Stopped = [this] { return Terminated(); };
  hooks.Report = [this] { Synchronize([this] { DoProgress(); }); };
  hooks.Interval = ProgressInterval;
  hooks.TickCounter = TickCounter;
  // The run stops at the first exception; it reaches the window, and no last report follows.
  auto fail = [this](const Exception& error) {
    // LastError points at the caught object only while DoError runs through Synchronize. A
    // temporary passed in, such as EOutOfMemory(), lives until fail returns, so the pointer stays
    // valid for that time.
    LastError = &error;
    Synchronize([this] { DoError(); });
    LastError = nullptr;
  };
  try {
    if (Sampled)
      AnalyseBySamples(*CurrentCode, *Results, Settings, hooks);
    else
      AnalyseExhaustively(*CurrentCode, *Results, hooks);
  } catch (const Exception& error) {
    fail(error);
  } catch (const std::bad_alloc&) {
    // Allocation failures and other standard exceptions become Exception, so OnError receives one
    // type.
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

namespace {

// An estimate is sized to take about this long on all cores.
constexpr double EstimateSeconds = 4;
const char* const SeedKey = "AnalysisWindow/Seed";

// hardware_concurrency may report 0; at least one core is used.
int32_t CoreCount() { return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())); }

// The number of patterns of weight w over all information words, 2^k·C(n, w).
// Exact in a double for every code short enough to be counted exhaustively.
double PatternsOfWeight(int32_t n, int32_t k, int32_t w) {
  // After step i, binomial equals C(n, i+1), each division being exact: n = 7 gives 7, 21, 35.
  // ldexp then multiplies by 2^k, so k = 4 and w = 3 give 560.
  double binomial = 1;
  for (int32_t i = 0; i < w; ++i) binomial = binomial * (n - i) / (i + 1);
  return std::ldexp(binomial, k);
}

// Whole with grouped digits while it fits a 64-bit count; beyond, as a power of ten.
QString DecodingsText(const QLocale& locale, double decodings) {
  // 9e18 stays below 2^63 ≈ 9.22e18, so the conversion to qlonglong cannot overflow.
  return decodings < 9e18 ? locale.toString(static_cast<qlonglong>(decodings)) : locale.toString(decodings, 'g', 3);
}

}  // namespace

TAnalisWnd::TAnalisWnd(QWidget* owner) : QDialog(owner) {
  ui.setupUi(this);
  SetHelpPage(*this, QStringLiteral("analysis.html"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMaximizeButtonHint);
  setFont(FormFont());
  setWindowTitle(tr(SAnalisCaption));
  QTableWidget* view = ui.ResultListView;
  view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  QHeaderView* header = view->horizontalHeader();
  // The first column takes what the two count columns leave.
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->setSectionResizeMode(1, QHeaderView::Fixed);
  header->setSectionResizeMode(2, QHeaderView::Fixed);
  header->resizeSection(1, 80);
  header->resizeSection(2, 90);
  header->setSectionResizeMode(3, QHeaderView::Fixed);
  header->setSectionResizeMode(4, QHeaderView::Fixed);
  header->resizeSection(3, 100);
  header->resizeSection(4, 180);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A restart happens only when the seed and sample count parse; otherwise ReadFields has shown
  // the error.
  connect(ui.RestartButton, &QPushButton::clicked, this, [this] {
    if (ReadFields()) Restart();
  });
  connect(ui.ModeButton, &QPushButton::clicked, this, &TAnalisWnd::ModeButtonClick);
}

// Sampling is chosen when ExhaustiveFits rejects the exhaustive run at this speed with the limit
// 60.
bool TAnalisWnd::ChooseSampled(int32_t n, int32_t k, double speed) { return !ExhaustiveFits(n, k, speed, 60); }

QString TAnalisWnd::StatusTitle(const char* status) const {
  return tr(status) + QStringLiteral(" — ") + (Sampled ? tr("оценка") : tr("точный подсчёт"));
}

void TAnalisWnd::ShowMode() {
  const QLocale locale = WindowLocale();
  ui.ModeLabel->setText(Sampled ? tr("Оценка по %1 случайным словам на вес (зерно %2), доли с 95 % интервалом")
                                      .arg(locale.toString(static_cast<qlonglong>(Samples)))
                                      .arg(Seed)
                                : tr("Точный подсчёт: каждое информационное слово с каждой ошибкой, %1 декодирований")
                                      .arg(DecodingsText(locale, ExhaustiveDecodings(CurrentCode->GetCodeLength(),
                                                                                       CurrentCode->GetInfoLength()))));
  ui.ModeButton->setText(Sampled ? tr("&Точный подсчёт") : tr("&Оценка по выборке"));
  // The seed and sample fields apply only to sampling, so they are enabled only in that mode.
  for (QWidget* field : std::initializer_list<QWidget*>{ui.SeedLabel, ui.SeedEdit, ui.SamplesLabel, ui.SamplesEdit})
    field->setEnabled(Sampled);
}

// On failure, a message is shown and Seed and Samples keep their values. On success, the seed is
// stored in the settings, where the next SetCode reads it.
bool TAnalisWnd::ReadFields() {
  bool seedOk = false, samplesOk = false;
  const qulonglong seed = ui.SeedEdit->text().trimmed().toULongLong(&seedOk);
  // Digits may come grouped by spaces, as the window writes large numbers.
  QString digits = ui.SamplesEdit->text();
  // The sample count must be 1 … 100 000 000 after whitespace is removed; "1 000 000" is read as
  // 1000000.
  digits.remove(QRegularExpression(QStringLiteral("\\s")));
  const qlonglong samples = digits.toLongLong(&samplesOk);
  const qlonglong value = samplesOk ? samples : 0;
  if (!seedOk || value < 1 || value > 100000000) {
    MessageBox(this, QMessageBox::Critical, QString::fromUtf8(SApplicationError),
               !seedOk ? tr("Неверное зерно: %1").arg(ui.SeedEdit->text())
                       : tr("Число слов на вес должно быть от 1 до 100 000 000: %1").arg(ui.SamplesEdit->text()));
    return false;
  }
  Seed = seed;
  Samples = value;
  ProgramSettings()->setValue(QString::fromLatin1(SeedKey), QString::number(Seed));
  return true;
}

void TAnalisWnd::ModeButtonClick() {
  // Going from exhaustive to sampled reads the fields first, so the new run uses what was typed.
  // Going back needs no fields.
  if (CurrentCode == nullptr || (!Sampled && !ReadFields())) return;
  Sampled = !Sampled;
  Restart();
}

void TAnalisWnd::Restart() {
  if (CurrentCode == nullptr) return;
  // The old worker is stopped before the rows are cleared, so no report from the old run lands in
  // the new table or chart.
  FormCloseQuery();
  ClearRows();
  ShowMode();
  FormShow();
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
  const int32_t n = code->GetCodeLength(), k = code->GetInfoLength();
  // Runs that are short or out of reach whatever the speed are not timed; a code that fails to
  // decode is told by the run itself.
  const double decodings = ExhaustiveDecodings(n, k);
  // 1e6 stands when the run is too short or too long to be timed, or when timing throws.
  Speed = 1e6;
  try {
    if (decodings > 1e6 && decodings < 1e13) Speed = MeasureDecodingSpeed(*code, 100);
  } catch (const std::exception&) {
  }
  Sampled = ChooseSampled(n, k, Speed);
  Samples = SamplesForTime(n, Speed, CoreCount(), EstimateSeconds);
  // A stored seed that does not parse reads as 0 by QString::toULongLong.
  Seed = ProgramSettings()->value(QString::fromLatin1(SeedKey), QStringLiteral("1")).toString().toULongLong();
  ui.SeedEdit->setText(QString::number(Seed));
  ui.SamplesEdit->setText(QString::number(Samples));
  ClearRows();
  ShowMode();
}

void TAnalisWnd::ClearRows() {
  QTableWidget* view = ui.ResultListView;
  view->clearContents();
  const int n = CurrentCode->GetCodeLength(), k = CurrentCode->GetInfoLength();
  view->setRowCount(n);
  for (int i = 0; i < n; ++i) {
    view->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
    for (int column = 1; column <= 3; ++column) view->setItem(i, column, new QTableWidgetItem(QStringLiteral("0")));
    view->setItem(i, 4, new QTableWidgetItem(QStringLiteral("—")));
  }
  std::vector<double> complete(static_cast<size_t>(n));
  for (int w = 1; w <= n; ++w)
    complete[static_cast<size_t>(w - 1)] = Sampled ? static_cast<double>(Samples) : PatternsOfWeight(n, k, w);
  ui.ResultChart->SetCounts(std::vector<TAnalysisCounts>(static_cast<size_t>(n)));
  ui.ResultChart->SetComplete(std::move(complete), Sampled);
}

void TAnalisWnd::FormShow() {
  Worker = std::make_unique<TAnalisThread>(CurrentCode);
  Worker->OnProgress = [this](TAnalisThread& sender, TAnalisResults& results) { WorkerProgress(sender, results); };
  Worker->OnError = [this](TAnalisThread& sender, const Exception& error) { WorkerError(sender, error); };
  Worker->OnTerminate = [this](TThread& sender) { WorkerTerminate(sender); };
  Worker->Sampled = Sampled;
  // The worker receives the sample count, seed and core count as they stand at start; later edits
  // take effect only on a restart.
  Worker->Settings = {Samples, Seed, CoreCount()};
  setWindowTitle(StatusTitle(SAnalisRunning));
  Worker->Start();
}

// Always true: terminating, waiting and freeing the worker before returning means no callback of
// it runs afterwards.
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
  const QLocale locale = WindowLocale();
  const int32_t n = CurrentCode->GetCodeLength(), k = CurrentCode->GetInfoLength();
  // Only rows present in both the snapshot and the table are written.
  for (int i = 0; i < static_cast<int>(rows.size()) && i < view->rowCount(); ++i) {
    const TAnalysisCounts& row = rows[static_cast<size_t>(i)];
    view->item(i, 1)->setText(QString::number(row.Corrected));
    view->item(i, 2)->setText(QString::number(row.Failed));
    view->item(i, 3)->setText(QString::number(row.InfoBitErrors));
    // A share only from a sample or from a weight counted to its end.
    QString share = QStringLiteral("—");
    // An exhaustive share waits until the row reaches all its patterns; n = 7, k = 4, w = 3 needs
    // 560 decodings.
    if (row.Total() > 0 && Sampled) {
      const TRateInterval rate = CorrectedRate(row);
      share = QStringLiteral("%1 (%2 … %3)")
                  .arg(locale.toString(100 * rate.Rate, 'f', 2), locale.toString(100 * rate.Low, 'f', 2),
                       locale.toString(100 * rate.High, 'f', 2));
    } else if (row.Total() > 0 && static_cast<double>(row.Total()) >= PatternsOfWeight(n, k, i + 1)) {
      share = locale.toString(100.0 * static_cast<double>(row.Corrected) / static_cast<double>(row.Total()), 'f', 1);
    }
    view->item(i, 4)->setText(share);
  }
  ui.ResultChart->SetCounts(rows);
}

void TAnalisWnd::WorkerError(TAnalisThread&, const Exception& error) {
  MessageBox(this, QMessageBox::Critical, QString::fromUtf8(SApplicationError),
             QString::fromStdString(error.Message()));
}

// Set whenever the worker ends, whether it finished, failed or was stopped.
void TAnalisWnd::WorkerTerminate(TThread&) { setWindowTitle(StatusTitle(SAnalisDone)); }

void TAnalisWnd::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events from the window system neither recentre nor restart. The window is centred only on
  // its first show, and a worker starts only when none exists.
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

void InstallCodeAnalysis() {
  SetCodeAnalysisHook([](QWidget* owner, TCode* code) {
    // exec runs modally, and the window is destroyed when it returns, its destructor stopping any
    // worker still running.
    const auto wnd = std::make_unique<TAnalisWnd>(owner);
    wnd->SetCode(code);
    wnd->exec();
  });
}
