// The coding progress window: its statistics arithmetic, whole jobs through the real worker,
// stopping a job by closing the window, and the errors of a job.
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "DialogTestSupport.h"

#include <chrono>
#include <thread>

#include <QDir>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QTimer>

#include "coding/CheckedFile.h"
#include "coding/Code.h"
#include "codes/BCHEx.h"
#include "platform/Streams.h"
#include "ui/CodecFrm.h"

namespace {

// An identity code of 8-bit words whose decoder takes a millisecond a word, so that a decoding
// run lasts long enough to be stopped half way.
class TSlowCode : public TCode {
public:
  explicit TSlowCode(TComponent* owner) : TCode(owner) {}
  TEST_CODE_CLASS(TSlowCode, "TSlowCode")
  static std::string GetName() { return "Slow"; }
  std::string GetFullName() override { return "Slow(8, 8)"; }
  int GetInfoLength() override { return 8; }
  int GetCodeLength() override { return 8; }
  void Encode(const TWord& information, TWord& codeWord) override { codeWord.Assign(information); }
  void Decode(const TWord& received, TWord& information) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    information.Assign(received);
  }
};

// Encodes one word a millisecond.
class TSlowEncoder : public TSlowCode {
public:
  TSlowEncoder() : TSlowCode(nullptr) {}
  void Encode(const TWord& information, TWord& codeWord) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    codeWord.Assign(information);
  }
};

// The window without its job, for the statistics alone.
class TIdleCodecWnd : public TCodecWnd {
public:
  explicit TIdleCodecWnd(bool encoding) : TCodecWnd(nullptr, encoding) {}
};

const double Second = 1.0 / 86400;

// Calls act with the progress window once check accepts it, polling the modal window.
void WhenCodecWndShows(const std::function<bool(TCodecWnd&)>& check, const std::function<void(TCodecWnd&)>& act) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, timer, [=] {
    auto* wnd = qobject_cast<TCodecWnd*>(QApplication::activeModalWidget());
    if (wnd == nullptr || !check(*wnd)) return;
    timer->stop();
    timer->deleteLater();
    act(*wnd);
  });
  timer->start();
}

}  // namespace

class TCodecFrmTest : public QObject {
  Q_OBJECT

  QTemporaryDir Dir;
  QString Path(const QString& name) const { return Dir.filePath(name); }

private slots:
  void initTestCase() {
    QVERIFY(Dir.isValid());
    RegisterCode(&TSlowCode::Class());
  }
  void cleanupTestCase() { UnregisterCode(&TSlowCode::Class()); }

  // Until the first progress report the time labels show their form texts; those fit, and the
  // widened labels leave every other control where the form puts it.
  void FormTextsFit() {
    TIdleCodecWnd wnd(false);
    QCOMPARE(wnd.size(), QSize(340, 289));
    QCOMPARE(wnd.ui.TimeElapsedLabel->text(), QStringLiteral("TimeElapsedLabel"));
    QCOMPARE(wnd.ui.TimeResumeLabel->text(), QStringLiteral("TimeResumeLabel"));
    VerifyTextsFit(wnd);
    QCOMPARE(wnd.ui.TimeElapsedLabel->pos(), QPoint(120, 16));
    QCOMPARE(wnd.ui.TimeResumeLabel->pos(), QPoint(120, 32));
    QCOMPARE(wnd.ui.SpeedLabel->geometry(), QRect(120, 48, 193, 13));
  }

