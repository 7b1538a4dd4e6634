// The code word window: the fields' masks and widths after SetCode, typed words re-encoded at every
// keystroke (2 … 9 entering as 1), "0" on an encoding error, and its place beside the main window.
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

#include "TestSupport.h"
#include "UiTestSupport.h"
#include "DialogTestSupport.h"

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "platform/AppFiles.h"
#include "platform/IniFiles.h"
#include "ui/CodeWordFrm.h"
#include "ui/MainFrm.h"

namespace {

// A code of any lengths: code bit i repeats information bit i mod k; it can be told to fail.
class TRepeatCode : public TCode {
public:
  explicit TRepeatCode(TComponent* owner, int k = 3, int n = 7) : TCode(owner), K(k), N(n) {}
  TEST_CODE_CLASS(TRepeatCode, "TRepeatCode")
  static std::string GetName() { return "Repeat"; }
  int GetInfoLength() override { return K; }
  int GetCodeLength() override { return N; }
  void Encode(const TWord& information, TWord& codeWord) override {
    if (Fail) throw EEncoder("encoder failed");
    for (int i = 0; i < N; ++i) codeWord.SetBit(i, information.GetBit(i % K));
  }

  int K, N;
  bool Fail = false;
};

// Types into the information field from its first position, as the user does.
void Type(TCodeWordWnd& wnd, const QString& keys) {
  wnd.ui.WordEdit->setFocus();
  wnd.ui.WordEdit->setCursorPosition(0);
  QTest::keyClicks(wnd.ui.WordEdit, keys);
}

// The width in pixels of the digits in the window's font, plus one: the text area of a field.
int DigitsWidth(const TCodeWordWnd& wnd, int digits) {
  return wnd.fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 1;
}

}  // namespace

