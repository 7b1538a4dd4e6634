// The image noise demonstration: a picture shown as loaded, as sent without coding through a
// binary symmetric channel, and as encoded with the current code, sent through the same channel
// and decoded. A worker redoes the picture row by row for each noise level chosen on the track
// bar; each bitmap has its own lock, taken by the worker row by row and by the paint handlers.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <QDialog>
#include <QImage>
#include <QString>

#include "coding/Code.h"
#include "demos/PictureLoader.h"
#include "platform/Threads.h"
#include "ui/FileDialog.h"
#include "ui_ImageDemoFrm.h"

class QLabel;
class QTimer;

// Localisable texts of the module.
inline constexpr const char* SNoiseProgress = QT_TRANSLATE_NOOP("TImageDemoWnd", "Наложение шумов завершено на %d%%");
inline constexpr const char* SNoiseDone = "Ok";
inline constexpr const char* SBitErrors = QT_TRANSLATE_NOOP("TImageDemoWnd", "Ошибки в битах: без кода %s %%, с кодом %s %%");
inline constexpr const char* SSavePicture = QT_TRANSLATE_NOOP("TImageDemoWnd", "&Сохранить изображение...");
inline constexpr const char* SSavePictureTitle = QT_TRANSLATE_NOOP("TImageDemoWnd", "Сохранить изображение");
inline constexpr const char* SSavePictureFilter = QT_TRANSLATE_NOOP("TImageDemoWnd", "Изображения PNG (*.png)|*.png");
inline constexpr const char* SSavePictureExt = "png";
inline constexpr const char* SSavePictureError = QT_TRANSLATE_NOOP("TImageDemoWnd", "Не удалось сохранить изображение в файл \"%s\": %s");

// ---- Locks and worker ----

// A lock that guards one bitmap and may own it.
class TBitmapCriticalSection : public TCriticalSection {
public:
  TBitmapCriticalSection(QImage* bitmap, bool ownsBitmap) : Bitmap(bitmap), OwnsBitmap(ownsBitmap) {}
  ~TBitmapCriticalSection() override {
    if (OwnsBitmap) delete Bitmap;
  }

  QImage* Bitmap;
  bool OwnsBitmap;
};

// One run over the picture: every row of the source is sent through the channel as it is into
// the noisy bitmap, and encoded, sent through the channel and decoded into the decoded bitmap.
class TNoiseThread : public TThread {
public:
  // Created suspended.
  TNoiseThread(TCode* code, int32_t noiseLevel, TBitmapCriticalSection* decoded,
               TBitmapCriticalSection* noisy, TBitmapCriticalSection* source);
  ~TNoiseThread() override;

  // Each setter does nothing during a run.
  void SetCode(TCode* code);
  void SetSource(TBitmapCriticalSection* lock);
  void SetNoisy(TBitmapCriticalSection* lock);
  void SetDecoded(TBitmapCriticalSection* lock);
  void SetNoiseLevel(int32_t level);

  uint8_t Percent = 0;
  const Exception* ReportedError = nullptr;
  std::atomic<bool> Busy{false};
  TBitmapCriticalSection* SourceLock = nullptr;
  TBitmapCriticalSection* NoisyLock = nullptr;
  TBitmapCriticalSection* DecodedLock = nullptr;
  std::function<void(TNoiseThread& sender, const Exception& error)> OnError;
  std::function<void(TNoiseThread& sender, uint8_t percent)> OnProgress;
  // 0: no noise; L >= 1: every bit sent flips with probability 1/L.
  int32_t NoiseLevel = 0;
  TCode* CurrentCode = nullptr;
  uint32_t ProgressInterval = 1000;
  // Over the rows done so far: the bits compared, and how many of them differ from the source in
  // the noisy and in the decoded bitmap. Read by the progress handler.
  int64_t ComparedBits = 0;
  int64_t NoisyBitErrors = 0;
  int64_t DecodedBitErrors = 0;
  // The millisecond tick counter; tests put a clock of their own here.
  std::function<uint32_t()> TickCounter = GetTickCount;

protected:
  void Execute() override;

private:
  void Report(uint8_t percent);
  void ReportError(const Exception& error);
  void CopySource();
  void NoiseRows();
};

// ---- Window ----

class TImageDemoWnd : public QDialog {
  Q_OBJECT

public:
  explicit TImageDemoWnd(QWidget* owner = nullptr);
  ~TImageDemoWnd() override;

  void SetCode(TCode* code);
  // Loads and crops the picture (never scaled) into all three bitmaps; a failure of the loader
  // propagates before anything changes.
  void LoadPicture(const QString& fileName);
  void RepaintAll();

  // The noise level of a track bar position: 0 at 0, otherwise 101 - position.
  int32_t NoiseLevelOf(int position) const;

  void FormCreate();
  void FormDestroy();
  void NoisyPaintBoxPaint();
  void SourcePaintBoxPaint();
  void DecodedPaintBoxPaint();
  void NoisyPaintBoxMouseDown(const QPoint& position);
  void NoisyPaintBoxMouseMove(const QPoint& position);
  void NoisyPaintBoxMouseUp();
  void NoiseLevelTrackBarChange();
  void Timer1Timer();
  void NoiseThreadProgress(TNoiseThread& sender, uint8_t percent);
  void NoiseThreadError(TNoiseThread& sender, const Exception& error);
  // The context menu of a box: its bitmap as a PNG file.
  void SavePicture(TBitmapCriticalSection& lock);
  // Stops a run in progress and waits for the worker, serving its reports meanwhile.
  void StopNoiseThread();

  // The level of the run shown, beside the track bar: "1/51 (p = 1,96 %)", or that there is none.
  static QString NoiseLevelText(int32_t level);
  // The name the save dialog proposes for a box's picture: beside the loaded picture, after it,
  // the code and what the box shows.
  QString ProposedPictureName(const TBitmapCriticalSection& lock) const;

  // The two panels of the status bar: the run's progress, and the bit error rates.
  QString StatusText() const;
  QString BitErrorText() const;

  Ui::ImageDemoWnd ui;
  QTimer* Timer1 = nullptr;
  QLabel* StatusPanel = nullptr;
  QLabel* BitErrorPanel = nullptr;
  TCode* CurrentCode = nullptr;
  QString PictureFile;
  std::unique_ptr<TBitmapCriticalSection> SourceLock, NoisyLock, DecodedLock;
  QPoint ViewOffset;
  QPoint DragPoint;
  bool Dragging = false;
  std::unique_ptr<TNoiseThread> NoiseThread;
  TFileDialog SavePictureDialog;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void PaintBox(QWidget* box, TBitmapCriticalSection& lock);
  TBitmapCriticalSection* LockOfBox(QObject* box);
  // Set while a handler called over by the worker runs: the worker waits for it, so it cannot be
  // destroyed meanwhile.
  bool InWorkerCall = false;
  bool Centred = false;
};

// Lets the main window open the demonstration: a picture that cannot be read ends the action
// before the window shows, and the window goes on every path.
void InstallImageDemo();
