// Display texts, file names shortened to a width, elapsed-time arithmetic and the byte noise.
#include "UiTestSupport.h"

#include <cmath>
#include <thread>

#include <QFontMetrics>

#include "ui/MiscUtils.h"

class TMiscUtilsTest : public QObject {
  Q_OBJECT

private slots:
  // SpeedToText truncates toward zero, so 1536.9 gives 1536 and -2.7 gives -2, while SecondsToText
  // prints the bare count, so 86401 is not split into a day and a second.
  void NumberTexts() {
    QCOMPARE(SizeToText(1024), QStringLiteral("1024 bytes"));
    QCOMPARE(SizeToText(0), QStringLiteral("0 bytes"));
    QCOMPARE(SpeedToText(1536.9), QStringLiteral("1536 bytes/sec"));
    QCOMPARE(SpeedToText(-2.7), QStringLiteral("-2 bytes/sec"));
    QCOMPARE(SecondsToText(0), QStringLiteral("0"));
    QCOMPARE(SecondsToText(86401), QStringLiteral("86401"));
  }

  void WholeSecondsAreTruncatedAndSymmetric() {
    // Times are fractions of a day, so one second is 1/86400; the order of the two times does not
    // matter, as 5 s and 2 s give 3.
    const double second = 1.0 / 86400;
    QCOMPARE(WholeSecondsBetween(0, 2 * second), int64_t{2});
    QCOMPARE(WholeSecondsBetween(5 * second, 2 * second), int64_t{3});
    // Whole seconds are truncated: 1.999 s counts as 1, and 0.999 s on top of 0.3 days counts as
    // 0.
    QCOMPARE(WholeSecondsBetween(0, 1.999 * second), int64_t{1});
    QCOMPARE(WholeSecondsBetween(0.3, 0.3 + 0.999 * second), int64_t{0});
    // A difference that floating point makes 1.999... seconds is still 2 whole seconds.
    QCOMPARE(WholeSecondsBetween(0.1, 0.1 + 2 * second), int64_t{2});
  }

  void LongTimeFormat() {
    const double second = 1.0 / 86400;
    QCOMPARE(LongTimeToText(3725 * second), QStringLiteral("1:02:05"));
    QCOMPARE(LongTimeToText(0), QStringLiteral("0:00:00"));
    // Seconds are truncated and not rounded: 59.6 s shows as 0:00:59, and 3725 s is 1 h, 2 min and
    // 5 s.
    QCOMPARE(LongTimeToText(59.6 * second), QStringLiteral("0:00:59"));
    QCOMPARE(LongTimeToText((23 * 3600 + 59 * 60 + 59) * second), QStringLiteral("23:59:59"));
  }

