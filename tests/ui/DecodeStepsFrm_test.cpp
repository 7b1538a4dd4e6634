// The step-by-step window: cells flipped by mouse and keyboard, the decoder's steps and the
// colours of found and missed errors, an interleaved code's inner word, long codes without
// listed words, the structure tab, saving the matrices, remembered fields and the menu item.
#include "TestSupport.h"
#include "UiTestSupport.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTextFrame>
#include <QTextTable>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "ui/DecodeStepsFrm.h"
#include "ui/MainFrm.h"

namespace {
// Collects the indices of the cells that carry the given mark, in ascending order, so a result can
// be compared with a sorted vector; it is empty when no cell has that mark.
std::vector<int32_t> Marked(const TDecodeStepsWnd& wnd, TBitCells::TMark mark) {
  std::vector<int32_t> positions;
  const auto& marks = wnd.ui.ReceivedCells->Marks();
  for (size_t i = 0; i < marks.size(); ++i)
    if (marks[i] == mark) positions.push_back(static_cast<int32_t>(i));
  return positions;
}

// Rows of the first table of the structure tab, the coset-leader table of BCH(15, 5).
int LeaderRows(const TDecodeStepsWnd& wnd) {
  // Only the root frame's direct child frames are searched, and the first one that is a table is
  // counted; 0 means the tab holds no table.
  for (QTextFrame* frame : wnd.ui.StructureBrowser->document()->rootFrame()->childFrames())
    if (auto* table = qobject_cast<QTextTable*>(frame)) return table->rows();
  return 0;
}

// Each click lands on the centre of the cell's rectangle and flips that cell, so flipping a
// position twice restores it.
void Flip(TDecodeStepsWnd& wnd, const std::vector<int32_t>& positions) {
  for (const int32_t p : positions)
    QTest::mouseClick(wnd.ui.ReceivedCells, Qt::LeftButton, {}, wnd.ui.ReceivedCells->CellRect(p).center());
}
}  // namespace

class TDecodeStepsFrmTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    // Test mode sends the stored settings to a test location, and clearing them keeps values from
    // an earlier run out of FieldsAreRemembered.
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
  }

  void CellsFlipAndDecodingColoursTheErrors() {
    // With a 7-bit information word and 15-bit code words, the correctable count is two, so the
    // errors at 3 and 10 must both be found.
    const auto code = MakeBCHExCode(4, 2);
    TDecodeStepsWnd wnd(nullptr);
    wnd.SetCode(code.get());
    wnd.ui.InfoEdit->setText(QStringLiteral("1011001"));
    TWord info(7), sent(15);
    info.FromString("1011001");
    code->Encode(info, sent);
    QCOMPARE(wnd.ui.CodeWordEdit->text(), QString::fromStdString(sent.ToString()));
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    Flip(wnd, {3});
    wnd.ui.ReceivedCells->setFocus();
    // The cursor starts at 9 and Right moves it to 10, so the following Space flips cell 10, not
    // cell 9.
    wnd.ui.ReceivedCells->SetCursor(9);
    QTest::keyClick(wnd.ui.ReceivedCells, Qt::Key_Right);
    QTest::keyClick(wnd.ui.ReceivedCells, Qt::Key_Space);
    QCOMPARE(Marked(wnd, TBitCells::ErrorMark), (std::vector<int32_t>{3, 10}));
    // The flipped cell differs from the transmitted word at that position.
    QCOMPARE(wnd.ui.ReceivedCells->Bits()[10], static_cast<uint8_t>(!sent.GetBit(10)));

    QTest::mouseClick(wnd.ui.DecodeButton, Qt::LeftButton);
    QCOMPARE(Marked(wnd, TBitCells::FoundMark), (std::vector<int32_t>{3, 10}));
    const QString html = wnd.ui.StepsBrowser->toPlainText();
    QVERIFY(html.contains(QStringLiteral("Берлекэмп")));
    QVERIFY(html.contains(QStringLiteral("позиция 3")));
    QVERIFY(html.contains(QStringLiteral("позиция 10")));
    QVERIFY(html.contains(QStringLiteral("совпадает с переданным")));

    // Three errors: beyond t = 2; the verdict and colours follow the decoder's own.
    Flip(wnd, {5});
    QTest::mouseClick(wnd.ui.DecodeButton, Qt::LeftButton);
    QVERIFY(wnd.Trace != nullptr);
    QCOMPARE(wnd.ui.StepsBrowser->toPlainText().contains(QStringLiteral("За пределами исправления")),
             wnd.Trace->IsBeyond());
    // Any of three outcomes passes: an error was missed, a correct bit was altered, or all three
    // were found anyway.
    QVERIFY(!Marked(wnd, TBitCells::MissedMark).empty() || !Marked(wnd, TBitCells::IntroducedMark).empty() ||
            Marked(wnd, TBitCells::FoundMark).size() == 3);
  }

  void CosetLeaderAndMajorityVotesAreShown() {
    // This code's check matrix is 10 × 15, so a word has 5 information bits.
    TBCHCode bch15(nullptr);
    TDecodeStepsWnd wnd(nullptr);
    wnd.SetCode(&bch15);
    Flip(wnd, {0, 7});
    // The slot is called directly, so the window is never shown here.
    wnd.DecodeButtonClick();
    QVERIFY(wnd.ui.StepsBrowser->toPlainText().contains(QStringLiteral("Лидер смежного класса из таблицы")));
    QVERIFY(wnd.ui.StepsBrowser->toPlainText().contains(QStringLiteral("вес 2")));

    // Its code words are 32 bits long, so positions 1 and 20 both fall inside the word.
    const auto rm = MakeRMCode(5, 2);
    wnd.SetCode(rm.get());
    Flip(wnd, {1, 20});
    wnd.DecodeButtonClick();
    const QString text = wnd.ui.StepsBrowser->toPlainText();
    QVERIFY(text.contains(QStringLiteral("Уровень 2: проверочных сумм на бит 8")));
    QVERIFY(text.contains(QStringLiteral("Остаток после уровня 1")));
    QCOMPARE(Marked(wnd, TBitCells::FoundMark), (std::vector<int32_t>{1, 20}));
  }

  void InterleavedShowsTheInnerWordOfTheFirstError() {
    auto code = std::make_unique<TInterleavedCode>(nullptr);
    code->SetParts(4, MakeBCHExCode(4, 2));
    TDecodeStepsWnd wnd(nullptr);
    wnd.SetCode(code.get());
    // With four inner words, 6 = 4·1 + 2 and 10 = 4·2 + 2, so one inner word holds both errors.
    Flip(wnd, {6, 10});  // inner word 2, bits 1 and 2
    wnd.DecodeButtonClick();
    QCOMPARE(wnd.Trace->InnerIndex, 2);
    QVERIFY(wnd.ui.StepsBrowser->toPlainText().contains(QStringLiteral("Внутреннее слово 2 по шагам")));
    QCOMPARE(Marked(wnd, TBitCells::FoundMark), (std::vector<int32_t>{6, 10}));
  }

  void LongCodesShowCellsNotListedWords() {
    // Words of 1023 bits are too long to list, and 25 errors lie beyond the 20 this code corrects.
    const auto code = MakeBCHExCode(10, 20);
    TDecodeStepsWnd wnd(nullptr);
    wnd.SetCode(code.get());
    wnd.ui.ErrorsSpin->setValue(25);
    wnd.RandomErrorsButtonClick();
    QCOMPARE(Marked(wnd, TBitCells::ErrorMark).size(), size_t{25});
    wnd.DecodeButtonClick();
    const QString text = wnd.ui.StepsBrowser->toPlainText();
    QVERIFY(text.contains(QStringLiteral("1023 бит (см. ячейки слова)")));
    // A run of 100 zeros would only appear if the received word had been written out bit by bit.
    QVERIFY(!text.contains(QString(100, QLatin1Char('0'))));
    QVERIFY(wnd.ui.StructureBrowser->toPlainText().contains(QStringLiteral("Матрицы показываются для n ≤ 255")));
  }

  void StructureTabAndSavedMatrices() {
    TBCHCode code(nullptr);
    TDecodeStepsWnd wnd(nullptr);
    wnd.SetCode(&code);
    QVERIFY(wnd.ui.StructureBrowser->toPlainText().contains(QStringLiteral("Проверочная матрица H (10 × 15)")));
    // Ten check bits give 2^10 = 1024 syndromes, one row each, plus the header row.
    QCOMPARE(LeaderRows(wnd), 1 + 1024);
    wnd.ui.FindEdit->setText(QStringLiteral("0000000001"));
    // Only the syndrome 1 is left: its leader is the single error at position 0.
    QCOMPARE(LeaderRows(wnd), 1 + 1);
    QVERIFY(wnd.ui.StructureBrowser->toPlainText().contains(QStringLiteral("000000000000001")));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("m.csv"));
    // The hook replaces the file dialog: it names the target file and returns true, as if the user
    // had accepted.
    wnd.SaveDialogHook = [&](TFileDialog& dialog) {
      dialog.FileName = file;
      return true;
    };
    wnd.SaveCsvButtonClick();
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(saved.readAll()).split(QLatin1Char('\n'));
    // The header row names the columns c0, c1, … after the code word positions.
    QVERIFY(lines[0].startsWith(QStringLiteral("c0,c1,")));
    QCOMPARE(lines[1], QStringLiteral("1,1,1,0,1,1,0,0,1,0,1,0,0,0,0"));  // g(x), the first row of G
  }

  void FieldsAreRemembered() {
    TBCHCode code(nullptr);
    {
      TDecodeStepsWnd wnd(nullptr);
      wnd.SetCode(&code);
      wnd.ui.ErrorsSpin->setValue(4);
      wnd.ui.InfoEdit->setText(QStringLiteral("10110"));
      wnd.close();
    }
    TDecodeStepsWnd again(nullptr);
    again.SetCode(&code);
    QCOMPARE(again.ui.ErrorsSpin->value(), 4);
    QCOMPARE(again.ui.InfoEdit->text(), QStringLiteral("10110"));
  }

  void MenuOpensTheWindowOnACopyOfTheCode() {
    TMainWnd main;
    main.ui.DecodeStepsAction->trigger();
    // The action builds the window on its own copy of the code: another object, with the same full
    // name.
    QVERIFY(main.DecodeStepsWnd != nullptr);
    QVERIFY(main.DecodeStepsWnd->isVisible());
    QVERIFY(main.DecodeStepsWnd->Code() != main.CurrentCode);
    QCOMPARE(main.DecodeStepsWnd->Code()->GetFullName(), main.CurrentCode->GetFullName());
    // The & marks the mnemonic letter of the menu item.
    QCOMPARE(main.ui.DecodeStepsAction->text(), QStringLiteral("Декодирование по &шагам..."));
  }
};

TESSARIN_QTEST_MAIN(TDecodeStepsFrmTest)
#include "DecodeStepsFrm_test.moc"
