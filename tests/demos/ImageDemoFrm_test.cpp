// The image noise demonstration: its form, the picture loader with its refusals, cropping and
// dragging, runs at the ends of the noise scale with real codes, stopping and failing runs, the
// worker's reports, saving a picture, and the main window's action around it.
#include "UiTestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QLabel>
#include <QStatusBar>

#include "DialogTestSupport.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "demos/ImageDemoFrm.h"
#include "ui/DisplayTexts.h"
#include "ui/MainFrm.h"
#include "ui/PicturePreview.h"

namespace {

// Identity on 8-bit words; it can be made slow, and made to fail after a number of words.
class TProbeCode : public TCode {
public:
  TProbeCode() : TCode(nullptr) {}
  int GetInfoLength() override { return 8; }
  int GetCodeLength() override { return 8; }
  void Encode(const TWord& information, TWord& codeWord) override {
    if (Delay.count() > 0) std::this_thread::sleep_for(Delay);
    const int words = ++Words;
    if (FailAfter >= 0 && words > FailAfter) throw ECode("Сбой кодера на тестовом слове");
    codeWord.Assign(information);
  }
  void Decode(const TWord& received, TWord& information) override { information.Assign(received); }

  std::chrono::microseconds Delay{0};
  std::atomic<int> FailAfter{-1};
  std::atomic<int> Words{0};
};

// Another code's words, with a gate in Decode: the worker waits there, in the middle of a row,
// until the test opens it.
class TGatedCode : public TCode {
public:
  explicit TGatedCode(TCode& inner) : TCode(nullptr), Inner(inner) {}
  int GetInfoLength() override { return Inner.GetInfoLength(); }
  int GetCodeLength() override { return Inner.GetCodeLength(); }
  void Encode(const TWord& information, TWord& codeWord) override { Inner.Encode(information, codeWord); }
  void Decode(const TWord& received, TWord& information) override {
    std::unique_lock lock(Mutex);
    Entered = true;
    Opened.wait(lock, [this] { return Open; });
    lock.unlock();
    Inner.Decode(received, information);
  }
  void Release() {
    {
      std::lock_guard lock(Mutex);
      Open = true;
    }
    Opened.notify_all();
  }

  TCode& Inner;
  std::atomic<bool> Entered{false};

private:
  std::mutex Mutex;
  std::condition_variable Opened;
  bool Open = false;
};

// A picture with gradients, edges and flat areas, so JPEG keeps detail and rows differ.
QImage DrawnPicture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.setPixel(x, y, qRgb((x * 255) / width, (y * 255) / height, ((x / 16 + y / 16) % 2) * 200 + 20));
  return picture;
}

QByteArray RowBytes(const QImage& image, int y) {
  return QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)), 3 * image.width());
}

int64_t DifferentBits(const QImage& a, const QImage& b) {
  int64_t bits = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QByteArray ra = RowBytes(a, y), rb = RowBytes(b, y);
    for (int i = 0; i < ra.size(); ++i) bits += std::popcount(static_cast<unsigned>(uint8_t(ra[i] ^ rb[i])));
  }
  return bits;
}

QImage Bitmap(TBitmapCriticalSection* lock) {
  std::lock_guard guard(*lock);
  return lock->Bitmap->copy();
}

// Shows the window with the code and the picture; returns the loaded picture.
QImage Open(TImageDemoWnd& wnd, TCode* code, const QString& file) {
  wnd.SetCode(code);
  wnd.show();
  wnd.LoadPicture(file);
  return Bitmap(wnd.SourceLock.get());
}

// Sets the track bar and fires the timer at once; waits for the run to end.
void RunAt(TImageDemoWnd& wnd, int position) {
  wnd.ui.NoiseLevelTrackBar->setValue(position);
  wnd.Timer1Timer();
  QTRY_VERIFY_WITH_TIMEOUT(wnd.NoiseThread->Finished(), 60000);
}

void Answer(TFileDialog& dialog, const QString& fileName) {
  dialog.OnExecute = [fileName](TFileDialog& self) {
    self.FileName = fileName;
    return true;
  };
}

QByteArray Patched(QByteArray bytes, qsizetype at, std::initializer_list<uint8_t> values) {
  for (uint8_t value : values) bytes[at++] = static_cast<char>(value);
  return bytes;
}

}  // namespace

