// The code analysis window: its rows before the first report, a complete run with the known table
// of BCH(15,5) and its chart, a close right after opening, a failing code, the bar chart's grouping
// and hints, and the two items of the main window's "Код" menu.
#include "UiTestSupport.h"
#include "DialogTestSupport.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "demos/AnalisFrm.h"
#include "ui/CodeWordFrm.h"
#include "ui/MainFrm.h"

namespace {

// A code of the test with k information bits repeated over n code bits; Decode can fail.
class TSpreadCode : public TCode {
public:
  TSpreadCode(int k, int n) : TCode(nullptr), K(k), N(n) {}
  int GetInfoLength() override { return K; }
  int GetCodeLength() override { return N; }
  std::string GetFullName() override { return "Spread(" + std::to_string(N) + ", " + std::to_string(K) + ")"; }
  void Encode(const TWord& information, TWord& codeWord) override {
    codeWord.Clear();
    for (int i = 0; i < N; ++i)
      if (information.GetBit(i % K)) codeWord.SetBit(i, true);
  }
  void Decode(const TWord& received, TWord& information) override {
    if (Fail) throw EDecoder("Слово не декодируется");
    information.Clear();
    for (int i = 0; i < K; ++i) information.SetBit(i, received.GetBit(i));
  }
  int K, N;
  bool Fail = false;
};

QStringList Column(const TAnalisWnd& wnd, int column) {
  QStringList texts;
  for (int i = 0; i < wnd.ui.ResultListView->rowCount(); ++i) texts << wnd.ui.ResultListView->item(i, column)->text();
  return texts;
}

int64_t ViewTotal(const TAnalisWnd& wnd) {
  int64_t total = 0;
  for (const int column : {1, 2})
    for (const QString& text : Column(wnd, column)) total += text.toLongLong();
  return total;
}

// Alt+К, as the user opens the "Код" menu.
void OpenCodeMenu(TMainWnd& wnd) {
  // Offscreen there is no window manager to give the focus back after a modal window.
  QApplication::setActiveWindow(&wnd);
  QVERIFY(QTest::qWaitForWindowActive(&wnd));
  QTest::sendKeyEvent(QTest::Click, &wnd, Qt::Key(0x041A), QStringLiteral("к"), Qt::AltModifier);
  QTRY_VERIFY(wnd.ui.CodeMenu->isVisible());
}

}  // namespace

class TAnalisFrmTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { InstallCodeAnalysis(); }

  void SetCodeShowsRowsOfZeros() {
    TAnalisWnd wnd(nullptr);
    QCOMPARE(wnd.windowTitle(), QStringLiteral("Анализ кода"));
    QCOMPARE(wnd.ui.Label2->text(), QStringLiteral("Код:"));
    QCOMPARE(wnd.ui.GroupBox1->title(), QStringLiteral("Результаты:"));
    VerifyTextsFit(wnd);
    const QHeaderView* header = wnd.ui.ResultListView->horizontalHeader();
    QStringList captions;
    for (int c = 0; c < 5; ++c) captions << wnd.ui.ResultListView->horizontalHeaderItem(c)->text();
    QCOMPARE(captions, (QStringList{"Вес ошибки", "Исправлено", "Не исправлено", "Неверных битов",
                                    "Исправлено, % (95 % интервал)"}));
    QCOMPARE(header->sectionSize(1), 80);
    QCOMPARE(header->sectionSize(2), 90);
    QVERIFY(wnd.ui.ResultListView->showGrid());
    QCOMPARE(wnd.ui.ResultListView->editTriggers(), QAbstractItemView::NoEditTriggers);

    for (const int n : {31, 6}) {  // a second SetCode replaces the rows
      TSpreadCode code(3, n);
      wnd.SetCode(&code);
      QCOMPARE(wnd.CurrentCode, &code);
      QCOMPARE(wnd.ui.CodeNameLabel->text(), QString::fromStdString(code.GetFullName()));
      QStringList weights;
      for (int w = 1; w <= n; ++w) weights << QString::number(w);
      QCOMPARE(Column(wnd, 0), weights);
      QCOMPARE(Column(wnd, 1), QStringList(n, QStringLiteral("0")));
      QCOMPARE(Column(wnd, 2), QStringList(n, QStringLiteral("0")));
      QCOMPARE(wnd.ui.ResultChart->Counts().size(), size_t(n));
    }
    QVERIFY(!wnd.Worker);
  }

  void ACompleteRunShowsTheKnownTable() {
    TBCHCode code(nullptr);
    TAnalisWnd wnd(nullptr);
    wnd.SetCode(&code);
    wnd.show();
    QVERIFY(!wnd.Sampled);
    QCOMPARE(wnd.windowTitle(), QStringLiteral("Анализ кода... пожалуйста, подождите — точный подсчёт"));
    QTRY_COMPARE_WITH_TIMEOUT(wnd.windowTitle(), QStringLiteral("Анализ кода завершен — точный подсчёт"), 30000);
    QVERIFY(wnd.ui.ModeLabel->text().startsWith(QStringLiteral("Точный подсчёт")));
    // Weight 4, counted to its end: 13440 of 43680 corrected, written with a decimal comma.
    QCOMPARE(Column(wnd, 4)[3], QStringLiteral("30,8"));
    const QStringList corrected = Column(wnd, 1), failed = Column(wnd, 2);
    QCOMPARE(corrected.mid(0, 6), (QStringList{"480", "3360", "14560", "13440", "896", "0"}));
    QCOMPARE(failed.mid(0, 6), (QStringList{"0", "0", "0", "30240", "95200", "160160"}));
    QCOMPARE(corrected[14], QStringLiteral("0"));
    QCOMPARE(failed[14], QStringLiteral("32"));
    QCOMPARE(ViewTotal(wnd), int64_t{32} * 32767);
    // The chart shows the same counts.
    const auto& counts = wnd.ui.ResultChart->Counts();
    QCOMPARE(counts.size(), size_t{15});
    for (int i = 0; i < 15; ++i) {
      QCOMPARE(QString::number(counts[size_t(i)].Corrected), corrected[i]);
      QCOMPARE(QString::number(counts[size_t(i)].Failed), failed[i]);
    }
    // The window stays open with its worker until it is closed.
    QVERIFY(wnd.isVisible());
    QVERIFY(wnd.close());
    QVERIFY(!wnd.Worker);
  }

  // Interleaved codes analyse like any code: with depth 1 the table of the inner code, with depth
  // 2 the pairs of inner words both decoded, Σ C(a)·C(w − a) over the inner table C (C(0) = 2^k).
  void InterleavedCodesGiveTablesOfTheirInnerWords() {
    // The column "Исправлено" of a complete run; empty when the run did not end.
    const auto table = [](TCode& code) {
      TAnalisWnd wnd(nullptr);
      wnd.SetCode(&code);
      // Counted exhaustively whatever the speed measured on a busy machine.
      if (wnd.Sampled) wnd.ModeButtonClick();
      wnd.show();
      std::vector<int64_t> corrected;
      // 2^24 decodings of 2 × RM(1, 3): a sanitised build needs far longer than a plain one.
      if (!QTest::qWaitFor([&] { return wnd.windowTitle() == QStringLiteral("Анализ кода завершен — точный подсчёт"); },
                           180000))
        return corrected;
      for (const QString& text : Column(wnd, 1)) corrected.push_back(text.toLongLong());
      wnd.close();
      return corrected;
    };
    TInterleavedCode single(nullptr);
    single.SetDepth(1);
    const std::vector<int64_t> bch = table(single);
    QCOMPARE(bch.size(), size_t{15});
    QCOMPARE(std::vector<int64_t>(bch.begin(), bch.begin() + 6), (std::vector<int64_t>{480, 3360, 14560, 13440, 896, 0}));

    for (const int m : {2, 3}) {
      auto rm = std::make_unique<TRMCode>(nullptr);
      rm->SetM(m);
      rm->SetR(1);
      const int32_t k = rm->GetInfoLength();
      std::vector<int64_t> inner = table(*rm);
      QCOMPARE(inner.size(), size_t(rm->GetCodeLength()));
      inner.insert(inner.begin(), int64_t{1} << k);
      TInterleavedCode pair(nullptr);
      pair.SetParts(2, std::move(rm));
      const std::vector<int64_t> outer = table(pair);
      QCOMPARE(outer.size(), 2 * (inner.size() - 1));
      for (size_t w = 1; w <= outer.size(); ++w) {
        int64_t expected = 0;
        for (size_t a = 0; a <= w; ++a)
          if (a < inner.size() && w - a < inner.size()) expected += inner[a] * inner[w - a];
        QVERIFY2(outer[w - 1] == expected, QByteArray::number(int(w)));
      }
    }
  }

  void ClosingRightAfterOpeningStopsTheWorker() {
    TSpreadCode code(20, 31);  // 2^20 × (2^31 - 1) decodings: never finishes on its own
    TAnalisWnd wnd(nullptr);
    wnd.SetCode(&code);
    // Estimated by default; the exhaustive run is asked for.
    QVERIFY(wnd.Sampled);
    wnd.ModeButtonClick();
    QVERIFY(!wnd.Sampled);
    wnd.show();
    QVERIFY(wnd.Worker);
    // Reports reach the window only through its event loop, which has not run yet.
    QCOMPARE(Column(wnd, 1), QStringList(31, QStringLiteral("0")));
    QCOMPARE(Column(wnd, 2), QStringList(31, QStringLiteral("0")));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(wnd.close());
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!wnd.Worker);
    QCOMPARE(wnd.windowTitle(), QStringLiteral("Анализ кода завершен — точный подсчёт"));

    // Closed during the run, after a report: the last report comes while the window waits.
    TAnalisWnd again(nullptr);
    again.SetCode(&code);
    again.ModeButtonClick();
    again.show();
    QTRY_VERIFY_WITH_TIMEOUT(ViewTotal(again) > 0, 10000);
    const int64_t reported = ViewTotal(again);
    timer.restart();
    QVERIFY(again.close());
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(ViewTotal(again) > reported);
    int64_t charted = 0;
    for (const auto& row : again.ui.ResultChart->Counts()) charted += row.Total();
    QCOMPARE(charted, ViewTotal(again));
  }

  // The exhaustive run only where it ends within about a minute at the measured speed.
  void TheModeFollowsTheCodeAndCanBeSwitched() {
    struct Case {
      int32_t N, K;
      double Speed;
      bool Sampled;
    };
    for (const Case c : {Case{15, 5, 2e4, false}, Case{15, 5, 1e4, true}, Case{16, 11, 3e6, false},
                         Case{31, 21, 1e8, true}, Case{255, 191, 1e7, true}})
      QCOMPARE(TAnalisWnd::ChooseSampled(c.N, c.K, c.Speed), c.Sampled);

    TBCHCode shortCode(nullptr);
    TBCHExCode longCode(nullptr);
    longCode.Build(8, 8);
    TAnalisWnd wnd(nullptr);
    wnd.SetCode(&shortCode);
    QVERIFY(!wnd.Sampled);
    QVERIFY(!wnd.ui.SeedEdit->isEnabled());
    wnd.SetCode(&longCode);
    QVERIFY(wnd.Sampled);
    QVERIFY(wnd.ui.SeedEdit->isEnabled());
    wnd.ui.SeedEdit->setText(QStringLiteral("7"));
    wnd.ui.SamplesEdit->setText(QStringLiteral("300"));
    wnd.show();
    QTest::mouseClick(wnd.ui.RestartButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(wnd.windowTitle(), QStringLiteral("Анализ кода завершен — оценка"), 30000);
    QCOMPARE(wnd.ui.ModeLabel->text(),
             QStringLiteral("Оценка по 300 случайным словам на вес (зерно 7), доли с 95 % интервалом"));
    // Up to t = 8 errors every sample is corrected; the share comes with its interval.
    const QStringList corrected = Column(wnd, 1), shares = Column(wnd, 4);
    QCOMPARE(corrected.mid(0, 8), QStringList(8, QStringLiteral("300")));
    QVERIFY2(shares[0].startsWith(QStringLiteral("100,00 (98,")), qPrintable(shares[0]));
    QVERIFY2(shares[100].startsWith(QStringLiteral("0,00 (0,00 … 1,")), qPrintable(shares[100]));
    for (const auto& bar : wnd.ui.ResultChart->Bars()) QVERIFY(bar.Complete);

    // Switched to the exhaustive run, a long code never shows its partial counts as shares.
    QTest::mouseClick(wnd.ui.ModeButton, Qt::LeftButton);
    QVERIFY(!wnd.Sampled);
    QTRY_VERIFY_WITH_TIMEOUT(ViewTotal(wnd) > 0, 10000);
    QCOMPARE(Column(wnd, 4), QStringList(255, QStringLiteral("—")));
    for (const auto& bar : wnd.ui.ResultChart->Bars()) QVERIFY(!bar.Complete);
    QVERIFY(wnd.ui.ResultChart->BarHint(wnd.ui.ResultChart->Bars()[0]).contains(QStringLiteral("не закончен")));
    wnd.close();
  }

  void AFailingCodeIsReported() {
    TMessageBoxRecorder boxes;
    TSpreadCode code(2, 8);
    code.Fail = true;
    TAnalisWnd wnd(nullptr);
    wnd.SetCode(&code);
    wnd.show();
    QTRY_COMPARE(wnd.windowTitle(), QStringLiteral("Анализ кода завершен — точный подсчёт"));
    QCOMPARE(boxes.Boxes.size(), size_t{1});
    QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("Слово не декодируется"));
    QCOMPARE(boxes.Boxes[0].Caption, QStringLiteral("Application Error"));
    QCOMPARE(boxes.Boxes[0].Icon, QMessageBox::Critical);
    // No report after a failure.
    QCOMPARE(ViewTotal(wnd), int64_t{0});
    wnd.close();
  }

  void TheWindowAndItsChartGrow() {
    TBCHCode code(nullptr);
    TAnalisWnd wnd(nullptr);
    wnd.SetCode(&code);
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    // Wide enough for the caption while it works, tall enough for the chart below the list.
    QCOMPARE(wnd.size(), QSize(640, 520));
    const QSize list = wnd.ui.ResultListView->size(), chart = wnd.ui.ResultChart->size();
    wnd.resize(wnd.size() + QSize(300, 200));
    QTRY_VERIFY(wnd.ui.ResultChart->width() > chart.width() + 250);
    QVERIFY(wnd.ui.ResultChart->height() > chart.height());
    QVERIFY(wnd.ui.ResultListView->height() > list.height());
    wnd.close();
  }

  void BarsGroupWeightsThatDoNotFit() {
    TAnalisChart chart;
    std::vector<TAnalysisCounts> counts(255);
    for (size_t i = 0; i < counts.size(); ++i) counts[i] = {int64_t(i), int64_t(2 * i)};
    chart.SetCounts(counts);
    for (const int width : {700, 200, 60}) {
      chart.resize(width, 150);
      const auto bars = chart.Bars();
      QVERIFY(!bars.empty());
      QCOMPARE(bars.front().First, 1);
      QCOMPARE(bars.back().Last, 255);
      int64_t corrected = 0, failed = 0;
      for (size_t b = 0; b < bars.size(); ++b) {
        if (b > 0) {
          QCOMPARE(bars[b].First, bars[b - 1].Last + 1);
          QVERIFY(bars[b].Area.left() > bars[b - 1].Area.right());
        }
        QVERIFY(bars[b].Area.width() >= 1);
        corrected += bars[b].Counts.Corrected;
        failed += bars[b].Counts.Failed;
      }
      QCOMPARE(corrected, int64_t{2} * 254 * 255 / 2);
      QCOMPARE(failed, int64_t{254} * 255 / 2);
      QCOMPARE(chart.BarAt(bars[1].Area.center()), 1);
    }
    chart.SetCounts({{30240, 13440}, {0, 0}});
    chart.resize(300, 150);
    const auto bars = chart.Bars();
    QCOMPARE(bars.size(), size_t{2});
    QCOMPARE(chart.BarHint(bars[0]),
             QStringLiteral("Вес ошибки 1: исправлено 13440, не исправлено 30240 (30,8 % исправлено)"));
    QCOMPARE(chart.BarHint(bars[1]), QStringLiteral("Вес ошибки 2: исправлено 0, не исправлено 0"));
    QCOMPARE(chart.BarAt(QPoint(0, 0)), -1);
  }

  void TheCodeMenuOpensTheAnalysisAndTheCodeWordWindow() {
    TMainWnd wnd;
    const QList<QAction*> items = wnd.ui.CodeMenu->actions();
    QCOMPARE(items, (QList<QAction*>{wnd.ui.ImageDemoAction, wnd.ui.CodeAnalis, wnd.ui.CodeWordAction,
                                     wnd.ui.ErrorCurvesAction, wnd.ui.DecodeStepsAction}));
    QCOMPARE(wnd.ui.CodeWordAction->text(), QStringLiteral("Кодовое &слово"));
    QVERIFY(wnd.ui.CodeWordAction->isCheckable());
    QVERIFY(!wnd.ui.CodeWordAction->isChecked());
    wnd.show();
    QApplication::setActiveWindow(&wnd);
    QVERIFY(QTest::qWaitForWindowActive(&wnd));

    // Alt+К opens the menu, А runs the analysis: its window is modal, shows the current code and
    // is gone once closed.
    QString title, codeName;
    QTimer::singleShot(200, [&] {
      if (auto* analysis = qobject_cast<TAnalisWnd*>(QApplication::activeModalWidget())) {
        title = analysis->windowTitle();
        codeName = analysis->ui.CodeNameLabel->text();
        analysis->close();
      }
    });
    OpenCodeMenu(wnd);
    QTest::sendKeyEvent(QTest::Click, wnd.ui.CodeMenu, Qt::Key(0x0410), QStringLiteral("а"), Qt::NoModifier);
    QTRY_VERIFY(!title.isEmpty());
    QCOMPARE(codeName, QString::fromStdString(wnd.CurrentCode->GetFullName()));
    QVERIFY(wnd.findChildren<TAnalisWnd*>().isEmpty());

    // Alt+К, С shows the code word window, and again hides it; the check mark follows.
    for (const bool shown : {true, false}) {
      OpenCodeMenu(wnd);
      QTest::sendKeyEvent(QTest::Click, wnd.ui.CodeMenu, Qt::Key(0x0421), QStringLiteral("с"), Qt::NoModifier);
      QTRY_COMPARE(wnd.CodeWordWnd->isVisible(), shown);
      QCOMPARE(wnd.ui.CodeWordAction->isChecked(), shown);
    }
    // Closed or shown some other way, the window keeps the check mark in step.
    wnd.Button1Click();
    QVERIFY(wnd.ui.CodeWordAction->isChecked());
    wnd.CodeWordWnd->close();
    QVERIFY(!wnd.ui.CodeWordAction->isChecked());
  }
};

TESSARIN_QTEST_MAIN(TAnalisFrmTest)
#include "AnalisFrm_test.moc"
