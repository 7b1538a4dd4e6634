/*
 * Shows one picture three ways for a chosen noise level: as loaded, as sent without coding through
 * the channel, and as encoded, sent and decoded with the current code. A worker either copies the
 * source into the other two bitmaps (level 0) or, row by row, copies a source row under its lock,
 * flips bits of a copy, encodes the row, flips bits of the code, decodes it, and writes both
 * results back under the other two locks while counting bits that differ from the source. Progress
 * and errors reach the window through Synchronize, and the worker waits while the handlers run.
 * The window starts a fresh worker 500 ms after the track bar first moves, paints each box from
 * its bitmap under that bitmap's lock, scrolls all three boxes together when one is dragged, saves
 * a box as PNG, and stops the worker on close; InWorkerCall keeps the timer and the stop from
 * awaiting a worker that is waiting on a handler.
 */
#include "demos/ImageDemoFrm.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <vector>

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QBuffer>
#include <QFile>
#include <QTimer>

#include "platform/Streams.h"
#include "ui/ByteNoise.h"
#include "ui/DemoHooks.h"
#include "ui/DisplayTexts.h"
#include "ui/Forms.h"
#include "ui/HelpFrm.h"
#include "ui/Language.h"
#include "ui/MessageBoxes.h"

// ---- Worker ----

TNoiseThread::TNoiseThread(TCode* code, int32_t noiseLevel, TBitmapCriticalSection* decoded,
                           TBitmapCriticalSection* noisy, TBitmapCriticalSection* source)
    : TThread(true) {
  // Busy is still false here, so every setter takes effect.
  SetCode(code);
  SetNoiseLevel(noiseLevel);
  SetDecoded(decoded);
  SetNoisy(noisy);
  SetSource(source);
  ProgressInterval = 1000;
}

// Called first, so a running Execute ends before the locks and handlers it reads are destroyed.
TNoiseThread::~TNoiseThread() { StopAndWait(); }

void TNoiseThread::SetCode(TCode* code) {
  // Busy is true from the start of Execute until it returns, so a change asked for during a run is
  // dropped rather than applied halfway through it.
  if (!Busy) CurrentCode = code;
}

void TNoiseThread::SetSource(TBitmapCriticalSection* lock) {
  if (!Busy) SourceLock = lock;
}

void TNoiseThread::SetNoisy(TBitmapCriticalSection* lock) {
  if (!Busy) NoisyLock = lock;
}

void TNoiseThread::SetDecoded(TBitmapCriticalSection* lock) {
  if (!Busy) DecodedLock = lock;
}

void TNoiseThread::SetNoiseLevel(int32_t level) {
  if (!Busy) NoiseLevel = level;
}

void TNoiseThread::Execute() {
  // TIdle clears Busy on every way out of Execute, including an exception that none of the catches
  // below takes.
  Busy = true;
  struct TIdle {
    std::atomic<bool>& Busy;
    ~TIdle() { Busy = false; }
  } idle{Busy};
  // The locks are released on the way out, before the error is shown: its box repaints the window.
  try {
    // Level 0 means no channel at all: both bitmaps become exact copies and no coding runs.
    if (NoiseLevel == 0)
      CopySource();
    else
      NoiseRows();
  } catch (const Exception& error) {
    ReportError(error);
  } catch (const std::bad_alloc&) {
    // An allocation failure is reported as EOutOfMemory; any other standard exception is wrapped
    // with its what() text.
    ReportError(EOutOfMemory());
  } catch (const std::exception& error) {
    ReportError(Exception(error.what()));
  }
}

// Percent is a member because the synchronized call reads it on the window's side, where the bit
// counters are read too.
void TNoiseThread::Report(uint8_t percent) {
  Percent = percent;
  Synchronize([this] {
    if (OnProgress) OnProgress(*this, Percent);
  });
}

void TNoiseThread::ReportError(const Exception& error) {
  // The pointer refers to the caught exception, which lives only until the catch block ends; it is
  // cleared once the handler has returned.
  ReportedError = &error;
  Synchronize([this] {
    if (OnError) OnError(*this, *ReportedError);
  });
  ReportedError = nullptr;
}

