// The main window: the list of registered codes and the description of the chosen one, its
// parameter dialog, and the actions that encode a file, decode an encoded file, open the help
// and end the program. It owns the one code instance that every other window is given.
#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <QMainWindow>
#include <QSettings>
#include <QString>

#include "coding/Code.h"
#include "ui/FileDialog.h"
#include "ui_MainFrm.h"

// Localisable texts of the module.
inline constexpr const char* SCodeCreateError = QT_TRANSLATE_NOOP("TMainWnd", "Ошибка при создании кода");
inline constexpr const char* SClassNotRegistered = QT_TRANSLATE_NOOP("TMainWnd", "Класс \"%s\" не зарегистрирован в системе");
inline constexpr const char* SOpenSourceTitle = QT_TRANSLATE_NOOP("TMainWnd", "Укажите файл для кодирования...");
inline constexpr const char* SOpenSourceFilter = QT_TRANSLATE_NOOP("TMainWnd", "Все файлы|*.*");
inline constexpr const char* SSaveEncodeTitle = QT_TRANSLATE_NOOP("TMainWnd", "Укажите имя закодированного файла...");
inline constexpr const char* SEncodedFilter = QT_TRANSLATE_NOOP("TMainWnd", "Закодированные файлы (*.enc)|*.enc");
inline constexpr const char* SEncodedExt = "enc";
inline constexpr const char* SOpenEncodedTitle = QT_TRANSLATE_NOOP("TMainWnd", "Выберите файл для декодирования...");
inline constexpr const char* SOpenEncodedFilter =
    QT_TRANSLATE_NOOP("TMainWnd", "Закодированные файлы (*.enc)|*.enc|Все файлы (*.*)|*.*");
inline constexpr const char* SDecodedSaveTitle = QT_TRANSLATE_NOOP("TMainWnd", "Введите имя декодированного файла...");
inline constexpr const char* SOpenPictureTitle = QT_TRANSLATE_NOOP("TMainWnd", "Выберите файл с изображением");
inline constexpr const char* SOpenPictureFilter =
    "All (*.jpg;*.jpeg;*.bmp;*.png)|*.jpg;*.jpeg;*.bmp;*.png|JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg|"
    "Bitmaps (*.bmp)|*.bmp|PNG Image File (*.png)|*.png";
// The save dialog of an encoded file offers a checked file (format 1.1); the choice is kept.
inline constexpr const char* SChecksumOption = QT_TRANSLATE_NOOP("TMainWnd", "&Контрольная сумма");
inline constexpr const char* SChecksumSetting = "Encode/Checksum";
// The language menu; the languages are named in their own language, so they are not translated.
inline constexpr const char* SLanguageMenu = QT_TRANSLATE_NOOP("TMainWnd", "&Язык / Language");
inline constexpr const char* SLanguageRestart =
    QT_TRANSLATE_NOOP("TMainWnd", "Окна будут на выбранном языке при следующем запуске программы.");

class TCodeWordWnd;
class TDecodeStepsWnd;

class TMainWnd : public QMainWindow {
  Q_OBJECT

public:
  explicit TMainWnd(QWidget* parent = nullptr);
  ~TMainWnd() override;

  void FormCreate();
  void FormDestroy();
  void FillCodeList();
  void CodeComboBoxSelect();
  void SelectCode();
  void CodeParamsButtonClick();
  void EncodeActionExecute();
  void DecodeActionExecute();
  void ImageDemoActionExecute();
  void CodeAnalisExecute();
  void ErrorCurvesActionExecute();
  // Shows the step-by-step window (created on first use) with a copy of the current code.
  void DecodeStepsActionExecute();
  void HelpActionExecute();
  // Saves the language chosen in the menu; it takes effect at the next start.
  void LanguageActionExecute(QAction* action);
  void ExitActionExecute();
  void Button1Click();
  // The menu's way to Button1Click; its check mark follows the code word window.
  void CodeWordActionExecute();
  // Every exception that escapes a handler ends here: the debug output, and a message box so the
  // user learns that the action failed.
  void ApplicationEvents1Exception(const std::exception& error);

  Ui::MainWnd ui;
  TCode* CurrentCode = nullptr;  // owned through Components
  TCodeListViewer* Viewer = nullptr;
  TCodeWordWnd* CodeWordWnd = nullptr;  // owned as a child window; hidden until shown from the menu
  TDecodeStepsWnd* DecodeStepsWnd = nullptr;  // owned as a child window, made on first use
  TFileDialog OpenSourceFile, SaveEncodeFile, OpenEncodedFile, DecodedFileSaveDialog, OpenPictureDialog;
  QMenu* LanguageMenu = nullptr;  // in the help menu: "Русский", "English", the one to start with checked

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  // Runs a handler, giving whatever it raises to ApplicationEvents1Exception.
  void Guarded(const std::function<void()>& handler);
  std::unique_ptr<TCode> CreateCode(const std::string& name);
  // Where the window keeps what the user set.
  static QSettings Settings();
  void ReplaceCode(std::unique_ptr<TCode> code);
  void Bind(QAction* action, void (TMainWnd::*handler)());
  void SetupDialogs();
  void SetupLanguageMenu();
  // Rebinds the windows to the current code after its parameter dialog.
  void ParamsChanged();
  void PlaceCodeWordWnd();

  // The component owner of the current code; it frees the code with the window.
  TComponent Components{nullptr};
  bool Centred = false;
};
