#include "platform/IniFiles.h"

#include <SimpleIni.h>

#include <cstdio>
#include <filesystem>

struct TIniFile::TData {
  CSimpleIniA Ini;
};

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)), FData(std::make_unique<TData>()) {
  FData->Ini.SetSpaces(false);
  // Only a regular file is read: the size a directory reports can be anything.
  std::error_code error;
  if (std::filesystem::is_regular_file(FFileName, error)) FData->Ini.LoadFile(FFileName.c_str());
}

TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  return FData->Ini.GetValue(section.c_str(), key.c_str(), defaultValue.c_str());
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  FData->Ini.SetValue(section.c_str(), key.c_str(), value.c_str());
  std::string text;
  bool written = FData->Ini.Save(text) >= 0;
  if (written) {
    std::FILE* file = std::fopen(FFileName.c_str(), "wb");
    written = file != nullptr;
    if (written) {
      written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
      written = std::fclose(file) == 0 && written;
    }
  }
  if (!written) throw EIniFileException(Format(SIniFileWriteError, FFileName.c_str()));
}
