// The BCH(m, t) parameter dialog: what it shows for a code, how t's maximum and n follow m, the
// ends of m's range, and what accepting and cancelling do to the code, alone and from the main
// window, a refused pair included.
#include "UiTestSupport.h"
#include "DialogTestSupport.h"

#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

#include "codes/BCHEx.h"
#include "ui/BCHConfigFrm.h"
#include "ui/CodeWordFrm.h"
#include "ui/MainFrm.h"

namespace {

// Each iteration is one mouse press on an arrow button, so presses past an end of the range test
// that the control clamps rather than wraps.
void Click(TUpDownControl* upDown, bool up, int times = 1) {
  for (int i = 0; i < times; ++i)
    QTest::mouseClick(up ? upDown->UpButton() : upDown->DownButton(), Qt::LeftButton);
}

// m, n and t as shown, and t's maximum.
void VerifyShown(TBCHConfigForm& form, int m, int n, int t, int tMax) {
  // Compares the texts the form shows and also TUpDown's maximum, which is not visible in any
  // field but bounds what the t arrows can reach.
  QCOMPARE(form.ui.Edit1->text(), QString::number(m));
  QCOMPARE(form.ui.NLabel->text(), QString::number(n));
  QCOMPARE(form.ui.Edit2->text(), QString::number(t));
  QCOMPARE(form.ui.TUpDown->Max(), tMax);
}

// A dialog shown for a new code, BCH(15, 5).
struct TFixture {
  // Code is declared before Form, so Form, which keeps a pointer to Code after SetCode, is
  // destroyed first and never outlives the code it is bound to.
  TBCHExCode Code{nullptr};
  TBCHConfigForm Form;
  TFixture() {
    Form.SetCode(&Code);
    Form.show();
  }
};

}  // namespace

class TBCHConfigFrmTest : public QObject {
  Q_OBJECT

private slots:
  // Qt Test runs this once before the first slot, so every fixture and every Configure call below
  // starts from the same pinned default code and dialog hookup.
  void initTestCase() {
    PinDefaultBCHExCode();
    InstallBCHConfigDialog();
  }

  void FormAsDesigned() {
    TBCHConfigForm form;
    QCOMPARE(form.size(), QSize(254, 143));
    QCOMPARE(form.windowTitle(), QString("Настройка параметров БЧХ-кода..."));
    QCOMPARE(form.ui.Label3->text(), QString("n = 2^m - 1 ="));
    QCOMPARE(form.ui.Edit1->geometry(), QRect(33, 24, 41, 21));
    QCOMPARE(form.ui.MUpDown->geometry(), QRect(74, 24, 16, 21));
    QCOMPARE(form.ui.Edit2->geometry(), QRect(32, 51, 42, 21));
    QCOMPARE(form.ui.TUpDown->geometry(), QRect(74, 51, 16, 21));
    QCOMPARE(form.ui.Button1->text(), QString("Ok"));
    QVERIFY(form.ui.Button1->isDefault());
    QCOMPARE(form.ui.Button2->geometry(), QRect(171, 101, 75, 25));
    QCOMPARE(form.ui.Edit1->toolTip(), QString("Параметр определяющий длину кодового слова"));
    QCOMPARE(form.ui.Edit2->toolTip(), QString("Количество исправляемых ошибок"));
    // Before SetCode binds a code, the fields show m = 2 and t = 1.
    QCOMPARE(form.ui.Edit1->text(), QString("2"));
    QCOMPARE(form.ui.Edit2->text(), QString("1"));
    // Stepped only by the arrows: typing changes nothing.
    QVERIFY(form.ui.Edit1->isReadOnly());
    QVERIFY(form.ui.Edit2->isReadOnly());
    // The field is read-only, so the typed 9 is dropped and the text stays 2.
    QTest::keyClicks(form.ui.Edit1, "9");
    QCOMPARE(form.ui.Edit1->text(), QString("2"));
  }

