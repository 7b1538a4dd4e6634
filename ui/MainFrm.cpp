/*
 * Main window that lets the user pick a code from the registry's list and holds it as CurrentCode,
 * a raw pointer it owns. It hands that code to the code word, decode steps, codec, curves and demo
 * windows. Every menu and button handler runs through Guarded, which shows any std::exception in a
 * message box. The constructor builds the widgets, file dialogs and language menu, binds the
 * handlers, and then runs FormCreate. FormCreate installs the parameter dialogs, creates the code
 * word window and viewer, and fills the list, which selects a code. Changing parameters goes
 * through Configure and then ParamsChanged, which refreshes the code word window and reruns
 * SelectCode.
 */
#include "ui/MainFrm.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>

#include "platform/SysUtils.h"
#include "ui/BCHConfigFrm.h"
#include "ui/CodeWordFrm.h"
#include "ui/CodecFrm.h"
#include "ui/DecodeStepsFrm.h"
#include "ui/DemoHooks.h"
#include "ui/DisplayTexts.h"
#include "ui/ErrorCurvesFrm.h"
#include "ui/Forms.h"
#include "ui/HelpFrm.h"
#include "ui/InterleaveConfigFrm.h"
#include "ui/Language.h"
#include "ui/MessageBoxes.h"
#include "ui/RMConfigFrm.h"

TMainWnd::TMainWnd(QWidget* parent) : QMainWindow(parent) {
  ui.setupUi(this);
  setFont(FormFont());
  ui.Label1->adjustSize();
  ui.ClientArea->setFixedSize(369, 258);
  // Together with the fixed client size this locks the window's size; activating now makes the
  // frame geometry final before PlaceCodeWordWnd reads it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  layout()->activate();
  ui.DescriptionMemo->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: palette(window); }"));
  // Both widgets go through eventFilter: tooltips are swallowed, and typing into the combo box
  // opens its list.
  ui.CodeParamsButton->installEventFilter(this);
  ui.CodeComboBox->installEventFilter(this);
  SetupDialogs();
  SetupLanguageMenu();

  Bind(ui.CodeAnalis, &TMainWnd::CodeAnalisExecute);
  Bind(ui.ExitAction, &TMainWnd::ExitActionExecute);
  Bind(ui.EncodeAction, &TMainWnd::EncodeActionExecute);
  Bind(ui.DecodeAction, &TMainWnd::DecodeActionExecute);
  Bind(ui.ImageDemoAction, &TMainWnd::ImageDemoActionExecute);
  Bind(ui.ErrorCurvesAction, &TMainWnd::ErrorCurvesActionExecute);
  Bind(ui.DecodeStepsAction, &TMainWnd::DecodeStepsActionExecute);
  Bind(ui.HelpAction, &TMainWnd::HelpActionExecute);
  Bind(ui.CodeWordAction, &TMainWnd::CodeWordActionExecute);
  // activated fires only on a user's choice, not on setCurrentIndex, so FillCodeList calls
  // CodeComboBoxSelect itself.
  connect(ui.CodeComboBox, &QComboBox::activated, this, [this] { Guarded([this] { CodeComboBoxSelect(); }); });
  connect(ui.CodeParamsButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { CodeParamsButtonClick(); }); });
  connect(ui.Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });

  // FormCreate runs last, once the handlers are bound, and an exception from it becomes a message
  // box instead of leaving the constructor.
  Guarded([this] { FormCreate(); });
}

TMainWnd::~TMainWnd() { FormDestroy(); }

