// The program's module start order and its exact reverse. Both programs and the test programs
// call these; nothing depends on the order of static initialisation.
#pragma once

#include <functional>

// Steps that only the windowed program has (picture formats, help viewers).
struct TModuleHooks {
  std::function<void()> StartPictureLoader, StopPictureLoader;
  std::function<void()> StartHelp, StopHelp;
};

// Threads (the calling thread becomes the user-interface thread), Code, BCH, RM, picture loader,
// Polynom, BCHEx, Interleaved, help.
void StartModules(const TModuleHooks& hooks = {});
// The reverse of StartModules, from help back to Code; the thread layer holds nothing to free.
void StopModules();
