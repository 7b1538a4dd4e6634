/*
 * Measures error rates for a list of codes on a worker thread and shows them as curves in a
 * dialog. The dialog turns its fields into channel values and limits, builds one job per shown
 * code and starts a TErrorCurvesThread. The worker counts the missing weight tables and simulates
 * each channel point, and hands tables, progress, points and errors back through synchronous
 * callbacks. Those callbacks write into the entry list, which outlives the dialog, and new points
 * and tables redraw the plot. Closing the dialog saves the fields, stops the worker and waits for
 * it.
 */
#include "ui/ErrorCurvesFrm.h"

#include "platform/Streams.h"

#include <cmath>
#include <sstream>
#include <thread>

#include <QCloseEvent>
#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QFile>
#include <QPixmap>
#include <QSaveFile>
#include <QSignalBlocker>

#include "coding/EncodedFile.h"
#include "codes/Interleaved.h"
#include "platform/SysUtils.h"
#include "ui/DisplayTexts.h"
#include "ui/Forms.h"
#include "ui/HelpFrm.h"
#include "ui/Language.h"
#include "ui/MessageBoxes.h"

namespace {

// Random words per error weight for the closed form of a code too long to count every pattern.
constexpr int64_t TableSamples = 5000;
// The coding gain is shown at this bit error rate.
constexpr double GainTarget = 1e-5;

// hardware_concurrency returns 0 when the count is unknown, so at least one thread is always asked
// for.
int32_t CoreCount() { return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())); }

// Numbers in the window take the decimal separator of the installed language.
QString NumberText(double value, int digits = 4) { return WindowLocale().toString(value, 'g', digits); }

}  // namespace

// ---- worker ----

TErrorCurvesThread::TErrorCurvesThread(std::vector<TCurveJob> jobs, TErrorRateLimits limits, uint64_t seed)
    : TThread(true), Jobs(std::move(jobs)), Limits(limits), Seed(seed) {}

// Execute reads Jobs and the callbacks, so StopAndWait runs before those members are destroyed.
TErrorCurvesThread::~TErrorCurvesThread() { StopAndWait(); }

// Works through the jobs in order: a job's weight table first, when it has a TableCode, then its
// channel points one by one. Terminated is checked between steps and is also passed into the table
// count and the simulator, so a stop request cuts a long step short. Each result goes through
// Synchronize; the lambdas capture locals by reference, which holds only because the worker waits
// until the window's call returns.
void TErrorCurvesThread::Execute() {
  try {
    for (size_t j = 0; j < Jobs.size() && !Terminated(); ++j) {
      TCurveJob& job = Jobs[j];
      const int jobIndex = static_cast<int>(j);
      if (job.TableCode) {
        TAnalysisHooks hooks;
        hooks.Stopped = [this] { return Terminated(); };
        TWeightTableSettings settings;
        settings.Samples = TableSamples;
        settings.Seed = Seed;
        settings.Threads = CoreCount();
        const TWeightTable table =
            MeasureWeightTable(*job.TableCode, TInterleavedCode::CorrectableErrors(*job.TableCode), settings, hooks);
        // A table cut short by a stop is not handed over, so an entry never keeps a partial table.
        if (Terminated()) break;
        // jobIndex is the position in Jobs, not the entry's index; the window maps it back through
        // Jobs[job].Entry.
        if (OnTable) Synchronize([&] { OnTable(jobIndex, table); });
      }
      // A job without a Simulator only counts its table and skips this loop.
      for (size_t i = 0; job.Simulator && i < job.Channels.size() && !Terminated(); ++i) {
        const int index = static_cast<int>(i);
        TErrorRatePoint point = job.Simulator->Run(
            *job.Channels[i], Limits, Seed, [this] { return Terminated(); },
            [&](const TErrorRatePoint& sofar) {
              if (OnProgress) Synchronize([&] { OnProgress(jobIndex, index, sofar); });
            },
            ProgressInterval);
        // A stopped point ends the whole run at once: the partial point is dropped and later jobs
        // never start, so PointsDone stays below PointsTotal and ThreadTerminate reports the run
        // as stopped.
        if (point.Stopped) return;
        // On the Eb/N0 axis the point is stamped with its channel's value; on the p axis EbN0 is
        // empty and the field is left as Run set it.
        if (i < job.EbN0.size()) point.EbN0Db = job.EbN0[i];
        if (OnPoint) Synchronize([&] { OnPoint(jobIndex, index, point); });
      }
    }
  } catch (const std::exception& error) {
    const std::string message = error.what();
    if (OnError) Synchronize([&] { OnError(message); });
  }
}