class TImageDemoFrmTest : public QObject {
  Q_OBJECT

  QTemporaryDir Dir;
  QString LargeBmp, LargeJpeg, SmallJpeg, SmallPng;

  QString Path(const QString& name) const { return Dir.filePath(name); }
  void Write(const QString& name, const QByteArray& bytes) {
    QFile file(Path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  static QByteArray Read(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

private slots:
  void initTestCase() {
    QVERIFY(Dir.isValid());
    InitializePictureLoader();
    InstallImageDemo();
    LargeBmp = Path("large picture.bmp");
    LargeJpeg = Path("large.jpg");
    SmallJpeg = Path("small.JPEG");
    QVERIFY(DrawnPicture(800, 600).save(LargeBmp, "bmp"));
    QVERIFY(DrawnPicture(800, 600).save(LargeJpeg, "jpeg", 90));
    QVERIFY(DrawnPicture(100, 50).save(SmallJpeg, "jpeg", 90));
    SmallPng = Path("small.png");
    QVERIFY(DrawnPicture(120, 40).save(SmallPng, "png"));
  }
  void cleanupTestCase() { FinalizePictureLoader(); }

  void FormAsDesigned() {
    TImageDemoWnd wnd;
    QCOMPARE(wnd.size(), QSize(660, 473));
    QCOMPARE(wnd.windowTitle(), QStringLiteral("ImageDemoWnd"));
    const struct {
      QWidget* Box;
      QRect Place;
    } boxes[] = {{wnd.ui.NoisyPaintBox, {9, 88, 209, 353}},
                 {wnd.ui.SourcePaintBox, {225, 88, 209, 353}},
                 {wnd.ui.DecodedPaintBox, {441, 88, 209, 353}}};
    for (const auto& box : boxes) QCOMPARE(box.Box->geometry(), box.Place);
    const struct {
      QLabel* Label;
      QPoint Place;
      const char* Text;
    } labels[] = {{wnd.ui.Label1, {8, 16}, "Уровень шумов:"},
                  {wnd.ui.Label2, {8, 72}, "Изображение с шумом:"},
                  {wnd.ui.Label3, {224, 72}, "Оригинальное изображение:"},
                  {wnd.ui.Label4, {440, 72}, "Декодированное изображение:"}};
    for (const auto& label : labels) {
      QCOMPARE(label.Label->pos(), label.Place);
      QCOMPARE(label.Label->text(), QString::fromUtf8(label.Text));
    }
    QSlider* bar = wnd.ui.NoiseLevelTrackBar;
    QCOMPARE(bar->geometry(), QRect(17, 33, 417, 33));
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 99);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(wnd.ui.StatusBar->geometry(), QRect(0, 454, 660, 19));
    QCOMPARE(wnd.Timer1->interval(), 500);
    QVERIFY(!wnd.Timer1->isActive());
    QCOMPARE(wnd.StatusText(), QString());
    QCOMPARE(wnd.BitErrorText(), QString());
    VerifyTextsFit(wnd);

    // Both panels show their longest texts whole, inside the status bar.
    wnd.show();
    wnd.StatusPanel->setText(QString::fromStdString(Format(SNoiseProgress, 100)));
    wnd.BitErrorPanel->setText(QString::fromStdString(Format(SBitErrors, "100,00", "100,00")));
    QCoreApplication::processEvents();
    for (QLabel* panel : {wnd.StatusPanel, wnd.BitErrorPanel}) {
      QVERIFY2(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(panel->text()),
               qPrintable(panel->text()));
      QVERIFY(wnd.ui.StatusBar->rect().contains(panel->geometry()));
    }
  }

  void PositionsGiveTheNoiseLevels() {
    TImageDemoWnd wnd;
    const int table[][2] = {{0, 0}, {1, 100}, {50, 51}, {90, 11}, {95, 6}, {99, 2}};
    for (const auto& row : table) QCOMPARE(wnd.NoiseLevelOf(row[0]), row[1]);
  }

  // A larger picture is cut at the right and the bottom, a smaller one keeps its size; every box
  // shows the same picture at first, and a drag never moves it.
  void PicturesAreCroppedNotScaled() {
    const QImage large = QImage(LargeBmp).convertToFormat(QImage::Format_RGB888);
    const QImage small = QImage(SmallJpeg).convertToFormat(QImage::Format_RGB888);
    const struct {
      QString File;
      QImage Expected;
    } cases[] = {{LargeBmp, large.copy(0, 0, 209, 353)},
                 {LargeJpeg, QImage(LargeJpeg).convertToFormat(QImage::Format_RGB888).copy(0, 0, 209, 353)},
                 {SmallJpeg, small},
                 {SmallPng, QImage(SmallPng).convertToFormat(QImage::Format_RGB888)}};
    for (const auto& c : cases) {
      TImageDemoWnd wnd;
      wnd.show();
      wnd.LoadPicture(c.File);
      QCOMPARE(Bitmap(wnd.SourceLock.get()), c.Expected);
      QCOMPARE(Bitmap(wnd.NoisyLock.get()), c.Expected);
      QCOMPARE(Bitmap(wnd.DecodedLock.get()), c.Expected);
      QCOMPARE(wnd.PictureFile, c.File);
      QCOMPARE(wnd.windowTitle(), ShortenPath(c.File, wnd.fontMetrics(), wnd.width()));
      QVERIFY(wnd.windowTitle().endsWith(QFileInfo(c.File).fileName()));
      QCOMPARE(wnd.StatusText(), QString());

      for (QWidget* box : {wnd.ui.NoisyPaintBox, wnd.ui.DecodedPaintBox}) {
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(150, 300));
        QTest::mouseMove(box, QPoint(20, 10));
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(wnd.ViewOffset, QPoint(0, 0));
      }
      QVERIFY(!wnd.Dragging);
    }
  }

  // The drag rule itself: a bitmap wider than its box follows the mouse to the left, never past
  // the point where it would stop covering the box, and never right of the corner.
  void DragMovesOnlyAPictureLargerThanTheBox() {
    TImageDemoWnd wnd;
    *wnd.NoisyLock->Bitmap = QImage(300, 353, QImage::Format_RGB888);
    wnd.NoisyPaintBoxMouseDown(QPoint(100, 100));
    wnd.NoisyPaintBoxMouseMove(QPoint(60, 50));
    QCOMPARE(wnd.ViewOffset, QPoint(-40, 0));
    wnd.NoisyPaintBoxMouseMove(QPoint(0, 50));
    QCOMPARE(wnd.ViewOffset, QPoint(-40, 0));  // -100 would uncover the box's right edge
    wnd.NoisyPaintBoxMouseMove(QPoint(90, 50));
    QCOMPARE(wnd.ViewOffset, QPoint(-40, 0));  // +50 would go right of the corner
    wnd.NoisyPaintBoxMouseUp();
    wnd.NoisyPaintBoxMouseMove(QPoint(40, 50));
    QCOMPARE(wnd.ViewOffset, QPoint(-40, 0));
  }

  void ZeroNoiseCopiesTheLoadedPicture() {
    TImageDemoWnd wnd;
    TProbeCode code;
    const QImage source = Open(wnd, &code, LargeJpeg);
    RunAt(wnd, 99);
    QVERIFY(Bitmap(wnd.NoisyLock.get()) != source);
    RunAt(wnd, 0);
    QCOMPARE(Bitmap(wnd.NoisyLock.get()), source);
    QCOMPARE(Bitmap(wnd.DecodedLock.get()), source);
    QCOMPARE(wnd.StatusText(), QStringLiteral("Ok"));
    QCOMPARE(wnd.BitErrorText(), QStringLiteral("Ошибки в битах: без кода 0,00 %, с кодом 0,00 %"));
  }

  // BCH(15,5) corrects three errors in fifteen bits: at 1 % noise almost no word gets more.
  void TheCodeCorrectsMostOfTheNoise_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("JPEG") << LargeJpeg;
    QTest::newRow("BMP") << LargeBmp;
  }
  void TheCodeCorrectsMostOfTheNoise() {
    QFETCH(QString, file);
    TMessageBoxRecorder boxes;
    std::unique_ptr<TCode> code(CodeList->ClassAt(0)->CreateCode(nullptr));
    QCOMPARE(QString::fromStdString(code->GetFullName()), QStringLiteral("БЧХ(5, 15)"));
    TImageDemoWnd wnd;
    Open(wnd, code.get(), file);
    RunAt(wnd, 1);
    QVERIFY(boxes.Boxes.empty());
    QCOMPARE(wnd.StatusText(), QStringLiteral("Ok"));
    const QImage source = Bitmap(wnd.SourceLock.get());
    const int64_t bits = int64_t{source.width()} * 3 * 8 * source.height();
    const int64_t noisy = DifferentBits(source, Bitmap(wnd.NoisyLock.get()));
    const int64_t decoded = DifferentBits(source, Bitmap(wnd.DecodedLock.get()));
    QVERIFY2(noisy > bits / 200 && noisy < bits / 50, qPrintable(QString::number(noisy)));
    QVERIFY2(decoded * 20 < noisy, qPrintable(QStringLiteral("%1 of %2").arg(decoded).arg(noisy)));
    const auto percent = [bits](int64_t n) {
      return QString::number(100.0 * static_cast<double>(n) / static_cast<double>(bits), 'f', 2).replace('.', ',');
    };
    QCOMPARE(wnd.BitErrorText(), QStringLiteral("Ошибки в битах: без кода %1 %, с кодом %2 %")
                                     .arg(percent(noisy), percent(decoded)));
  }

