// The error-curves window: a run drawn point by point whose figures are the simulator's, its saved
// plot and table, stopping by closing, refused settings, and its place in the main window's menu.
#include "UiTestSupport.h"

#include <sstream>

#include <QMenu>
#include <QRegularExpression>
#include <QImage>
#include <QTimer>

#include "codes/BCH.h"
#include "codes/RM.h"
#include "ui/ErrorCurvesFrm.h"
#include "ui/Forms.h"
#include "ui/MainFrm.h"
#include "TestSupport.h"

namespace {
void SetRun(TErrorCurvesWnd& wnd, const char* from, const char* to, int perDecade, const char* words, const char* errors,
            const char* seed = "1") {
  wnd.ui.AxisComboBox->setCurrentIndex(0);
  wnd.ui.PMinEdit->setText(from);
  wnd.ui.PMaxEdit->setText(to);
  wnd.ui.PointsSpinBox->setValue(perDecade);
  wnd.ui.WordsEdit->setText(words);
  wnd.ui.ErrorsEdit->setText(errors);
  wnd.ui.SeedEdit->setText(seed);
}
}  // namespace

class TErrorCurvesFrmTest : public QObject {
  Q_OBJECT

  QTemporaryDir Dir;

private slots:
  void initTestCase() {
    QVERIFY(Dir.isValid());
    ProgramSettings()->clear();
  }
  // Every test starts from an empty list of codes.
  void init() { TErrorCurvesWnd::KeptCurves().clear(); }

