// What the window tests share: a main that starts the modules, binds the workers to the event loop
// and keeps the activation with the opening windows as the program does, and keeps the codes'
// caches in a folder of its own; a check of that activation, a recorder of message boxes, and
// temporary files.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "codes/Startup.h"
#include "platform/AppFiles.h"
#include "ui/EventLoopThreads.h"
#include "ui/Forms.h"
#include "ui/MessageBoxes.h"

// Every message box shown while it lives, answered with Answer instead of being shown.
class TMessageBoxRecorder {
public:
  struct TBox {
    QWidget* Owner;
    QMessageBox::Icon Icon;
    QString Caption, Text;
  };

  TMessageBoxRecorder() {
    Previous = SetMessageBoxHook([this](QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons) {
      Boxes.push_back({owner, icon, caption, text});
      return Answer;
    });
  }
  ~TMessageBoxRecorder() { SetMessageBoxHook(Previous); }

  std::vector<TBox> Boxes;
  QMessageBox::StandardButton Answer = QMessageBox::Ok;

private:
  TMessageBoxFunc Previous;
};

inline std::vector<uint8_t> ReadBytes(const QString& fileName) {
  std::ifstream file(QFile::encodeName(fileName).toStdString(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const QString& fileName, const std::vector<uint8_t>& bytes) {
  std::ofstream file(QFile::encodeName(fileName).toStdString(), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that are not all alike, so a shifted or truncated copy differs from the source.
inline std::vector<uint8_t> PatternBytes(size_t count, uint32_t seed = 12345) {
  std::vector<uint8_t> bytes(count);
  for (auto& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

// Makes the window the active one, runs an action of it that opens modal windows (the caller
// arranges for them to close), and checks that the window is active again once the action has
// returned, so that its shortcuts work without a click. A window test calls it for every modal
// window that its window opens.
inline void VerifyActiveAgainAfter(QWidget& opener, const std::function<void()>& action) {
  opener.show();
  QApplication::setActiveWindow(&opener);
  QVERIFY(QTest::qWaitForWindowActive(&opener));
  action();
  QTest::qWait(20);
  QVERIFY2(QApplication::activeWindow() == &opener,
           QApplication::activeWindow() == nullptr ? "no window is active"
                                                   : qPrintable(QApplication::activeWindow()->objectName()));
}

// QSettings of this process read and write in folder: programs run side by side, or one after
// another, never see each other's remembered fields.
inline void UseSettingsFolder(const QString& folder) {
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
      QSettings::setPath(format, scope, folder);
}

// The codes' caches of one run, in a temporary folder of its own, so that a test program writes
// nothing beside itself in the build folder and never reads what an earlier run left there. It
// also checks the first: the names in the program's folder at the end are those at the start.
class TTestCacheFolder {
public:
  TTestCacheFolder() : ProgramFolder(QFile::decodeName(AppFilePath("").c_str())), Before(Entries()) {
    if (!Folder.isValid()) qFatal("No temporary folder for the caches: %s", qPrintable(Folder.errorString()));
    SetAppFileDirectory(QFile::encodeName(Folder.path()).toStdString());
  }
  ~TTestCacheFolder() { SetAppFileDirectory(""); }
  TTestCacheFolder(const TTestCacheFolder&) = delete;
  TTestCacheFolder& operator=(const TTestCacheFolder&) = delete;

  // The names that appeared beside the program since the start, printed; empty when none did.
  QStringList Left() const {
    QStringList left = Entries();
    for (const QString& name : Before) left.removeAll(name);
    for (const QString& name : left) qWarning("The test left %s beside the program", qPrintable(name));
    return left;
  }

private:
  QStringList Entries() const {
    return QDir(ProgramFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  QString ProgramFolder;
  QStringList Before;
  QTemporaryDir Folder;
};

#define TESSARIN_QTEST_MAIN(TestClass)                 \
  int main(int argc, char** argv) {                    \
    const TTestCacheFolder caches;                     \
    StartModules();                                    \
    int result;                                        \
    {                                                  \
      QApplication application(argc, argv);            \
      /* remembered fields go to a folder of this run  \
         alone: no test sees what another left */      \
      QStandardPaths::setTestModeEnabled(true);        \
      QTemporaryDir settingsFolder;                    \
      UseSettingsFolder(settingsFolder.path());        \
      BindThreadsToEventLoop();                        \
      KeepActivationWithOpeners();                     \
      TestClass test;                                  \
      result = QTest::qExec(&test, argc, argv);        \
      UnbindThreadsFromEventLoop();                    \
    }                                                  \
    StopModules();                                     \
    return caches.Left().isEmpty() ? result : 1;       \
  }