  void EveryRegisteredCodeRunsAWholePicture() {
    TMessageBoxRecorder boxes;
    TImageDemoWnd wnd;
    wnd.show();
    wnd.LoadPicture(LargeBmp);
    const QImage source = Bitmap(wnd.SourceLock.get());
    // Every registered code, then interleaved codes of an odd depth over the other families.
    std::vector<std::unique_ptr<TCode>> codes;
    for (int i = 0; i < CodeList->Count(); ++i) codes.emplace_back(CodeList->ClassAt(i)->CreateCode(nullptr));
    for (int i = 0; i < CodeList->Count(); ++i) {
      if (CodeList->ClassAt(i) == &TInterleavedCode::Class()) continue;
      auto interleaved = std::make_unique<TInterleavedCode>(nullptr);
      interleaved->SetParts(7, std::unique_ptr<TCode>(CodeList->ClassAt(i)->CreateCode(nullptr)));
      codes.push_back(std::move(interleaved));
    }
    for (const std::unique_ptr<TCode>& code : codes) {
      const QByteArray name = QByteArray::fromStdString(code->GetFullName());
      wnd.SetCode(code.get());
      RunAt(wnd, 50);
      QVERIFY2(boxes.Boxes.empty(), name);
      QVERIFY2(wnd.StatusText() == QStringLiteral("Ok"), name);
      QVERIFY2(DifferentBits(source, Bitmap(wnd.DecodedLock.get())) <
              DifferentBits(source, Bitmap(wnd.NoisyLock.get())), name);
      wnd.NoiseThread.reset();
    }
  }

