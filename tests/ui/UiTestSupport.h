// What the window tests share: a main that starts the modules and binds the workers to the event
// loop as the program does, a recorder of message boxes, and temporary files.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "codes/Startup.h"
#include "ui/MiscUtils.h"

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

#define TESSARIN_QTEST_MAIN(TestClass)                 \
  int main(int argc, char** argv) {                    \
    StartModules();                                    \
    int result;                                        \
    {                                                  \
      QApplication application(argc, argv);            \
      BindThreadsToEventLoop();                        \
      TestClass test;                                  \
      result = QTest::qExec(&test, argc, argv);        \
      UnbindThreadsFromEventLoop();                    \
    }                                                  \
    StopModules();                                     \
    return result;                                     \
  }