  void RunDrawsPointsAsTheyArriveAndSavesPlotAndTable() {
    TMessageBoxRecorder boxes;
    TBCHCode code(nullptr);
    TErrorCurvesWnd wnd(nullptr);
    wnd.SetCode(&code);
    QCOMPARE(wnd.ui.CodeNameLabel->text(), QStringLiteral("БЧХ(5, 15) n = 15, k = 5, t = 3"));
    QVERIFY(!wnd.ui.SavePlotButton->isEnabled());
    wnd.show();
    // 0.01, 0.1, 1: each point a few tenths of a second, so the first arrives while the run goes on.
    SetRun(wnd, "0,01", "1", 1, "4000000", "0", "7");
    QTest::mouseClick(wnd.ui.StartButton, Qt::LeftButton);
    QVERIFY(wnd.Running());
    QVERIFY(!wnd.ui.StartButton->isEnabled() && wnd.ui.StopButton->isEnabled() && !wnd.ui.PMinEdit->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(wnd.Plot.Curves.front().Points.size() >= 1, 20000);
    QVERIFY(wnd.Running());
    QVERIFY(wnd.ui.StatusLabel->text().startsWith(QStringLiteral("Точка ")));
    QTRY_VERIFY_WITH_TIMEOUT(!wnd.Running(), 60000);
    QCOMPARE(wnd.Plot.Curves.front().Points.size(), size_t{3});
    QCOMPARE(wnd.ui.StatusLabel->text(), QStringLiteral("Готово, точек: 3"));
    QCOMPARE(wnd.ui.ProgressBar->value(), 100);
    QVERIFY(wnd.ui.StartButton->isEnabled() && !wnd.ui.StopButton->isEnabled());
    QVERIFY(wnd.ui.SavePlotButton->isEnabled() && wnd.ui.SaveTableButton->isEnabled());
    QVERIFY(boxes.Boxes.empty());

    // The figures are the simulator's for the same settings and seed.
    TErrorRateSimulator simulator(code);
    std::vector<TErrorRateCurve> expected(1);
    expected[0].Label = CurveLabel(code);
    expected[0].N = 15;
    expected[0].K = 5;
    for (double p : {0.01, 0.1, 1.0}) expected[0].Points.push_back(simulator.Run(TBinarySymmetricChannel(p), {4000000, 0}, 7));
    std::ostringstream csv;
    WriteErrorRateCsv(csv, expected);

    const QString table = Dir.filePath("curve.csv"), picture = Dir.filePath("curve.png");
    wnd.SaveTableDialog.OnExecute = [&](TFileDialog& dialog) { dialog.FileName = table; return true; };
    wnd.SavePlotDialog.OnExecute = [&](TFileDialog& dialog) { dialog.FileName = picture; return true; };
    QTest::mouseClick(wnd.ui.SaveTableButton, Qt::LeftButton);
    QTest::mouseClick(wnd.ui.SavePlotButton, Qt::LeftButton);
    const std::vector<uint8_t> saved = ReadBytes(table);
    QCOMPARE(std::string(saved.begin(), saved.end()), csv.str());
    const QImage image(picture);
    QCOMPARE(image.size(), QSize(960, 720));
    QVERIFY(boxes.Boxes.empty());

    // A file that cannot be written is reported.
    wnd.SaveTableDialog.OnExecute = [&](TFileDialog& dialog) { dialog.FileName = Dir.filePath("no/such/dir.csv"); return true; };
    QTest::mouseClick(wnd.ui.SaveTableButton, Qt::LeftButton);
    QCOMPARE(boxes.Boxes.size(), size_t{1});
    QVERIFY(boxes.Boxes[0].Text.contains(QStringLiteral("no/such/dir.csv")));
  }

  void ClosingStopsTheRun() {
    TBCHCode code(nullptr);
    TErrorCurvesWnd wnd(nullptr);
    wnd.SetCode(&code);
    wnd.show();
    SetRun(wnd, "0.001", "0.1", 2, "1000000000000", "0");
    QTest::mouseClick(wnd.ui.StartButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!wnd.ui.StatusLabel->text().isEmpty(), 20000);
    QVERIFY(wnd.Running());
    wnd.close();
    QVERIFY(!wnd.Running());
    QVERIFY(wnd.Plot.Curves.front().Points.empty());
    QCOMPARE(wnd.ui.StatusLabel->text(), QStringLiteral("Остановлено, точек: 0 из 5"));
    QVERIFY(!wnd.ui.SavePlotButton->isEnabled());

    // The stop button ends a run too, and the window can start another.
    wnd.show();
    QTest::mouseClick(wnd.ui.StartButton, Qt::LeftButton);
    QVERIFY(wnd.Running());
    QTest::mouseClick(wnd.ui.StopButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!wnd.Running(), 20000);
    QVERIFY(wnd.ui.StartButton->isEnabled());
  }

  void RefusesBadSettings() {
    TMessageBoxRecorder boxes;
    TBCHCode code(nullptr);
    TErrorCurvesWnd wnd(nullptr);
    wnd.SetCode(&code);
    const std::vector<std::vector<const char*>> cases = {
        {"abc", "0.1", "1000", "10"}, {"0.1", "0.01", "1000", "10"}, {"0", "0.1", "1000", "10"},
        {"0.01", "2", "1000", "10"},  {"0.01", "0.1", "0", "10"},     {"0.01", "0.1", "1.5", "10"},
        {"0.01", "0.1", "1000", "-1"},
    };
    for (const auto& c : cases) {
      SetRun(wnd, c[0], c[1], 2, c[2], c[3]);
      QTest::mouseClick(wnd.ui.StartButton, Qt::LeftButton);
      QVERIFY2(!wnd.Running(), c[0]);
      QVERIFY(wnd.ui.StartButton->isEnabled());
    }
    QCOMPARE(boxes.Boxes.size(), cases.size());
    QVERIFY(boxes.Boxes[0].Text.contains(QStringLiteral("abc")));
    QCOMPARE(boxes.Boxes[0].Icon, QMessageBox::Critical);
  }

  // The list outlives the window: a second opening with another code adds to it; curves can be
  // hidden without restyling the others, and removed; the fields come back at the next opening.
  void ListOfCodesIsKeptAndFieldsAreRemembered() {
    TBCHCode bch(nullptr);
    auto rm = MakeRMCode(4, 1);
    {
      TErrorCurvesWnd wnd(nullptr);
      wnd.SetCode(&bch);
      QCOMPARE(wnd.ui.CurveList->count(), 1);
      wnd.ui.PMinEdit->setText(QStringLiteral("0,002"));
      wnd.ui.WordsEdit->setText(QStringLiteral("5000"));
      wnd.ui.AxisComboBox->setCurrentIndex(1);
      wnd.close();
    }
    TErrorCurvesWnd wnd(nullptr);
    QCOMPARE(wnd.ui.PMinEdit->text(), QStringLiteral("0,002"));
    QCOMPARE(wnd.ui.WordsEdit->text(), QStringLiteral("5000"));
    QCOMPARE(wnd.ui.AxisComboBox->currentIndex(), 1);
    QVERIFY(wnd.ui.EbN0MinEdit->isVisibleTo(&wnd) && !wnd.ui.PMinEdit->isVisibleTo(&wnd));
    wnd.SetCode(rm.get());
    QCOMPARE(wnd.ui.CurveList->count(), 1);  // the list was not empty: nothing added by itself
    QTest::mouseClick(wnd.ui.AddCodeButton, Qt::LeftButton);
    QCOMPARE(wnd.ui.CurveList->count(), 2);
    QCOMPARE(wnd.Plot.Curves.size(), size_t{2});
    QCOMPARE(wnd.Plot.Curves[1].Label, CurveLabel(*rm));
    // The window's copy stays when the main window's code changes.
    QVERIFY(wnd.Entries[1]->Code.get() != rm.get());

    wnd.ui.CurveList->item(0)->setCheckState(Qt::Unchecked);
    QCOMPARE(wnd.Plot.Curves.size(), size_t{1});
    QCOMPARE(wnd.Plot.Styles, std::vector<int>{1});
    wnd.ui.CurveList->setCurrentRow(0);
    QTest::mouseClick(wnd.ui.RemoveCodeButton, Qt::LeftButton);
    QCOMPARE(wnd.Entries.size(), size_t{1});
    QCOMPARE(wnd.Entries[0]->Curve.Label, CurveLabel(*rm));
  }

  // Two codes over Eb/N0 with their closed forms: the points carry their Eb/N0, the status gives
  // each code's coding gain with a decimal comma, and the plot grows with the window.
  void EbN0RunWithClosedFormsAndCodingGain() {
    TBCHCode bch(nullptr);
    auto rm = MakeRMCode(4, 1);
    TErrorCurvesWnd wnd(nullptr);
    wnd.SetCode(&bch);
    wnd.SetCode(rm.get());
    QTest::mouseClick(wnd.ui.AddCodeButton, Qt::LeftButton);
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    wnd.ui.AxisComboBox->setCurrentIndex(1);
    wnd.ui.EbN0MinEdit->setText(QStringLiteral("4"));
    wnd.ui.EbN0MaxEdit->setText(QStringLiteral("10"));
    wnd.ui.EbN0StepEdit->setText(QStringLiteral("3"));
    wnd.ui.WordsEdit->setText(QStringLiteral("20000"));
    wnd.ui.ErrorsEdit->setText(QStringLiteral("0"));
    wnd.ui.AnalyticCheckBox->setChecked(true);  // counts the two tables
    QTRY_VERIFY_WITH_TIMEOUT(!wnd.Running(), 30000);
    QVERIFY(wnd.Entries[0]->Table && wnd.Entries[0]->Table->Exact);
    QTest::mouseClick(wnd.ui.StartButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!wnd.Running(), 60000);
    QCOMPARE(wnd.Plot.Curves.size(), size_t{2});
    for (const TErrorRateCurve& curve : wnd.Plot.Curves) {
      QCOMPARE(curve.Points.size(), size_t{3});
      QCOMPARE(curve.Points[1].EbN0Db, 7.0);
      QCOMPARE(curve.Points[1].P, BpskErrorProbability(7, static_cast<double>(curve.K) / curve.N));
      QVERIFY(!curve.Line.empty());
      QCOMPARE(curve.Line.front().EbN0Db, 4.0);
    }
    const QString status = wnd.ui.StatusLabel->text();
    QVERIFY2(status.startsWith(QStringLiteral("Готово, точек: 6. Выигрыш кодирования при BER 10⁻⁵: ")), qPrintable(status));
    QVERIFY2(QRegularExpression(QStringLiteral("\\d,\\d\\d дБ")).match(status).hasMatch(), qPrintable(status));

    const QSize plot = wnd.ui.PlotPaintBox->size();
    wnd.resize(wnd.size() + QSize(200, 150));
    QTRY_VERIFY(wnd.ui.PlotPaintBox->width() >= plot.width() + 150);
    QVERIFY(wnd.ui.PlotPaintBox->height() > plot.height());
    wnd.close();
  }

  void OpenedFromTheCodeMenu() {
    TMainWnd main;
    const QList<QAction*> actions = main.ui.CodeMenu->actions();
    QVERIFY(actions.contains(main.ui.ErrorCurvesAction));
    QCOMPARE(actions.indexOf(main.ui.ErrorCurvesAction), actions.indexOf(main.ui.DecodeStepsAction) - 1);
    QCOMPARE(main.ui.ErrorCurvesAction->text(), QStringLiteral("&Кривые ошибок..."));
    QVERIFY(main.ui.ErrorCurvesAction->isEnabled());
    // Access keys are unique within the menu.
    QStringList keys;
    for (QAction* action : actions) {
      const qsizetype at = action->text().indexOf(QLatin1Char('&'));
      if (at < 0) continue;
      const QString key = action->text().mid(at + 1, 1).toLower();
      QVERIFY2(!keys.contains(key), qPrintable(action->text()));
      keys << key;
    }

    // The window comes up for the current code; closing it returns to the main window.
    bool shown = false;
    QTimer::singleShot(50, [&] {
      auto* wnd = qobject_cast<TErrorCurvesWnd*>(QApplication::activeModalWidget());
      QVERIFY(wnd != nullptr);
      shown = wnd->CurrentCode == main.CurrentCode;
      wnd->close();
    });
    main.ui.ErrorCurvesAction->trigger();
    QVERIFY(shown);
  }
};

TESSARIN_QTEST_MAIN(TErrorCurvesFrmTest)
#include "ErrorCurvesFrm_test.moc"
