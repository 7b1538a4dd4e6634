/*
 * Resolves where the program's files live. A folder set by SetAppFileDirectory comes first;
 * otherwise the folder is the executable's, read from /proc/self/exe. CacheFilesBeside uses that
 * folder for caches and moves writing to UserCacheFolder when the folder cannot be written.
 */
#include "platform/AppFiles.h"

#include <fcntl.h>
#include <unistd.h>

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
  // A '/' is added only when it is missing: "bench" becomes "bench/", and "bench/" stays as it is.
  // The empty text stays empty, so AppFilePath goes back to reading /proc/self/exe.
  AppFileDirectory() = directory.empty() || directory.back() == '/' ? directory : directory + '/';
}

std::string AppFilePath(const std::string& name) {
  if (!AppFileDirectory().empty()) return AppFileDirectory() + name;
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return name;
  // readlink writes no terminating zero, so the name is built from the returned length.
  const std::string exe(path, static_cast<size_t>(length));
  // For "/opt/app/bin" this gives "/opt/app/" plus name. With no '/', rfind gives npos, and npos +
  // 1 wraps to 0, which leaves name alone.
  return exe.substr(0, exe.rfind('/') + 1) + name;
}

TCacheFiles CacheFiles(const std::string& name) { return CacheFilesBeside(AppFilePath(""), name); }

TCacheFiles CacheFilesBeside(const std::string& folder, const std::string& name) {
  const std::string beside = folder + name;
  // AT_EACCESS checks with the effective ids. An empty folder stands for the current directory.
  const bool writable = ::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK, AT_EACCESS) == 0;
  const std::string user = UserCacheFolder();
  // When no user cache folder is known, caches stay beside the executable even if that folder
  // cannot be written.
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