  // Closing the window during a run stops it within a row: the rows done keep their noise, the
  // rest still shows the loaded picture.
  void ClosingStopsTheRunBetweenRows() {
    TProbeCode code;
    code.Delay = std::chrono::microseconds(20);
    TImageDemoWnd wnd;
    const QImage source = Open(wnd, &code, LargeBmp);
    wnd.ui.NoiseLevelTrackBar->setValue(99);
    wnd.Timer1Timer();
    QTRY_VERIFY(code.Words > 3 * 209 * 3);
    wnd.close();
    QVERIFY(wnd.NoiseThread->Finished());
    QVERIFY(wnd.StatusText() != QStringLiteral("Ok"));

    const QImage noisy = Bitmap(wnd.NoisyLock.get()), decoded = Bitmap(wnd.DecodedLock.get());
    int done = 0;
    while (done < source.height() && RowBytes(decoded, done) != RowBytes(source, done)) ++done;
    QVERIFY2(done >= 3 && done < source.height(), qPrintable(QString::number(done)));
    for (int y = 0; y < source.height(); ++y) {
      QCOMPARE(RowBytes(noisy, y) != RowBytes(source, y), y < done);
      QCOMPARE(RowBytes(decoded, y) != RowBytes(source, y), y < done);
    }
    QCOMPARE(code.Words.load(), done * 209 * 3);
  }

