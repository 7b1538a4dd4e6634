// Initialisation files: sections of key=value lines, section and key names matched without
// regard to letter case, values read back whole however long they are.
#pragma once

#include <memory>
#include <string>

#include "platform/SysUtils.h"

inline constexpr const char* SIniFileWriteError = "Unable to write to %s";

TESSARIN_EXCEPTION(EIniFileException, Exception);

class TIniFile {
public:
  // Reads the file when it exists; a missing or unreadable file reads as empty.
  explicit TIniFile(std::string fileName);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // Sets the value and saves the whole file at once; EIniFileException "Unable to write to %s"
  // when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);

private:
  struct TData;
  std::string FFileName;
  std::unique_ptr<TData> FData;
};
