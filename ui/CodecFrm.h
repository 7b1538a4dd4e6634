// The modal window that runs one file encoding or decoding job on a codec thread and shows the
// code, the files, elapsed and remaining time, speed and progress. Closing it stops the job.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <vector>

#include <QDialog>
#include <QString>

#include "coding/CodeThreads.h"
#include "ui/ElapsedTime.h"
#include "ui_CodecFrm.h"

// Localisable texts of the module.
inline constexpr const char* SNoData = QT_TRANSLATE_NOOP("TCodecWnd", "<нет данных>");
// The warning after a decoding whose output may differ from what was encoded.
inline constexpr const char* SWarningCaption = QT_TRANSLATE_NOOP("TCodecWnd", "Предупреждение");
inline constexpr const char* SNotFullyRestored = QT_TRANSLATE_NOOP("TCodecWnd", "Файл восстановлен не полностью.");
inline constexpr const char* SRestoredBytes = QT_TRANSLATE_NOOP("TCodecWnd", "Восстановлено байт: %lld из %u.");
inline constexpr const char* STruncatedFile = QT_TRANSLATE_NOOP("TCodecWnd", "Закодированный файл обрезан: недостающая часть записана нулевыми байтами.");
inline constexpr const char* SCorrectedWords = QT_TRANSLATE_NOOP("TCodecWnd", "Исправлено слов: %lld (бит: %lld).");
inline constexpr const char* SBeyondWords = QT_TRANSLATE_NOOP("TCodecWnd", "Слов с неисправимыми ошибками: %lld — данные в них могут быть искажены.");
// A checked file whose checksums found bytes not restored: the ranges, then how many more.
inline constexpr const char* SDamagedBytes =
    QT_TRANSLATE_NOOP("TCodecWnd", "Контрольные суммы не сошлись: повреждены байты %1.");
inline constexpr const char* SMoreRanges = QT_TRANSLATE_NOOP("TCodecWnd", "%1 и ещё %2");

// The text of that warning, from the sizes and counts of the finished decoding run (counts that
// are zero left out), with the bytes that may be wrong and those the checksums found damaged.
QString NotFullyRestoredText(const TDecodeReport& report);
// The notice after a decoding the user stopped: how far it got and that no file was written.
QString StoppedDecodeText(const TDecodeReport& report);
// A count in the Russian form, digits grouped by spaces: 2 000 000.
QString GroupedNumber(int64_t value);
// "Контрольные суммы не сошлись: повреждены байты 131072–196607, …." with at most eight ranges.
QString DamagedBytesText(const std::vector<TByteRange>& ranges);

class TCodecWnd : public QDialog {
  Q_OBJECT

public:
  // Each runs the whole job modally and returns when the window has closed; the caller then
  // destroys the window, which closes both files. Errors opening the files propagate before the
  // window is shown.
  // With checksum the encoded file is a checked one (format 1.1).
  static std::unique_ptr<TCodecWnd> CreateEncoder(QWidget* owner, const QString& sourceFile,
                                                  const QString& encodedFile, TCode* code, bool checksum = false);
  static std::unique_ptr<TCodecWnd> CreateDecoder(QWidget* owner, const QString& encodedFile,
                                                  const QString& decodedFile);
  ~TCodecWnd() override;

  void SetInputFile(const QString& fileName);
  void SetOutputFile(const QString& fileName);
  void SetCode(TCode* code);
  void ResetStatistics();

  void FormShow();
  // Stops the worker and waits for it, serving its notifications meanwhile.
  bool FormCloseQuery();
  // Ends the modal loop; a decoding that ran to its end but left words beyond correction or met a
  // file cut short first says so in a warning, and a stopped decoding says how far it got, over
  // the window that still shows the job.
  void ThreadTerminate(TThread& sender);
  void ThreadError(TCustomCodecThread& sender, const Exception& error);
  void ThreadCodeRead(TCustomCodecThread& sender, TCode& code);
  void ThreadProgress(TCustomCodecThread& sender, int64_t processed);

  Ui::CodecWnd ui;
  std::unique_ptr<TFileCodecThread> Thread;
  TDateTime StartTime = 0;
  QString InputName;
  int32_t InputSize = 0;
  QString OutputName;
  TCode* CurrentCode = nullptr;
  // The window started the worker (a worker that never ran still ends with its end event), and
  // an error of the run was shown; the end is judged only after a run without one.
  bool Started = false;
  bool Failed = false;
  // The time of day; tests put a clock of their own here.
  std::function<TDateTime()> Clock = MonotonicNow;

protected:
  // Creates the form and the suspended thread with the window's handlers connected.
  TCodecWnd(QWidget* owner, bool encoding);

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

private:
  static std::unique_ptr<TCodecWnd> Run(std::unique_ptr<TCodecWnd> wnd, const QString& inputFile,
                                        const QString& outputFile, TCode* code, bool checksum = false);
  QString ShortenForEdit(const QString& fileName, const QLineEdit* edit) const;
};
