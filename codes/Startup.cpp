#include "codes/Startup.h"

#include "codes/BCH.h"
#include "coding/Code.h"

namespace {
TModuleHooks Hooks;

void Run(const std::function<void()>& step) {
  if (step) step();
}
}  // namespace

void StartModules(const TModuleHooks& hooks) {
  Hooks = hooks;
  InitializeCode();
  InitializeBCH();
  Run(Hooks.StartPictureLoader);
  Run(Hooks.StartHelp);
}

void StopModules() {
  Run(Hooks.StopHelp);
  Run(Hooks.StopPictureLoader);
  FinalizeBCH();
  FinalizeCode();
  Hooks = {};
}