// ---- window ----

namespace {
double ReadNumber(const QLineEdit* edit, const QLabel* label) {
  bool ok = false;
  const double value = edit->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  if (!ok || !std::isfinite(value)) {
    QString caption = label->text();
    caption.remove(QLatin1Char('&'));
    throw ECode(Format(TrFormat("TErrorCurvesWnd", SCurvesBadNumber).c_str(), caption.toUtf8().constData(),
                       edit->text().toUtf8().constData()));
  }
  return value;
}

// Also throws for values below least, above 1e15 or with a fraction, so "2.5", or "-1" with least
// 0, is refused; 1e15 is below 2^53, so each accepted value is an exact integer that converts to
// int64 without loss.
int64_t ReadCount(const QLineEdit* edit, const QLabel* label, int64_t least) {
  const double value = ReadNumber(edit, label);
  if (value < static_cast<double>(least) || value > 1e15 || value != std::floor(value)) {
    QString caption = label->text();
    caption.remove(QLatin1Char('&'));
    throw ECode(Format(TrFormat("TErrorCurvesWnd", SCurvesBadNumber).c_str(), caption.toUtf8().constData(),
                       edit->text().toUtf8().constData()));
  }
  return static_cast<int64_t>(value);
}

// The fields remembered, each with its key.
struct TRememberedEdit {
  const char* Key;
  QLineEdit* Ui::ErrorCurvesWnd::*Edit;
};
constexpr TRememberedEdit RememberedEdits[] = {
    {"ErrorCurves/PMin", &Ui::ErrorCurvesWnd::PMinEdit},       {"ErrorCurves/PMax", &Ui::ErrorCurvesWnd::PMaxEdit},
    {"ErrorCurves/EbN0Min", &Ui::ErrorCurvesWnd::EbN0MinEdit}, {"ErrorCurves/EbN0Max", &Ui::ErrorCurvesWnd::EbN0MaxEdit},
    {"ErrorCurves/EbN0Step", &Ui::ErrorCurvesWnd::EbN0StepEdit}, {"ErrorCurves/Words", &Ui::ErrorCurvesWnd::WordsEdit},
    {"ErrorCurves/Errors", &Ui::ErrorCurvesWnd::ErrorsEdit},   {"ErrorCurves/Seed", &Ui::ErrorCurvesWnd::SeedEdit},
};
}  // namespace

// A function-local static, created on first use and kept after every window closes; each window
// binds Entries to it by reference.
std::vector<std::shared_ptr<TCurveEntry>>& TErrorCurvesWnd::KeptCurves() {
  static std::vector<std::shared_ptr<TCurveEntry>> curves;
  return curves;
}