  void StatisticsFollowTheProgress() {
    // A directory deep enough that the name has to be shortened in its edit.
    QDir(Dir.path()).mkpath("a rather long directory name/another long directory name");
    const QString source = Path("a rather long directory name/another long directory name/source.bin");
    WriteBytes(source, std::vector<uint8_t>(10'000, 0x5A));
    TIdleCodecWnd wnd(true);
    double now = 0.25;
    wnd.Clock = [&] { return now; };
    wnd.SetInputFile(source);
    wnd.ResetStatistics();

    const QString shown = wnd.ui.InputFileNameEdit->text();
    QVERIFY2(shown.startsWith("/.../") && shown.endsWith("/source.bin"), qPrintable(shown));
    QVERIFY(wnd.fontMetrics().horizontalAdvance(shown) <= wnd.ui.InputFileNameEdit->width());
    QCOMPARE(wnd.ui.InputFileNameEdit->toolTip(), source);
    QCOMPARE(wnd.ui.InputFileSizeEdit->text(), QStringLiteral("10000 bytes"));
    QCOMPARE(wnd.ui.SpeedLabel->text(), QString::fromUtf8(SNoData));
    QCOMPARE(wnd.ui.CodeNameLabel->text(), QString::fromUtf8(SNoData));
    QCOMPARE(wnd.ui.TimeElapsedLabel->text(), QStringLiteral("TimeElapsedLabel"));

    // Within the first second there is no speed yet, but the bar moves.
    now += 0.5 * Second;
    wnd.ThreadProgress(*wnd.Thread, 1'000 * 8);
    QCOMPARE(wnd.ui.SpeedLabel->text(), QString::fromUtf8(SNoData));
    QCOMPARE(wnd.ui.TimeResumeLabel->text(), QStringLiteral("TimeResumeLabel"));
    QCOMPARE(wnd.ui.ProgressBar->value(), 10);

    // 5,000 of 10,000 bytes after two seconds: 2,500 bytes a second, two seconds left, half way.
    now = 0.25 + 2 * Second;
    wnd.ThreadProgress(*wnd.Thread, 5'000 * 8 + 7);
    QCOMPARE(wnd.ui.TimeElapsedLabel->text(), QStringLiteral("0:00:02"));
    QCOMPARE(wnd.ui.SpeedLabel->text(), QStringLiteral("2500 bytes/sec"));
    QCOMPARE(wnd.ui.TimeResumeLabel->text(), QStringLiteral("2"));
    QCOMPARE(wnd.ui.ProgressBar->value(), 50);

    // The last word may reach past the end of the file: the bar stops at 100.
    now = 0.25 + 3725 * Second;
    wnd.ThreadProgress(*wnd.Thread, 10'004 * 8);
    QCOMPARE(wnd.ui.TimeElapsedLabel->text(), QStringLiteral("1:02:05"));
    QCOMPARE(wnd.ui.SpeedLabel->text(), QStringLiteral("2 bytes/sec"));
    QCOMPARE(wnd.ui.TimeResumeLabel->text(), QStringLiteral("-2"));
    QCOMPARE(wnd.ui.ProgressBar->value(), 100);
  }

  void EveryCodeRestoresAFile() {
    TMessageBoxRecorder boxes;
    const std::vector<uint8_t> data = PatternBytes(3'000);
    const QString source = Path("round.bin"), encoded = Path("round.enc"), decoded = Path("round.out");
    WriteBytes(source, data);
    for (const TCodeClass cls : CodeList->Items) {
      if (cls == &TSlowCode::Class()) continue;
      const std::unique_ptr<TCode> code(cls->CreateCode(nullptr));
      const QString fullName = QString::fromStdString(code->GetFullName());
      {
        const std::unique_ptr<TCodecWnd> encoder = TCodecWnd::CreateEncoder(nullptr, source, encoded, code.get());
        QVERIFY2(!encoder->isVisible(), cls->Name.c_str());
        QCOMPARE(encoder->result(), int(QDialog::Accepted));
        QCOMPARE(encoder->ui.CodeNameLabel->text(), fullName);
        QCOMPARE(encoder->ui.CodeNameLabel->toolTip(), fullName);
        QCOMPARE(encoder->ui.InputFileSizeEdit->text(), QStringLiteral("3000 bytes"));
        // A job shorter than a second reports no progress: the form's texts stay.
        QCOMPARE(encoder->ui.TimeElapsedLabel->text(), QStringLiteral("TimeElapsedLabel"));
        QCOMPARE(encoder->ui.SpeedLabel->text(), QString::fromUtf8(SNoData));
        QCOMPARE(encoder->ui.ProgressBar->value(), 0);
      }  // the window closes the encoded file as it goes

      const std::unique_ptr<TCodecWnd> decoder = TCodecWnd::CreateDecoder(nullptr, encoded, decoded);
      QVERIFY(!decoder->isVisible());
      // The code read from the file is named; the hint keeps the form's text.
      QCOMPARE(decoder->ui.CodeNameLabel->text(), fullName);
      QVERIFY(decoder->ui.CodeNameLabel->toolTip().isEmpty());
      QVERIFY2(ReadBytes(decoded) == data, cls->Name.c_str());
    }
    QVERIFY(boxes.Boxes.empty());
  }

  void ClosingTheWindowStopsADecodingRun() {
    TMessageBoxRecorder boxes;
    const QString source = Path("slow.bin"), encoded = Path("slow.enc"), decoded = Path("slow.out");
    WriteBytes(source, std::vector<uint8_t>(4'000, 0xA5));
    const std::unique_ptr<TCode> code(TSlowCode::Class().CreateCode(nullptr));
    TCodecWnd::CreateEncoder(nullptr, source, encoded, code.get());

    QString speed, remaining;
    int bar = -1;
    WhenCodecWndShows(
        [](TCodecWnd& wnd) { return wnd.ui.TimeElapsedLabel->text() != QStringLiteral("TimeElapsedLabel"); },
        [&](TCodecWnd& wnd) {
          speed = wnd.ui.SpeedLabel->text();
          remaining = wnd.ui.TimeResumeLabel->text();
          bar = wnd.ui.ProgressBar->value();
          wnd.close();
        });
    const auto started = std::chrono::steady_clock::now();
    // The window that opened the job is active again afterwards.
    QWidget opener;
    std::unique_ptr<TCodecWnd> decoder;
    VerifyActiveAgainAfter(opener, [&] { decoder = TCodecWnd::CreateDecoder(&opener, encoded, decoded); });
    QVERIFY(std::chrono::steady_clock::now() - started < std::chrono::milliseconds(3'500));
    QVERIFY(!decoder->isVisible());
    QVERIFY2(speed.endsWith(" bytes/sec"), qPrintable(speed));
    bool number = false;
    QVERIFY(remaining.toInt(&number) > 0 && number);
    QVERIFY(bar > 0 && bar < 100);

    // Stopped after some blocks: no file is written, and one notice says how far it got.
    QVERIFY(!QFile::exists(decoded));
    QCOMPARE(boxes.Boxes.size(), size_t{1});
    const QString text = boxes.Boxes[0].Text;
    const QRegularExpression notice(QStringLiteral("^Восстановление остановлено на (\\d+) байтах из 4\u00A0000; "
                                                   "файл не записан\\.$"));
    const QRegularExpressionMatch match = notice.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    QVERIFY(match.captured(1).toInt() > 0);
    QCOMPARE(boxes.Boxes[0].Icon, QMessageBox::Information);
  }

  void ClosingTheWindowStopsAnEncodingRunAndKeepsTheTarget() {
    TMessageBoxRecorder boxes;
    QTemporaryDir folder;
    const QString source = folder.filePath("slow.bin"), encoded = folder.filePath("keep.enc");
    WriteBytes(source, std::vector<uint8_t>(4'000, 0xA5));
    WriteBytes(encoded, {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'});
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    TSlowEncoder code;
    bool hidden = false;
    WhenCodecWndShows(
        [](TCodecWnd& wnd) { return wnd.ui.TimeElapsedLabel->text() != QStringLiteral("TimeElapsedLabel"); },
        [&](TCodecWnd& wnd) {
          // Meanwhile the blocks go to a hidden file beside the target.
          hidden = QDir(folder.path()).entryList({".keep.enc.*"}, QDir::Files | QDir::Hidden).size() == 1;
          wnd.close();
        });
    TCodecWnd::CreateEncoder(nullptr, source, encoded, &code);
    QVERIFY(hidden);
    QCOMPARE(ReadBytes(encoded), (std::vector<uint8_t>{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QVERIFY(boxes.Boxes.empty());
  }

  void AnUnknownVersionIsReportedOnce() {
    const QString source = Path("version.bin"), encoded = Path("version.enc"), decoded = Path("version.out");
    WriteBytes(source, PatternBytes(100));
    const std::unique_ptr<TCode> code(CodeList->ClassAt(0)->CreateCode(nullptr));
    TCodecWnd::CreateEncoder(nullptr, source, encoded, code.get());
    std::vector<uint8_t> bytes = ReadBytes(encoded);
    bytes[0] = 3, bytes[1] = 0, bytes[2] = 2, bytes[3] = 0;  // version 2.3, little-endian
    WriteBytes(encoded, bytes);
    WriteBytes(decoded, PatternBytes(10));

    // The real message box, shown while the worker waits for it.
    QStringList texts;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    auto* timer = new QTimer;
    timer->setInterval(20);
    connect(timer, &QTimer::timeout, timer, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts << box->text();
        caption = box->windowTitle();
        icon = box->icon();
        box->accept();
      }
    });
    timer->start();
    const std::unique_ptr<TCodecWnd> decoder = TCodecWnd::CreateDecoder(nullptr, encoded, decoded);
    QTest::qWait(100);
    delete timer;

    QCOMPARE(texts, QStringList{QString::fromStdString(Format(SUnknownCodecVersion, 2, 3))});
    QCOMPARE(caption, QStringLiteral("Application Error"));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY(!decoder->isVisible());
    QCOMPARE(decoder->ui.CodeNameLabel->text(), QString::fromUtf8(SNoData));
    QVERIFY(ReadBytes(decoded) == PatternBytes(10));  // the file that was there stays
  }

  // A decoding with words beyond correction or on a file cut short ends with one warning, shown
  // over the window, which still shows the job; a clean one with none. The output is written
  // as ever: the whole stored length, a cut file's missing part as zero bytes.
  void DecodingThatCannotRestoreEverythingWarns() {
    TBCHExCode code(nullptr);
    TBinaryPolynom field;
    field.FromString("10011");  // x^4 + x + 1: bits 0 … 3 in error give a locator without roots
    code.BuildOnField(4, 3, field);
    const std::vector<uint8_t> data = PatternBytes(1'000);
    const QString source = Path("warn.bin"), encoded = Path("warn.enc"), decoded = Path("warn.out");
    WriteBytes(source, data);
    TCodecWnd::CreateEncoder(nullptr, source, encoded, &code);
    const std::vector<uint8_t> clean = ReadBytes(encoded);
    const size_t blockStart = clean.size() - 4 * ((15 * 1'600 + 31) / 32);

    struct TSeen {
      int Boxes = 0;
      QString Text, Caption, Code;
      QMessageBox::Icon Icon = QMessageBox::NoIcon;
      bool WindowShown = false, Closed = false;
    };
    const auto decode = [&](const std::vector<uint8_t>& file) {
      WriteBytes(encoded, file);
      TSeen seen;
      const QPointer<QTimer> watch = WhenModalShows<QMessageBox>([&](QMessageBox& box) {
        ++seen.Boxes;
        seen.Text = box.text();
        seen.Caption = box.windowTitle();
        seen.Icon = box.icon();
        auto* wnd = qobject_cast<TCodecWnd*>(box.parentWidget());
        seen.WindowShown = wnd != nullptr && wnd->isVisible();
        if (wnd != nullptr) seen.Code = wnd->ui.CodeNameLabel->text();
        box.accept();
      });
      const std::unique_ptr<TCodecWnd> decoder = TCodecWnd::CreateDecoder(nullptr, encoded, decoded);
      seen.Closed = !decoder->isVisible();
      delete watch.data();
      return seen;
    };
    const QString header = QStringLiteral("Файл восстановлен не полностью.\n\n");
    const QString beyondLine = QStringLiteral(" — данные в них могут быть искажены.");
    const auto atRisk = [](int bytes) {
      return QStringLiteral("\n\nПод угрозой искажения: %1 байт из 1\u00A0000.").arg(bytes);
    };

    TSeen seen;
    {
      TMessageBoxRecorder boxes;
      seen = decode(clean);
      QCOMPARE(seen.Boxes, 0);
      QVERIFY(seen.Closed);
      QVERIFY(boxes.Boxes.empty());
      QVERIFY(ReadBytes(decoded) == data);
    }

    std::vector<uint8_t> damaged = clean;
    const auto flip = [&](size_t word, uint32_t error) {
      for (size_t b = 0; b < 15; ++b)
        if ((error >> b) & 1) damaged[(8 * blockStart + 15 * word + b) / 8] ^= static_cast<uint8_t>(1u << ((15 * word + b) % 8));
    };
    flip(5, 0x000F);
    flip(6, 0x000F);
    flip(7, 0x0400);
    seen = decode(damaged);
    QCOMPARE(seen.Boxes, 1);
    // Words 5 and 6 carry bytes 3 and 4.
    QCOMPARE(seen.Text, header + "Восстановлено байт: 1000 из 1000.\nИсправлено слов: 1 (бит: 1).\n"
                                 "Слов с неисправимыми ошибками: 2" + beyondLine + atRisk(2));
    QCOMPARE(seen.Caption, QStringLiteral("Предупреждение"));
    QCOMPARE(seen.Icon, QMessageBox::Warning);
    QVERIFY(seen.WindowShown);
    QVERIFY(seen.Closed);
    QCOMPARE(seen.Code, QString::fromStdString(code.GetFullName()));
    QVERIFY(ReadBytes(decoded) == data);  // bits 0 … 3 are parity: the information is as sent

    // Cut after 104 whole words (195 bytes of blocks): 65 bytes restored.
    seen = decode(std::vector<uint8_t>(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(blockStart) + 195));
    QCOMPARE(seen.Boxes, 1);
    QCOMPARE(seen.Text, header + "Восстановлено байт: 65 из 1000.\n"
                                 "Закодированный файл обрезан: недостающая часть записана нулевыми байтами." +
                            atRisk(935));
    const std::vector<uint8_t> output = ReadBytes(decoded);
    QCOMPARE(output.size(), size_t{1'000});
    QVERIFY(std::equal(output.begin(), output.begin() + 65, data.begin()));
    QVERIFY(std::all_of(output.begin() + 65, output.end(), [](uint8_t b) { return b == 0; }));

    // Both at once; the words beyond correction after the cut are not read.
    flip(1'000, 0x000F);
    seen = decode(std::vector<uint8_t>(damaged.begin(), damaged.begin() + static_cast<std::ptrdiff_t>(blockStart) + 195));
    QCOMPARE(seen.Text, header + "Восстановлено байт: 65 из 1000.\n"
                                 "Закодированный файл обрезан: недостающая часть записана нулевыми байтами.\n"
                                 "Исправлено слов: 1 (бит: 1).\nСлов с неисправимыми ошибками: 2" + beyondLine +
                            atRisk(937));

    // Cut inside word 104: its zero-filled rest is neither corrected nor beyond correction.
    seen = decode(std::vector<uint8_t>(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(blockStart) + 197));
    QCOMPARE(seen.Text, header + "Восстановлено байт: 65 из 1000.\n"
                                 "Закодированный файл обрезан: недостающая часть записана нулевыми байтами.\n"
                                 "Байты последнего, обрезанного слова могут быть искажены." + atRisk(935));
  }

  // A checked file names the bytes that its checksums found wrong even where the code saw nothing:
  // a code word added to a word decodes, unnoticed, to another information word.
  void ACheckedFileNamesTheDamagedBytes() {
    TBCHExCode code(nullptr);
    TBinaryPolynom field;
    field.FromString("10011");  // the code word of the information word 1 is then 0x0537
    code.BuildOnField(4, 3, field);
    const std::vector<uint8_t> data = PatternBytes(200'000);
    const QString source = Path("checked.bin"), encoded = Path("checked.enc"), decoded = Path("checked.out");
    WriteBytes(source, data);
    TCodecWnd::CreateEncoder(nullptr, source, encoded, &code, true);
    std::vector<uint8_t> file = ReadBytes(encoded);
    QCOMPARE(file[0], uint8_t{1});  // version 1.1
    const size_t blockStart = file.size() - static_cast<size_t>(ChecksumTrailerSize(200'000)) - 4 * ((15 * 320'000 + 31) / 32);
    {
      TMessageBoxRecorder boxes;
      TCodecWnd::CreateDecoder(nullptr, encoded, decoded);
      QVERIFY(boxes.Boxes.empty());
      QVERIFY(ReadBytes(decoded) == data);
    }
    // Word 230000 carries the bits of bytes 143750 …, in the third block of 64 KiB.
    const int64_t at = 8 * static_cast<int64_t>(blockStart) + 15 * int64_t{230'000};
    for (int b = 0; b < 15; ++b)
      if ((0x0537 >> b) & 1) file[static_cast<size_t>((at + b) / 8)] ^= static_cast<uint8_t>(1u << ((at + b) % 8));
    WriteBytes(encoded, file);
    TMessageBoxRecorder boxes;
    TCodecWnd::CreateDecoder(nullptr, encoded, decoded);
    QCOMPARE(boxes.Boxes.size(), size_t{1});
    QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("Файл восстановлен не полностью.\n\nВосстановлено байт: 200000 из 200000.\n"
                                                 "Контрольные суммы не сошлись: повреждены байты 131072–196607.\n\n"
                                                 "Под угрозой искажения: 65\u00A0536 байт из 200\u00A0000."));
    QVERIFY(ReadBytes(decoded) != data);
    QCOMPARE(DamagedBytesText({{0, 9}, {20, 29}}), QStringLiteral("Контрольные суммы не сошлись: повреждены байты 0–9, 20–29."));
    std::vector<TByteRange> many(10, TByteRange{1, 2});
    QVERIFY(DamagedBytesText(many).endsWith(QStringLiteral("1–2 и ещё 2.")));
  }

  void FilesThatCannotBeOpenedStopTheJobBeforeTheWindow() {
    TMessageBoxRecorder boxes;
    const std::unique_ptr<TCode> code(CodeList->ClassAt(0)->CreateCode(nullptr));
    const QString missing = Path("missing.bin"), output = Path("never.enc");
    QVERIFY_THROWS_EXCEPTION(EFOpenError, TCodecWnd::CreateEncoder(nullptr, missing, output, code.get()));
    QVERIFY(!QFile::exists(output));

    // The source itself cannot be the destination; it is left as it was.
    const QString source = Path("self.bin");
    const std::vector<uint8_t> data = PatternBytes(500);
    WriteBytes(source, data);
    QVERIFY_THROWS_EXCEPTION(EFCreateError, TCodecWnd::CreateEncoder(nullptr, source, source, code.get()));
    QVERIFY(ReadBytes(source) == data);
    QVERIFY_THROWS_EXCEPTION(EFCreateError, TCodecWnd::CreateDecoder(nullptr, source, Dir.path()));
    QVERIFY(boxes.Boxes.empty());
    for (QWidget* widget : QApplication::topLevelWidgets()) QVERIFY(!widget->isVisible());
  }
};

TESSARIN_QTEST_MAIN(TCodecFrmTest)
#include "CodecFrm_test.moc"
