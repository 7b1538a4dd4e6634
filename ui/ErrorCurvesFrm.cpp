#include "ui/ErrorCurvesFrm.h"

#include "platform/Streams.h"

#include <cmath>
#include <sstream>

#include <QCloseEvent>
#include <QPainter>
#include <QFile>

#include "platform/SysUtils.h"
#include "ui/HelpFrm.h"
#include "ui/MiscUtils.h"

// ---- worker ----

TErrorCurvesThread::TErrorCurvesThread(std::unique_ptr<TErrorRateSimulator> simulator,
                                       std::vector<double> probabilities, TErrorRateLimits limits, uint64_t seed)
    : TThread(true), Simulator(std::move(simulator)), Probabilities(std::move(probabilities)), Limits(limits), Seed(seed) {}

TErrorCurvesThread::~TErrorCurvesThread() { StopAndWait(); }

void TErrorCurvesThread::Execute() {
  try {
    for (size_t i = 0; i < Probabilities.size() && !Terminated(); ++i) {
      const int index = static_cast<int>(i);
      const TErrorRatePoint point = Simulator->Run(
          TBinarySymmetricChannel(Probabilities[i]), Limits, Seed, [this] { return Terminated(); },
          [this, index](const TErrorRatePoint& sofar) {
            if (OnProgress) Synchronize([&] { OnProgress(index, sofar); });
          },
          ProgressInterval);
      if (point.Stopped) break;
      if (OnPoint) Synchronize([&] { OnPoint(index, point); });
    }
  } catch (const std::exception& error) {
    const std::string message = error.what();
    if (OnError) Synchronize([&] { OnError(message); });
  }
}

// ---- window ----

namespace {
QString ProbabilityText(double p) { return QString::number(p, 'g', 4); }

double ReadNumber(const QLineEdit* edit, const QLabel* label) {
  bool ok = false;
  const double value = edit->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  if (!ok || !std::isfinite(value)) {
    QString caption = label->text();
    caption.remove(QLatin1Char('&'));
    throw ECode(Format(SCurvesBadNumber, caption.toUtf8().constData(), edit->text().toUtf8().constData()));
  }
  return value;
}

int64_t ReadCount(const QLineEdit* edit, const QLabel* label, int64_t least) {
  const double value = ReadNumber(edit, label);
  if (value < static_cast<double>(least) || value > 1e15 || value != std::floor(value)) {
    QString caption = label->text();
    caption.remove(QLatin1Char('&'));
    throw ECode(Format(SCurvesBadNumber, caption.toUtf8().constData(), edit->text().toUtf8().constData()));
  }
  return static_cast<int64_t>(value);
}
}  // namespace

TErrorCurvesWnd::TErrorCurvesWnd(QWidget* owner) : QDialog(owner) {
  ui.setupUi(this);
  SetHelpPage(*this, QStringLiteral("curves.html"));
  setFont(FormFont());
  setStyleSheet(FormStyleSheet());
  setFixedSize(size());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  for (QLabel* label : {ui.Label1, ui.Label2, ui.Label3, ui.Label4, ui.Label5, ui.Label6}) label->adjustSize();
  ui.PlotPaintBox->installEventFilter(this);
  ui.PlotPaintBox->setAttribute(Qt::WA_OpaquePaintEvent);

  connect(ui.StartButton, &QPushButton::clicked, this, [this] {
    try {
      StartButtonClick();
    } catch (const std::exception& error) {
      MessageBox(this, QMessageBox::Critical, QString::fromUtf8(SApplicationError), QString::fromUtf8(error.what()));
    }
  });
  connect(ui.StopButton, &QPushButton::clicked, this, &TErrorCurvesWnd::StopButtonClick);
  connect(ui.SavePlotButton, &QPushButton::clicked, this, &TErrorCurvesWnd::SavePlotButtonClick);
  connect(ui.SaveTableButton, &QPushButton::clicked, this, &TErrorCurvesWnd::SaveTableButtonClick);
  connect(ui.CloseButton, &QPushButton::clicked, this, &TErrorCurvesWnd::close);

  SavePlotDialog.Kind = TFileDialog::Save;
  SavePlotDialog.Title = QString::fromUtf8(SCurvesSavePlotTitle);
  SavePlotDialog.Filter = QString::fromUtf8(SCurvesPlotFilter);
  SavePlotDialog.DefaultExt = QStringLiteral("png");
  SavePlotDialog.OverwritePrompt = true;
  SaveTableDialog.Kind = TFileDialog::Save;
  SaveTableDialog.Title = QString::fromUtf8(SCurvesSaveTableTitle);
  SaveTableDialog.Filter = QString::fromUtf8(SCurvesTableFilter);
  SaveTableDialog.DefaultExt = QStringLiteral("csv");
  SaveTableDialog.OverwritePrompt = true;
}