void TNoiseThread::CopySource() {
  {
    // All three locks are held together, taken in the same order as in LoadPicture, so painting
    // never sees a half-finished copy.
    std::lock_guard source(*SourceLock), noisy(*NoisyLock), decoded(*DecodedLock);
    const QImage& picture = *SourceLock->Bitmap;
    *NoisyLock->Bitmap = picture.copy();
    *DecodedLock->Bitmap = picture.copy();
    // Three bytes per pixel and eight bits a byte; for example a 100×50 picture compares
    // 100·3·8·50 = 120000 bits, and the 64-bit product keeps large pictures from overflowing int.
    ComparedBits = int64_t{picture.width()} * 3 * 8 * picture.height();
    NoisyBitErrors = DecodedBitErrors = 0;
  }
  Report(100);
}

namespace {
// Counts the bits in which two buffers differ: bytes 0x0F and 0x03 give 0x0C after XOR, so 2 bits;
// a count of 0 gives 0.
int64_t DifferentBits(const uint8_t* a, const uint8_t* b, int count) {
  int64_t bits = 0;
  for (int i = 0; i < count; ++i) bits += std::popcount(static_cast<unsigned>(a[i] ^ b[i]));
  return bits;
}
}  // namespace

void TNoiseThread::NoiseRows() {
  int width, height;
  {
    std::lock_guard source(*SourceLock);
    width = SourceLock->Bitmap->width();
    height = SourceLock->Bitmap->height();
  }
  RandomizeNoise();
  // Counters start from zero, so the rates shown describe this run only; Report(0) shows 0 % at
  // once.
  ComparedBits = NoisyBitErrors = DecodedBitErrors = 0;
  Report(0);
  // Unsigned subtraction at the check below still gives the elapsed time when the tick counter
  // wraps around.
  uint32_t lastReport = TickCounter();
  // Only the first 3·width bytes of each scan line are used, which skips any padding at the end of
  // a line.
  const int rowBytes = 3 * width;
  TMemoryStream plain, coded, decoded;
  std::vector<uint8_t> sourceRow(static_cast<size_t>(rowBytes)), noisyRow(sourceRow.size());
  // Terminated is checked once per row, so a stop takes effect only after the row in progress.
  for (int y = 0; y < height && !Terminated(); ++y) {
    // The row is copied under its lock and coded unlocked, so painting never waits for a code.
    {
      std::lock_guard source(*SourceLock);
      std::memcpy(sourceRow.data(), SourceLock->Bitmap->constScanLine(y), sourceRow.size());
    }
    // The uncoded channel: each source byte passes through the same NoiseByte as the coded bytes
    // do below.
    for (size_t i = 0; i < sourceRow.size(); ++i) noisyRow[i] = NoiseByte(sourceRow[i], NoiseLevel);

    // Each row is a stream of its own: its last information word is filled with zero bits, its
    // code words with zero bits to whole 32-bit groups, and the channel hits the filling too.
    plain.Clear();
    plain.WriteBuffer(sourceRow.data(), rowBytes);
    plain.SetPosition(0);
    coded.Clear();
    EncodeStream(&plain, &coded, CurrentCode);
    uint8_t* codedBytes = coded.Memory();
    const int64_t codedSize = coded.Size();
    for (int64_t i = 0; i < codedSize; ++i) codedBytes[i] = NoiseByte(codedBytes[i], NoiseLevel);
    coded.SetPosition(0);
    decoded.Clear();
    DecodeStream(&coded, &decoded, CurrentCode);
    // A decoded row shorter than the source row is an error; a longer one, from the zero filling,
    // is cut to rowBytes by the copy below.
    if (decoded.Size() < rowBytes) throw ERangeError();
    const uint8_t* decodedRow = decoded.Memory();
    {
      std::lock_guard noisy(*NoisyLock), decodedLock(*DecodedLock);
      std::memcpy(NoisyLock->Bitmap->scanLine(y), noisyRow.data(), noisyRow.size());
      std::memcpy(DecodedLock->Bitmap->scanLine(y), decodedRow, static_cast<size_t>(rowBytes));
    }

    // A row is counted only once it is finished, so a stopped run gives rates over whole rows.
    ComparedBits += int64_t{rowBytes} * 8;
    NoisyBitErrors += DifferentBits(sourceRow.data(), noisyRow.data(), rowBytes);
    DecodedBitErrors += DifferentBits(sourceRow.data(), decodedRow, rowBytes);
    const uint32_t now = TickCounter();
    if (now - lastReport >= ProgressInterval) {
      // The 64-bit product keeps y·100 from overflowing; for example row index 49 of 200 gives
      // 50·100/200 = 25 %.
      Report(static_cast<uint8_t>(int64_t{y + 1} * 100 / height));
      lastReport = now;
    }
  }
  // A stopped run sends no final report, so the panel keeps the last percentage shown.
  if (!Terminated()) Report(100);
}

