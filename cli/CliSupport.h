// Pieces every tessarin-cli command shares: codes by name with their parameters, sizes as text,
// Ctrl+C and SIGTERM as a stop request, and a progress line shown only on a terminal.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>

#include "coding/Code.h"

struct TCodeParams {
  std::optional<int> M, T, R;
  // The field polynomial of BCH(m, t) as text, highest coefficient first (100011101).
  std::optional<std::string> PrimePoly;
  // The code wrapped in an interleaved code of this depth.
  std::optional<int> Interleave;
};

// --m, --t, --r, --prime-poly and --interleave on a command that takes a code.
void AddParamOptions(CLI::App* command, TCodeParams& params);

// A registered code by class name or alias (bch15, rm, bch, il), with its parameters applied as
// the parameter dialogs apply them, then wrapped in an interleaved code when asked.
std::unique_ptr<TCode> CreateCode(const std::string& name, const TCodeParams& params);

// "512 B", "1.5 MiB", ...
std::string SizeText(double bytes);

// While alive, Ctrl+C (SIGINT) and SIGTERM set a flag instead of ending the process, so that a job
// stops cleanly and removes what it has not finished.
class TInterruptGuard {
 public:
  TInterruptGuard();
  ~TInterruptGuard();
  TInterruptGuard(const TInterruptGuard&) = delete;
  TInterruptGuard& operator=(const TInterruptGuard&) = delete;
  static bool Interrupted();
  // 128 + the signal's number, as a shell reports a process the signal ended: 130 or 143.
  static int ExitStatus();
};

// One line on standard error rewritten in place; silent when standard error is not a terminal.
class TProgressLine {
 public:
  TProgressLine();
  ~TProgressLine();
  void Show(const std::string& text);
  // Ends the line, so later messages start on their own.
  void Finish();

 private:
  bool Enabled;
  bool Shown = false;
};