TErrorCurvesWnd::TErrorCurvesWnd(QWidget* owner) : QDialog(owner), Entries(KeptCurves()) {
  ui.setupUi(this);
  SetHelpPage(*this, QStringLiteral("curves.html"));
  setFont(FormFont());
  setStyleSheet(FormStyleSheet());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  // The plot box's paints are caught in eventFilter and drawn by PlotPaintBoxPaint; opaque
  // painting tells Qt the box fills its whole area, so no background is erased first.
  ui.PlotPaintBox->installEventFilter(this);
  ui.PlotPaintBox->setAttribute(Qt::WA_OpaquePaintEvent);

  // Fields that do not read make StartButtonClick throw; the message is shown in an error box
  // instead of leaving the slot.
  connect(ui.StartButton, &QPushButton::clicked, this, [this] {
    try {
      StartButtonClick();
    } catch (const std::exception& error) {
      MessageBox(this, QMessageBox::Critical, QCoreApplication::translate("MiscUtils", SApplicationError), QString::fromUtf8(error.what()));
    }
  });
  connect(ui.StopButton, &QPushButton::clicked, this, &TErrorCurvesWnd::StopButtonClick);
  connect(ui.SavePlotButton, &QPushButton::clicked, this, &TErrorCurvesWnd::SavePlotButtonClick);
  connect(ui.SaveTableButton, &QPushButton::clicked, this, &TErrorCurvesWnd::SaveTableButtonClick);
  connect(ui.CloseButton, &QPushButton::clicked, this, &TErrorCurvesWnd::close);
  connect(ui.AddCodeButton, &QPushButton::clicked, this, &TErrorCurvesWnd::AddCodeButtonClick);
  connect(ui.RemoveCodeButton, &QPushButton::clicked, this, &TErrorCurvesWnd::RemoveCodeButtonClick);
  // FillList blocks signals while it refills the list, so this runs only for the user's checks;
  // the row equals the entry index because the list is filled in Entries order.
  connect(ui.CurveList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = ui.CurveList->row(item);
    if (row < 0 || row >= static_cast<int>(Entries.size())) return;
    Entries[static_cast<size_t>(row)]->Visible = item->checkState() == Qt::Checked;
    RebuildPlot();
  });
  connect(ui.AxisComboBox, &QComboBox::currentIndexChanged, this, [this] {
    ShowAxisFields();
    RebuildPlot();
  });
  // Turning the closed form on while a shown code lacks its table starts a run that only counts
  // tables; StartJobs reads the seed field and can throw, hence the error box.
  connect(ui.AnalyticCheckBox, &QCheckBox::toggled, this, [this](bool on) {
    // Codes without their table get it counted now; the others are drawn at once.
    const bool missing = std::any_of(Entries.begin(), Entries.end(), [](const auto& e) { return e->Visible && !e->Table; });
    try {
      if (on && missing && !Running()) StartJobs(false);
    } catch (const std::exception& error) {
      MessageBox(this, QMessageBox::Critical, QCoreApplication::translate("MiscUtils", SApplicationError), QString::fromUtf8(error.what()));
    }
    RebuildPlot();
  });

  SavePlotDialog.Kind = TFileDialog::Save;
  SavePlotDialog.Title = tr(SCurvesSavePlotTitle);
  SavePlotDialog.Filter = tr(SCurvesPlotFilter);
  SavePlotDialog.DefaultExt = QStringLiteral("png");
  SavePlotDialog.OverwritePrompt = true;
  SaveTableDialog.Kind = TFileDialog::Save;
  SaveTableDialog.Title = tr(SCurvesSaveTableTitle);
  SaveTableDialog.Filter = tr(SCurvesTableFilter);
  SaveTableDialog.DefaultExt = QStringLiteral("csv");
  SaveTableDialog.OverwritePrompt = true;

  // Order matters: the fields are loaded before ShowAxisFields reads the axis choice, and
  // SetRunning sets the buttons from the list as it stands after FillList.
  LoadFields();
  ShowAxisFields();
  FillList();
  SetRunning(false);
}

TErrorCurvesWnd::~TErrorCurvesWnd() {
  // The thread waits for a running worker, whose last calls still reach this window.
  Thread.reset();
}

// The dialog lives on the stack; exec blocks until it closes, and the destructor then joins any
// worker.
void TErrorCurvesWnd::Execute(QWidget* owner, TCode* code) {
  TErrorCurvesWnd wnd(owner);
  wnd.SetCode(code);
  wnd.exec();
}

// Missing keys leave the form's defaults; the axis is clamped to 0..1, so a stored 5 selects the
// Eb/N0 axis.
void TErrorCurvesWnd::LoadFields() {
  const auto settings = ProgramSettings();
  for (const TRememberedEdit& field : RememberedEdits) {
    const QVariant value = settings->value(QString::fromLatin1(field.Key));
    if (value.isValid()) (ui.*field.Edit)->setText(value.toString());
  }
  ui.PointsSpinBox->setValue(settings->value(QStringLiteral("ErrorCurves/Points"), ui.PointsSpinBox->value()).toInt());
  ui.AxisComboBox->setCurrentIndex(std::clamp(settings->value(QStringLiteral("ErrorCurves/Axis"), 0).toInt(), 0, 1));
  ui.AnalyticCheckBox->setChecked(settings->value(QStringLiteral("ErrorCurves/Analytic"), false).toBool());
  restoreGeometry(settings->value(QStringLiteral("ErrorCurves/Geometry")).toByteArray());
}