  void TabGoesFromMToTToTheButtons() {
    TBCHConfigForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.ui.Edit1->setFocus();
    // The last expected focus is Edit1 again, so the chain must wrap from Button2 back to the
    // start.
    const std::vector<QWidget*> order = {form.ui.Edit2, form.ui.Button1, form.ui.Button2, form.ui.Edit1};
    for (QWidget* next : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
  }

  void HintsAreKeptButNotShown() {
    TBCHConfigForm form;
    form.show();
    // sendEvent returning true means the field handled the tooltip event, yet no tooltip becomes
    // visible: the texts exist as tooltips but are suppressed.
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), form.ui.Edit1->mapToGlobal(QPoint(2, 2)));
    QVERIFY(QApplication::sendEvent(form.ui.Edit1, &tip));
    QVERIFY(!QToolTip::isVisible());
  }

  void OpensShowingTheCodesParameters() {
    TFixture f;
    // For m = 4, n = 2^4 - 1 = 15 and t's maximum is n - 1 = 14; the same rule gives 30 for m = 5
    // and 2 for m = 2 below.
    VerifyShown(f.Form, 4, 15, 3, 14);
    Click(f.Form.ui.TUpDown, true, 12);  // two presses past 14
    QCOMPARE(f.Form.ui.Edit2->text(), QString("14"));
    // The arrows changed only the form; Code.ParamT stays at the fixture's 3.
    QCOMPARE(f.Code.ParamT, 3);  // nothing is applied before the dialog is accepted
  }

  void OpensForMTwoAtTheArrowsOwnPosition() {
    TBCHExCode code(nullptr);
    code.Build(2, 1);
    TBCHConfigForm form;
    QCOMPARE(form.ui.NLabel->text(), QString("NLabel"));
    form.SetCode(&code);
    VerifyShown(form, 2, 3, 1, 2);
  }

  void TMaximumAndNFollowM() {
    TFixture f;
    Click(f.Form.ui.MUpDown, true);
    VerifyShown(f.Form, 5, 31, 3, 30);
    // 5 + 11 would be 16, but m stops at 15, giving n = 2^15 - 1 = 32767 and a t maximum of 32766.
    Click(f.Form.ui.MUpDown, true, 11);  // one press past 15
    VerifyShown(f.Form, 15, 32767, 3, 32766);
    VerifyTextsFit(f.Form);  // the widest n
    // An Up key in the m field at its maximum leaves everything as shown.
    QTest::keyClick(f.Form.ui.Edit1, Qt::Key_Up);
    VerifyShown(f.Form, 15, 32767, 3, 32766);
    // Lowering m lowers t's maximum, not t.
    Click(f.Form.ui.MUpDown, false, 14);  // one press past 2
    // m falls to 2 and the maximum to 2, while t keeps the 3 it already had, so the shown t is
    // above its maximum.
    VerifyShown(f.Form, 2, 3, 3, 2);
    QTest::keyClick(f.Form.ui.Edit1, Qt::Key_Down);
    VerifyShown(f.Form, 2, 3, 3, 2);
    // A Down key in the t field steps t, bringing it from 3 to its new maximum of 2.
    QTest::keyClick(f.Form.ui.Edit2, Qt::Key_Down);
    QCOMPARE(f.Form.ui.Edit2->text(), QString("2"));
  }

  void AcceptBuildsTheCode() {
    TBCHExCode code(nullptr);
    // The handler acts on the dialog once Configure shows it modally, so the presses here happen
    // inside the Configure call.
    WhenModalShows<TBCHConfigForm>([](TBCHConfigForm& form) {
      Click(form.ui.MUpDown, true);
      Click(form.ui.TUpDown, false);
      QTest::mouseClick(form.ui.Button1, Qt::LeftButton);
    });
    // Accepting m = 5, t = 2 makes Configure return true and build BCH(31, 21).
    QVERIFY(code.Configure(nullptr));
    QCOMPARE(code.GetCodeLength(), 31);
    QCOMPARE(code.GetInfoLength(), 21);
    QCOMPARE(code.ParamT, 2);
  }

  void RefusedPairLeavesTheCodeAndIsRaisedAfterClosing() {
    TBCHExCode code(nullptr);
    TBCHConfigForm* shown = nullptr;
    WhenModalShows<TBCHConfigForm>([&shown](TBCHConfigForm& form) {
      shown = &form;
      // t goes from 3 to 8; 2 * 8 = 16 exceeds n - 1 = 14, so the pair is refused.
      Click(form.ui.TUpDown, true, 5);  // t = 8 for m = 4
      QTest::keyClick(&form, Qt::Key_Return);
    });
    try {
      code.Configure(nullptr);
      QFAIL("no error");
    } catch (const EBCHExCode& error) {
      QCOMPARE(QString::fromStdString(error.Message()), QString("Неверное значение параметра t = 8 (2*t > 14)"));
    }
    QVERIFY(shown != nullptr);
    // After the refusal the code keeps m = 4, t = 3 and k = 5 from before the dialog opened.
    QCOMPARE(code.ParamM, 4);
    QCOMPARE(code.ParamT, 3);
    QCOMPARE(code.GetInfoLength(), 5);
  }

  void CancelLeavesTheCode() {
    // Three ways to leave the dialog without accepting: the second button, Escape, and closing the
    // window.
    const std::vector<std::function<void(TBCHConfigForm&)>> cancels = {
        [](TBCHConfigForm& form) { QTest::mouseClick(form.ui.Button2, Qt::LeftButton); },
        [](TBCHConfigForm& form) { QTest::keyClick(&form, Qt::Key_Escape); },
        [](TBCHConfigForm& form) { form.close(); }};
    for (const auto& cancel : cancels) {
      // A fresh code each round makes each cancel start from the pinned BCH(15, 5), so one round
      // cannot hide another's effect.
      TBCHExCode code(nullptr);
      WhenModalShows<TBCHConfigForm>([&cancel](TBCHConfigForm& form) {
        Click(form.ui.MUpDown, true);
        Click(form.ui.TUpDown, true);
        cancel(form);
      });
      QVERIFY(!code.Configure(nullptr));
      QCOMPARE(code.ParamM, 4);
      QCOMPARE(code.ParamT, 3);
    }
  }

  void ClosingUnbindsTheCode() {
    TFixture f;
    QCOMPARE(f.Form.CurrentCode, &f.Code);
    // Rejecting the dialog clears its pointer to the code.
    f.Form.reject();
    QCOMPARE(f.Form.CurrentCode, nullptr);
  }

  void FromTheMainWindow() {
    TMessageBoxRecorder boxes;
    TMainWnd wnd;
    wnd.show();
    // Index 2 selects the extended BCH code, which the dynamic_cast below confirms.
    wnd.ui.CodeComboBox->setCurrentIndex(2);
    wnd.CodeComboBoxSelect();
    TCode* code = wnd.CurrentCode;
    QVERIFY(dynamic_cast<TBCHExCode*>(code) != nullptr);
    QVERIFY(wnd.ui.CodeParamsButton->isEnabled());

    WhenModalShows<TBCHConfigForm>([](TBCHConfigForm& form) {
      Click(form.ui.MUpDown, true);
      Click(form.ui.TUpDown, false);
      QTest::mouseClick(form.ui.Button1, Qt::LeftButton);
    });
    wnd.CodeParamsButtonClick();
    // Accepting reconfigures the same code object rather than replacing it; the description and
    // the 31-digit code word window follow the new n, k and t.
    QCOMPARE(wnd.CurrentCode, code);
    QVERIFY(wnd.ui.DescriptionMemo->toPlainText().startsWith("n = 31\nk = 21\nt = 2\n"));
    QCOMPARE(wnd.CodeWordWnd->ui.CodeWordEdit->displayText().size(), 31);
    QVERIFY(boxes.Boxes.empty());

    // A refused pair: the message reaches the user in a box of the main window; nothing changes.
    const QString description = wnd.ui.DescriptionMemo->toPlainText();
    WhenModalShows<TBCHConfigForm>([](TBCHConfigForm& form) {
      Click(form.ui.MUpDown, false);
      // m goes back from 5 to 4 and t from 2 to 8, the same refused pair as above.
      Click(form.ui.TUpDown, true, 6);  // m = 4, t = 8
      QTest::mouseClick(form.ui.Button1, Qt::LeftButton);
    });
    // This clicks the button instead of calling the slot, so the button's connection to
    // CodeParamsButtonClick is exercised too.
    QTest::mouseClick(wnd.ui.CodeParamsButton, Qt::LeftButton);
    QCOMPARE(wnd.CurrentCode, code);
    QCOMPARE(wnd.ui.DescriptionMemo->toPlainText(), description);
    QCOMPARE(boxes.Boxes.size(), size_t{1});
    // The error appears as exactly one critical box owned by the main window, and the description
    // is unchanged.
    QCOMPARE(boxes.Boxes[0].Owner, &wnd);
    QCOMPARE(boxes.Boxes[0].Icon, QMessageBox::Critical);
    QCOMPARE(boxes.Boxes[0].Text, QString("Неверное значение параметра t = 8 (2*t > 14)"));
  }

  void CaptionsFitTheFont() {
    TFixture f;
    VerifyTextsFit(f.Form);
  }
};

// The test class is declared in this .cpp, so the moc output for its Q_OBJECT is included directly
// after the main macro.
TESSARIN_QTEST_MAIN(TBCHConfigFrmTest)
#include "BCHConfigFrm_test.moc"