  // A failing run shows one message box and keeps the rows done; the next change of the track bar
  // starts a new run. A window without a code fails the same way.
  void AFailedRunIsReportedOnce() {
    TMessageBoxRecorder boxes;
    TProbeCode code;
    const int rowWords = 100 * 3;
    code.FailAfter = 3 * rowWords + 5;
    TImageDemoWnd wnd;
    const QImage source = Open(wnd, &code, SmallJpeg);
    RunAt(wnd, 99);
    QCOMPARE(boxes.Boxes.size(), size_t{1});
    QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("Сбой кодера на тестовом слове"));
    QCOMPARE(boxes.Boxes[0].Caption, QStringLiteral("Application Error"));
    QCOMPARE(boxes.Boxes[0].Icon, QMessageBox::Critical);
    QCOMPARE(boxes.Boxes[0].Owner, nullptr);
    QCOMPARE(wnd.StatusText(), QStringLiteral("Наложение шумов завершено на 0%"));
    const QImage decoded = Bitmap(wnd.DecodedLock.get());
    for (int y = 0; y < source.height(); ++y)
      QCOMPARE(RowBytes(decoded, y) != RowBytes(source, y), y < 3);

    code.FailAfter = -1;
    wnd.ui.NoiseLevelTrackBar->setValue(98);
    QVERIFY(wnd.Timer1->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(wnd.StatusText() == QStringLiteral("Ok"), 10000);
    QCOMPARE(boxes.Boxes.size(), size_t{1});

    wnd.SetCode(nullptr);
    RunAt(wnd, 1);
    QCOMPARE(boxes.Boxes.size(), size_t{2});
    QCOMPARE(boxes.Boxes[1].Text, QStringLiteral("Не указан код (ecc)"));
  }

  // Changes within 500 ms of the first start one run, with the position the timer finds.
  void ASeriesOfChangesStartsOneRun() {
    TProbeCode code;
    TImageDemoWnd wnd;
    wnd.SetCode(&code);
    wnd.LoadPicture(SmallJpeg);
    QElapsedTimer clock;
    clock.start();
    wnd.ui.NoiseLevelTrackBar->setValue(10);
    wnd.ui.NoiseLevelTrackBar->setValue(20);
    QTest::qWait(200);
    wnd.ui.NoiseLevelTrackBar->setValue(30);
    QTRY_VERIFY(wnd.NoiseThread != nullptr);
    QVERIFY(clock.elapsed() >= 450);
    TNoiseThread* run = wnd.NoiseThread.get();
    QCOMPARE(run->NoiseLevel, 71);
    QTest::qWait(700);
    QCOMPARE(wnd.NoiseThread.get(), run);
    QVERIFY(!wnd.Timer1->isActive());
  }

  // The worker reports 0, then at most once per interval, then 100, holding no lock meanwhile;
  // its setters do nothing during the run.
  void WorkerReportsPacedAndWithoutLocks() {
    TProbeCode code;
    auto source = std::make_unique<TBitmapCriticalSection>(
        new QImage(DrawnPicture(4, 10).convertToFormat(QImage::Format_RGB888)), true);
    auto noisy = std::make_unique<TBitmapCriticalSection>(new QImage(source->Bitmap->copy()), true);
    auto decoded = std::make_unique<TBitmapCriticalSection>(new QImage(source->Bitmap->copy()), true);
    TNoiseThread thread(&code, 0, decoded.get(), noisy.get(), source.get());
    QCOMPARE(thread.ProgressInterval, uint32_t{1000});
    thread.SetNoiseLevel(2);
    uint32_t tick = 0;
    thread.TickCounter = [&tick] { return tick += 400; };
    std::vector<int> reports;
    bool locksFree = true, busy = true;
    thread.OnProgress = [&](TNoiseThread& sender, uint8_t percent) {
      reports.push_back(percent);
      busy = busy && sender.Busy;
      for (TBitmapCriticalSection* lock : {source.get(), noisy.get(), decoded.get()}) {
        // Tried from another thread: the handler's own thread could take them again regardless.
        bool taken = false;
        std::thread([&] {
          taken = lock->TryEnter();
          if (taken) lock->Leave();
        }).join();
        locksFree = locksFree && taken;
      }
      sender.SetNoiseLevel(7);
      sender.SetCode(nullptr);
      sender.SetSource(nullptr);
    };
    thread.Start();
    thread.WaitFor();
    QCOMPARE(reports, (std::vector<int>{0, 30, 60, 90, 100}));
    QVERIFY(locksFree);
    QVERIFY(busy);
    QVERIFY(!thread.Busy);
    QCOMPARE(thread.NoiseLevel, 2);
    QCOMPARE(thread.CurrentCode, &code);
    QCOMPARE(thread.SourceLock, source.get());
    QCOMPARE(thread.ComparedBits, int64_t{4 * 3 * 8 * 10});
  }

