// Initialisation files: sections of key=value lines, section and key names matched without
// regard to letter case, values read back whole however long they are.
#pragma once

#include <functional>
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
  // Sets the value and saves the whole file at once, as Update does; EIniFileException "Unable to
  // write to %s" when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  // Sets the value in memory only.
  void SetString(const std::string& section, const std::string& key, const std::string& value);
  // Read-modify-write of a file that several processes share: under an exclusive lock of the
  // file (flock on "<file>.lock" beside it) the file is read afresh and handed to change; when
  // change returns true, the whole file is written to a temporary file beside it, flushed to the
  // disk and renamed over it, so a reader without the lock sees the old file or the new one,
  // never a torn one. Values set in memory before are dropped. EIniFileException "Unable to
  // write to %s" when it cannot be locked or saved.
  void Update(const std::function<bool(TIniFile& fresh)>& change);

private:
  void Load();
  void Save();

  struct TData;
  std::string FFileName;
  std::unique_ptr<TData> FData;
};
