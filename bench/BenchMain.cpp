#include "BenchMain.h"

#include <unistd.h>

#include <filesystem>

#include "codes/Startup.h"
#include "platform/AppFiles.h"

namespace {

std::filesystem::path Folder;

// The folder is named after the program and its process, so runs side by side never share it.
class TBenchFolder {
public:
  explicit TBenchFolder(const char* program) {
    const std::string name = std::filesystem::path(program).filename().string();
    Folder = std::filesystem::temp_directory_path() / ("tessarin-" + name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
    SetAppFileDirectory(Folder.string());
  }
  ~TBenchFolder() {
    SetAppFileDirectory("");
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;
};

// Stops the modules on every way out of main, before the folder goes.
class TModules {
public:
  TModules() { StartModules(); }
  ~TModules() { StopModules(); }
  TModules(const TModules&) = delete;
  TModules& operator=(const TModules&) = delete;
};

}  // namespace

std::string BenchFile(const std::string& name) { return (Folder / name).string(); }

int main(int argc, char** argv) {
  const TBenchFolder folder(argc > 0 ? argv[0] : "bench");
  const TModules modules;
  const TBenchSteps steps = BenchSteps();
  if (steps.Prepare) steps.Prepare(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (steps.Reporter != nullptr)
    benchmark::RunSpecifiedBenchmarks(steps.Reporter);
  else
    benchmark::RunSpecifiedBenchmarks();
  if (steps.Report) steps.Report();
  benchmark::Shutdown();
  return 0;
}