void TErrorCurvesWnd::SaveFields() const {
  const auto settings = ProgramSettings();
  for (const TRememberedEdit& field : RememberedEdits) settings->setValue(QString::fromLatin1(field.Key), (ui.*field.Edit)->text());
  settings->setValue(QStringLiteral("ErrorCurves/Points"), ui.PointsSpinBox->value());
  settings->setValue(QStringLiteral("ErrorCurves/Axis"), ui.AxisComboBox->currentIndex());
  settings->setValue(QStringLiteral("ErrorCurves/Analytic"), ui.AnalyticCheckBox->isChecked());
  settings->setValue(QStringLiteral("ErrorCurves/Geometry"), saveGeometry());
}

void TErrorCurvesWnd::ShowAxisFields() {
  const bool ebn0 = EbN0Axis();
  for (QWidget* field : std::initializer_list<QWidget*>{ui.Label1, ui.PMinEdit, ui.Label2, ui.PMaxEdit, ui.Label3,
                                                        ui.PointsSpinBox})
    field->setVisible(!ebn0);
  for (QWidget* field : std::initializer_list<QWidget*>{ui.EbN0Label, ui.EbN0MinEdit, ui.EbN0ToLabel, ui.EbN0MaxEdit,
                                                        ui.EbN0StepLabel, ui.EbN0StepEdit})
    field->setVisible(ebn0);
}

// A null code gives an empty label; with an empty kept list the code is added at once, so the
// first opening starts with one curve.
void TErrorCurvesWnd::SetCode(TCode* code) {
  CurrentCode = code;
  const QString label = code == nullptr ? QString() : QString::fromStdString(CurveLabel(*code));
  ui.CodeNameLabel->setText(label);
  ui.CodeNameLabel->setToolTip(label);
  if (code != nullptr && Entries.empty()) AddCodeButtonClick();
  SetRunning(Running());
  RebuildPlot();
}

// Ignored without a current code or during a run. The entry keeps the copy that CopyCode returns,
// and N and K are read from it here; their ratio is the rate that the Gaussian channels and the
// gain use.
void TErrorCurvesWnd::AddCodeButtonClick() {
  if (CurrentCode == nullptr || Running()) return;
  auto entry = std::make_shared<TCurveEntry>();
  entry->Code = std::shared_ptr<TCode>(CopyCode(*CurrentCode).release());
  entry->Curve.Label = CurveLabel(*entry->Code);
  entry->Curve.N = entry->Code->GetCodeLength();
  entry->Curve.K = entry->Code->GetInfoLength();
  Entries.push_back(std::move(entry));
  FillList();
  ui.CurveList->setCurrentRow(static_cast<int>(Entries.size()) - 1);
  SetRunning(false);
  RebuildPlot();
}

void TErrorCurvesWnd::RemoveCodeButtonClick() {
  const int row = ui.CurveList->currentRow();
  // Refused during a run, since the worker's jobs and callbacks refer to entries by index and a
  // removal would shift them.
  if (Running() || row < 0 || row >= static_cast<int>(Entries.size())) return;
  Entries.erase(Entries.begin() + row);
  FillList();
  // After removing the last row the selection moves to the new last row; an empty list gives -1,
  // which means no selection.
  ui.CurveList->setCurrentRow(std::min(row, static_cast<int>(Entries.size()) - 1));
  SetRunning(false);
  RebuildPlot();
}

