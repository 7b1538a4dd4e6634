// A temporary folder of the benchmark's own: its caches and files live there, never beside the
// programs, and it is removed when the benchmark ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/OsUtils.h"

class TBenchFolder {
public:
  explicit TBenchFolder(const std::string& name)
      : Path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(Path);
    SetAppFileDirectory(Path.string());
  }
  ~TBenchFolder() {
    SetAppFileDirectory("");
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;

  std::string File(const std::string& name) const { return (Path / name).string(); }

  const std::filesystem::path Path;
};