  // A row is coded with no picture lock held: while the worker is inside the decoding of a row of
  // RM(7, 15), every box paints and every lock can be taken, and the row is written only after.
  void PaintingDoesNotWaitForARowsCode() {
    TRMCode rm(nullptr);
    rm.SetM(15);
    rm.SetR(7);
    TGatedCode code(rm);
    TImageDemoWnd wnd;
    wnd.show();
    wnd.SetCode(&code);
    wnd.LoadPicture(SmallJpeg);
    const QImage loaded = Bitmap(wnd.SourceLock.get());
    TNoiseThread thread(&code, 2000, wnd.DecodedLock.get(), wnd.NoisyLock.get(), wnd.SourceLock.get());
    // A failed check leaves the test early: the gate opens first, so the worker can be awaited.
    const struct TOpenAtEnd {
      TGatedCode& Code;
      ~TOpenAtEnd() { Code.Release(); }
    } openAtEnd{code};
    thread.Start();
    QTRY_VERIFY_WITH_TIMEOUT(code.Entered, 60000);
    for (TBitmapCriticalSection* lock : {wnd.SourceLock.get(), wnd.NoisyLock.get(), wnd.DecodedLock.get()}) {
      bool taken = false;
      std::thread([&] {
        taken = lock->TryEnter();
        if (taken) lock->Leave();
      }).join();
      QVERIFY(taken);
    }
    wnd.RepaintAll();
    QVERIFY(!thread.Finished());
    QCOMPARE(RowBytes(Bitmap(wnd.DecodedLock.get()), 0), RowBytes(loaded, 0));
    QCOMPARE(thread.ComparedBits, int64_t{0});
    code.Release();
    QTRY_VERIFY_WITH_TIMEOUT(thread.Finished(), 120000);
    QCOMPARE(thread.ComparedBits, int64_t{loaded.width()} * 3 * 8 * loaded.height());
    // At one flip in 2000 bits, RM(7, 15) (t = 255) restores every row; the noisy picture differs.
    QCOMPARE(Bitmap(wnd.DecodedLock.get()), loaded);
    QVERIFY(Bitmap(wnd.NoisyLock.get()) != loaded);
  }

  // The level of the run shown stands beside the track bar, with the decimal comma.
  void TheLevelInUseIsShown() {
    const struct {
      int Level;
      const char* Text;
    } cases[] = {{0, "Без шума"}, {100, "1/100 (p = 1,00 %)"}, {51, "1/51 (p = 1,96 %)"}, {2, "1/2 (p = 50,00 %)"}};
    for (const auto& c : cases) QCOMPARE(TImageDemoWnd::NoiseLevelText(c.Level), QString::fromUtf8(c.Text));

    TProbeCode code;
    TImageDemoWnd wnd;
    Open(wnd, &code, SmallJpeg);
    QCOMPARE(wnd.ui.NoiseLevelLabel->text(), QString::fromUtf8("Без шума"));
    // The label follows the run, not the track bar while it moves.
    wnd.ui.NoiseLevelTrackBar->setValue(50);
    QCOMPARE(wnd.ui.NoiseLevelLabel->text(), QString::fromUtf8("Без шума"));
    RunAt(wnd, 50);
    QCOMPARE(wnd.ui.NoiseLevelLabel->text(), QString::fromUtf8("1/51 (p = 1,96 %)"));
    const QRect bar = wnd.ui.NoiseLevelTrackBar->geometry();
    QVERIFY(wnd.ui.NoiseLevelLabel->x() >= bar.right());
    QVERIFY(wnd.rect().contains(wnd.ui.NoiseLevelLabel->geometry()));
    VerifyTextsFit(wnd);
  }

