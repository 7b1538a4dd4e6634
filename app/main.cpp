// The program body: the modules start, the application runs its main window until it is closed,
// and the modules stop in the reverse order.
#include <memory>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "codes/Startup.h"
#include "demos/ImageDemoFrm.h"
#include "platform/OsUtils.h"
#include "ui/HelpFrm.h"
#include "ui/MainFrm.h"
#include "ui/MiscUtils.h"

int main(int argc, char* argv[]) {
  TModuleHooks hooks;
  hooks.StartPictureLoader = InitializePictureLoader;
  hooks.StopPictureLoader = FinalizePictureLoader;
  hooks.StartHelp = InitializeHelp;
  hooks.StopHelp = FinalizeHelp;
  StartModules(hooks);
  int exitCode = 0;
  {
    QApplication application(argc, argv);
    BindThreadsToEventLoop();
    KeepActivationWithOpeners();
    // The toolkit's own dialogs speak the program's language.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QApplication::installTranslator(&toolkitTexts);
    application.setFont(FormFont());
    application.setStyleSheet(FormStyleSheet());
    SetHelpFile(QString::fromStdString(AppFilePath("Tessarin.chm")));

    auto mainWnd = std::make_unique<TMainWnd>();
    mainWnd->show();
    exitCode = QApplication::exec();
    mainWnd.reset();
    UnbindThreadsFromEventLoop();
  }
  StopModules();
  return exitCode;
}