void TMainWnd::SetupDialogs() {
  OpenSourceFile.Title = tr(SOpenSourceTitle);
  OpenSourceFile.Filter = tr(SOpenSourceFilter);
  OpenSourceFile.ReadOnly = true;
  OpenSourceFile.FileMustExist = true;

  SaveEncodeFile.Kind = TFileDialog::Save;
  SaveEncodeFile.Title = tr(SSaveEncodeTitle);
  SaveEncodeFile.Filter = tr(SEncodedFilter);
  SaveEncodeFile.DefaultExt = QString::fromUtf8(SEncodedExt);
  SaveEncodeFile.OptionCaption = QCoreApplication::translate("TMainWnd", SChecksumOption);
  // The checksum option defaults to unchecked; EncodeActionExecute writes the user's last choice
  // back under the same key.
  SaveEncodeFile.OptionChecked = Settings().value(QString::fromUtf8(SChecksumSetting), false).toBool();

  OpenEncodedFile.Title = tr(SOpenEncodedTitle);
  OpenEncodedFile.Filter = tr(SOpenEncodedFilter);
  OpenEncodedFile.ReadOnly = true;
  OpenEncodedFile.FileMustExist = true;

  DecodedFileSaveDialog.Kind = TFileDialog::Save;
  DecodedFileSaveDialog.Title = tr(SDecodedSaveTitle);
  DecodedFileSaveDialog.OverwritePrompt = true;
  DecodedFileSaveDialog.CreatePrompt = true;

  OpenPictureDialog.Title = tr(SOpenPictureTitle);
  OpenPictureDialog.Filter = QString::fromUtf8(SOpenPictureFilter);
  OpenPictureDialog.PicturePreview = true;
}

// Each call opens a fresh QSettings on the same organisation and application names, so what one
// writes is read by the next.
QSettings TMainWnd::Settings() { return QSettings(QStringLiteral("Tessarin"), QStringLiteral("Tessarin")); }

// Only std::exception is caught here; any other exception leaves the handler.
void TMainWnd::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ApplicationEvents1Exception(error);
  }
}