TErrorCurvesWnd::~TErrorCurvesWnd() {
  // The thread waits for a running worker, whose last calls still reach this window.
  Thread.reset();
}

void TErrorCurvesWnd::Execute(QWidget* owner, TCode* code) {
  TErrorCurvesWnd wnd(owner);
  wnd.SetCode(code);
  wnd.exec();
}

void TErrorCurvesWnd::SetCode(TCode* code) {
  CurrentCode = code;
  Plot.Curves.clear();
  if (code == nullptr) {
    ui.CodeNameLabel->clear();
    ui.StartButton->setEnabled(false);
    return;
  }
  const QString label = QString::fromStdString(CurveLabel(*code));
  ui.CodeNameLabel->setText(label);
  ui.CodeNameLabel->setToolTip(label);
  ui.StartButton->setEnabled(true);
  Plot.Curves.push_back({label.toStdString(), code->GetCodeLength(), code->GetInfoLength(), {}});
  ui.PlotPaintBox->update();
}

void TErrorCurvesWnd::StartButtonClick() {
  if (CurrentCode == nullptr || Running()) return;
  const double from = ReadNumber(ui.PMinEdit, ui.Label1), to = ReadNumber(ui.PMaxEdit, ui.Label2);
  if (!(from > 0 && to <= 1 && from <= to)) throw ECode(SCurvesBadRange);
  TErrorRateLimits limits;
  limits.MaxWords = ReadCount(ui.WordsEdit, ui.Label4, 1);
  limits.MaxWordErrors = ReadCount(ui.ErrorsEdit, ui.Label5, 0);
  const auto seed = static_cast<uint64_t>(ReadCount(ui.SeedEdit, ui.Label6, 0));

  Probabilities = LogGrid(from, to, ui.PointsSpinBox->value());
  Limits = limits;
  Plot.PMin = Probabilities.front();
  Plot.PMax = Probabilities.back();
  Plot.Curves.front().Points.clear();
  Thread.reset();
  Thread = std::make_unique<TErrorCurvesThread>(std::make_unique<TErrorRateSimulator>(*CurrentCode), Probabilities,
                                                limits, seed);
  Thread->OnProgress = [this](int index, const TErrorRatePoint& sofar) { ThreadProgress(index, sofar); };
  Thread->OnPoint = [this](int index, const TErrorRatePoint& point) { ThreadPoint(index, point); };
  Thread->OnError = [this](const std::string& message) { ThreadError(message); };
  Thread->OnTerminate = [this](TThread&) { ThreadTerminate(); };
  ui.ProgressBar->setValue(0);
  ui.StatusLabel->clear();
  ui.PlotPaintBox->update();
  SetRunning(true);
  Thread->Start();
}

void TErrorCurvesWnd::StopButtonClick() {
  if (Thread) Thread->Terminate();
}

void TErrorCurvesWnd::SetRunning(bool running) {
  for (QWidget* control : std::initializer_list<QWidget*>{ui.PMinEdit, ui.PMaxEdit, ui.PointsSpinBox, ui.WordsEdit,
                                                          ui.ErrorsEdit, ui.SeedEdit, ui.StartButton})
    control->setEnabled(!running);
  ui.StopButton->setEnabled(running);
  const bool measured = !running && !Plot.Curves.empty() && !Plot.Curves.front().Points.empty();
  ui.SavePlotButton->setEnabled(measured);
  ui.SaveTableButton->setEnabled(measured);
  (running ? ui.StopButton : ui.StartButton)->setFocus();
}

