// The main window: its form, the list of codes and the current code, the file actions end to end
// with their dialogs stood in for, the dialogs' settings and questions, and errors of handlers.
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "DialogTestSupport.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QSettings>
#include <QImage>
#include <QSignalSpy>

#include "coding/Code.h"
#include "demos/AnalisFrm.h"
#include "demos/ImageDemoFrm.h"
#include "platform/Streams.h"
#include "ui/CodeWordFrm.h"
#include "ui/DemoHooks.h"
#include "ui/MainFrm.h"

namespace {

// A code class of the test: identity on 8-bit words.
template <bool FailingConstructor>
class TTestCode : public TCode {
public:
  explicit TTestCode(TComponent* owner) : TCode(owner) {
    if (FailingConstructor) throw ECode("Параметры кода не подходят");
  }
  TEST_CODE_CLASS(TTestCode, FailingConstructor ? "TFailingCode" : "TGhostCode")
  static std::string GetName() { return FailingConstructor ? "Failing" : "Ghost"; }
  int GetInfoLength() override { return 8; }
  int GetCodeLength() override { return 8; }
  void Encode(const TWord& information, TWord& codeWord) override { codeWord.Assign(information); }
  void Decode(const TWord& received, TWord& information) override { information.Assign(received); }
};
using TGhostCode = TTestCode<false>;
using TFailingCode = TTestCode<true>;

// Turns the code's description into the form the memo shows by replacing every CRLF with LF, so a
// test can compare it with the memo's plain text without failing only on line breaks.
QString Description(TCode& code) {
  return QString::fromStdString(code.GetDescription()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Makes a dialog of the window answer with a file name, or cancel when the name is empty.
void Answer(TFileDialog& dialog, const QString& fileName, int* calls = nullptr) {
  // The lambda keeps its own copy of the name and the counter pointer, so the counter must outlive
  // every run of the dialog. Each run first counts the call. It then returns false, which the
  // window takes as a cancel, or sets FileName and returns true as if the user had chosen that
  // file.
  dialog.OnExecute = [fileName, calls](TFileDialog& self) {
    if (calls != nullptr) ++*calls;
    if (fileName.isEmpty()) return false;
    self.FileName = fileName;
    return true;
  };
}

// Puts back the demonstrations installed before it, on every way out of a test.
struct TDemoHooksKept {
  // The hooks present at construction are saved here, so the object must be created before a test
  // replaces them.
  TImageDemoHook ImageDemo = ImageDemoHook();
  TCodeAnalysisHook CodeAnalysis = CodeAnalysisHook();
  // Restoring in the destructor also covers a QCOMPARE that fails and returns early, so the next
  // test still sees the demonstrations from initTestCase.
  ~TDemoHooksKept() {
    SetImageDemoHook(ImageDemo);
    SetCodeAnalysisHook(CodeAnalysis);
  }
};

// Setting the index alone does not emit activated in Qt, since that signal stands for a user's
// choice. Emitting it by hand makes the window react as if the entry were picked, even when the
// index is already current.
void ChooseEntry(TMainWnd& wnd, int index) {
  wnd.ui.CodeComboBox->setCurrentIndex(index);
  emit wnd.ui.CodeComboBox->activated(index);
}

}  // namespace

// Each slot builds its own window. Files go into one temporary directory that lives as long as the
// test object. Slots that change global state, such as hooks, the code list, settings or the debug
// sink, put it back before they end.
class TMainFrmTest : public QObject {
  Q_OBJECT

  QTemporaryDir Dir;
  // Example: Path("demo.bmp") gives demo.bmp inside the temporary directory.
  QString Path(const QString& name) const { return Dir.filePath(name); }

private slots:
  void initTestCase() {
    QVERIFY(Dir.isValid());
    // As the program does before its main window.
    InstallImageDemo();
    // Both are installed once for the whole run. TDemoHooksKept in later tests snapshots these
    // hooks and restores them.
    InstallCodeAnalysis();
  }

  // The menu opens the demonstrations through what the program installed, over the window, with
  // the picture chosen and the current code; one not installed asks for no picture.
  void DemonstrationsOpenThroughInstalledHooks() {
    // Declared before the hooks are replaced, so its destructor restores the ones from
    // initTestCase.
    const TDemoHooksKept kept;
    TMainWnd wnd;
    int asked = 0;
    Answer(wnd.OpenPictureDialog, Path("demo.bmp"), &asked);
    QWidget* owner = nullptr;
    QString picture;
    TCode* code = nullptr;
    int analyses = 0;
    // The hooks only record what the window passes in, so no real demonstration window opens.
    SetImageDemoHook([&](QWidget* o, const QString& p, TCode* c) { owner = o, picture = p, code = c; });
    SetCodeAnalysisHook([&](QWidget* o, TCode* c) { ++analyses, owner = o, code = c; });
    wnd.ui.ImageDemoAction->trigger();
    // The picture dialog is asked exactly once, before the hook runs.
    QCOMPARE(asked, 1);
    QCOMPARE(owner, &wnd);
    QCOMPARE(picture, Path("demo.bmp"));
    QVERIFY(code != nullptr);
    QCOMPARE(code, wnd.CurrentCode);
    // Clearing owner and code proves that the analysis hook filled them itself, and that the
    // values were not left over from the image demo.
    owner = nullptr, code = nullptr;
    wnd.ui.CodeAnalis->trigger();
    QCOMPARE(analyses, 1);
    QCOMPARE(owner, &wnd);
    QCOMPARE(code, wnd.CurrentCode);

    // With empty hooks the actions must do nothing at all. The unchanged counters below show that
    // no picture was asked for and no analysis ran.
    SetImageDemoHook({});
    SetCodeAnalysisHook({});
    wnd.ui.ImageDemoAction->trigger();
    wnd.ui.CodeAnalis->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(analyses, 1);
  }

  // Builds the designer form on a bare QMainWindow with no TMainWnd logic. Values checked here,
  // such as disabled Encode and Decode actions, are the form's defaults, which the window may
  // change later.
  void FormAsDesigned() {
    QMainWindow bare;
    Ui::MainWnd form;
    form.setupUi(&bare);
    QCOMPARE(bare.windowTitle(), QStringLiteral("Tessarin v2"));
    QVERIFY(!form.Button1->isVisibleTo(&bare));
    QCOMPARE(form.Button1->text(), QStringLiteral("Дополнительно..."));
    QCOMPARE(form.CodeParamsButton->text(), QStringLiteral("Настройка кода..."));
    QCOMPARE(form.t345->title(), QStringLiteral("Описание кода:"));
    QVERIFY(form.DescriptionMemo->isReadOnly());

    struct TActionCase {
      QAction* Action;
      const char* Category;
      const char* Caption;
      const char* Shortcut;
      bool Enabled;
    };
    // A null Category reads as an empty string, which is what toString() gives for a missing
    // "category" property. An empty Shortcut gives an empty QKeySequence, meaning no shortcut.
    const TActionCase cases[] = {
        {form.CodeAnalis, "Задания", "&Анализ кода...", "", true},
        {form.ExitAction, "Файл", "&Выход", "Alt+X", true},
        {form.EncodeAction, "Файл", "&Кодировать...", "Alt+C", false},
        {form.DecodeAction, "Файл", "&Декодировать...", "Alt+D", false},
        {form.ImageDemoAction, "Демонстрация", "&Демонстрация...", "", true},
        {form.HelpAction, nullptr, "Руководство пользователя", "F1", true},
    };
    for (const TActionCase& c : cases) {
      const QByteArray name = c.Action->objectName().toUtf8();
      QCOMPARE(c.Action->property("category").toString(), QString::fromUtf8(c.Category));
      QVERIFY2(c.Action->text() == QString::fromUtf8(c.Caption), name);
      QVERIFY2(c.Action->shortcut() == QKeySequence(QString::fromUtf8(c.Shortcut)), name);
      QVERIFY2(c.Action->isEnabled() == c.Enabled, name);
    }
    QCOMPARE(form.CodeWordAction->text(), QStringLiteral("Кодовое &слово"));
    QVERIFY(form.CodeWordAction->isCheckable());
    QVERIFY(!form.CodeWordAction->isChecked());

    QCOMPARE(form.FileMenu->title(), QStringLiteral("&Файл"));
    // There are four entries, because the separator before Exit counts as an action.
    QCOMPARE(form.FileMenu->actions().size(), 4);
    QCOMPARE(form.FileMenu->actions()[0], form.EncodeAction);
    QCOMPARE(form.FileMenu->actions()[1], form.DecodeAction);
    QVERIFY(form.FileMenu->actions()[2]->isSeparator());
    QCOMPARE(form.FileMenu->actions()[3], form.ExitAction);
    QCOMPARE(form.CodeMenu->title(), QStringLiteral("&Код"));
    QCOMPARE(form.CodeMenu->actions(), (QList<QAction*>{form.ImageDemoAction, form.CodeAnalis, form.CodeWordAction,
                                                         form.ErrorCurvesAction, form.DecodeStepsAction}));
    QCOMPARE(form.HelpMenu->title(), QStringLiteral("Справка"));
    QCOMPARE(form.HelpMenu->actions(), QList<QAction*>{form.HelpAction});
  }

  void StartsWithTheFirstCode() {
    TMainWnd wnd;
    // Minimum and maximum size being equal means the window cannot be resized.
    QCOMPARE(wnd.ui.ClientArea->size(), QSize(369, 258));
    QCOMPARE(wnd.minimumSize(), wnd.maximumSize());
    QStringList names;
    for (int i = 0; i < CodeList->Count(); ++i) names << QString::fromStdString(CodeList->CodeNameAt(i));
    QStringList listed;
    for (int i = 0; i < wnd.ui.CodeComboBox->count(); ++i) listed << wnd.ui.CodeComboBox->itemText(i);
    // The combo box lists the code names in the same order as CodeList, so an index in the box is
    // an index in the list.
    QCOMPARE(listed, names);
    QCOMPARE(wnd.ui.CodeComboBox->currentText(), QStringLiteral("БЧХ"));
    QVERIFY(wnd.CurrentCode != nullptr);
    QCOMPARE(wnd.CurrentCode->ClassName(), std::string("TBCHCode"));
    // The form starts with Encode and Decode disabled, but a window with a current code enables
    // them.
    QVERIFY(wnd.ui.EncodeAction->isEnabled());
    QVERIFY(wnd.ui.DecodeAction->isEnabled());
    // The first code offers no parameter dialog. ActiveAgainAfterEveryModalWindow relies on this
    // when it starts its loop at entry 1.
    QVERIFY(!wnd.ui.CodeParamsButton->isEnabled());
    QCOMPARE(wnd.ui.DescriptionMemo->toPlainText(), Description(*wnd.CurrentCode));
    QVERIFY(!wnd.ui.DescriptionMemo->toPlainText().isEmpty());
    // The code word window exists from the start, hidden, bound to the current code.
    QVERIFY(wnd.CodeWordWnd != nullptr);
    QVERIFY(!wnd.CodeWordWnd->isVisible());
    QCOMPARE(wnd.CodeWordWnd->CurrentCode, wnd.CurrentCode);
    VerifyTextsFit(wnd);
  }

  void Button1TogglesTheCodeWordWindowBelow() {
    TMainWnd wnd;
    wnd.show();
    // The frame geometry is only real once the window is exposed. Without this wait the expected
    // position below could be wrong.
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    wnd.Button1Click();
    QVERIFY(wnd.CodeWordWnd->isVisible());
    const QRect frame = wnd.frameGeometry();
    // The code word window sits just under the main window's frame. Example: a frame at (100, 50)
    // with height 300 puts it at (100, 350).
    QCOMPARE(wnd.CodeWordWnd->pos(), QPoint(frame.left(), frame.top() + frame.height()));
    wnd.Button1Click();
    QVERIFY(!wnd.CodeWordWnd->isVisible());
  }

  void ChoosingACodeCreatesItOnce() {
    TMessageBoxRecorder boxes;
    TMainWnd wnd;
    TCodeListViewer viewer;
    // Walks every code of the list, so the check covers each entry and not just the first one.
    for (int i = 0; i < viewer.Count(); ++i) {
      const QByteArray name = QByteArray::fromStdString(viewer.ClassNameAt(i));
      ChooseEntry(wnd, i);
      TCode* code = wnd.CurrentCode;
      QVERIFY2(code != nullptr && code->ClassName() == viewer.ClassNameAt(i), name);
      QVERIFY2(code->Owner() != nullptr, name);
      QVERIFY2(wnd.ui.CodeParamsButton->isEnabled() == code->IsConfigurable(), name);
      QVERIFY2(wnd.ui.DescriptionMemo->toPlainText() == Description(*code), name);
      QVERIFY2(wnd.CodeWordWnd->CurrentCode == code, name);
      // A fresh instance has its class's defaults.
      const std::unique_ptr<TCode> fresh(code->CodeClass().CreateCode(nullptr));
      QVERIFY2(code->GetFullName() == fresh->GetFullName(), name);

      // The memo is cleared before the second choice, so the matching text afterwards shows that
      // choosing again rewrites the description. The same pointer shows that the code was not
      // created anew.
      wnd.ui.DescriptionMemo->clear();
      ChooseEntry(wnd, i);
      QVERIFY2(wnd.CurrentCode == code, name);
      QVERIFY2(wnd.ui.DescriptionMemo->toPlainText() == Description(*code), name);
    }
    // No code of the list may raise an error box when chosen.
    QVERIFY(boxes.Boxes.empty());
  }

  void CodesThatCannotBeCreatedAreReported() {
    // Failing is both registered and listed, so its constructor runs and throws. Ghost is only
    // listed, so creating it fails on lookup, which gives two different error texts.
    RegisterCode(&TFailingCode::Class());
    CodeList->Add(&TGhostCode::Class());  // listed, but unknown to the class registry
    TMessageBoxRecorder boxes;
    {
      // The window is built after the list changes, so its combo box holds both test entries. The
      // block ends the window's life before the list is put back.
      TMainWnd wnd;
      TCode* const before = wnd.CurrentCode;
      const QString description = wnd.ui.DescriptionMemo->toPlainText();
      const int count = wnd.ui.CodeComboBox->count();
      // The test entries are the last two in the list, with Failing before Ghost.
      QCOMPARE(wnd.ui.CodeComboBox->itemText(count - 2), QStringLiteral("Failing"));
      QCOMPARE(wnd.ui.CodeComboBox->itemText(count - 1), QStringLiteral("Ghost"));

      ChooseEntry(wnd, count - 2);
      ChooseEntry(wnd, count - 1);
      QCOMPARE(boxes.Boxes.size(), size_t{2});
      QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("Параметры кода не подходят"));
      // The class name in the message is the one given to TEST_CODE_CLASS for the non-failing
      // instance.
      QCOMPARE(boxes.Boxes[1].Text, QStringLiteral("Класс \"TGhostCode\" не зарегистрирован в системе"));
      for (const auto& box : boxes.Boxes) {
        QCOMPARE(box.Caption, QStringLiteral("Ошибка при создании кода"));
        QCOMPARE(box.Icon, QMessageBox::Critical);
        QCOMPARE(box.Owner, &wnd);
      }
      // The entry stays chosen; the code, its description and the actions stay as they were.
      QCOMPARE(wnd.ui.CodeComboBox->currentIndex(), count - 1);
      QCOMPARE(wnd.CurrentCode, before);
      QCOMPARE(wnd.ui.DescriptionMemo->toPlainText(), description);
      QVERIFY(wnd.ui.EncodeAction->isEnabled());
    }
    // The list and the registry are restored in reverse order, so later tests see the original
    // codes only.
    CodeList->Remove(&TGhostCode::Class());
    UnregisterCode(&TFailingCode::Class());
  }

  void EncodingAndDecodingRestoreTheFile() {
    TMessageBoxRecorder boxes;
    TMainWnd wnd;
    const std::vector<uint8_t> data = PatternBytes(20'000);
    const QString source = Path("photo.bin"), encoded = Path("photo.enc"), decoded = Path("photo.out");
    WriteBytes(source, data);
    // The encoded name already holds 50,000 bytes of a different pattern. The encode must
    // overwrite it without a message box, which the empty box list at the end confirms.
    WriteBytes(encoded, PatternBytes(50'000, 7));  // replaced without a question

    // Encode with the last code of the list, then go back to the first one.
    const int last = wnd.ui.CodeComboBox->count() - 1;
    ChooseEntry(wnd, last);
    const std::string lastName = wnd.CurrentCode->GetFullName();
    Answer(wnd.OpenSourceFile, source);
    Answer(wnd.SaveEncodeFile, encoded);
    wnd.ui.EncodeAction->trigger();
    // This only shows that the encoded file differs from the source, so the code did change the
    // bytes.
    QVERIFY(ReadBytes(encoded) != data);

    // Switching to the first code before decoding shows that the decoder does not take the
    // window's current code.
    ChooseEntry(wnd, 0);
    TCode* const current = wnd.CurrentCode;
    Answer(wnd.OpenEncodedFile, encoded);
    Answer(wnd.DecodedFileSaveDialog, decoded);
    wnd.ui.DecodeAction->trigger();
    QVERIFY(ReadBytes(decoded) == data);
    // Decoding used the code in the file; the window's choice is untouched.
    QCOMPARE(wnd.CurrentCode, current);
    QCOMPARE(wnd.ui.CodeComboBox->currentIndex(), 0);
    // When the list has a single code, both names are the same, so the check is skipped.
    QVERIFY(wnd.CurrentCode->GetFullName() != lastName || last == 0);
    QVERIFY(boxes.Boxes.empty());
  }

  // The save dialog of the encoded file has the check box "Контрольная сумма": checked, the encode
  // writes a checked file (format 1.1); the choice is remembered by the next window.
  void TheChecksumChoiceMakesACheckedFileAndIsRemembered() {
    // Removing the stored "Encode" group makes the first window start with the box unchecked,
    // whatever earlier runs saved.
    QSettings(QStringLiteral("Tessarin"), QStringLiteral("Tessarin")).remove(QStringLiteral("Encode"));
    const QString source = Path("checked.bin"), encoded = Path("checked.enc");
    WriteBytes(source, PatternBytes(1'000));
    for (const bool checked : {true, false}) {
      TMainWnd wnd;
      QCOMPARE(wnd.SaveEncodeFile.OptionChecked, !checked);
      {
        // The dialog is built only to inspect its check box and is destroyed at the end of this
        // block, before the encode runs.
        const std::unique_ptr<QFileDialog> dialog = wnd.SaveEncodeFile.CreateDialog(&wnd);
        const auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("OptionCheckBox"));
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), QStringLiteral("&Контрольная сумма"));
        QCOMPARE(box->isChecked(), !checked);
      }
      ChooseEntry(wnd, 0);
      Answer(wnd.OpenSourceFile, source);
      wnd.SaveEncodeFile.OnExecute = [&](TFileDialog& self) {
        self.FileName = encoded;
        self.OptionChecked = checked;
        return true;
      };
      wnd.ui.EncodeAction->trigger();
      const std::vector<uint8_t> file = ReadBytes(encoded);
      QVERIFY(!file.empty());
      // Only the first byte of the header is checked. It is the one that tells the two formats
      // apart.
      QCOMPARE(file[0], checked ? uint8_t{1} : uint8_t{0});  // 01 00 01 00 is version 1.1, 00 00 01 00 is 1.0
    }
    QCOMPARE(TMainWnd().SaveEncodeFile.OptionChecked, false);
    // The other dialogs have no check box.
    TMainWnd wnd;
    const std::unique_ptr<QFileDialog> decoded = wnd.DecodedFileSaveDialog.CreateDialog(&wnd);
    QVERIFY(decoded->findChild<QCheckBox*>(QStringLiteral("OptionCheckBox")) == nullptr);
  }

  void CancellingADialogEndsTheAction() {
    TMainWnd wnd;
    const QString source = Path("cancel.bin"), encoded = Path("cancel.enc");
    WriteBytes(source, PatternBytes(100));
    int opened = 0, saved = 0;
    // The first run cancels the source dialog. The save dialog must then never be asked, so saved
    // stays 0.
    Answer(wnd.OpenSourceFile, QString(), &opened);
    Answer(wnd.SaveEncodeFile, encoded, &saved);
    wnd.ui.EncodeAction->trigger();
    QCOMPARE(opened, 1);
    QCOMPARE(saved, 0);
    // The second run gives a source but cancels the save dialog. The save dialog is asked once,
    // and no encoded file may be created.
    Answer(wnd.OpenSourceFile, source, &opened);
    Answer(wnd.SaveEncodeFile, QString(), &saved);
    wnd.ui.EncodeAction->trigger();
    QCOMPARE(saved, 1);
    QVERIFY(!QFile::exists(encoded));
  }

  // A failing action is not silent: the user gets its message, the debug output a line.
  void AFailedActionIsShown() {
    TMessageBoxRecorder boxes;
    QStringList debug;
    // The previous sink is kept, so it can be restored right after the action and before any
    // QCOMPARE can return early.
    const TDebugSink previous = SetDebugSink([&](const std::string& text) { debug << QString::fromStdString(text); });
    TMainWnd wnd;
    const QString missing = Path("no such file.bin"), encoded = Path("unused.enc");
    Answer(wnd.OpenSourceFile, missing);
    Answer(wnd.SaveEncodeFile, encoded);
    wnd.ui.EncodeAction->trigger();
    SetDebugSink(previous);

    QCOMPARE(boxes.Boxes.size(), size_t{1});
    const auto& box = boxes.Boxes[0];
    // Only the start of the message is fixed. Anything after the quoted path is not checked.
    QVERIFY2(box.Text.startsWith("Cannot open file \"" + missing + "\"."), qPrintable(box.Text));
    QCOMPARE(box.Caption, QStringLiteral("Application Error"));
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Owner, &wnd);
    // The debug output gets exactly one line, and it is the same text the user saw.
    QCOMPARE(debug, QStringList{box.Text});
    QVERIFY(!QFile::exists(encoded));
  }

  void ShortcutsRunTheirActions() {
    TMainWnd wnd;
    // Both open dialogs answer with a cancel, so Alt+C and Alt+D only fire their actions and open
    // no file dialogs.
    Answer(wnd.OpenSourceFile, QString());
    Answer(wnd.OpenEncodedFile, QString());
    wnd.show();
    QApplication::setActiveWindow(&wnd);
    // Shortcuts only reach an active window, so the test waits for activation before sending keys.
    QVERIFY(QTest::qWaitForWindowActive(&wnd));
    QSignalSpy encode(wnd.ui.EncodeAction, &QAction::triggered);
    QSignalSpy decode(wnd.ui.DecodeAction, &QAction::triggered);
    QSignalSpy help(wnd.ui.HelpAction, &QAction::triggered);
    QSignalSpy analysis(wnd.ui.CodeAnalis, &QAction::triggered);
    QTest::keyClick(&wnd, Qt::Key_C, Qt::AltModifier);
    QTest::keyClick(&wnd, Qt::Key_D, Qt::AltModifier);
    QTest::keyClick(&wnd, Qt::Key_F1);
    QCOMPARE(encode.count(), 1);
    QCOMPARE(decode.count(), 1);
    QCOMPARE(help.count(), 1);
    // Typing into the list drops it down; a letter held with Alt, Ctrl or the system key does not.
    struct TKeyCase {
      Qt::Key Key;
      Qt::KeyboardModifiers Modifiers;
      bool DropsDown;
    };
    // Plain and Shift letters count as typing and open the list. Any letter held with Alt, Ctrl or
    // the system key must leave it closed, even when Alt plus a letter is not a menu shortcut.
    const TKeyCase keys[] = {
        {Qt::Key_K, Qt::NoModifier, true},     {Qt::Key_K, Qt::ShiftModifier, true},
        {Qt::Key_Q, Qt::AltModifier, false},   {Qt::Key_F, Qt::AltModifier, false},
        {Qt::Key_Q, Qt::ControlModifier, false}, {Qt::Key_Q, Qt::MetaModifier, false},
        {Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier, false},
    };
    for (const TKeyCase& c : keys) {
      wnd.ui.CodeComboBox->setFocus();
      QTest::keyClick(wnd.ui.CodeComboBox, c.Key, c.Modifiers);
      // The key and its modifiers as readable text, used only to name the failing case.
      const QByteArray shown = QKeySequence(c.Key | c.Modifiers).toString().toUtf8();
      QVERIFY2(wnd.ui.CodeComboBox->view()->isVisible() == c.DropsDown, shown);
      // Closing the popup after each case makes the next case start with the list closed.
      wnd.ui.CodeComboBox->hidePopup();
    }
    // Alt+X runs Exit, which hides the window.
    QTest::keyClick(&wnd, Qt::Key_X, Qt::AltModifier);
    QVERIFY(!wnd.isVisible());
    // The analysis action has no shortcut, so none of the keys above may trigger it.
    QCOMPARE(analysis.count(), 0);
  }

  // Every modal window that the main window opens gives the activation back when it closes.
  void ActiveAgainAfterEveryModalWindow() {
    const QString source = Path("focus.bin"), encoded = Path("focus.enc"), decoded = Path("focus.out");
    const QString damaged = Path("damaged.enc");
    WriteBytes(source, PatternBytes(3'000));
    TMainWnd wnd;
    Answer(wnd.OpenSourceFile, source);
    Answer(wnd.SaveEncodeFile, encoded);
    Answer(wnd.DecodedFileSaveDialog, decoded);
    int closed = 0;

    // The progress window after success, and after an error with its message box (closing it half
    // way is tried in the progress window's own tests).
    VerifyActiveAgainAfter(wnd, [&] { wnd.ui.EncodeAction->trigger(); });
    std::vector<uint8_t> bytes = ReadBytes(encoded);
    // Byte 2 lies in the version field of the header, so the decode fails and shows a message box.
    // The handler below closes that box.
    bytes[2] = 9;  // an unknown version
    WriteBytes(damaged, bytes);
    Answer(wnd.OpenEncodedFile, damaged);
    // The handler closes the next message box and counts it, so the action can return.
    WhenModalShows<QMessageBox>([&](QMessageBox& box) { ++closed, box.accept(); });
    VerifyActiveAgainAfter(wnd, [&] { wnd.ui.DecodeAction->trigger(); });
    QCOMPARE(closed, 1);

    // A failed action's message box.
    Answer(wnd.OpenSourceFile, Path("missing.bin"));
    WhenModalShows<QMessageBox>([&](QMessageBox& box) { ++closed, box.accept(); });
    VerifyActiveAgainAfter(wnd, [&] { wnd.ui.EncodeAction->trigger(); });
    QCOMPARE(closed, 2);

    // Every parameter dialog, accepted and cancelled; a code whose class has no dialog installed
    // opens nothing, and its watch is withdrawn.
    int dialogs = 0;
    // Entry 0 is skipped because its code has no parameter dialog.
    for (int entry = 1; entry < wnd.ui.CodeComboBox->count(); ++entry) {
      ChooseEntry(wnd, entry);
      QVERIFY(wnd.ui.CodeParamsButton->isEnabled());
      bool shown = false;
      for (const bool accept : {true, false}) {
        // Each pass first accepts the dialog, then cancels it. The QPointer lets the test delete
        // the watch when it never fired, so it cannot catch a later modal window.
        QPointer<QTimer> watch = WhenModalShows<QDialog>([&, accept](QDialog& dialog) {
          ++closed, shown = true;
          accept ? dialog.accept() : dialog.reject();
        });
        VerifyActiveAgainAfter(wnd, [&] { wnd.ui.CodeParamsButton->click(); });
        // If no dialog showed on the accepting pass, this code's class has no dialog. The cancel
        // pass is skipped, and the code is not counted.
        if (!shown) {
          delete watch;
          break;
        }
      }
      if (shown) ++dialogs;
    }
    QVERIFY(dialogs >= 2);
    // Two message boxes came earlier, and each code with a dialog adds two closes. Example: three
    // such codes give 2 + 6 = 8.
    QCOMPARE(closed, 2 + 2 * dialogs);

    // The code analysis, closed by the user.
    ChooseEntry(wnd, 0);
    WhenModalShows<QDialog>([&](QDialog& analysis) { ++closed, analysis.close(); });
    VerifyActiveAgainAfter(wnd, [&] { wnd.ui.CodeAnalis->trigger(); });
    QCOMPARE(closed, 3 + 2 * dialogs);

    // The image demonstration, closed by the user.
    const QString picture = Path("focus.bmp");
    // A small picture is written to disk, so the demonstration has a real image to open.
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(picture));
    Answer(wnd.OpenPictureDialog, picture);
    WhenModalShows<QDialog>([&](QDialog& demo) { ++closed, demo.close(); });
    VerifyActiveAgainAfter(wnd, [&] { wnd.ui.ImageDemoAction->trigger(); });
    QCOMPARE(closed, 4 + 2 * dialogs);
  }

  void FileDialogsAsConfigured() {
    TMainWnd wnd;
    struct TDialogCase {
      TFileDialog* Dialog;
      const char* Title;
      QFileDialog::AcceptMode Mode;
      QFileDialog::FileMode Files;
      QStringList Filters;
      const char* Suffix;
    };
    const QStringList allFiles{"Все файлы (*)"};
    const TDialogCase cases[] = {
        {&wnd.OpenSourceFile, "Укажите файл для кодирования...", QFileDialog::AcceptOpen,
         QFileDialog::ExistingFile, allFiles, ""},
        {&wnd.SaveEncodeFile, "Укажите имя закодированного файла...", QFileDialog::AcceptSave,
         QFileDialog::AnyFile, {"Закодированные файлы (*.enc)"}, "enc"},
        {&wnd.OpenEncodedFile, "Выберите файл для декодирования...", QFileDialog::AcceptOpen,
         QFileDialog::ExistingFile, {"Закодированные файлы (*.enc)", "Все файлы (*)"}, ""},
        {&wnd.DecodedFileSaveDialog, "Введите имя декодированного файла...", QFileDialog::AcceptSave,
         QFileDialog::AnyFile, {"All Files (*)"}, ""},
        {&wnd.OpenPictureDialog, "Выберите файл с изображением", QFileDialog::AcceptOpen,
         QFileDialog::AnyFile,
         {"All (*.jpg *.jpeg *.bmp *.png)", "JPEG Image File (*.jpg *.jpeg)", "Bitmaps (*.bmp)", "PNG Image File (*.png)"},
         ""},
    };
    for (const TDialogCase& c : cases) {
      const std::unique_ptr<QFileDialog> dialog = c.Dialog->CreateDialog(&wnd);
      const QByteArray title(c.Title);
      QCOMPARE(dialog->windowTitle(), QString::fromUtf8(c.Title));
      QVERIFY2(dialog->acceptMode() == c.Mode, title);
      QVERIFY2(dialog->fileMode() == c.Files, title);
      QVERIFY2(dialog->nameFilters() == c.Filters, qPrintable(dialog->nameFilters().join('|')));
      QCOMPARE(dialog->defaultSuffix(), QString::fromUtf8(c.Suffix));
      // Every open dialog is read-only except the picture dialog. The picture dialog is also the
      // only open dialog in AnyFile mode.
      QVERIFY2(dialog->testOption(QFileDialog::ReadOnly) == (c.Mode == QFileDialog::AcceptOpen &&
                                                             c.Dialog != &wnd.OpenPictureDialog),
               title);
    }
  }

  void SaveDialogsAskBeforeReplacingOrCreating_data() {
    QTest::addColumn<bool>("decodedDialog");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("accepted");
    // Only the decoded-file dialog asks: a warning when the file exists, a question when it does
    // not. Answering No rejects the dialog. The encoded-file dialog never asks and always accepts.
    QTest::newRow("decoded: replace, yes") << true << true << int(QMessageBox::Yes) << 1 << true;
    QTest::newRow("decoded: replace, no") << true << true << int(QMessageBox::No) << 1 << false;
    QTest::newRow("decoded: create, yes") << true << false << int(QMessageBox::Yes) << 1 << true;
    QTest::newRow("decoded: create, no") << true << false << int(QMessageBox::No) << 1 << false;
    QTest::newRow("encoded: replace silently") << false << true << int(QMessageBox::No) << 0 << true;
    QTest::newRow("encoded: create silently") << false << false << int(QMessageBox::No) << 0 << true;
  }
  void SaveDialogsAskBeforeReplacingOrCreating() {
    QFETCH(bool, decodedDialog);
    QFETCH(bool, existing);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(bool, accepted);
    TMessageBoxRecorder boxes;
    // The recorder answers every message box with the button from this row.
    boxes.Answer = static_cast<QMessageBox::StandardButton>(answer);
    TMainWnd wnd;
    const QString name = Path(existing ? "there.enc" : "absent.enc");
    if (existing) WriteBytes(name, {1, 2, 3});
    TFileDialog& settings = decodedDialog ? wnd.DecodedFileSaveDialog : wnd.SaveEncodeFile;
    const std::unique_ptr<QFileDialog> dialog = settings.CreateDialog(&wnd);
    dialog->selectFile(name);
    // accept is virtual, so the call through QDialog still runs the file dialog's own acceptance,
    // and that is where the question is asked.
    static_cast<QDialog*>(dialog.get())->accept();  // the button press
    QCOMPARE(int(boxes.Boxes.size()), questions);
    if (questions > 0) {
      QCOMPARE(boxes.Boxes[0].Icon, existing ? QMessageBox::Warning : QMessageBox::Question);
      QVERIFY(boxes.Boxes[0].Text.contains(name));
      QCOMPARE(boxes.Boxes[0].Caption, settings.Title);
    }
    QCOMPARE(dialog->result() == QDialog::Accepted, accepted);
    // Neither answer may create or delete the file. The dialog only decides on the name.
    QCOMPARE(QFile::exists(name), existing);
  }
};

TESSARIN_QTEST_MAIN(TMainFrmTest)
#include "MainFrm_test.moc"