  // Each row is one step: the first directory after the root is replaced by "...", an existing
  // "..." is dropped like a directory, and a lone marker gives the empty text; ".ab" is an
  // ordinary name and is not taken for the marker.
  void CutLeadingDirectorySteps_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("cut");
    QTest::newRow("root alone") << "/" << "";
    QTest::newRow("rooted") << "/home/user/data/" << "/.../user/data/";
    QTest::newRow("marker replaced") << "/.../user/data/" << "/.../data/";
    QTest::newRow("last directory") << "/.../data/" << "/.../";
    QTest::newRow("relative") << "a/b/" << ".../b/";
    QTest::newRow("relative marker") << ".../" << "";
    QTest::newRow("hidden directory kept") << "/.ab/x/y/" << "/.../x/y/";
    QTest::newRow("no directory") << "" << "";
  }
  void CutLeadingDirectorySteps() {
    QFETCH(QString, dir);
    QFETCH(QString, cut);
    // One step, made in place on the string.
    CutLeadingDirectory(dir);
    QCOMPARE(dir, cut);
  }

  // Each width is that of the expected text, so the shortening stops exactly there.
  void ShortenPathSteps_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // The rows follow one path through every stage: directories cut one at a time, then the
    // leading "/" dropped, then the bare name.
    const QString path = QStringLiteral("/Program Files/Tools/data/file.dat");
    QTest::newRow("fits") << path << path;
    QTest::newRow("one cut") << path << "/.../Tools/data/file.dat";
    QTest::newRow("two cuts") << path << "/.../data/file.dat";
    QTest::newRow("three cuts") << path << "/.../file.dat";
    QTest::newRow("root dropped") << path << ".../file.dat";
    QTest::newRow("bare name") << path << "file.dat";
    QTest::newRow("short path") << "/abcdefgh/b.txt" << "/.../b.txt";
    QTest::newRow("relative") << "abcdefgh/b.txt" << ".../b.txt";
    QTest::newRow("cyrillic") << "/домашний/каталог/файл.txt" << "/.../каталог/файл.txt";
  }
  void ShortenPathSteps() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const QFontMetrics metrics(FormFont());
    // The limit is the expected text's width in the form font, so the first stage that fits is
    // exactly the expected one.
    QCOMPARE(ShortenPath(path, metrics, metrics.horizontalAdvance(expected)), expected);
  }

  void ShortenPathEndsAtTheBareName() {
    const QFontMetrics metrics(FormFont());
    // At width 0 nothing fits, so shortening stops at the bare name; an empty path stays empty.
    QCOMPARE(ShortenPath("/a/b.txt", metrics, 0), QStringLiteral("b.txt"));
    QCOMPARE(ShortenPath("b.txt", metrics, 0), QStringLiteral("b.txt"));
    QCOMPARE(ShortenPath("/b.txt", metrics, 0), QStringLiteral("b.txt"));
    QCOMPARE(ShortenPath("", metrics, 0), QString());
  }

  void NoiseByteAtTheEndsOfItsRange() {
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<uint8_t>(b);
      // Range 0 leaves every byte as it was.
      QCOMPARE(NoiseByte(byte, 0), byte);
      // The only draw in 0 … 0 is 0: every bit flips.
      QCOMPARE(NoiseByte(byte, 1), static_cast<uint8_t>(255 - b));
    }
  }

  // Over many bytes each bit position flips with frequency close to 1/range, independently of
  // the byte's value.
  void NoiseByteFlipsEachBitWithProbabilityOneInRange() {
    // A fixed seed makes the counts the same on every run.
    SeedNoise(20261215);
    for (const int range : {2, 3, 6, 11, 100}) {
      const int draws = 200'000;
      int flips[8] = {};
      for (int i = 0; i < draws; ++i) {
        // 37 is odd, so each run of 256 consecutive i covers every byte value once.
        const auto byte = static_cast<uint8_t>(i * 37);
        const int changed = NoiseByte(byte, range) ^ byte;
        for (int bit = 0; bit < 8; ++bit) flips[bit] += (changed >> bit) & 1;
      }
      const double p = 1.0 / range;
      // The flips follow a binomial distribution; for range 2, sigma = sqrt(200000 · 0.5 · 0.5) ≈
      // 224, so the count must lie within about 1118 of 100000.
      const double sigma = std::sqrt(draws * p * (1 - p));
      for (int bit = 0; bit < 8; ++bit)
        QVERIFY2(std::fabs(flips[bit] - draws * p) < 5 * sigma,
                 qPrintable(QStringLiteral("range %1, bit %2: %3 flips").arg(range).arg(bit).arg(flips[bit])));
    }
  }

  void NoiseSeedsRepeatAndThreadsDrawApart() {
    const auto sequence = [] {
      std::vector<uint8_t> bytes;
      for (int i = 0; i < 64; ++i) bytes.push_back(NoiseByte(0, 2));
      return bytes;
    };
    SeedNoise(7);
    const std::vector<uint8_t> first = sequence();
    SeedNoise(7);
    QVERIFY(sequence() == first);
    // Another thread has its own generator: seeding it leaves this thread's sequence alone.
    SeedNoise(7);
    // The other thread's seeding and drawing must not move this thread's generator.
    std::thread([] { SeedNoise(8); NoiseByte(0, 2); }).join();
    QVERIFY(sequence() == first);
  }
};

// The main runs the test with the codes' caches in a temporary folder and fails when a file is
// left beside the program.
TESSARIN_QTEST_MAIN(TMiscUtilsTest)
#include "MiscUtils_test.moc"
