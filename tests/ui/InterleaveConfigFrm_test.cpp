// The interleaving dialog: the list of inner codes, the figures and the burst line as the depth and
// the inner code change, the depth's range following the inner code's length, the inner code's own
// dialog, and what accepting, a bad depth and cancelling do to the code, alone and from the main
// window.
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "DialogTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QToolButton>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "ui/BCHConfigFrm.h"
#include "ui/InterleaveConfigFrm.h"
#include "ui/MainFrm.h"
#include "ui/RMConfigFrm.h"

namespace {

// Entry names as the Russian texts show them; Choose finds list entries by these exact strings,
// and Title is compared with the dialog's caption and each message box's caption.
const QString BCHName = QStringLiteral("БЧХ");
const QString RMName = QStringLiteral("Код Рида-Маллера");
const QString BCHExName = QStringLiteral("Примитивный двоичный БЧХ-код");
const QString Title = QStringLiteral("Настройка перемежения");

// A code whose construction fails, for the list's error path.
class TFailingCode : public TCode {
public:
  // The constructor always throws ECode, so every attempt the list makes to create this code
  // fails, and the exception's text is what the dialog should show.
  explicit TFailingCode(TComponent* owner) : TCode(owner) { throw ECode("Параметры кода не подходят"); }
  TEST_CODE_CLASS(TFailingCode, "TFailingInnerCode")
  static std::string GetName() { return "Failing"; }
  int GetInfoLength() override { return 1; }
  int GetCodeLength() override { return 1; }
};

// Each click moves the up-down by one step. For example, times = 11 on the m control raises the
// default m = 4 to 15.
void Click(TUpDownControl* upDown, bool up, int times = 1) {
  for (int i = 0; i < times; ++i)
    QTest::mouseClick(up ? upDown->UpButton() : upDown->DownButton(), Qt::LeftButton);
}

void Choose(TInterleaveConfigForm& form, const QString& name) {
  const int index = form.ui.InnerComboBox->findText(name);
  // A name missing from the list fails here rather than silently choosing index -1.
  QVERIFY2(index >= 0, qPrintable(name));
  form.ui.InnerComboBox->setCurrentIndex(index);
  // setCurrentIndex alone does not emit activated, which Qt raises only for a user's choice, so
  // the signal is emitted by hand to run the dialog's reaction.
  emit form.ui.InnerComboBox->activated(index);
}

// The access key of a Cyrillic letter, pressed with Alt.
void AltKey(QWidget& window, char16_t letter) {
  // QTest knows the key codes of Latin letters only; the event carries the letter's own code.
  const QString text(QChar{letter});
  QTest::sendKeyEvent(QTest::Press, &window, static_cast<Qt::Key>(letter), text, Qt::AltModifier);
  QTest::sendKeyEvent(QTest::Release, &window, static_cast<Qt::Key>(letter), text, Qt::AltModifier);
}

// Selecting first makes the typed text replace the old depth instead of adding to it.
void TypeDepth(TInterleaveConfigForm& form, const QString& text) {
  form.ui.DepthEdit->selectAll();
  // keyClicks with an empty string would leave the selection in place, so an empty depth is made
  // by deleting the selected text.
  if (text.isEmpty())
    QTest::keyClick(form.ui.DepthEdit, Qt::Key_Delete);
  else
    QTest::keyClicks(form.ui.DepthEdit, text);
}

// Accepts with the button; a dialog that stays open (it found an error) is cancelled, so that the
// caller's Configure returns false instead of waiting.
void Accept(TInterleaveConfigForm& form) {
  QTest::mouseClick(form.ui.OkButton, Qt::LeftButton);
  if (form.isVisible()) form.reject();
}

// n, k, t, the burst line and the depth's upper limit as shown.
struct TShown {
  QString N, K, T, Burst;
  // The up-down's Max, which VerifyShown also compares with the "от 1 до N" range caption.
  int MaxDepth;
};

void VerifyShown(const TInterleaveConfigForm& form, const TShown& expected) {
  QCOMPARE(form.ui.NLabel->text(), expected.N);
  QCOMPARE(form.ui.KLabel->text(), expected.K);
  QCOMPARE(form.ui.TLabel->text(), expected.T);
  QCOMPARE(form.ui.BurstLabel->text(), expected.Burst);
  QCOMPARE(form.ui.DepthUpDown->Max(), expected.MaxDepth);
  // The range caption must always agree with the up-down's limit, so both are checked against the
  // same number.
  QCOMPARE(form.ui.DepthRangeLabel->text(), QStringLiteral("от 1 до %1").arg(expected.MaxDepth));
}

// The inner BCH(m, t) dialog raises m by `steps` and accepts.
void RaiseBCHExM(TInterleaveConfigForm& form, int steps) {
  // The handler is registered before the click, because the click opens the modal dialog and
  // returns only after that dialog closes.
  WhenModalShows<TBCHConfigForm>([steps](TBCHConfigForm& inner) {
    Click(inner.ui.MUpDown, true, steps);
    QTest::mouseClick(inner.ui.Button1, Qt::LeftButton);
  });
  QTest::mouseClick(form.ui.InnerParamsButton, Qt::LeftButton);
}

// A dialog shown for a code of the given inner code, at depth 1024.
struct TFixture {
  // Declared before Form, so it is destroyed after it: members die in reverse order, and the form
  // holds a pointer to this code.
  TInterleavedCode Code{nullptr};
  TInterleaveConfigForm Form;
  explicit TFixture(std::unique_ptr<TCode> inner = nullptr) {
    // Without an argument the code keeps its own inner code, which the tests below show as n = 15,
    // k = 5, t = 3 of class TBCHCode, at depth 1024.
    if (inner) Code.SetInner(std::move(inner));
    Form.SetCode(&Code);
    Form.show();
  }
};

}  // namespace

class TInterleaveConfigFrmTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    // The slots open these dialogs through a code's Configure and through the inner-parameters
    // button, so this setup runs once before any slot.
    PinDefaultBCHExCode();
    InstallBCHConfigDialog();
    InstallRMConfigDialog();
    InstallInterleaveConfigDialog();
  }

  // The rows cover t = 0, the under-a-byte wording, and the Russian noun forms for both bits and
  // bytes. The byte figure is bits / 8 rounded down: 111 gives 13 and 8192 gives 1024.
  void BurstLine_data() {
    QTest::addColumn<qint64>("bits");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64{0} << "Не исправляет ошибок: у внутреннего кода t = 0";
    QTest::newRow("one bit") << qint64{1} << "Исправляет любой пакет ошибок до 1 бита (меньше байта)";
    QTest::newRow("under a byte") << qint64{7} << "Исправляет любой пакет ошибок до 7 бит (меньше байта)";
    QTest::newRow("one byte") << qint64{8} << "Исправляет любой пакет ошибок до 8 бит (до 1 байта)";
    QTest::newRow("eleven") << qint64{11} << "Исправляет любой пакет ошибок до 11 бит (до 1 байта)";
    QTest::newRow("twenty-one") << qint64{21} << "Исправляет любой пакет ошибок до 21 бита (до 2 байт)";
    QTest::newRow("eleven bytes") << qint64{88} << "Исправляет любой пакет ошибок до 88 бит (до 11 байт)";
    QTest::newRow("111 bits, 13 bytes") << qint64{111} << "Исправляет любой пакет ошибок до 111 бит (до 13 байт)";
    QTest::newRow("21 bytes") << qint64{168} << "Исправляет любой пакет ошибок до 168 бит (до 21 байта)";
    QTest::newRow("1024 bytes") << qint64{8192} << "Исправляет любой пакет ошибок до 8192 бит (до 1024 байт)";
    QTest::newRow("4 KiB") << qint64{49152} << "Исправляет любой пакет ошибок до 49152 бит (до 6144 байт)";
  }

  void BurstLine() {
    QFETCH(qint64, bits);
    QFETCH(QString, text);
    QCOMPARE(BurstToText(bits), text);
  }

  void FormAsDesigned() {
    TFixture f(MakeRMCode(5, 2));
    QCOMPARE(f.Form.windowTitle(), Title);
    QCOMPARE(f.Form.ui.Label1->buddy(), f.Form.ui.InnerComboBox);
    QCOMPARE(f.Form.ui.Label2->buddy(), f.Form.ui.DepthEdit);
    // Removing '&' drops the access-key marker, so the check sees only the visible caption.
    QCOMPARE(f.Form.ui.InnerParamsButton->text().remove('&'), QStringLiteral("Настройка кода..."));
    QVERIFY(f.Form.ui.OkButton->isDefault());
    // Every access key of the form leads somewhere of its own.
    QSet<QChar> keys;
    // Each of the three captions must mark a character after '&'. Keys are compared in lower case,
    // so the same letter in two cases still counts as a clash.
    for (const QString& text : {f.Form.ui.Label1->text(), f.Form.ui.Label2->text(), f.Form.ui.InnerParamsButton->text()}) {
      const qsizetype at = text.indexOf('&');
      QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text));
      const QChar key = text[at + 1].toLower();
      QVERIFY2(!keys.contains(key), qPrintable(text));
      keys.insert(key);
    }
    // Alt access keys act only in the active window, so the form is activated and the test waits
    // for it before pressing them.
    QApplication::setActiveWindow(&f.Form);
    QVERIFY(QTest::qWaitForWindowActive(&f.Form));
    // Label2's buddy is DepthEdit, so its access key moves focus there. Label1's key, pressed
    // next, likewise moves focus to the combo box.
    AltKey(f.Form, u'Г');
    QCOMPARE(QApplication::focusWidget(), f.Form.ui.DepthEdit);
    AltKey(f.Form, u'В');
    QCOMPARE(QApplication::focusWidget(), f.Form.ui.InnerComboBox);
    // The Tab order expected from the combo box, ending back at the combo box so that the cycle is
    // closed.
    const std::vector<QWidget*> order = {f.Form.ui.InnerParamsButton, f.Form.ui.DepthEdit, f.Form.ui.OkButton,
                                         f.Form.ui.CancelButton, f.Form.ui.InnerComboBox};
    for (QWidget* next : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
  }

  // Each inner code changes the figure labels, and "0" brings up the long error sentence in the
  // burst line; the labels must fit their text in every case.
  void CaptionsFitWithEveryInnerCode() {
    TFixture f;
    for (int i = 0; i < f.Form.ui.InnerComboBox->count(); ++i) {
      Choose(f.Form, f.Form.ui.InnerComboBox->itemText(i));
      VerifyTextsFit(f.Form);
    }
    TypeDepth(f.Form, "0");
    VerifyTextsFit(f.Form);
  }

  void ListsEveryCodeButTheInterleavedOne() {
    QStringList expected;
    bool interleavedRegistered = false;
    // Builds the expected list from the registry in its own order. The interleaved code must be
    // registered, yet the dialog must not offer it as an inner code.
    for (int i = 0; i < CodeList->Count(); ++i) {
      const QString name = QString::fromStdString(CodeList->CodeNameAt(i));
      if (CodeList->ClassNameAt(i) == "TInterleavedCode")
        interleavedRegistered = true;
      else
        expected << name;
    }
    QVERIFY(interleavedRegistered);
    QCOMPARE(expected, (QStringList{BCHName, RMName, BCHExName}));
    TFixture f(MakeRMCode(5, 2));
    QStringList listed;
    for (int i = 0; i < f.Form.ui.InnerComboBox->count(); ++i) listed << f.Form.ui.InnerComboBox->itemText(i);
    QCOMPARE(listed, expected);
    // The selected entry follows the class of the inner code the dialog was given.
    QCOMPARE(f.Form.ui.InnerComboBox->currentText(), RMName);
  }

  void FiguresFollowTheDepthAndTheInnerCode() {
    TFixture f;
    QCOMPARE(f.Form.ui.DepthEdit->text(), QStringLiteral("1024"));
    // With depth 1024 and the inner BCH(15, 5), t = 3: n = 1024 × 15 = 15360, k = 1024 × 5 = 5120,
    // and the burst is 1024 × 3 = 3072 bits, which is 384 bytes.
    VerifyShown(f.Form, {"15360 = 1024 × 15", "5120 = 1024 × 5", "3",
                         "Исправляет любой пакет ошибок до 3072 бит (до 384 байт)", 65536});
    Click(f.Form.ui.DepthUpDown, true);
    // At depth 1025 the burst is 3075 bits; 3075 / 8 rounds down to 384 bytes.
    VerifyShown(f.Form, {"15375 = 1025 × 15", "5125 = 1025 × 5", "3",
                         "Исправляет любой пакет ошибок до 3075 бит (до 384 байт)", 65536});
    // Arrow keys in the edit also step the depth: two Down presses go from 1025 to 1023, giving
    // 3069 bits and 383 bytes.
    QTest::keyClick(f.Form.ui.DepthEdit, Qt::Key_Down);
    QTest::keyClick(f.Form.ui.DepthEdit, Qt::Key_Down);
    QCOMPARE(f.Form.ui.DepthEdit->text(), QStringLiteral("1023"));
    QCOMPARE(f.Form.ui.BurstLabel->text(), QStringLiteral("Исправляет любой пакет ошибок до 3069 бит (до 383 байт)"));
    TypeDepth(f.Form, "16384");
    // 16384 × 3 = 49152 bits, which is 6144 bytes.
    VerifyShown(f.Form, {"245760 = 16384 × 15", "81920 = 16384 × 5", "3",
                         "Исправляет любой пакет ошибок до 49152 бит (до 6144 байт)", 65536});
    TypeDepth(f.Form, "1");
    QCOMPARE(f.Form.ui.BurstLabel->text(), QStringLiteral("Исправляет любой пакет ошибок до 3 бит (меньше байта)"));
    // A text that is no depth shows no figures, and what the depth may be.
    for (const QString bad : {"", "0", "70000"}) {
      TypeDepth(f.Form, bad);
      VerifyShown(f.Form, {"?", "?", "?", "Глубина перемежения должна быть целым числом от 1 до 65536", 65536});
    }
    TypeDepth(f.Form, "8");
    Choose(f.Form, RMName);
    // At depth 8, RM with n = 32, k = 16, t = 3 gives 8 × 3 = 24 bits, which is 3 bytes.
    VerifyShown(f.Form, {"256 = 8 × 32", "128 = 8 × 16", "3", "Исправляет любой пакет ошибок до 24 бит (до 3 байт)",
                         65536});
    QVERIFY(f.Form.ui.InnerParamsButton->isEnabled());
    Choose(f.Form, BCHExName);
    VerifyShown(f.Form, {"120 = 8 × 15", "40 = 8 × 5", "3", "Исправляет любой пакет ошибок до 24 бит (до 3 байт)",
                         65536});
    Choose(f.Form, BCHName);
    // The plain BCH code has no parameter dialog, so its button is disabled.
    QVERIFY(!f.Form.ui.InnerParamsButton->isEnabled());
    // Nothing reaches the code before the dialog is accepted.
    QCOMPARE(f.Code.GetDepth(), 1024);
    QCOMPARE(f.Code.GetInner().ClassName(), std::string("TBCHCode"));
  }

  void TheDepthsRangeFollowsTheInnerCode() {
    // BCH(32767, 32722) allows 2^24 / 32767 = 512 words; a deeper code has to come down with it.
    TMessageBoxRecorder boxes;
    TInterleavedCode code(nullptr);
    code.SetDepth(65536);
    WhenModalShows<TInterleaveConfigForm>([](TInterleaveConfigForm& form) {
      QCOMPARE(form.ui.DepthEdit->text(), QStringLiteral("65536"));
      Click(form.ui.DepthUpDown, true);
      // Max is 65536 here, so a click up at the limit leaves the depth unchanged.
      QCOMPARE(form.ui.DepthEdit->text(), QStringLiteral("65536"));
      Choose(form, BCHExName);
      // Eleven steps raise m from 4 to 15, giving n = 2^15 - 1 = 32767.
      RaiseBCHExM(form, 11);
      // The depth is clamped down to the new limit as soon as the inner code shrinks it.
      QCOMPARE(form.ui.DepthEdit->text(), QStringLiteral("512"));
      VerifyShown(form, {"16776704 = 512 × 32767", "16753664 = 512 × 32722", "3",
                         "Исправляет любой пакет ошибок до 1536 бит (до 192 байт)", 512});
      VerifyTextsFit(form);
      Click(form.ui.DepthUpDown, true);
      QCOMPARE(form.ui.DepthEdit->text(), QStringLiteral("512"));
      // 513 is beyond the new limit, so the burst line names the allowed range instead of the
      // figures.
      TypeDepth(form, "513");
      QCOMPARE(form.ui.BurstLabel->text(), QStringLiteral("Глубина перемежения должна быть целым числом от 1 до 512"));
      // A short inner code widens the range again, and takes the depth typed for it.
      Choose(form, RMName);
      // The RM code with n = 32 allows 65536, so the typed 513 counts: 513 × 32 = 16416, and 513 ×
      // 3 = 1539 bits, which is 192 bytes.
      VerifyShown(form, {"16416 = 513 × 32", "8208 = 513 × 16", "3",
                         "Исправляет любой пакет ошибок до 1539 бит (до 192 байт)", 65536});
      // Going back clamps the depth to 512 again and keeps the BCH code with m = 15 that was
      // configured.
      Choose(form, BCHExName);
      QCOMPARE(form.ui.DepthUpDown->Max(), 512);
      QCOMPARE(form.ui.DepthEdit->text(), QStringLiteral("512"));
      Accept(form);
    });
    // Configure returns true once the modal dialog has been accepted.
    QVERIFY(code.Configure(nullptr));
    // The code went from 65536 × 15 bits to 512 × 32767 in one step.
    QVERIFY(boxes.Boxes.empty());
    QCOMPARE(code.GetDepth(), 512);
    auto* inner = dynamic_cast<TBCHExCode*>(&code.GetInner());
    QVERIFY(inner != nullptr);
    QCOMPARE(inner->ParamM, 15);
    QCOMPARE(code.GetCodeLength(), 16776704);
    // 512 words × t = 3 gives 1536 bits.
    QCOMPARE(code.GuaranteedBurstBits(), 1536);
  }

  void TheInnerCodesOwnDialog() {
    TFixture f(MakeRMCode(5, 2));
    QVERIFY(f.Form.ui.InnerParamsButton->isEnabled());
    // It opens over this dialog for a copy with the inner code's parameters; cancelling it changes nothing.
    bool shown = false;
    VerifyActiveAgainAfter(f.Form, [&f, &shown] {
      WhenModalShows<TRMConfigForm>([&f, &shown](TRMConfigForm& inner) {
        shown = true;
        QCOMPARE(inner.parentWidget(), &f.Form);
        // The inner dialog edits a copy, never the inner code the interleaved code owns.
        QVERIFY(inner.CurrentCode != &f.Code.GetInner());
        QCOMPARE(inner.ui.MEdit->text(), QStringLiteral("5"));
        QCOMPARE(inner.ui.REdit->text(), QStringLiteral("2"));
        // m is raised only to prove that cancelling throws the change away.
        Click(inner.ui.MUpDown, true);
        QTest::mouseClick(inner.ui.CancelButton, Qt::LeftButton);
      });
      // The button's access key; it opens the RM dialog in the same way the mouse click does
      // later.
      AltKey(f.Form, u'Н');
      // The access key clicks the button a moment later.
      QTRY_VERIFY(shown);
    });
    QVERIFY(shown);
    // Still RM with n = 32 at depth 1024.
    QCOMPARE(f.Form.ui.NLabel->text(), QStringLiteral("32768 = 1024 × 32"));
    // Accepted, the figures follow the new inner code: RM(2, 6), n = 64, k = 22, t = 7.
    WhenModalShows<TRMConfigForm>([](TRMConfigForm& inner) {
      Click(inner.ui.MUpDown, true);
      QTest::mouseClick(inner.ui.OkButton, Qt::LeftButton);
    });
    QTest::mouseClick(f.Form.ui.InnerParamsButton, Qt::LeftButton);
    // 1024 × 64 = 65536, 1024 × 22 = 22528, and 1024 × 7 = 7168 bits, which is 896 bytes.
    VerifyShown(f.Form, {"65536 = 1024 × 64", "22528 = 1024 × 22", "7",
                         "Исправляет любой пакет ошибок до 7168 бит (до 896 байт)", 65536});
    // A refused pair of the BCH(m, t) dialog is shown here; the inner code stays as it was.
    TMessageBoxRecorder boxes;
    // Switching resets the inner code to the default BCH(15, 5), the state that the refused change
    // must leave intact.
    Choose(f.Form, BCHExName);
    WhenModalShows<TBCHConfigForm>([](TBCHConfigForm& inner) {
      Click(inner.ui.TUpDown, true, 5);  // t = 8 for m = 4
      QTest::mouseClick(inner.ui.Button1, Qt::LeftButton);
    });
    QTest::mouseClick(f.Form.ui.InnerParamsButton, Qt::LeftButton);
    // The refusal comes up as one box owned by this dialog, with the inner dialog's message text.
    QCOMPARE(boxes.Boxes.size(), size_t{1});
    QCOMPARE(boxes.Boxes[0].Owner, &f.Form);
    QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("Неверное значение параметра t = 8 (2*t > 14)"));
    QCOMPARE(f.Form.ui.NLabel->text(), QStringLiteral("15360 = 1024 × 15"));
    QCOMPARE(f.Form.ui.TLabel->text(), QStringLiteral("3"));
  }

  void ComingBackFindsTheInnerCodeAsConfigured() {
    TFixture f;
    // One step raises m from 4 to 5, giving BCH(31, 16): 1024 × 31 = 31744.
    Choose(f.Form, BCHExName);
    RaiseBCHExM(f.Form, 1);  // BCH(31, 16)
    QCOMPARE(f.Form.ui.NLabel->text(), QStringLiteral("31744 = 1024 × 31"));
    // Leaving and coming back must restore the BCH code configured for this entry, not a fresh
    // default.
    Choose(f.Form, RMName);
    Choose(f.Form, BCHExName);
    QCOMPARE(f.Form.ui.NLabel->text(), QStringLiteral("31744 = 1024 × 31"));
    QCOMPARE(f.Form.ui.KLabel->text(), QStringLiteral("16384 = 1024 × 16"));
  }

  void AcceptingGivesTheCodeACopyOfTheInnerCodeAndTheDepth() {
    TMessageBoxRecorder boxes;
    TInterleavedCode code(nullptr);
    TCode* innerSeen = nullptr;
    WhenModalShows<TInterleaveConfigForm>([&innerSeen](TInterleaveConfigForm& form) {
      Choose(form, RMName);
      TypeDepth(form, "4096");
      // The working copy's inner object, kept to check that the code later receives a different
      // object.
      innerSeen = &form.Working().GetInner();
      // Return in the edit presses the default OK button.
      QTest::keyClick(form.ui.DepthEdit, Qt::Key_Return);
      // A dialog that stayed open is rejected, so that Configure returns instead of blocking.
      if (form.isVisible()) form.reject();
    });
    QVERIFY(code.Configure(nullptr));
    QVERIFY(boxes.Boxes.empty());
    QCOMPARE(code.GetDepth(), 4096);
    auto* inner = dynamic_cast<TRMCode*>(&code.GetInner());
    QVERIFY(inner != nullptr);
    QVERIFY(inner != innerSeen);
    QCOMPARE(inner->GetM(), 5);
    QCOMPARE(inner->GetR(), 2);
    // The RM inner code has n = 32 and t = 3, so n = 4096 × 32 and the burst is 4096 × 3 bits.
    QCOMPARE(code.GetCodeLength(), 4096 * 32);
    QCOMPARE(code.GuaranteedBurstBits(), 4096 * 3);
  }

  void ABadDepthIsSaidAndTheDialogStays() {
    TMessageBoxRecorder boxes;
    TInterleavedCode code(nullptr);
    WhenModalShows<TInterleaveConfigForm>([&boxes](TInterleaveConfigForm& form) {
      // Three refused depths, above the limit, zero and empty, each sent by Return or OK. Every
      // one must produce its own box while the dialog stays open.
      TypeDepth(form, "70000");
      QTest::keyClick(form.ui.DepthEdit, Qt::Key_Return);
      TypeDepth(form, "0");
      QTest::mouseClick(form.ui.OkButton, Qt::LeftButton);
      TypeDepth(form, "");
      QTest::mouseClick(form.ui.OkButton, Qt::LeftButton);
      QVERIFY(form.isVisible());
      QCOMPARE(boxes.Boxes.size(), size_t{3});
      for (const auto& box : boxes.Boxes) {
        QCOMPARE(box.Owner, &form);
        QCOMPARE(box.Icon, QMessageBox::Critical);
        QCOMPARE(box.Caption, Title);
        QCOMPARE(box.Text, QStringLiteral("Глубина перемежения должна быть целым числом от 1 до 65536"));
      }
      // The edit keeps what was typed, to be put right.
      QCOMPARE(form.ui.DepthEdit->text(), QString());
      TypeDepth(form, "100");
      // A valid depth then closes the dialog, and Configure sees an accepted dialog.
      Accept(form);
    });
    QVERIFY(code.Configure(nullptr));
    QCOMPARE(code.GetDepth(), 100);
  }

  void CancellingChangesNothingNotEvenTheInnerCode() {
    // Three ways of cancelling: the Cancel button, Escape, and closing the window. Each must leave
    // the code exactly as it was.
    const std::vector<std::function<void(TInterleaveConfigForm&)>> cancels = {
        [](TInterleaveConfigForm& form) { QTest::mouseClick(form.ui.CancelButton, Qt::LeftButton); },
        [](TInterleaveConfigForm& form) { QTest::keyClick(&form, Qt::Key_Escape); },
        [](TInterleaveConfigForm& form) { form.close(); }};
    for (const auto& cancel : cancels) {
      // A fresh code for each way, so that no earlier pass can affect the next.
      TInterleavedCode code(nullptr);
      code.SetInner(std::make_unique<TBCHExCode>(nullptr));
      // Kept to check that the same inner object survives, not only equal parameters.
      TCode* const inner = &code.GetInner();
      WhenModalShows<TInterleaveConfigForm>([&cancel](TInterleaveConfigForm& form) {
        // The inner code and the depth are both changed in the dialog before cancelling: m goes
        // from 4 to 5 and the depth from 1024 to 1025.
        RaiseBCHExM(form, 1);
        QCOMPARE(form.ui.NLabel->text(), QStringLiteral("31744 = 1024 × 31"));
        Click(form.ui.DepthUpDown, true);
        cancel(form);
      });
      // A cancelled dialog makes Configure return false.
      QVERIFY(!code.Configure(nullptr));
      QCOMPARE(&code.GetInner(), inner);
      QCOMPARE(dynamic_cast<TBCHExCode&>(code.GetInner()).ParamM, 4);
      QCOMPARE(code.GetDepth(), 1024);
      // Still 1024 × 15, so neither the depth nor the inner code's length changed.
      QCOMPARE(code.GetCodeLength(), 1024 * 15);
    }
  }

  void AnInnerCodeThatCannotBeMadeIsSaid() {
    // Registering makes "Failing" an entry in the list, so choosing it runs the throwing
    // constructor.
    RegisterCode(&TFailingCode::Class());
    {
      TMessageBoxRecorder boxes;
      TFixture f(MakeRMCode(5, 2));
      // The failure produces one box with the exception's text. The combo box and the working copy
      // go back to the RM code chosen before.
      Choose(f.Form, QStringLiteral("Failing"));
      QCOMPARE(boxes.Boxes.size(), size_t{1});
      QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("Параметры кода не подходят"));
      QCOMPARE(f.Form.ui.InnerComboBox->currentText(), RMName);
      QCOMPARE(f.Form.ui.NLabel->text(), QStringLiteral("32768 = 1024 × 32"));
      QCOMPARE(f.Form.Working().GetInner().ClassName(), std::string("TRMCode"));
    }
    // Runs after the block's recorder and fixture are destroyed, and returns the registry to the
    // codes the other slots count on.
    UnregisterCode(&TFailingCode::Class());
  }

  void FromTheMainWindow() {
    TMessageBoxRecorder boxes;
    TMainWnd wnd;
    wnd.show();
    // The main window's list holds the interleaved code under this name.
    const int index = wnd.ui.CodeComboBox->findText(QString::fromUtf8(SInterleavedName));
    QVERIFY(index >= 0);
    wnd.ui.CodeComboBox->setCurrentIndex(index);
    // Emitted by hand, as in Choose, because setCurrentIndex does not raise activated.
    emit wnd.ui.CodeComboBox->activated(index);
    TCode* const code = wnd.CurrentCode;
    QVERIFY(dynamic_cast<TInterleavedCode*>(code) != nullptr);
    QVERIFY(wnd.ui.CodeParamsButton->isEnabled());

    WhenModalShows<TInterleaveConfigForm>([](TInterleaveConfigForm& form) {
      Choose(form, RMName);
      TypeDepth(form, "2048");
      Accept(form);
    });
    // The parameters button runs Configure on the current code, which shows the dialog handled
    // above.
    QTest::mouseClick(wnd.ui.CodeParamsButton, Qt::LeftButton);
    // Accepting reconfigures the same code object rather than replacing it.
    QCOMPARE(wnd.CurrentCode, code);
    QVERIFY(boxes.Boxes.empty());
    const QString description = wnd.ui.DescriptionMemo->toPlainText();
    // At depth 2048 with RM n = 32, k = 16: n = 2048 × 32 = 65536 and k = 2048 × 16 = 32768. The
    // description lists t = 3, the inner code's t.
    QVERIFY2(description.startsWith("n = 65536\nk = 32768\nt = 3\n"), qPrintable(description));
    QVERIFY2(description.contains(QStringLiteral("Глубина перемежения = 2048")), qPrintable(description));
  }
};

TESSARIN_QTEST_MAIN(TInterleaveConfigFrmTest)
#include "InterleaveConfigFrm_test.moc"