void TMainWnd::Bind(QAction* action, void (TMainWnd::*handler)()) {
  connect(action, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
}

void TMainWnd::FormCreate() {
  // The codes show their parameter dialogs from Configure.
  InstallRMConfigDialog();
  InstallBCHConfigDialog();
  InstallInterleaveConfigDialog();
  CodeWordWnd = new TCodeWordWnd(this);
  CodeWordWnd->installEventFilter(this);
  PlaceCodeWordWnd();
  Viewer = new TCodeListViewer;
  FillCodeList();
}

void TMainWnd::FormDestroy() {
  delete Viewer;
  Viewer = nullptr;
}

void TMainWnd::FillCodeList() {
  QComboBox* combo = ui.CodeComboBox;
  combo->clear();
  // Combo entries follow the viewer's order index for index, which lets SelectCode map
  // currentIndex straight to ClassNameAt.
  for (int i = 0; i < Viewer->Count(); ++i) combo->addItem(QString::fromStdString(Viewer->CodeNameAt(i)));
  if (combo->count() > 0) {
    // Refilling keeps the current code's entry selected, else the first; with an empty list the
    // index stays -1 and SelectCode drops the code.
    const int index = CurrentCode != nullptr ? Viewer->IndexOfClassName(CurrentCode->ClassName()) : -1;
    combo->setCurrentIndex(index >= 0 ? index : 0);
  }
  CodeComboBoxSelect();
}

void TMainWnd::CodeComboBoxSelect() {
  try {
    SelectCode();
  } catch (const ECode& error) {
    MessageBox(this, QMessageBox::Critical, tr(SCodeCreateError),
               QString::fromStdString(error.Message()));
  }
}

void TMainWnd::SelectCode() {
  const int index = ui.CodeComboBox->currentIndex();
  if (index < 0) {
    delete CurrentCode;
    CurrentCode = nullptr;
    ui.DescriptionMemo->clear();
  } else {
    const std::string name = Viewer->ClassNameAt(index);
    // A case-insensitive match on the class name keeps the existing instance, so choosing the same
    // entry again does not reset its configured parameters.
    const bool same = CurrentCode != nullptr &&
                      QString::fromStdString(CurrentCode->ClassName())
                              .compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0;
    if (!same) ReplaceCode(CreateCode(name));
    if (CurrentCode != nullptr) {
      // Descriptions separate their lines with CR LF.
      QString description = QString::fromStdString(CurrentCode->GetDescription());
      // "a\r\nb" becomes "a\nb", so each line break is a single newline.
      description.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      ui.DescriptionMemo->setPlainText(description);
    }
  }
  ui.EncodeAction->setEnabled(CurrentCode != nullptr);
  ui.DecodeAction->setEnabled(ui.EncodeAction->isEnabled());
  ui.ErrorCurvesAction->setEnabled(CurrentCode != nullptr);
}

std::unique_ptr<TCode> TMainWnd::CreateCode(const std::string& name) {
  const TClassInfo* cls = GetClass(name);
  if (cls == nullptr || !cls->Create) throw ECode(Format(TrFormat("TMainWnd", SClassNotRegistered).c_str(), name.c_str()));
  std::unique_ptr<TComponent> created(cls->Create(&Components));
  // Anything that is not a TCode is rejected, and the unique_ptr frees it as the exception leaves.
  if (dynamic_cast<TCode*>(created.get()) == nullptr) throw EInvalidCast();
  return std::unique_ptr<TCode>(static_cast<TCode*>(created.release()));
}

// The old code goes first; the new one becomes current once the windows have taken it, and is
// freed when they fail, leaving no code.
void TMainWnd::ReplaceCode(std::unique_ptr<TCode> code) {
  delete CurrentCode;
  CurrentCode = nullptr;
  ui.CodeParamsButton->setEnabled(code->IsConfigurable());
  CodeWordWnd->SetCode(code.get());
  CurrentCode = code.release();
}

void TMainWnd::CodeParamsButtonClick() {
  if (CurrentCode == nullptr) return;
  // A parameter the code refused leaves Configure as an exception once the dialog has closed; the
  // windows follow the code then too, since some failures come after the new parameters are set.
  try {
    // The window goes in as the handle the dialog is modal over; false means the user cancelled
    // and nothing is refreshed.
    if (!CurrentCode->Configure(static_cast<TWindowHandle>(this))) return;
  } catch (...) {
    // The windows are refreshed and the error is rethrown, so Guarded still reports it.
    ParamsChanged();
    throw;
  }
  ParamsChanged();
}

void TMainWnd::ParamsChanged() {
  // The words of the code word window have the lengths of the old parameters.
  CodeWordWnd->SetCode(CurrentCode);
  // The class is unchanged, so SelectCode keeps the instance and only refreshes the description
  // and actions.
  SelectCode();
}

void TMainWnd::PlaceCodeWordWnd() {
  // Directly below the main window, left edges aligned.
  const QRect frame = frameGeometry();
  // The frame's top plus its height is its bottom edge, so the code word window starts just under
  // the main window.
  CodeWordWnd->move(frame.left(), frame.top() + frame.height());
}

void TMainWnd::EncodeActionExecute() {
  // Both dialogs must be accepted; cancelling either leaves the saved checksum option untouched.
  if (!OpenSourceFile.Execute(this) || !SaveEncodeFile.Execute(this)) return;
  Settings().setValue(QString::fromUtf8(SChecksumSetting), SaveEncodeFile.OptionChecked);
  TCodecWnd::CreateEncoder(this, OpenSourceFile.FileName, SaveEncodeFile.FileName, CurrentCode,
                           SaveEncodeFile.OptionChecked);
}

void TMainWnd::DecodeActionExecute() {
  if (!OpenEncodedFile.Execute(this) || !DecodedFileSaveDialog.Execute(this)) return;
  // The decoder is given only the two file names, not the current code.
  TCodecWnd::CreateDecoder(this, OpenEncodedFile.FileName, DecodedFileSaveDialog.FileName);
}

void TMainWnd::ImageDemoActionExecute() {
  const TImageDemoHook& show = ImageDemoHook();
  // The hook is empty when no image demo is registered; the picture dialog is then not shown at
  // all.
  if (!show || !OpenPictureDialog.Execute(this)) return;
  show(this, OpenPictureDialog.FileName, CurrentCode);
}

void TMainWnd::CodeAnalisExecute() {
  // Without a code (none could be created) there is nothing to analyse.
  const TCodeAnalysisHook& show = CodeAnalysisHook();
  if (CurrentCode == nullptr || !show) return;
  show(this, CurrentCode);
}

void TMainWnd::ErrorCurvesActionExecute() {
  if (CurrentCode != nullptr) TErrorCurvesWnd::Execute(this, CurrentCode);
}

void TMainWnd::DecodeStepsActionExecute() {
  if (CurrentCode == nullptr) return;
  // Created once and reused; later calls only point it at the current code and bring it forward.
  if (DecodeStepsWnd == nullptr) DecodeStepsWnd = new TDecodeStepsWnd(this);
  DecodeStepsWnd->SetCode(CurrentCode);
  DecodeStepsWnd->show();
  DecodeStepsWnd->raise();
  DecodeStepsWnd->activateWindow();
}

void TMainWnd::HelpActionExecute() { ShowHelpContents(this); }

void TMainWnd::SetupLanguageMenu() {
  LanguageMenu = ui.HelpMenu->addMenu(tr(SLanguageMenu));
  LanguageMenu->setObjectName(QStringLiteral("LanguageMenu"));
  auto* group = new QActionGroup(LanguageMenu);
  const std::pair<TLanguage, QString> languages[] = {{TLanguage::Russian, QStringLiteral("&Русский")},
                                                     {TLanguage::English, QStringLiteral("&English")}};
  for (const auto& [language, caption] : languages) {
    QAction* action = LanguageMenu->addAction(caption);
    action->setCheckable(true);
    // The check mark shows the installed language, which can differ from a saved choice still
    // waiting for a restart.
    action->setChecked(language == InstalledLanguage());
    // The code kept in the action's data is read back by LanguageActionExecute through
    // LanguageFromCode.
    action->setData(LanguageCode(language));
    group->addAction(action);
  }
  connect(group, &QActionGroup::triggered, this,
          [this](QAction* action) { Guarded([this, action] { LanguageActionExecute(action); }); });
}

void TMainWnd::LanguageActionExecute(QAction* action) {
  const std::optional<TLanguage> language = LanguageFromCode(action->data().toString());
  if (!language) return;
  QSettings settings = Settings();
  SaveLanguage(settings, *language);
  // The saved choice is read by StartupLanguage at the next start, so the user is told only when
  // it differs from the running language.
  if (*language != InstalledLanguage())
    MessageBox(this, QMessageBox::Information, windowTitle(), tr(SLanguageRestart));
}

void TMainWnd::ExitActionExecute() { close(); }

void TMainWnd::Button1Click() {
  // Toggling here is enough for the menu, since eventFilter updates the check mark on the window's
  // Show and Hide events.
  CodeWordWnd->setVisible(!CodeWordWnd->isVisible());
}

void TMainWnd::CodeWordActionExecute() {
  Button1Click();
  // Sets the check mark again from the window's real state after the toggle.
  ui.CodeWordAction->setChecked(!CodeWordWnd->isHidden());
}

void TMainWnd::ApplicationEvents1Exception(const std::exception& error) {
  // The message also goes to the debugger output before the box is shown.
  OutputDebugString(error.what());
  MessageBox(this, QMessageBox::Critical, QCoreApplication::translate("MiscUtils", SApplicationError), QString::fromUtf8(error.what()));
}

bool TMainWnd::eventFilter(QObject* watched, QEvent* event) {
  // The form shows no hints.
  if (event->type() == QEvent::ToolTip) return true;
  // The menu's check mark follows the code word window, however it was shown or hidden.
  if (watched == CodeWordWnd && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
    ui.CodeWordAction->setChecked(!CodeWordWnd->isHidden());
  // The list drops down by itself when the user types into it; a key held with Alt, Ctrl or the
  // system key is a command (an access key or a shortcut), not typing.
  if (watched == ui.CodeComboBox && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool command = key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
    // Typing "b" opens the list and consumes the key; Alt+B passes through, and so does Enter,
    // whose text is a carriage return and not printable.
    if (!command && !key->text().isEmpty() && key->text().at(0).isPrint()) {
      ui.CodeComboBox->showPopup();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainWnd::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Centred only on the first show; later shows keep wherever the user left the window.
  if (Centred) return;
  Centred = true;
  CentreOnDesktop(*this);
  PlaceCodeWordWnd();
}
