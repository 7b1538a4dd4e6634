/*
 * Builds and runs the modal encoding or decoding dialog. CreateEncoder and CreateDecoder construct
 * the window, and Run gives the codec thread its files, code and checksum flag before exec blocks
 * until the window closes. The first non-spontaneous show starts the thread, whose progress,
 * code-read, error and end callbacks update the labels; the end callback accepts the dialog.
 * Closing the window, including through reject, terminates the worker and waits for it. Free
 * functions build the localised texts shown after a decoding that was incomplete or stopped.
 */
#include "ui/CodecFrm.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>

#include "ui/DisplayTexts.h"
#include "ui/Forms.h"
#include "ui/HelpFrm.h"
#include "ui/Language.h"
#include "ui/MessageBoxes.h"

namespace {
// File names reach the thread and std::filesystem in the local 8-bit encoding that QFile uses for
// names.
std::string LocalName(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

// The button face behind read-only edits, so they read as labels whose text can be copied.
void LookLikeLabel(QLineEdit* edit) {
  edit->setStyleSheet(QStringLiteral("QLineEdit { background-color: palette(window); }"));
}
}  // namespace

// The digit grouping follows WindowLocale, so the separator is whatever that locale uses.
QString GroupedNumber(int64_t value) { return WindowLocale().toString(static_cast<qlonglong>(value)); }

QString NotFullyRestoredText(const TDecodeReport& report) {
  const TDecodeStats& stats = report.Stats;
  // Lines are added in a fixed order: restored bytes, truncation, cut word, corrected words, words
  // beyond correction, damaged ranges. The two word counts are skipped when zero, and the at-risk
  // total always ends the text after a blank line.
  QString text = QCoreApplication::translate("TCodecWnd", SNotFullyRestored) + QStringLiteral("\n\n") +
                 QString::fromStdString(
                     Format(TrFormat("TCodecWnd", SRestoredBytes).c_str(), static_cast<long long>(report.RestoredBytes()), report.DataSize));
  const auto line = [&text](const QString& more) { text += QStringLiteral("\n") + more; };
  if (report.Truncated()) line(QCoreApplication::translate("TCodecWnd", STruncatedFile));
  if (report.CutWord)
    line(QCoreApplication::translate("TCodecWnd", "Байты последнего, обрезанного слова могут быть искажены."));
  if (stats.CorrectedWords > 0)
    line(QString::fromStdString(Format(TrFormat("TCodecWnd", SCorrectedWords).c_str(), static_cast<long long>(stats.CorrectedWords),
                                       static_cast<long long>(stats.CorrectedBits))));
  if (stats.BeyondWords > 0)
    line(QString::fromStdString(Format(TrFormat("TCodecWnd", SBeyondWords).c_str(), static_cast<long long>(stats.BeyondWords))));
  if (report.Verification.Damage()) line(DamagedBytesText(report.Verification.Damaged));
  text += QStringLiteral("\n\n") + QCoreApplication::translate("TCodecWnd", "Под угрозой искажения: %1 байт из %2.")
                                        .arg(GroupedNumber(report.AtRiskBytes), GroupedNumber(report.DataSize));
  return text;
}

QString StoppedDecodeText(const TDecodeReport& report) {
  return QCoreApplication::translate("TCodecWnd", "Восстановление остановлено на %1 байтах из %2; файл не записан.")
      .arg(GroupedNumber(report.ReachedBytes), GroupedNumber(report.DataSize));
}

QString DamagedBytesText(const std::vector<TByteRange>& ranges) {
  // For example, 10 ranges list the first 8, and SMoreRanges then adds the count 2 of the rest.
  constexpr size_t Shown = 8;
  QStringList parts;
  for (size_t i = 0; i < ranges.size() && i < Shown; ++i)
    parts << QStringLiteral("%1–%2").arg(ranges[i].First).arg(ranges[i].Last);
  QString list = parts.join(QStringLiteral(", "));
  if (ranges.size() > Shown)
    list = QCoreApplication::translate("TCodecWnd", SMoreRanges).arg(list).arg(static_cast<qulonglong>(ranges.size() - Shown));
  return QCoreApplication::translate("TCodecWnd", SDamagedBytes).arg(list);
}

TCodecWnd::TCodecWnd(QWidget* owner, bool encoding) : QDialog(owner) {
  ui.setupUi(this);
  SetHelpPage(*this, encoding ? QStringLiteral("encode.html") : QStringLiteral("decode.html"));
  setFont(FormFont());
  // Fixes the size from the form as designed, so the dialog cannot be resized.
  setFixedSize(size());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  for (QLabel* label : {ui.Label1, ui.Label2, ui.Label3, ui.Label4, ui.Label5, ui.Label6})
    label->adjustSize();
  for (QLineEdit* edit : {ui.InputFileNameEdit, ui.InputFileSizeEdit, ui.OutputFileNameEdit})
    LookLikeLabel(edit);

  // The thread is only created here and is started from FormShow. Its callbacks capture this,
  // which is why the destructor resets Thread before the window goes.
  Thread = std::make_unique<TFileCodecThread>(encoding);
  Thread->OnProgress = [this](TCustomCodecThread& sender, int64_t processed) {
    ThreadProgress(sender, processed);
  };
  Thread->OnTerminate = [this](TThread& sender) { ThreadTerminate(sender); };
  Thread->OnError = [this](TCustomCodecThread& sender, const Exception& error) {
    ThreadError(sender, error);
  };
  // Only a decoder learns its code from the encoded file, so only it gets OnCodeRead.
  if (!encoding)
    Thread->OnCodeRead = [this](TCustomCodecThread& sender, TCode& code) { ThreadCodeRead(sender, code); };
}

TCodecWnd::~TCodecWnd() {
  // The thread waits for a running worker, whose last notifications still reach this window.
  Thread.reset();
}

std::unique_ptr<TCodecWnd> TCodecWnd::CreateEncoder(QWidget* owner, const QString& sourceFile,
                                                    const QString& encodedFile, TCode* code, bool checksum) {
  return Run(std::unique_ptr<TCodecWnd>(new TCodecWnd(owner, true)), sourceFile, encodedFile, code, checksum);
}

std::unique_ptr<TCodecWnd> TCodecWnd::CreateDecoder(QWidget* owner, const QString& encodedFile,
                                                    const QString& decodedFile) {
  return Run(std::unique_ptr<TCodecWnd>(new TCodecWnd(owner, false)), encodedFile, decodedFile, nullptr);
}

std::unique_ptr<TCodecWnd> TCodecWnd::Run(std::unique_ptr<TCodecWnd> wnd, const QString& inputFile,
                                          const QString& outputFile, TCode* code, bool checksum) {
  // Everything is set on the thread before exec, because showing the dialog starts it.
  wnd->Thread->SetChecksum(checksum);
  wnd->SetInputFile(inputFile);
  wnd->SetOutputFile(outputFile);
  // A decoder's code name arrives later through ThreadCodeRead, so CurrentCode stays null and
  // ResetStatistics shows SNoData until then.
  if (wnd->Thread->Encoding) wnd->SetCode(code);
  wnd->ResetStatistics();
  wnd->exec();
  return wnd;
}

QString TCodecWnd::ShortenForEdit(const QString& fileName, const QLineEdit* edit) const {
  // A frameless edit keeps a margin of 2 pixels on each side of its text.
  return ShortenPath(fileName, fontMetrics(), edit->width() - 4);
}

void TCodecWnd::SetInputFile(const QString& fileName) {
  InputName = fileName;
  Thread->SetInputFile(LocalName(fileName));
  ui.InputFileNameEdit->setText(ShortenForEdit(fileName, ui.InputFileNameEdit));
  ui.InputFileNameEdit->setToolTip(fileName);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(LocalName(fileName), error);
  // When the size can't be read, InputSize keeps its earlier value (0 on the single call from
  // Run), and ThreadProgress then shows no percentage.
  if (!error) {
    InputSize = static_cast<int32_t>(static_cast<uint32_t>(size));
    ui.InputFileSizeEdit->setText(SizeToText(InputSize));
  } else {
    ui.InputFileSizeEdit->setText(QCoreApplication::translate("TCodecWnd", SNoData));
  }
}

void TCodecWnd::SetOutputFile(const QString& fileName) {
  OutputName = fileName;
  Thread->SetOutputFile(LocalName(fileName));
  ui.OutputFileNameEdit->setText(ShortenForEdit(fileName, ui.OutputFileNameEdit));
  ui.OutputFileNameEdit->setToolTip(fileName);
}

void TCodecWnd::SetCode(TCode* code) {
  CurrentCode = code;
  Thread->SetCode(code);
  if (code == nullptr) return;
  const QString name = QString::fromStdString(code->GetFullName());
  ui.CodeNameLabel->setText(name);
  ui.CodeNameLabel->setToolTip(name);
}

void TCodecWnd::ResetStatistics() {
  // Elapsed time and speed count from this moment, not from the thread's start.
  StartTime = Clock();
  ui.ProgressBar->setValue(0);
  ui.SpeedLabel->setText(QCoreApplication::translate("TCodecWnd", SNoData));
  if (CurrentCode == nullptr) ui.CodeNameLabel->setText(QCoreApplication::translate("TCodecWnd", SNoData));
}

void TCodecWnd::FormShow() {
  // Started lets ThreadTerminate tell a launched run from a thread that is destroyed without ever
  // running.
  Started = true;
  Thread->Start();
}

bool TCodecWnd::FormCloseQuery() {
  // WaitFor serves the worker's pending notifications, so ThreadTerminate may run and accept the
  // dialog before this returns.
  Thread->Terminate();
  Thread->WaitFor();
  return true;
}

void TCodecWnd::ThreadTerminate(TThread& sender) {
  // The sender, not Thread: the event also comes while the window's destruction releases Thread.
  const auto& thread = static_cast<const TCustomCodecThread&>(sender);
  // A failed run is not judged: the user has seen its error.
  if (!thread.Encoding && Started && !Failed) {
    // A completed run that is not fully restored gets a warning, and a run stopped by Terminate
    // reports how far it got. A fully restored run shows nothing.
    if (thread.Completed && thread.Report.NotFullyRestored())
      MessageBox(this, QMessageBox::Warning, QCoreApplication::translate("TCodecWnd", SWarningCaption), NotFullyRestoredText(thread.Report));
    else if (!thread.Completed && thread.Terminated())
      MessageBox(this, QMessageBox::Information, QCoreApplication::translate("TCodecWnd", "Восстановление остановлено"),
                 StoppedDecodeText(thread.Report));
  }
  // accept ends the exec in Run, for encodings and failed runs as well.
  accept();
}

void TCodecWnd::ThreadError(TCustomCodecThread&, const Exception& error) {
  // Failed suppresses the judgement in the ThreadTerminate that follows.
  Failed = true;
  MessageBox(this, QMessageBox::Critical, QCoreApplication::translate("MiscUtils", SApplicationError),
             QString::fromStdString(error.Message()));
}

void TCodecWnd::ThreadCodeRead(TCustomCodecThread&, TCode& code) {
  ui.CodeNameLabel->setText(QString::fromStdString(code.GetFullName()));
}

void TCodecWnd::ThreadProgress(TCustomCodecThread&, int64_t processed) {
  const TDateTime now = Clock();
  ui.TimeElapsedLabel->setText(LongTimeToText(now - StartTime));
  // Progress arrives in bits. For example, 800000 bits after 2 whole seconds is 100000 bytes, or
  // 50000 bytes/s; with InputSize 300000 the remaining time is (300000 − 100000) / 50000 = 4 s.
  const int64_t seconds = WholeSecondsBetween(StartTime, now);
  if (seconds != 0) {
    const int64_t bytes = processed >> 3;
    const int64_t speed = bytes / seconds;
    ui.SpeedLabel->setText(SpeedToText(static_cast<double>(speed)));
    if (speed != 0) ui.TimeResumeLabel->setText(SecondsToText((InputSize - bytes) / speed));
  }
  // Compares bits with 8 × InputSize, widened to 64 bits first; a result of 100 or more is pinned
  // to 100.
  if (processed != 0 && InputSize != 0) {
    const double percent =
        static_cast<double>(processed) / static_cast<double>(8 * static_cast<int64_t>(InputSize)) * 100;
    ui.ProgressBar->setValue(percent >= 100 ? 100 : static_cast<int>(std::trunc(percent)));
  }
}

void TCodecWnd::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows come from the window system, such as a restore after minimising; only the
  // show from exec starts the thread.
  if (!event->spontaneous()) FormShow();
}

void TCodecWnd::closeEvent(QCloseEvent* event) {
  // The end event of the worker, served while waiting, ends the modal loop.
  if (FormCloseQuery())
    event->accept();
  else
    event->ignore();
}

void TCodecWnd::keyPressEvent(QKeyEvent* event) {
  // Only closing the window stops a job; Escape does not.
  if (event->key() == Qt::Key_Escape) {
    // Ignoring the key stops QDialog from calling reject, which here would close the window and
    // stop the job.
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Any reject goes through close, then closeEvent and FormCloseQuery, so the worker is stopped
// before the dialog ends.
void TCodecWnd::reject() { close(); }