void TErrorCurvesWnd::ThreadProgress(int index, const TErrorRatePoint& sofar) {
  const double p = Probabilities[static_cast<size_t>(index)];
  double fraction = static_cast<double>(sofar.Words) / static_cast<double>(Limits.MaxWords);
  if (Limits.MaxWordErrors > 0)
    fraction = std::max(fraction, static_cast<double>(sofar.WordErrors) / static_cast<double>(Limits.MaxWordErrors));
  const double done = (index + std::min(1.0, fraction)) / static_cast<double>(Probabilities.size());
  ui.ProgressBar->setValue(static_cast<int>(std::trunc(done * 100)));
  ui.StatusLabel->setText(QString::fromStdString(
      Format(SCurvesPointStatus, index + 1, static_cast<int>(Probabilities.size()), ProbabilityText(p).toUtf8().constData(),
             QString::number(1 / p, 'g', 4).toUtf8().constData(), static_cast<long long>(sofar.Words),
             static_cast<long long>(sofar.WordErrors))));
}

void TErrorCurvesWnd::ThreadPoint(int index, const TErrorRatePoint& point) {
  Plot.Curves.front().Points.push_back(point);
  ThreadProgress(index, point);
  ui.ProgressBar->setValue(static_cast<int>((index + 1) * 100 / static_cast<int>(Probabilities.size())));
  ui.PlotPaintBox->update();
}

void TErrorCurvesWnd::ThreadError(const std::string& message) {
  MessageBox(this, QMessageBox::Critical, QString::fromUtf8(SApplicationError), QString::fromStdString(message));
}

void TErrorCurvesWnd::ThreadTerminate() {
  const int done = Plot.Curves.empty() ? 0 : static_cast<int>(Plot.Curves.front().Points.size());
  const int total = static_cast<int>(Probabilities.size());
  ui.StatusLabel->setText(QString::fromStdString(done == total ? Format(SCurvesDone, done)
                                                               : Format(SCurvesStopped, done, total)));
  SetRunning(false);
}

void TErrorCurvesWnd::PlotPaintBoxPaint() {
  QPainter painter(ui.PlotPaintBox);
  Plot.Draw(painter, QRectF(ui.PlotPaintBox->rect()));
}

void TErrorCurvesWnd::SavePlotButtonClick() {
  if (!SavePlotDialog.Execute(this)) return;
  try {
    SavePlot(Plot, SavePlotDialog.FileName);
  } catch (const std::exception& error) {
    MessageBox(this, QMessageBox::Critical, QString::fromUtf8(SApplicationError), QString::fromUtf8(error.what()));
  }
}

void TErrorCurvesWnd::SaveTableButtonClick() {
  if (!SaveTableDialog.Execute(this)) return;
  try {
    WriteTable(SaveTableDialog.FileName);
  } catch (const std::exception& error) {
    MessageBox(this, QMessageBox::Critical, QString::fromUtf8(SApplicationError), QString::fromUtf8(error.what()));
  }
}

void TErrorCurvesWnd::WriteTable(const QString& fileName) const {
  std::ostringstream csv;
  WriteErrorRateCsv(csv, Plot.Curves);
  const std::string text = csv.str();
  // Checked, written under a temporary name and renamed once complete; errors name the cause.
  SaveFileReplacing(QFile::encodeName(fileName).toStdString(), text.data(), static_cast<int64_t>(text.size()));
}

void TErrorCurvesWnd::FormCloseQuery() {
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

void TErrorCurvesWnd::closeEvent(QCloseEvent* event) {
  FormCloseQuery();
  event->accept();
}

void TErrorCurvesWnd::reject() {
  // Escape closes the window like its close button, stopping a run.
  FormCloseQuery();
  QDialog::reject();
}
