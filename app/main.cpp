// The program body: the modules start, the application runs its main window until it is closed,
// and the modules stop in the reverse order.
#include <memory>

#include <QApplication>
#include <QFileInfo>
#include <QSettings>

#include "codes/Startup.h"
#include "demos/AnalisFrm.h"
#include "demos/ImageDemoFrm.h"
#include "ui/EventLoopThreads.h"
#include "ui/Forms.h"
#include "ui/HelpFrm.h"
#include "ui/Language.h"
#include "ui/MainFrm.h"

// The installed data files, relative to the program's folder; the build sets it.
#ifndef TESSARIN_DATA_DIR
#define TESSARIN_DATA_DIR "../share/tessarin"
#endif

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
    // The windows, the core's texts and the toolkit's own dialogs speak the chosen language.
    const QSettings settings(QStringLiteral("Tessarin"), QStringLiteral("Tessarin"));
    InstallLanguage(StartupLanguage(settings), QCoreApplication::applicationDirPath(),
                    QStringLiteral(TESSARIN_DATA_DIR));
    application.setFont(FormFont());
    application.setStyleSheet(FormStyleSheet());
    // The guide of the language; the Russian one when that is missing.
    const auto guide = [](TLanguage language) {
      return FindHelpFile(HelpFileNameFor(language), QCoreApplication::applicationDirPath(),
                          QStringLiteral(TESSARIN_DATA_DIR));
    };
    const QString guideFile = guide(InstalledLanguage());
    SetHelpFile(QFileInfo::exists(guideFile) ? guideFile : guide(TLanguage::Russian));

    // The main window's menu opens the demonstrations through these.
    InstallImageDemo();
    InstallCodeAnalysis();
    auto mainWnd = std::make_unique<TMainWnd>();
    mainWnd->show();
    exitCode = QApplication::exec();
    mainWnd.reset();
    UnbindThreadsFromEventLoop();
  }
  StopModules();
  return exitCode;
}