  // Unreadable pictures are refused with a message naming the file, before anything changes.
  void UnreadablePicturesAreRefused_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    const QByteArray jpeg = Read(SmallJpeg), bmp = Read(LargeBmp);
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    QVERIFY(sof > 0);
    QByteArray png;
    {
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      QVERIFY(DrawnPicture(20, 20).save(&buffer, "png"));
    }
    const struct {
      const char* Name;
      QByteArray Bytes;
      const char* Message;
    } cases[] = {
        {"empty.jpg", {}, "пуст"},
        {"empty.bmp", {}, "пуст"},
        {"noise.jpg", QByteArray(5000, '\x5A'), "повреждён или не является изображением JPEG"},
        {"cut.jpg", jpeg.left(jpeg.size() / 2), "повреждён или не является изображением JPEG"},
        {"cut.bmp", bmp.left(bmp.size() / 2), "повреждён или не является изображением BMP"},
        {"header only.bmp", bmp.left(20), "повреждён или не является изображением BMP"},
        {"bitmap named.jpg", bmp, "повреждён или не является изображением JPEG"},
        {"cut.png", png.left(png.size() - 20), "повреждён или не является изображением PNG"},
        {"jpeg named.png", jpeg, "повреждён или не является изображением PNG"},
        {"picture.gif", png, "файлы с расширением \".gif\" не поддерживаются"},
        {"picture", jpeg, "у файла нет расширения"},
        // Width and height in the frame header of the JPEG, in the info header of the bitmap.
        {"huge.jpg", Patched(jpeg, sof + 5, {0xFD, 0xE8, 0xFD, 0xE8}), "слишком велико (65000 × 65000 точек)"},
        {"huge.bmp", Patched(bmp, 18, {0x80, 0x3E, 0, 0, 0x80, 0x3E, 0, 0}), "слишком велико (16000 × 16000 точек)"},
        {"zero.jpg", Patched(jpeg, sof + 5, {0, 0, 0, 0}), "\""},
        {"zero.bmp", Patched(bmp, 18, {0, 0, 0, 0, 0, 0, 0, 0}), "\""},
    };
    for (const auto& c : cases) {
      Write(c.Name, c.Bytes);
      QTest::newRow(c.Name) << Path(c.Name) << QString::fromUtf8(c.Message);
    }
    QTest::newRow("missing") << Path("missing.jpg") << QStringLiteral("Не удаётся открыть изображение");
  }
  void UnreadablePicturesAreRefused() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    TImageDemoWnd wnd;
    wnd.LoadPicture(SmallJpeg);
    const QString caption = wnd.windowTitle();
    try {
      wnd.LoadPicture(file);
      QFAIL("no error");
    } catch (const EInvalidGraphic& error) {
      const QString text = QString::fromStdString(error.Message());
      QVERIFY2(text.contains("\"" + file + "\"") && text.contains(message), qPrintable(text));
    }
    QCOMPARE(wnd.PictureFile, SmallJpeg);
    QCOMPARE(wnd.windowTitle(), caption);
    QCOMPARE(Bitmap(wnd.SourceLock.get()).size(), QSize(100, 50));
  }

  void PicturesAreSavedAsPng() {
    TMessageBoxRecorder boxes;
    TImageDemoWnd wnd;
    TRMCode code(nullptr);
    wnd.SetCode(&code);
    wnd.LoadPicture(LargeJpeg);
    // The dialog proposes a name beside the picture, after it, the code and the box.
    QStringList proposed;
    wnd.SavePictureDialog.OnExecute = [&](TFileDialog& self) {
      proposed << self.FileName;
      return false;
    };
    for (TBitmapCriticalSection* lock : {wnd.NoisyLock.get(), wnd.SourceLock.get(), wnd.DecodedLock.get()})
      wnd.SavePicture(*lock);
    const QString codeName = QString::fromStdString(code.GetFullName());
    QCOMPARE(proposed, (QStringList{Path("large " + codeName + " с шумом.png"), Path("large " + codeName + " оригинал.png"),
                                    Path("large " + codeName + " декодированное.png")}));
    const QString saved = Path("decoded.png");
    Answer(wnd.SavePictureDialog, saved);
    wnd.SavePicture(*wnd.DecodedLock);
    QVERIFY(boxes.Boxes.empty());
    QCOMPARE(QImage(saved).convertToFormat(QImage::Format_RGB888), Bitmap(wnd.DecodedLock.get()));

    const QString unwritable = Path("no such folder/noisy.png");
    Answer(wnd.SavePictureDialog, unwritable);
    wnd.SavePicture(*wnd.NoisyLock);
    QCOMPARE(boxes.Boxes.size(), size_t{1});
    QVERIFY2(boxes.Boxes[0].Text.contains("\"" + unwritable + "\""), qPrintable(boxes.Boxes[0].Text));
    QVERIFY(!QFile::exists(unwritable));
  }

  // The picture dialog takes PNG too, and its preview pane follows the file under the cursor: the
  // picture scaled into the box with its size, or "не изображение" for a file the loader refuses.
  void ThePictureDialogPreviewsTheFile() {
    TMainWnd main;
    const TFileDialog& settings = main.OpenPictureDialog;
    QCOMPARE(settings.Title, QString::fromUtf8("Выберите файл с изображением"));
    const std::unique_ptr<QFileDialog> dialog = settings.CreateDialog(&main);
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(dialog->nameFilters().first().contains("*.png"));
    auto* preview = dialog->findChild<TPicturePreview*>();
    QVERIFY(preview);
    dialog->show();
    QVERIFY(dialog->isAncestorOf(preview) && preview->isVisible());

    Write("broken.jpg", QByteArray("\xFF\xD8 not a picture"));
    const struct {
      QString File;
      const char* Size;
      QSize Shown;
    } cases[] = {{LargeJpeg, "800 × 600 точек", {180, 135}},
                 {SmallPng, "120 × 40 точек", {120, 40}},
                 {Path("broken.jpg"), "не изображение", {0, 0}},
                 {Dir.path(), "", {0, 0}}};
    for (const auto& c : cases) {
      emit dialog->currentChanged(c.File);
      QCOMPARE(preview->SizeLabel->text(), QString::fromUtf8(c.Size));
      QCOMPARE(preview->PictureLabel->pixmap().size(), c.Shown);
    }
  }

  // The main window asks for a picture, shows the window modally with its code and frees it; a
  // picture it cannot read gives a message box naming the file and no window.
  void TheMainWindowOpensTheDemonstration() {
    TMessageBoxRecorder boxes;
    TMainWnd main;
    Answer(main.OpenPictureDialog, LargeBmp);
    QString caption;
    TCode* shownCode = nullptr;
    WhenModalShows<TImageDemoWnd>([&](TImageDemoWnd& wnd) {
      caption = wnd.windowTitle();
      shownCode = wnd.CurrentCode;
      wnd.close();
    });
    main.ui.ImageDemoAction->trigger();
    QVERIFY(caption.endsWith("large picture.bmp"));
    QCOMPARE(shownCode, main.CurrentCode);
    QVERIFY(main.findChildren<TImageDemoWnd*>().isEmpty());
    QVERIFY(boxes.Boxes.empty());

    Write("broken.jpg", QByteArray("not a picture"));
    Answer(main.OpenPictureDialog, Path("broken.jpg"));
    QStringList debug;
    const TDebugSink previous = SetDebugSink([&](const std::string& text) { debug << QString::fromStdString(text); });
    bool shown = false;
    QPointer<QTimer> watch = WhenModalShows<TImageDemoWnd>([&](TImageDemoWnd& wnd) {
      shown = true;
      wnd.close();
    });
    main.ui.ImageDemoAction->trigger();
    SetDebugSink(previous);
    QTest::qWait(50);
    delete watch;
    QVERIFY(!shown);
    QCOMPARE(debug.size(), 1);
    QVERIFY(main.findChildren<TImageDemoWnd*>().isEmpty());
    QCOMPARE(boxes.Boxes.size(), size_t{1});
    QVERIFY2(boxes.Boxes[0].Text.contains("\"" + Path("broken.jpg") + "\""), qPrintable(boxes.Boxes[0].Text));
    QCOMPARE(boxes.Boxes[0].Owner, &main);
  }
};

TESSARIN_QTEST_MAIN(TImageDemoFrmTest)
#include "ImageDemoFrm_test.moc"