// Each swatch's colour comes from the entry's index, the same index RebuildPlot stores in Styles,
// so hidden curves do not shift the colours of the others.
void TErrorCurvesWnd::FillList() {
  const QSignalBlocker blocker(ui.CurveList);
  ui.CurveList->clear();
  for (size_t i = 0; i < Entries.size(); ++i) {
    QPixmap swatch(12, 12);
    swatch.fill(TErrorPlot::CurveColor(static_cast<int>(i)));
    auto* item = new QListWidgetItem(QIcon(swatch), QString::fromStdString(Entries[i]->Curve.Label), ui.CurveList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Entries[i]->Visible ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(tr("Флажок: показывать кривую на рисунке"));
  }
}

// Never throws: fields that do not read fall back, each visible entry's curve is copied, its
// closed form is added over the range when it has a table, and the box is repainted.
void TErrorCurvesWnd::RebuildPlot() {
  const bool ebn0 = EbN0Axis();
  Plot.Curves.clear();
  Plot.Styles.clear();
  Plot.EbN0Axis = ebn0;
  Plot.ShowAnalytic = ui.AnalyticCheckBox->isChecked();
  // The range of the fields when they read; otherwise that of the last run.
  double from = Values.empty() ? (ebn0 ? 0 : 1e-4) : Values.front(), to = Values.empty() ? (ebn0 ? 10 : 0.1) : Values.back();
  try {
    from = ReadNumber(ebn0 ? ui.EbN0MinEdit : ui.PMinEdit, ebn0 ? ui.EbN0Label : ui.Label1);
    to = ReadNumber(ebn0 ? ui.EbN0MaxEdit : ui.PMaxEdit, ebn0 ? ui.EbN0Label : ui.Label2);
  } catch (const std::exception&) {
  }
  // A reversed range, or on the p axis one outside (0, 1], falls back to the defaults; for example
  // PMin 0 and PMax 0.1 give 1e-4 to 0.1.
  if (!(from < to) || (!ebn0 && !(from > 0 && to <= 1))) {
    from = ebn0 ? 0 : 1e-4;
    to = ebn0 ? 10 : 0.1;
  }
  Plot.PMin = from;
  Plot.PMax = to;
  for (size_t i = 0; i < Entries.size(); ++i) {
    const TCurveEntry& entry = *Entries[i];
    if (!entry.Visible) continue;
    TErrorRateCurve curve = entry.Curve;
    if (entry.Table) AddClosedForm(curve, *entry.Table, ebn0, from, to);
    Plot.Curves.push_back(std::move(curve));
    Plot.Styles.push_back(static_cast<int>(i));
  }
  ui.PlotPaintBox->update();
}

// Every field is checked before anything changes, so a throw leaves Values, Limits, the saved
// fields and the running state as they were.
void TErrorCurvesWnd::StartButtonClick() {
  if (Running()) return;
  const bool ebn0 = EbN0Axis();
  std::vector<double> values;
  if (ebn0) {
    const double from = ReadNumber(ui.EbN0MinEdit, ui.EbN0Label), to = ReadNumber(ui.EbN0MaxEdit, ui.EbN0Label);
    const double step = ReadNumber(ui.EbN0StepEdit, ui.EbN0StepLabel);
    if (!(from >= -10 && to <= 40 && from <= to && step >= 0.05))
      throw ECode(tr("Eb/N0 задаётся от -10 до 40 дБ, первое не больше второго, шаг не меньше 0,05 дБ").toStdString());
    values = LinearGrid(from, to, step);
  } else {
    const double from = ReadNumber(ui.PMinEdit, ui.Label1), to = ReadNumber(ui.PMaxEdit, ui.Label2);
    if (!(from > 0 && to <= 1 && from <= to)) throw ECode(TrFormat("TErrorCurvesWnd", SCurvesBadRange));
    values = LogGrid(from, to, ui.PointsSpinBox->value());
  }
  TErrorRateLimits limits;
  limits.MaxWords = ReadCount(ui.WordsEdit, ui.Label4, 1);
  limits.MaxWordErrors = ReadCount(ui.ErrorsEdit, ui.Label5, 0);
  // Read here only to check it; StartJobs reads it again as the seed.
  ReadCount(ui.SeedEdit, ui.Label6, 0);
  if (std::none_of(Entries.begin(), Entries.end(), [](const auto& e) { return e->Visible; }))
    throw ECode(tr("Нет показанных кодов: добавьте код или отметьте его в списке").toStdString());
  Values = std::move(values);
  Limits = limits;
  // Saved only once every field has passed its check.
  SaveFields();
  StartJobs(true);
}

// With simulate false a job is built only for each shown entry without a table, carrying just its
// TableCode; with simulate true every shown entry gets a job, its old points cleared and one
// channel per value in Values, which must already be set.
void TErrorCurvesWnd::StartJobs(bool simulate) {
  const bool ebn0 = EbN0Axis(), analytic = ui.AnalyticCheckBox->isChecked();
  const auto seed = static_cast<uint64_t>(ReadCount(ui.SeedEdit, ui.Label6, 0));
  std::vector<TCurveJob> jobs;
  PointsTotal = PointsDone = 0;
  for (size_t e = 0; e < Entries.size(); ++e) {
    TCurveEntry& entry = *Entries[e];
    if (!entry.Visible || (!simulate && entry.Table)) continue;
    TCurveJob job;
    job.Entry = static_cast<int>(e);
    if (analytic && !entry.Table) job.TableCode = CopyCode(*entry.Code);
    if (simulate) {
      entry.Curve.Points.clear();
      job.Simulator = std::make_unique<TErrorRateSimulator>(*entry.Code);
      // The code rate K/N; for example K 4 and N 7 give about 0.571.
      const double rate = static_cast<double>(entry.Curve.K) / entry.Curve.N;
      for (const double value : Values) {
        if (ebn0)
          job.Channels.push_back(std::make_unique<TGaussianChannel>(value, rate));
        else
          job.Channels.push_back(std::make_unique<TBinarySymmetricChannel>(value));
      }
      if (ebn0) job.EbN0 = Values;
      // Only simulated points count, so a run that only counts tables keeps PointsTotal at 0,
      // which ThreadTerminate uses to choose its message.
      PointsTotal += static_cast<int>(Values.size());
    }
    jobs.push_back(std::move(job));
  }
  // The previous worker is destroyed first, and its destructor's StopAndWait ends it before the
  // new one is made.
  Thread.reset();
  Thread = std::make_unique<TErrorCurvesThread>(std::move(jobs), Limits, seed);
  // The callbacks capture this and run on the window's thread through Synchronize, which is why
  // the destructor resets Thread before the members go.
  Thread->OnProgress = [this](int job, int index, const TErrorRatePoint& sofar) { ThreadProgress(job, index, sofar); };
  Thread->OnPoint = [this](int job, int index, const TErrorRatePoint& point) { ThreadPoint(job, index, point); };
  Thread->OnTable = [this](int job, const TWeightTable& table) { ThreadTable(job, table); };
  Thread->OnError = [this](const std::string& message) { ThreadError(message); };
  Thread->OnTerminate = [this](TThread&) { ThreadTerminate(); };
  ui.ProgressBar->setValue(0);
  ui.StatusLabel->setText(simulate ? QString() : tr("Считаются таблицы весов ошибок для расчётных кривых..."));
  RebuildPlot();
  SetRunning(true);
  // Started last, so every callback is set and the controls are disabled before the worker can
  // make any call.
  Thread->Start();
}

// Only asks the worker to stop; the controls come back when ThreadTerminate runs.
void TErrorCurvesWnd::StopButtonClick() {
  if (Thread) Thread->Terminate();
}

// The save buttons are enabled only when idle and some shown entry has points or a table, so
// nothing is saved while the curves are still growing.
void TErrorCurvesWnd::SetRunning(bool running) {
  for (QWidget* control : std::initializer_list<QWidget*>{
           ui.PMinEdit, ui.PMaxEdit, ui.PointsSpinBox, ui.EbN0MinEdit, ui.EbN0MaxEdit, ui.EbN0StepEdit, ui.WordsEdit,
           ui.ErrorsEdit, ui.SeedEdit, ui.AxisComboBox, ui.AnalyticCheckBox, ui.CurveList})
    control->setEnabled(!running);
  ui.StartButton->setEnabled(!running && !Entries.empty());
  ui.AddCodeButton->setEnabled(!running && CurrentCode != nullptr);
  ui.RemoveCodeButton->setEnabled(!running && !Entries.empty());
  ui.StopButton->setEnabled(running);
  const bool measured = !running && std::any_of(Entries.begin(), Entries.end(), [](const auto& e) {
    return e->Visible && (!e->Curve.Points.empty() || e->Table);
  });
  ui.SavePlotButton->setEnabled(measured);
  ui.SaveTableButton->setEnabled(measured);
  (running ? ui.StopButton : ui.StartButton)->setFocus();
}

// The current point's fraction is the larger of words over MaxWords and word errors over
// MaxWordErrors (a limit of 0 is ignored), capped at 1; for example with PointsDone 2 of 10 and
// 500 of 1000 words, (2 + 0.5) / 10 gives 25%. MaxWords is at least 1, so the division is defined.
void TErrorCurvesWnd::ThreadProgress(int job, int index, const TErrorRatePoint& sofar) {
  const TCurveJob& work = Thread->Jobs[static_cast<size_t>(job)];
  const double p = work.Channels[static_cast<size_t>(index)]->ErrorRate();
  double fraction = static_cast<double>(sofar.Words) / static_cast<double>(Limits.MaxWords);
  if (Limits.MaxWordErrors > 0)
    fraction = std::max(fraction, static_cast<double>(sofar.WordErrors) / static_cast<double>(Limits.MaxWordErrors));
  const double done = (PointsDone + std::min(1.0, fraction)) / std::max(PointsTotal, 1);
  ui.ProgressBar->setValue(static_cast<int>(std::trunc(done * 100)));
  // 1 / p is shown as the noise level; the Eb/N0 value is appended only on that axis, where EbN0
  // holds one value per channel.
  QString text = QString::fromStdString(Format(TrFormat("TErrorCurvesWnd", SCurvesPointStatus).c_str(), PointsDone + 1,
                                               PointsTotal, NumberText(p).toUtf8().constData(),
                                               NumberText(1 / p).toUtf8().constData(), static_cast<long long>(sofar.Words),
                                               static_cast<long long>(sofar.WordErrors)));
  if (static_cast<size_t>(index) < work.EbN0.size())
    text += tr(", Eb/N0 = %1 дБ").arg(NumberText(work.EbN0[static_cast<size_t>(index)]));
  ui.StatusLabel->setText(text);
}

// The point is stored and the status drawn with it while PointsDone still counts it as pending;
// then PointsDone advances and the bar moves to the whole-point value.
void TErrorCurvesWnd::ThreadPoint(int job, int index, const TErrorRatePoint& point) {
  Entries[static_cast<size_t>(Thread->Jobs[static_cast<size_t>(job)].Entry)]->Curve.Points.push_back(point);
  ThreadProgress(job, index, point);
  ++PointsDone;
  ui.ProgressBar->setValue(PointsDone * 100 / std::max(PointsTotal, 1));
  RebuildPlot();
}

// The table stays with the entry, so later toggles of the closed form need no recount.
void TErrorCurvesWnd::ThreadTable(int job, const TWeightTable& table) {
  Entries[static_cast<size_t>(Thread->Jobs[static_cast<size_t>(job)].Entry)]->Table = table;
  RebuildPlot();
}

// Shown modally; the worker stays waiting in Synchronize until the box is dismissed.
void TErrorCurvesWnd::ThreadError(const std::string& message) {
  MessageBox(this, QMessageBox::Critical, QCoreApplication::translate("MiscUtils", SApplicationError), QString::fromStdString(message));
}

// Each shown code's coding gain at BER 10^-5 against uncoded BPSK: from its closed form when it has
// one, else from its points.
QString TErrorCurvesWnd::GainText() const {
  // The Eb/N0 at which uncoded BPSK reaches the target; when it is not found, every code is
  // skipped and the text comes out empty.
  const auto uncoded = EbN0AtBer([](double db) { return BpskErrorProbability(db, 1); }, GainTarget);
  QStringList parts;
  for (const auto& entry : Entries) {
    if (!entry->Visible || !uncoded) continue;
    const double rate = static_cast<double>(entry->Curve.K) / entry->Curve.N;
    std::optional<double> at;
    if (entry->Table) {
      at = EbN0AtBer([&](double db) { return AnalyticRates(*entry->Table, BpskErrorProbability(db, rate)).Ber; }, GainTarget);
    } else {
      std::vector<std::pair<double, double>> points;
      for (const TErrorRatePoint& point : entry->Curve.Points)
        if (std::isfinite(point.EbN0Db) && point.Words > 0) points.emplace_back(point.EbN0Db, point.Ber());
      at = CrossingDb(points, GainTarget);
    }
    // The gain is the uncoded Eb/N0 minus the coded one, to two decimals; for example 9.60 and
    // 6.20 dB give "3.40 дБ".
    parts << QStringLiteral("%1: %2").arg(QString::fromStdString(entry->Code->GetFullName()),
                                         at ? tr("%1 дБ").arg(WindowLocale().toString(*uncoded - *at, 'f', 2)) : tr("не достигнут"));
  }
  return parts.isEmpty() ? QString() : tr("Выигрыш кодирования при BER 10⁻⁵: %1").arg(parts.join(QStringLiteral("; ")));
}

// PointsTotal 0 means only tables were counted; otherwise equal counts mean done and fewer mean
// stopped. The gain is appended only after a complete run on the Eb/N0 axis.
void TErrorCurvesWnd::ThreadTerminate() {
  QString text = PointsTotal == 0 ? tr("Таблицы весов ошибок подсчитаны")
                                  : QString::fromStdString(PointsDone == PointsTotal ? Format(TrFormat("TErrorCurvesWnd", SCurvesDone).c_str(), PointsDone)
                                                                                      : Format(TrFormat("TErrorCurvesWnd", SCurvesStopped).c_str(), PointsDone, PointsTotal));
  if (EbN0Axis() && PointsDone == PointsTotal) {
    const QString gain = GainText();
    if (!gain.isEmpty()) text += QStringLiteral(". ") + gain;
  }
  ui.StatusLabel->setText(text);
  SetRunning(false);
  RebuildPlot();
}

void TErrorCurvesWnd::PlotPaintBoxPaint() {
  QPainter painter(ui.PlotPaintBox);
  // Draws into the box's whole rectangle; eventFilter then returns true, so the box's own painting
  // is skipped.
  Plot.Draw(painter, QRectF(ui.PlotPaintBox->rect()));
}

void TErrorCurvesWnd::SavePlotButtonClick() {
  if (!SavePlotDialog.Execute(this)) return;
  try {
    SavePlot(Plot, SavePlotDialog.FileName);
  } catch (const std::exception& error) {
    MessageBox(this, QMessageBox::Critical, QCoreApplication::translate("MiscUtils", SApplicationError), QString::fromUtf8(error.what()));
  }
}

void TErrorCurvesWnd::SaveTableButtonClick() {
  if (!SaveTableDialog.Execute(this)) return;
  try {
    WriteTable(SaveTableDialog.FileName);
  } catch (const std::exception& error) {
    MessageBox(this, QMessageBox::Critical, QCoreApplication::translate("MiscUtils", SApplicationError), QString::fromUtf8(error.what()));
  }
}

// Built from Plot.Curves, so the file holds the shown curves as RebuildPlot last prepared them.
void TErrorCurvesWnd::WriteTable(const QString& fileName) const {
  std::ostringstream csv;
  WriteErrorRateCsv(csv, Plot.Curves);
  const std::string text = csv.str();
  // Checked, written under a temporary name and renamed once complete; errors name the cause.
  SaveFileReplacing(QFile::encodeName(fileName).toStdString(), text.data(), static_cast<int64_t>(text.size()));
}

// The fields are saved even during a run; Terminate followed by WaitFor blocks until the worker
// ends, and Thread stays set, so the destructor's reset later finds a finished worker.
void TErrorCurvesWnd::FormCloseQuery() {
  SaveFields();
  if (!Thread) return;
  Thread->Terminate();
  Thread->WaitFor();
}

bool TErrorCurvesWnd::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui.PlotPaintBox && event->type() == QEvent::Paint) {
    PlotPaintBoxPaint();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// closeEvent and reject both go through FormCloseQuery, so the title-bar button, the Close button
// and Escape all stop a run.
void TErrorCurvesWnd::closeEvent(QCloseEvent* event) {
  FormCloseQuery();
  event->accept();
}

void TErrorCurvesWnd::reject() {
  // Escape closes the window like its close button, stopping a run.
  FormCloseQuery();
  QDialog::reject();
}