// ---- Window ----

TImageDemoWnd::TImageDemoWnd(QWidget* owner) : QDialog(owner) {
  ui.setupUi(this);
  SetHelpPage(*this, QStringLiteral("demo.html"));
  setFont(FormFont());
  setFixedSize(size());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  for (QLabel* label : {ui.Label1, ui.Label2, ui.Label3, ui.Label4}) label->adjustSize();

  StatusPanel = new QLabel(ui.StatusBar);
  StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
  StatusPanel->setFixedWidth(220);
  BitErrorPanel = new QLabel(ui.StatusBar);
  BitErrorPanel->setObjectName(QStringLiteral("BitErrorPanel"));
  // Sunken panels, so the two texts read as separate fields.
  for (QLabel* panel : {StatusPanel, BitErrorPanel}) {
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setIndent(3);
  }
  ui.StatusBar->addWidget(StatusPanel);
  // The bit error panel takes all the width the fixed 220-pixel progress panel leaves.
  ui.StatusBar->addWidget(BitErrorPanel, 1);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(500);
  Timer1->setSingleShot(false);
  connect(Timer1, &QTimer::timeout, this, &TImageDemoWnd::Timer1Timer);
  connect(ui.NoiseLevelTrackBar, &QSlider::valueChanged, this, &TImageDemoWnd::NoiseLevelTrackBarChange);

  // The filter sends the three boxes' painting, mouse and context menu events to eventFilter.
  for (QWidget* box : {ui.NoisyPaintBox, ui.SourcePaintBox, ui.DecodedPaintBox}) {
    box->installEventFilter(this);
    box->setContextMenuPolicy(Qt::DefaultContextMenu);
  }

  SavePictureDialog.Kind = TFileDialog::Save;
  SavePictureDialog.Title = tr(SSavePictureTitle);
  SavePictureDialog.Filter = tr(SSavePictureFilter);
  SavePictureDialog.DefaultExt = QString::fromUtf8(SSavePictureExt);
  SavePictureDialog.OverwritePrompt = true;

  FormCreate();
}

TImageDemoWnd::~TImageDemoWnd() { FormDestroy(); }

void TImageDemoWnd::FormCreate() {
  // Each lock owns its image and deletes it with itself; the 0×0 start means a paint before
  // loading draws nothing.
  SourceLock = std::make_unique<TBitmapCriticalSection>(new QImage(0, 0, QImage::Format_RGB888), true);
  NoisyLock = std::make_unique<TBitmapCriticalSection>(new QImage(SourceLock->Bitmap->copy()), true);
  DecodedLock = std::make_unique<TBitmapCriticalSection>(new QImage(SourceLock->Bitmap->copy()), true);
}

void TImageDemoWnd::FormDestroy() {
  // Stopped first, so no new worker can start while the window is torn down.
  Timer1->stop();
  // The worker's last reports still reach this window while it is awaited.
  NoiseThread.reset();
  // The locks go only after the worker, which holds raw pointers to them, has been destroyed.
  SourceLock.reset();
  NoisyLock.reset();
  DecodedLock.reset();
}

// Used from the next run on; a running worker keeps the pointer it was given.
void TImageDemoWnd::SetCode(TCode* code) { CurrentCode = code; }