class TCodeWordFrmTest : public QObject {
  Q_OBJECT

private slots:
  void FormAsDesigned() {
    TCodeWordWnd wnd;
    QVERIFY(wnd.isWindow());
    QVERIFY(wnd.windowTitle().isEmpty());
    // A tool window with no title bar at all: a title bar would show the program's name.
    QCOMPARE(wnd.windowType(), Qt::Tool);
    QVERIFY(wnd.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(!(wnd.windowFlags() & (Qt::WindowTitleHint | Qt::WindowSystemMenuHint)));
    QVERIFY(!(wnd.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(wnd.windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(wnd.ui.Label1->text(), QString("Информационное слово:"));
    QCOMPARE(wnd.ui.Label2->text(), QString("Кодовое слово:"));
    QCOMPARE(wnd.ui.WordEdit->geometry(), QRect(16, 24, 188, 14));
    QCOMPARE(wnd.ui.CodeWordEdit->pos(), QPoint(16, 64));
    QVERIFY(!wnd.ui.WordEdit->hasFrame());
    QVERIFY(wnd.ui.CodeWordEdit->isReadOnly());
    QCOMPARE(wnd.height(), 87);
  }

  void SetCodeFitsTheFieldsToKAndN() {
    TBCHCode code(nullptr);
    TCodeWordWnd wnd;
    wnd.SetCode(&code);
    wnd.show();
    QCOMPARE(wnd.ui.WordEdit->inputMask(), QString("99999;0"));
    QCOMPARE(wnd.ui.WordEdit->displayText(), QString("00000"));
    QCOMPARE(wnd.ui.CodeWordEdit->displayText(), QString(15, '0'));
    QCOMPARE(wnd.InfoWord->BitCount(), 5);
    QCOMPARE(wnd.CodeWord->BitCount(), 15);
    // Each field's text area is exactly as wide as its digits plus one pixel, so every digit shows.
    for (auto [edit, digits] : {std::pair{wnd.ui.WordEdit, 5}, std::pair{wnd.ui.CodeWordEdit, 15}}) {
      const int textArea = edit->width() - 4 - edit->textMargins().left() - edit->textMargins().right();
      QCOMPARE(textArea, DigitsWidth(wnd, digits));
    }
    QCOMPARE(wnd.width(), std::max(16 + wnd.ui.CodeWordEdit->width() + 6, 8 + wnd.ui.Label1->width() + 6));
    VerifyTextsFit(wnd);
  }

  void FormWidthFollowsTheWiderOfCodeWordAndLabel() {
    TCodeWordWnd wnd;
    TRepeatCode narrow(nullptr, 1, 2);
    wnd.SetCode(&narrow);
    QCOMPARE(wnd.width(), 8 + wnd.ui.Label1->width() + 6);
    TRepeatCode wide(nullptr, 11, 60);
    wnd.SetCode(&wide);
    QCOMPARE(wnd.ui.WordEdit->displayText(), QString(11, '0'));
    QCOMPARE(wnd.width(), 16 + wnd.ui.CodeWordEdit->width() + 6);
    QVERIFY(wnd.width() > 8 + wnd.ui.Label1->width() + 6);
  }

  void TypingReencodesEveryChange() {
    TBCHCode code(nullptr);
    TCodeWordWnd wnd;
    wnd.SetCode(&code);
    wnd.show();
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"00001", "00001", "000010100110111"},
        {"11001", "11001", QString(15, '1')},
        {"00007", "00001", "000010100110111"},  // 2 … 9 enter as 1
        {"98765", "11111", "110000101001101"},
        {"1", "10000", "101001101110000"},  // the rest of the field stays 0
    };
    for (const auto& [keys, info, codeWord] : cases) {
      wnd.SetCode(&code);
      Type(wnd, keys);
      QCOMPARE(wnd.ui.WordEdit->displayText(), info);
      QCOMPARE(wnd.ui.CodeWordEdit->displayText(), codeWord);
    }
    // Each keystroke, not only a whole word, re-encodes.
    wnd.SetCode(&code);
    Type(wnd, "0000");
    QCOMPARE(wnd.ui.CodeWordEdit->displayText(), QString(15, '0'));
    QTest::keyClicks(wnd.ui.WordEdit, "1");
    QCOMPARE(wnd.ui.WordEdit->displayText(), QString("00001"));
    QCOMPARE(wnd.ui.CodeWordEdit->displayText(), QString("000010100110111"));
    // Letters do not enter, and the code word field takes no typing.
    Type(wnd, "a");
    QCOMPARE(wnd.ui.WordEdit->displayText(), QString("00001"));
    wnd.ui.CodeWordEdit->setCursorPosition(0);
    QTest::keyClicks(wnd.ui.CodeWordEdit, "1");
    QCOMPARE(wnd.ui.CodeWordEdit->displayText(), QString("000010100110111"));
  }

  void SystematicCodeRepeatsTheWordOnTop() {
    // The default BCH(m, t) code on x^4 + x + 1, whatever field polynomial a construction would pick.
    TIniFile cache(AppFilePath("BCH.cache"));
    cache.WriteString("4_3", "G", "10100110111");
    cache.WriteString("4_3", "Alpha", "10");
    cache.WriteString("4_3", "PrimePoly", "10011");
    TBCHExCode code(nullptr);
    TCodeWordWnd wnd;
    wnd.SetCode(&code);
    Type(wnd, "10000");
    QCOMPARE(wnd.ui.CodeWordEdit->displayText(), QString("100001010011011"));
    Type(wnd, "00001");
    QCOMPARE(wnd.ui.CodeWordEdit->displayText(), QString("000010100110111"));
    // k = 11, n = 15: the information field is 11 digits wide.
    code.Build(4, 1);
    wnd.SetCode(&code);
    QCOMPARE(wnd.ui.WordEdit->displayText(), QString(11, '0'));
    QCOMPARE(wnd.ui.WordEdit->width(), DigitsWidth(wnd, 11) + 4);
    QCOMPARE(wnd.width(), std::max(16 + wnd.ui.CodeWordEdit->width() + 6, 8 + wnd.ui.Label1->width() + 6));
  }

  // 2 × BCH(15,5): the two inner words side by side in the information field, their code words
  // interleaved bit by bit (bit 0 on the right, as everywhere in the window).
  void InterleavedCodeShowsTheInnerWordsInTurn() {
    TInterleavedCode code(nullptr);
    code.SetDepth(2);
    TCodeWordWnd wnd;
    wnd.SetCode(&code);
    wnd.show();
    QCOMPARE(wnd.ui.WordEdit->displayText(), QString(10, '0'));
    QCOMPARE(wnd.ui.CodeWordEdit->displayText(), QString(30, '0'));
    // Inner word 0 is 00001: g(x) = 000010100110111 on the even positions.
    Type(wnd, "0000000001");
    QCOMPARE(wnd.ui.CodeWordEdit->displayText(), QString("000000000100010000010100010101"));
    // Inner word 1 is 10000: x^4·g(x) = 101001101110000 on the odd positions.
    Type(wnd, "1000000000");
    QCOMPARE(wnd.ui.CodeWordEdit->displayText(), QString("100010000010100010101000000000"));
    VerifyTextsFit(wnd);
  }

  // Long words stay within half the screen, the field scrolling its digits; words beyond the limit are
  // not shown at all (a mask of millions of digits froze the window), and a short code after one
  // is shown again.
  void LongWordsFitTheScreenAndTooLongOnesAreNotShown() {
    TCodeWordWnd wnd;
    wnd.show();
    const int widest = wnd.screen()->availableGeometry().width() / 2 + 16 + 6;
    TRepeatCode longCode(nullptr, 3, CodeWordMaxDigits);
    wnd.SetCode(&longCode);
    QVERIFY(wnd.width() <= widest);
    QCOMPARE(wnd.ui.CodeWordEdit->inputMask(), TCodeWordWnd::DigitMask(CodeWordMaxDigits));
    Type(wnd, "011");
    QCOMPARE(wnd.ui.CodeWordEdit->displayText().right(6), QString("011011"));

    TInterleavedCode huge(nullptr);
    huge.SetDepth(InterleaveMaxDepth);
    wnd.SetCode(&huge);
    QVERIFY(wnd.width() <= widest);
    QVERIFY(wnd.InfoWord == nullptr && wnd.CodeWord == nullptr);
    for (QLineEdit* edit : {wnd.ui.WordEdit, wnd.ui.CodeWordEdit}) {
      QVERIFY(!edit->isEnabled());
      QVERIFY(edit->text().isEmpty());
      QCOMPARE(edit->placeholderText(), QString("Слово длиннее 32768 бит не показывается"));
    }
    VerifyTextsFit(wnd);

    TRepeatCode shortCode(nullptr, 3, 7);
    wnd.SetCode(&shortCode);
    QVERIFY(wnd.ui.WordEdit->isEnabled() && wnd.ui.CodeWordEdit->isEnabled());
    Type(wnd, "101");
    QCOMPARE(wnd.ui.CodeWordEdit->displayText(), QString("1101101"));
  }

  // A code word too wide for one line is shown in rows of whole digits inside the window, scrolling
  // down past eight rows; a short code after it goes back to the one-line field.
  void LongCodeWordsAreShownInWholeRows() {
    TRMCode rm(nullptr);
    rm.SetM(10);
    rm.SetR(2);
    TCodeWordWnd wnd;
    wnd.SetCode(&rm);
    wnd.show();
    Type(wnd, "1011");
    QPlainTextEdit* view = wnd.CodeWordView;
    QVERIFY(view->isVisible() && !wnd.ui.CodeWordEdit->isVisible());
    const QString word = QString::fromStdString(wnd.CodeWord->ToString());
    QCOMPARE(word.size(), 1024);
    QVERIFY(word.contains('1'));
    QCOMPARE(view->toPlainText(), word);
    QVERIFY(wnd.rect().contains(view->geometry()));
    QVERIFY(wnd.width() <= wnd.screen()->availableGeometry().width() / 2 + 16 + 6);
    // Every row but the last holds the same whole number of bytes' digits, and it fits the view.
    QTextLayout* layout = view->document()->firstBlock().layout();
    QVERIFY(layout->lineCount() > 1);
    const int perRow = layout->lineAt(0).textLength();
    QCOMPARE(perRow % 8, 0);
    QCOMPARE(layout->lineCount(), (1024 + perRow - 1) / perRow);
    for (int i = 0; i + 1 < layout->lineCount(); ++i) QCOMPARE(layout->lineAt(i).textLength(), perRow);
    QVERIFY(layout->lineAt(0).naturalTextWidth() <= view->viewport()->width());
    const int shown = std::min(layout->lineCount(), CodeWordViewRows);
    QVERIFY(view->viewport()->height() >= qCeil(layout->lineAt(0).height() * shown));
    QCOMPARE(view->verticalScrollBar()->isVisible(), layout->lineCount() > CodeWordViewRows);

    TBCHCode bch(nullptr);
    wnd.SetCode(&bch);
    QVERIFY(!view->isVisible() && wnd.ui.CodeWordEdit->isVisible());
    QCOMPARE(wnd.height(), 87);
  }

  // With no title bar, a drag on the window's body moves it (by hand where the platform does not
  // move windows itself, as here).
  void DraggingTheBodyMovesTheWindow() {
    TBCHCode code(nullptr);
    TCodeWordWnd wnd;
    wnd.SetCode(&code);
    wnd.move(100, 100);
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    const QPoint start = wnd.pos();
    const QPoint grip = wnd.ui.Label2->geometry().center();
    QTest::mousePress(&wnd, Qt::LeftButton, {}, grip);
    QTest::mouseMove(&wnd, grip + QPoint(30, 20));
    QTest::mouseRelease(&wnd, Qt::LeftButton, {}, grip + QPoint(30, 20));
    QTRY_COMPARE(wnd.pos(), start + QPoint(30, 20));
    // Other clicks leave it where it is.
    QTest::mouseClick(&wnd, Qt::RightButton, {}, grip);
    QCOMPARE(wnd.pos(), start + QPoint(30, 20));
  }

  void EncodingErrorShowsZero() {
    TRepeatCode code(nullptr, 3, 7);
    TCodeWordWnd wnd;
    wnd.SetCode(&code);
    Type(wnd, "101");
    QCOMPARE(wnd.ui.CodeWordEdit->displayText(), QString("1101101"));
    code.Fail = true;
    Type(wnd, "0");
    QCOMPARE(wnd.ui.CodeWordEdit->displayText(), QString(7, '0'));
  }

  void WordsOfOldLengthsAreNotEncoded() {
    // The code's lengths change under the window (a parameter dialog): "0", never a word coded past
    // its end, until the window is bound again.
    TRepeatCode code(nullptr, 3, 7);
    TCodeWordWnd wnd;
    wnd.SetCode(&code);
    code.K = 4;
    code.N = 9;
    Type(wnd, "111");
    QCOMPARE(wnd.ui.CodeWordEdit->displayText(), QString(7, '0'));
    wnd.SetCode(&code);
    Type(wnd, "1001");
    QCOMPARE(wnd.ui.CodeWordEdit->displayText(), QString("110011001"));
  }

  void MainWindowCreatesItHiddenBelowAndBindsEachNewCode() {
    TMainWnd main;
    main.show();
    TCodeWordWnd* wnd = main.CodeWordWnd;
    QVERIFY(wnd != nullptr);
    QCOMPARE(wnd->parent(), &main);  // owned by the main window
    QVERIFY(wnd->isWindow());
    QVERIFY(!wnd->isVisible());
    QCOMPARE(wnd->x(), main.frameGeometry().left());
    QCOMPARE(wnd->y(), main.frameGeometry().top() + main.frameGeometry().height());
    QCOMPARE(wnd->CurrentCode, main.CurrentCode);
    QCOMPARE(wnd->ui.CodeWordEdit->displayText().size(), 15);

    main.ui.CodeComboBox->setCurrentIndex(1);
    main.CodeComboBoxSelect();
    QCOMPARE(wnd->CurrentCode, main.CurrentCode);
    QCOMPARE(wnd->ui.WordEdit->displayText(), QString(16, '0'));
    QCOMPARE(wnd->ui.CodeWordEdit->displayText(), QString(32, '0'));

    // Only the invisible Button1 toggles it.
    QVERIFY(!main.ui.Button1->isVisible());
    main.Button1Click();
    QVERIFY(wnd->isVisible());
    main.Button1Click();
    QVERIFY(!wnd->isVisible());

    // Without title-bar buttons, Escape closes it, from either field; the menu's mark follows.
    for (QLineEdit* field : {wnd->ui.WordEdit, wnd->ui.CodeWordEdit}) {
      main.ui.CodeWordAction->trigger();
      QVERIFY(wnd->isVisible());
      QVERIFY(main.ui.CodeWordAction->isChecked());
      QApplication::setActiveWindow(wnd);
      QVERIFY(QTest::qWaitForWindowActive(wnd));
      field->setFocus();
      QTest::keyClick(field, Qt::Key_Escape);
      QVERIFY(!wnd->isVisible());
      QVERIFY(!main.ui.CodeWordAction->isChecked());
    }
  }
};

TESSARIN_QTEST_MAIN(TCodeWordFrmTest)
#include "CodeWordFrm_test.moc"
