// Preloaded into tessarin-cli by its tests: sends the process the signal named in
// TESSARIN_TEST_SIGNAL_AT_RENAME just before it renames or links a file into place, so that a stop
// arrives while a finished output is being committed.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

void SignalSelf() {
  if (const char* signal = getenv("TESSARIN_TEST_SIGNAL_AT_RENAME")) kill(getpid(), atoi(signal));
}

template <class TFunction>
TFunction Next(const char* name) {
  return reinterpret_cast<TFunction>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  SignalSelf();
  return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  SignalSelf();
  return Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromFolder, from, toFolder, to, flags);
}

extern "C" int link(const char* from, const char* to) {
  SignalSelf();
  return Next<int (*)(const char*, const char*)>("link")(from, to);
}