void TImageDemoWnd::LoadPicture(const QString& fileName) {
  const QSize boxSize = ui.SourcePaintBox->size();
  const QImage picture = LoadPictureFile(fileName, boxSize);
  {
    std::lock_guard source(*SourceLock), noisy(*NoisyLock), decoded(*DecodedLock);
    // For example an 800×600 picture in a 320×240 box keeps its top-left 320×240 part.
    const QSize size = picture.size().boundedTo(boxSize);
    // Cropped at the right and the bottom, never scaled.
    *SourceLock->Bitmap = picture.copy(QRect(QPoint(0, 0), size)).convertToFormat(QImage::Format_RGB888);
    // The offset is reset, since an offset left from dragging an earlier picture could push a
    // smaller one out of view.
    ViewOffset = QPoint(0, 0);
    *NoisyLock->Bitmap = SourceLock->Bitmap->copy();
    *DecodedLock->Bitmap = SourceLock->Bitmap->copy();
    PictureFile = fileName;
    // All three bitmaps now equal the source, so the label says there is no noise.
    ui.NoiseLevelLabel->setText(NoiseLevelText(0));
    setWindowTitle(ShortenPath(fileName, fontMetrics(), width()));
    RepaintAll();
  }
}

void TImageDemoWnd::RepaintAll() {
  ui.SourcePaintBox->repaint();
  ui.DecodedPaintBox->repaint();
  ui.NoisyPaintBox->repaint();
}

int32_t TImageDemoWnd::NoiseLevelOf(int position) const {
  // The level is maximum − position + 2; with a maximum of 100, position 1 gives 101 and position
  // 100 gives 2.
  return position == 0 ? 0 : ui.NoiseLevelTrackBar->maximum() - position + 2;
}

void TImageDemoWnd::PaintBox(QWidget* box, TBitmapCriticalSection& lock) {
  // The rest of the box shows the window's background.
  QPainter painter(box);
  // Held while drawing, so the worker cannot write a row into the bitmap mid-paint.
  std::lock_guard guard(lock);
  // All three boxes use the same offset, so they scroll together.
  painter.drawImage(ViewOffset, *lock.Bitmap);
}

void TImageDemoWnd::NoisyPaintBoxPaint() { PaintBox(ui.NoisyPaintBox, *NoisyLock); }

void TImageDemoWnd::SourcePaintBoxPaint() { PaintBox(ui.SourcePaintBox, *SourceLock); }

void TImageDemoWnd::DecodedPaintBoxPaint() { PaintBox(ui.DecodedPaintBox, *DecodedLock); }

void TImageDemoWnd::NoisyPaintBoxMouseDown(const QPoint& position) {
  // Any of the three boxes starts a drag, since eventFilter sends each box's presses here.
  DragPoint = position;
  Dragging = true;
}

void TImageDemoWnd::NoisyPaintBoxMouseMove(const QPoint& position) {
  if (!Dragging) return;
  // The offset moved by the mouse's travel: offset (0,0), dragging from (50,50) to (40,45) gives
  // (-10,-5).
  const QPoint moved = ViewOffset - DragPoint + position;
  QSize picture;
  {
    std::lock_guard noisy(*NoisyLock);
    picture = NoisyLock->Bitmap->size();
  }
  // Only left or up from the corner, and only while the picture still covers the box.
  if (moved.x() <= 0 && picture.width() > ui.NoisyPaintBox->width() - moved.x()) ViewOffset.setX(moved.x());
  if (moved.y() <= 0 && picture.height() > ui.NoisyPaintBox->height() - moved.y()) ViewOffset.setY(moved.y());
  // Updated even when a move is refused, so each move uses only the travel since the last event.
  DragPoint = position;
  RepaintAll();
}

void TImageDemoWnd::NoisyPaintBoxMouseUp() { Dragging = false; }

void TImageDemoWnd::NoiseLevelTrackBarChange() {
  // An active timer keeps its interval: the run starts 500 ms after the first change of a series.
  if (!Timer1->isActive()) Timer1->start();
}

