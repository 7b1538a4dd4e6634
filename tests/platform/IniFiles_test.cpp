/*
 * Tests the INI file class on real files in a per-process temporary folder: a missing file gives
 * defaults and is not created, each write is saved at once, section and key names ignore case,
 * long values survive, and a save into a missing folder raises an exception naming the path.
 */
#include "platform/IniFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class IniFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps parallel runs apart; each test still starts empty because TearDown
    // removes the folder.
    Dir = std::filesystem::temp_directory_path() / ("tessarin-ini-" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
    Path = (Dir / "test.ini").string();
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  std::string Contents() const {
    std::ifstream file(Path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::filesystem::path Dir;
  std::string Path;
};

}  // namespace

TEST_F(IniFileTest, MissingFileReadsDefaults) {
  TIniFile ini(Path);
  EXPECT_EQ(ini.ReadString("Poly", "4", "none"), "none");
  EXPECT_FALSE(std::filesystem::exists(Path));
}

TEST_F(IniFileTest, WritesKeyValueLinesAtOnce) {
  TIniFile ini(Path);
  ini.WriteString("Poly", "4", "10011");
  // The file already holds the section after the first write, with no separate save call.
  EXPECT_EQ(Contents(), "[Poly]\n4=10011\n");
  ini.WriteString("4_3", "G", "10100110111");
  ini.WriteString("Poly", "4", "11001");
  TIniFile again(Path);
  EXPECT_EQ(again.ReadString("Poly", "4", ""), "11001");
  EXPECT_EQ(again.ReadString("4_3", "G", ""), "10100110111");
}

TEST_F(IniFileTest, NamesMatchWithoutRegardToCase) {
  std::ofstream(Path) << "[Poly]\nAlpha=10\n";
  TIniFile ini(Path);
  EXPECT_EQ(ini.ReadString("POLY", "alpha", ""), "10");
  ini.WriteString("poly", "ALPHA", "11");
  EXPECT_EQ(TIniFile(Path).ReadString("Poly", "Alpha", ""), "11");
}

TEST_F(IniFileTest, LongValuesComeBackWhole) {
  // 32,767 characters with every third one a 1, so a cut or shifted value would not compare equal.
  std::string value(32767, '0');
  for (size_t i = 0; i < value.size(); i += 3) value[i] = '1';
  TIniFile(Path).WriteString("15_1000", "G", value);
  EXPECT_EQ(TIniFile(Path).ReadString("15_1000", "G", ""), value);
}

TEST_F(IniFileTest, FailedSaveRaises) {
  const std::string path = (Dir / "missing" / "test.ini").string();
  TIniFile ini(path);
  try {
    ini.WriteString("Poly", "2", "111");
    FAIL();
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + path);
  }
}
