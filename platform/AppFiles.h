// Where the program's own files live: the executable's directory and the cache files beside it
// or in the user's cache folder.
#pragma once

#include <string>
#include <vector>

// The full name of a file in the running executable's directory (read from /proc/self/exe):
// that directory, a trailing "/", then name. When the executable's name cannot be read, the
// name is taken relative to the current directory.
std::string AppFilePath(const std::string& name);
// Benchmarks keep the caches in a folder of their own: while a directory is set, AppFilePath
// names files there (the empty text restores the executable's directory). Set it before any
// worker runs.
void SetAppFileDirectory(const std::string& directory);

// Where a cache file of the program is read and written. Caches live beside the executable; when
// that folder cannot be written (an installed program), they are written in the user's cache
// folder, $XDG_CACHE_HOME/tessarin or else ~/.cache/tessarin (created here), and a cache beside
// the executable, where there is one, is still read first.
struct TCacheFiles {
  std::vector<std::string> Read;  // in the order to read them
  std::string Write;
};
TCacheFiles CacheFiles(const std::string& name);
// The same for a given folder of the executable (with its trailing "/").
TCacheFiles CacheFilesBeside(const std::string& folder, const std::string& name);
// $XDG_CACHE_HOME/tessarin when that variable holds an absolute path, else $HOME/.cache/tessarin;
// empty when neither is known.
std::string UserCacheFolder();
