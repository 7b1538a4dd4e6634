/*
 * Starts the modules in a fixed order, running each supplied hook in its place, and stops them in
 * exact reverse. StartModules keeps a copy of the hooks so StopModules can run their stop steps.
 */
#include "codes/Startup.h"

#include "algebra/Polynom.h"
#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "coding/Registry.h"
#include "platform/Threads.h"

namespace {
TModuleHooks Hooks;

// An empty hook is skipped, so callers may leave any of them unset.
void Run(const std::function<void()>& step) {
  if (step) step();
}
}  // namespace

void StartModules(const TModuleHooks& hooks) {
  Hooks = hooks;
  InitializeThreads();
  InitializeCode();
  InitializeBCH();
  InitializeRM();
  Run(Hooks.StartPictureLoader);
  InitializePolynom();
  InitializeBCHEx();
  InitializeInterleaved();
  Run(Hooks.StartHelp);
}

void StopModules() {
  Run(Hooks.StopHelp);
  FinalizeInterleaved();
  FinalizeBCHEx();
  FinalizePolynom();
  Run(Hooks.StopPictureLoader);
  FinalizeRM();
  FinalizeBCH();
  FinalizeCode();
  // Cleared so a later StopModules without a new start runs no old hooks.
  Hooks = {};
}