void TImageDemoWnd::Timer1Timer() {
  // A worker waiting for one of its handlers cannot be awaited from inside that handler (its
  // message box runs the event loop); the run starts once the handler has returned.
  if (InWorkerCall) return;
  // Resetting the old worker waits for it before the new one is made.
  Timer1->stop();
  NoiseThread.reset();
  // The level is set after construction because a worker built with another level still accepts
  // SetNoiseLevel while Busy is false.
  NoiseThread = std::make_unique<TNoiseThread>(CurrentCode, 0, DecodedLock.get(), NoisyLock.get(), SourceLock.get());
  NoiseThread->OnProgress = [this](TNoiseThread& sender, uint8_t percent) { NoiseThreadProgress(sender, percent); };
  NoiseThread->OnError = [this](TNoiseThread& sender, const Exception& error) { NoiseThreadError(sender, error); };
  NoiseThread->SetNoiseLevel(NoiseLevelOf(ui.NoiseLevelTrackBar->value()));
  ui.NoiseLevelLabel->setText(NoiseLevelText(NoiseThread->NoiseLevel));
  NoiseThread->Start();
}

namespace {
// Marks the window as serving a call of its worker for as long as the handler runs.
class TWorkerCall {
public:
  // The old value is restored rather than cleared, so a handler nested in another keeps the flag
  // set for the outer one.
  explicit TWorkerCall(bool& flag) : FFlag(flag), FOld(flag) { FFlag = true; }
  ~TWorkerCall() { FFlag = FOld; }

private:
  bool& FFlag;
  bool FOld;
};

QString Percentage(int64_t part, int64_t whole) {
  // Uses the window's locale, so the decimal separator follows the language; callers must pass a
  // nonzero whole.
  return WindowLocale().toString(100.0 * static_cast<double>(part) / static_cast<double>(whole), 'f', 2);
}
}  // namespace

void TImageDemoWnd::NoiseThreadProgress(TNoiseThread& sender, uint8_t percent) {
  TWorkerCall call(InWorkerCall);
  StatusPanel->setText(QString::fromStdString(Format(tr(SNoiseProgress).toUtf8().constData(), percent)));
  // At 100 the progress text is replaced by the done text.
  if (percent == 100) StatusPanel->setText(QString::fromUtf8(SNoiseDone));
  // Before the first row ComparedBits is 0, and the percentage would divide by zero.
  if (sender.ComparedBits > 0)
    BitErrorPanel->setText(QString::fromStdString(
        Format(tr(SBitErrors).toUtf8().constData(), Percentage(sender.NoisyBitErrors, sender.ComparedBits).toUtf8().constData(),
               Percentage(sender.DecodedBitErrors, sender.ComparedBits).toUtf8().constData())));
  else
    BitErrorPanel->clear();
  RepaintAll();
}

void TImageDemoWnd::NoiseThreadError(TNoiseThread&, const Exception& error) {
  TWorkerCall call(InWorkerCall);
  MessageBox(nullptr, QMessageBox::Critical, QCoreApplication::translate("MiscUtils", SApplicationError),
             QString::fromStdString(error.Message()));
}

QString TImageDemoWnd::NoiseLevelText(int32_t level) {
  if (level == 0) return tr("Без шума");
  // For level 51 this gives "1/51 (p = 1,96 %)" in a locale with a decimal comma, as 100·1/51 ≈
  // 1.96.
  return tr("%1/%2 (p = %3 %)").arg(1).arg(level).arg(Percentage(1, level));
}

