// The Reed–Muller parameter dialog: what it shows for a code, how stepping m moves r and the
// figures of the pair, the "?" of a pair that is no code, and what accepting and cancelling do to
// the code, alone and from the main window.
#include "UiTestSupport.h"
#include "DialogTestSupport.h"

#include <memory>

#include <QToolButton>

#include "codes/RM.h"
#include "ui/CodeWordFrm.h"
#include "ui/MainFrm.h"
#include "ui/RMConfigFrm.h"

namespace {

// What the dialog shows: m, r, n, k, t.
struct TShown {
  QString M, R, N, K, T;
};

TShown Shown(const TRMConfigForm& form) {
  return {form.ui.MEdit->text(), form.ui.REdit->text(), form.ui.NLabel->text(), form.ui.KLabel->text(),
          form.ui.TLabel->text()};
}

void VerifyShown(const TRMConfigForm& form, const TShown& expected) {
  const TShown shown = Shown(form);
  QCOMPARE(shown.M, expected.M);
  QCOMPARE(shown.R, expected.R);
  QCOMPARE(shown.N, expected.N);
  QCOMPARE(shown.K, expected.K);
  QCOMPARE(shown.T, expected.T);
}

void Click(TUpDownControl* upDown, bool up, int times = 1) {
  for (int i = 0; i < times; ++i)
    QTest::mouseClick(up ? upDown->UpButton() : upDown->DownButton(), Qt::LeftButton);
}

// A dialog shown for a new code, RM(2, 5).
struct TFixture {
  TRMCode Code{nullptr};
  TRMConfigForm Form;
  TFixture() {
    Form.SetCode(&Code);
    Form.show();
  }
};

}  // namespace

class TRMConfigFrmTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { InstallRMConfigDialog(); }

  void FormAsDesigned() {
    TRMConfigForm form;
    // Wider than designed by what the figures lack in this font.
    QCOMPARE(form.height(), 179);
    QVERIFY(form.width() >= 330);
    QCOMPARE(form.windowTitle(), QString("Настройка параметров кода Рида-Маллера"));
    QCOMPARE(form.ui.OkButton->text(), QString("Ок"));  // Cyrillic letters
    QVERIFY(form.ui.OkButton->isDefault());
    QCOMPARE(form.ui.CancelButton->text(), QString("Отмена"));
    QVERIFY(!form.ui.MEdit->isReadOnly());
    QVERIFY(!form.ui.REdit->isReadOnly());
    QCOMPARE(form.ui.MEdit->geometry(), QRect(30, 21, 28, 21));
    QCOMPARE(form.ui.MUpDown->geometry(), QRect(58, 21, 16, 21));
    QCOMPARE(form.ui.GroupBox1->pos(), QPoint(96, 21));
    QCOMPARE(form.width() - form.ui.GroupBox1->geometry().right(), 330 - 311);
    QCOMPARE(form.ui.CancelButton->geometry(), QRect(229 + form.width() - 330, 139, 75, 25));
    // Before SetCode: the form's positions and the captions n, k, t.
    VerifyShown(form, {"1", "1", "n", "k", "t"});
    QCOMPARE(form.ui.MUpDown->Max(), TUpDownControl::DefaultMax);
  }

  void OpensShowingTheCodesParameters() {
    TFixture f;
    VerifyShown(f.Form, {"5", "2", "32", "16", "3"});
    QCOMPARE(f.Form.ui.MUpDown->Min(), 2);
    QCOMPARE(f.Form.ui.MUpDown->Max(), 15);
    QCOMPARE(f.Form.ui.RUpDown->Min(), 1);
    QCOMPARE(f.Form.ui.RUpDown->Max(), 4);
  }

  void OpensShowingAnotherCode() {
    TRMCode code(nullptr);
    code.SetM(8);
    code.SetR(3);
    TRMConfigForm form;
    form.SetCode(&code);
    VerifyShown(form, {"8", "3", "256", "93", "15"});
    QCOMPARE(form.ui.RUpDown->Max(), 7);
  }

  void SteppingMovesRAsMChanges() {
    {
      TFixture f;  // raising m keeps r
      Click(f.Form.ui.MUpDown, true);
      VerifyShown(f.Form, {"6", "2", "64", "22", "7"});
      QCOMPARE(f.Form.ui.RUpDown->Max(), 5);
    }
    {
      TFixture f;  // lowering m puts r at m - 1
      Click(f.Form.ui.MUpDown, false);
      VerifyShown(f.Form, {"4", "3", "16", "15", "0"});
    }
    {
      TFixture f;  // also when r was smaller
      Click(f.Form.ui.RUpDown, false);
      VerifyShown(f.Form, {"5", "1", "32", "6", "7"});
      Click(f.Form.ui.MUpDown, false);
      VerifyShown(f.Form, {"4", "3", "16", "15", "0"});
    }
    {
      TFixture f;  // r at its maximum m - 1, and no further
      Click(f.Form.ui.RUpDown, true, 3);
      VerifyShown(f.Form, {"5", "4", "32", "31", "0"});
    }
    {
      TFixture f;  // the arrow keys in the edits step too
      QTest::keyClick(f.Form.ui.MEdit, Qt::Key_Up);
      QTest::keyClick(f.Form.ui.REdit, Qt::Key_Up);
      VerifyShown(f.Form, {"6", "3", "64", "42", "3"});
    }
  }

  void BothEndsOfM() {
    TFixture f;
    Click(f.Form.ui.MUpDown, true, 11);  // one press past 15
    Click(f.Form.ui.RUpDown, false);
    VerifyShown(f.Form, {"15", "1", "32768", "16", "8191"});
    QCOMPARE(f.Form.ui.RUpDown->Max(), 14);
    VerifyTextsFit(f.Form);  // the widest figures
    Click(f.Form.ui.MUpDown, false, 14);  // one press past 2
    VerifyShown(f.Form, {"2", "1", "4", "3", "0"});
    QCOMPARE(f.Form.ui.RUpDown->Max(), 1);
  }

  void TypedMNotAboveRShowsQuestionMarksAndOkLeavesTheCode() {
    TRMCode code(nullptr);
    WhenModalShows<TRMConfigForm>([](TRMConfigForm& form) {
      Click(form.ui.RUpDown, true, 2);  // m = 5, r = 4
      form.ui.MEdit->selectAll();
      QTest::keyClicks(form.ui.MEdit, "3");
      Click(form.ui.RUpDown, false);  // r = 3, m reads 3
      VerifyShown(form, {"3", "3", "8", "?", "?"});
      QTest::mouseClick(form.ui.OkButton, Qt::LeftButton);
    });
    QVERIFY(code.Configure(nullptr));
    QCOMPARE(code.GetM(), 5);
    QCOMPARE(code.GetR(), 2);
  }

  void TypedMBecomesThePairAccepted() {
    TRMCode code(nullptr);
    WhenModalShows<TRMConfigForm>([](TRMConfigForm& form) {
      form.ui.MEdit->selectAll();
      QTest::keyClicks(form.ui.MEdit, "7");
      QTest::mouseClick(form.ui.OkButton, Qt::LeftButton);
    });
    QVERIFY(code.Configure(nullptr));
    QCOMPARE(code.GetM(), 7);
    QCOMPARE(code.GetR(), 2);
  }

  void CancelLeavesTheCode() {
    const std::vector<std::function<void(TRMConfigForm&)>> cancels = {
        [](TRMConfigForm& form) { QTest::mouseClick(form.ui.CancelButton, Qt::LeftButton); },
        [](TRMConfigForm& form) { QTest::keyClick(&form, Qt::Key_Escape); },
        [](TRMConfigForm& form) { form.close(); }};
    for (const auto& cancel : cancels) {
      TRMCode code(nullptr);
      WhenModalShows<TRMConfigForm>([&cancel](TRMConfigForm& form) {
        Click(form.ui.MUpDown, true, 3);
        Click(form.ui.RUpDown, true, 2);
        QCOMPARE(form.ui.MEdit->text(), QString("8"));
        cancel(form);
      });
      QVERIFY(!code.Configure(nullptr));
      QCOMPARE(code.GetM(), 5);
      QCOMPARE(code.GetR(), 2);
      QCOMPARE(code.GetInfoLength(), 16);
    }
  }

  void AcceptedFromTheMainWindowKeepsTheInstance() {
    TMainWnd wnd;
    wnd.ui.CodeComboBox->setCurrentIndex(1);
    wnd.CodeComboBoxSelect();
    auto* code = dynamic_cast<TRMCode*>(wnd.CurrentCode);
    QVERIFY(code != nullptr);
    QVERIFY(wnd.ui.CodeParamsButton->isEnabled());
    WhenModalShows<TRMConfigForm>([&wnd](TRMConfigForm& form) {
      QCOMPARE(form.parentWidget(), &wnd);  // modal over the main window
      Click(form.ui.MUpDown, true);
      Click(form.ui.RUpDown, true);
      // Enter presses the default button.
      QTest::keyClick(form.ui.REdit, Qt::Key_Return);
    });
    wnd.CodeParamsButtonClick();
    QCOMPARE(wnd.CurrentCode, code);
    QCOMPARE(code->GetM(), 6);
    QCOMPARE(code->GetR(), 3);
    QCOMPARE(wnd.ui.DescriptionMemo->toPlainText(), QString("n = 64\nk = 42\nt = 3\nm = 6\nr = 3"));
    // The code word window follows the new lengths.
    QCOMPARE(wnd.CodeWordWnd->ui.WordEdit->displayText().size(), 42);
    QCOMPARE(wnd.CodeWordWnd->ui.CodeWordEdit->displayText().size(), 64);
  }

  void CaptionsFitTheFont() {
    TFixture f;
    VerifyTextsFit(f.Form);
  }
};

TESSARIN_QTEST_MAIN(TRMConfigFrmTest)
#include "RMConfigFrm_test.moc"
