// Display texts, file names shortened to a width, and elapsed-time arithmetic.
#include "UiTestSupport.h"

#include <QFontMetrics>

#include "ui/MiscUtils.h"

class TMiscUtilsTest : public QObject {
  Q_OBJECT

private slots:
  void NumberTexts() {
    QCOMPARE(SizeToText(1024), QStringLiteral("1024 bytes"));
    QCOMPARE(SizeToText(0), QStringLiteral("0 bytes"));
    QCOMPARE(SpeedToText(1536.9), QStringLiteral("1536 bytes/sec"));
    QCOMPARE(SpeedToText(-2.7), QStringLiteral("-2 bytes/sec"));
    QCOMPARE(SecondsToText(0), QStringLiteral("0"));
    QCOMPARE(SecondsToText(86401), QStringLiteral("86401"));
  }

  void WholeSecondsAreTruncatedAndSymmetric() {
    const double second = 1.0 / 86400;
    QCOMPARE(WholeSecondsBetween(0, 2 * second), int64_t{2});
    QCOMPARE(WholeSecondsBetween(5 * second, 2 * second), int64_t{3});
    QCOMPARE(WholeSecondsBetween(0, 1.999 * second), int64_t{1});
    QCOMPARE(WholeSecondsBetween(0.3, 0.3 + 0.999 * second), int64_t{0});
    // A difference that floating point makes 1.999... seconds is still 2 whole seconds.
    QCOMPARE(WholeSecondsBetween(0.1, 0.1 + 2 * second), int64_t{2});
  }

  void LongTimeFormat() {
    const double second = 1.0 / 86400;
    QCOMPARE(LongTimeToText(3725 * second), QStringLiteral("1:02:05"));
    QCOMPARE(LongTimeToText(0), QStringLiteral("0:00:00"));
    QCOMPARE(LongTimeToText(59.6 * second), QStringLiteral("0:00:59"));
    QCOMPARE(LongTimeToText((23 * 3600 + 59 * 60 + 59) * second), QStringLiteral("23:59:59"));
  }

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
    CutLeadingDirectory(dir);
    QCOMPARE(dir, cut);
  }

  // Each width is that of the expected text, so the shortening stops exactly there.
  void ShortenPathSteps_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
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
    QCOMPARE(ShortenPath(path, metrics, metrics.horizontalAdvance(expected)), expected);
  }

  void ShortenPathEndsAtTheBareName() {
    const QFontMetrics metrics(FormFont());
    QCOMPARE(ShortenPath("/a/b.txt", metrics, 0), QStringLiteral("b.txt"));
    QCOMPARE(ShortenPath("b.txt", metrics, 0), QStringLiteral("b.txt"));
    QCOMPARE(ShortenPath("/b.txt", metrics, 0), QStringLiteral("b.txt"));
    QCOMPARE(ShortenPath("", metrics, 0), QString());
  }
};

TESSARIN_QTEST_MAIN(TMiscUtilsTest)
#include "MiscUtils_test.moc"