QString TImageDemoWnd::ProposedPictureName(const TBitmapCriticalSection& lock) const {
  QString shown;
  // The box is identified by which lock it was handed, compared by address.
  if (&lock == NoisyLock.get())
    shown = tr("с шумом");
  else if (&lock == DecodedLock.get())
    shown = tr("декодированное");
  else
    shown = tr("оригинал");
  const QFileInfo picture(PictureFile);
  QString name = picture.completeBaseName();
  if (CurrentCode != nullptr) name += QStringLiteral(" ") + QString::fromStdString(CurrentCode->GetFullName());
  name += QStringLiteral(" ") + shown + QStringLiteral(".png");
  // Characters that some file systems refuse in a name.
  for (QChar& c : name)
    if (QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
  // The proposed file goes in the loaded picture's folder.
  return picture.dir().filePath(name);
}

void TImageDemoWnd::SavePicture(TBitmapCriticalSection& lock) {
  SavePictureDialog.FileName = ProposedPictureName(lock);
  if (!SavePictureDialog.Execute(this)) return;
  const QString fileName = SavePictureDialog.FileName;
  QImage picture;
  {
    std::lock_guard guard(lock);
    // Only the copy is made under the lock, so the worker is not held up while the PNG is encoded
    // and written.
    picture = lock.Bitmap->copy();
  }
  // Checked, written under a temporary name and renamed when complete, so a failed save leaves no
  // torn file and a device or a pipe at the name is refused.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  QString reason;
  if (!writer.write(picture)) {
    reason = writer.errorString();
  } else {
    try {
      SaveFileReplacing(QFile::encodeName(fileName).toStdString(), bytes.constData(), bytes.size());
    } catch (const Exception& error) {
      reason = QString::fromStdString(error.Message());
    }
  }
  if (!reason.isEmpty())
    MessageBox(this, QMessageBox::Critical, QCoreApplication::translate("MiscUtils", SApplicationError),
               QString::fromStdString(
                   Format(tr(SSavePictureError).toUtf8().constData(), fileName.toUtf8().constData(), reason.toUtf8().constData())));
}

void TImageDemoWnd::StopNoiseThread() {
  // Inside a handler the worker is waiting on that handler, so waiting for the worker here could
  // not finish; the worker is left running and is awaited when destroyed.
  if (NoiseThread == nullptr || InWorkerCall) return;
  NoiseThread->Terminate();
  NoiseThread->WaitFor();
}

QString TImageDemoWnd::StatusText() const { return StatusPanel->text(); }

QString TImageDemoWnd::BitErrorText() const { return BitErrorPanel->text(); }

TBitmapCriticalSection* TImageDemoWnd::LockOfBox(QObject* box) {
  if (box == ui.NoisyPaintBox) return NoisyLock.get();
  if (box == ui.SourcePaintBox) return SourceLock.get();
  if (box == ui.DecodedPaintBox) return DecodedLock.get();
  return nullptr;
}

bool TImageDemoWnd::eventFilter(QObject* watched, QEvent* event) {
  TBitmapCriticalSection* lock = LockOfBox(watched);
  // Objects other than the three boxes go to the base class.
  if (lock == nullptr) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Paint:
      if (watched == ui.NoisyPaintBox)
        NoisyPaintBoxPaint();
      else if (watched == ui.SourcePaintBox)
        SourcePaintBoxPaint();
      else
        DecodedPaintBoxPaint();
      // Returning true suppresses the box's own painting, since the picture has just been drawn.
      return true;
    case QEvent::MouseButtonPress:
      NoisyPaintBoxMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
      // Mouse events also reach the box itself, since false is returned.
      return false;
    case QEvent::MouseMove:
      NoisyPaintBoxMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
      return false;
    case QEvent::MouseButtonRelease:
      NoisyPaintBoxMouseUp();
      return false;
    case QEvent::ContextMenu: {
      QMenu menu(this);
      QAction* save = menu.addAction(tr(SSavePicture));
      // Saves the bitmap of the box that was clicked, which may be any of the three.
      if (menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos()) == save) SavePicture(*lock);
      return true;
    }
    default:
      return QDialog::eventFilter(watched, event);
  }
}

void TImageDemoWnd::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centring happens on the first show only; later shows keep where the user moved the window.
  if (Centred) return;
  Centred = true;
  // Centred on the desktop, not over the main window.
  CentreOnDesktop(*this);
}

void TImageDemoWnd::closeEvent(QCloseEvent* event) {
  // The timer is stopped first, so no new run starts after the stop.
  Timer1->stop();
  StopNoiseThread();
  event->accept();
}

void TImageDemoWnd::reject() {
  // Escape closes the window as its close button does, stopping the run.
  if (close()) QDialog::reject();
}

void InstallImageDemo() {
  SetImageDemoHook([](QWidget* owner, const QString& picture, TCode* code) {
    // The unique pointer destroys the window when the lambda leaves, including when LoadPicture
    // throws before exec.
    const auto wnd = std::make_unique<TImageDemoWnd>(owner);
    wnd->LoadPicture(picture);
    wnd->SetCode(code);
    wnd->exec();
  });
}
