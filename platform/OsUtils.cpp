#include "platform/OsUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace {
std::string& AppFileDirectory() {
  static std::string directory;
  return directory;
}
}  // namespace

void SetAppFileDirectory(const std::string& directory) {
  AppFileDirectory() = directory.empty() || directory.back() == '/' ? directory : directory + '/';
}

std::string AppFilePath(const std::string& name) {
  if (!AppFileDirectory().empty()) return AppFileDirectory() + name;
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return name;
  const std::string exe(path, static_cast<size_t>(length));
  return exe.substr(0, exe.rfind('/') + 1) + name;
}

TCacheFiles CacheFiles(const std::string& name) { return CacheFilesBeside(AppFilePath(""), name); }

TCacheFiles CacheFilesBeside(const std::string& folder, const std::string& name) {
  const std::string beside = folder + name;
  const bool writable = ::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK, AT_EACCESS) == 0;
  const std::string user = UserCacheFolder();
  if (writable || user.empty()) return {{beside}, beside};
  std::error_code error;
  std::filesystem::create_directories(user, error);
  const std::string own = user + "/" + name;
  return {{beside, own}, own};
}

std::string UserCacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is invalid under the XDG rules and is ignored.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/tessarin";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != 0) return std::string(home) + "/.cache/tessarin";
  return {};
}

namespace {
// SplitMix64: the state only advances by a constant, so one atomic addition per draw keeps the
// generator consistent between threads without a lock.
constexpr uint64_t InitialState = 0x2545F4914F6CDD1DULL;
constexpr uint64_t Gamma = 0x9E3779B97F4A7C15ULL;
std::atomic<uint64_t> State{InitialState};

uint64_t NextRandom() {
  uint64_t z = State.fetch_add(Gamma, std::memory_order_relaxed) + Gamma;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}
}  // namespace

uint32_t Random(uint32_t range) {
  // The high 32 bits scaled to the range: fair for ranges that are powers of two.
  return static_cast<uint32_t>(((NextRandom() >> 32) * range) >> 32);
}

void RandSeed(uint64_t seed) { State.store(seed, std::memory_order_relaxed); }

void Randomize() {
  RandSeed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}
