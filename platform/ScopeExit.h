// An action run when a scope ends, normally or by an exception: the cleanup of a "finally" block
// written once, next to what it undoes.
#pragma once

#include <utility>

template <class TAction>
class TScopeExit {
public:
  explicit TScopeExit(TAction action) : Action(std::move(action)) {}
  ~TScopeExit() { Action(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

private:
  TAction Action;
};
