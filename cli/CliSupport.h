// Pieces every tessarin-cli command shares: codes by name with their parameters, sizes as text,
// Ctrl+C and SIGTERM as a stop request, and a progress line shown only on a terminal.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "coding/BlockCode.h"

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

// The whole text as a number, or nothing when it is not all one (or out of range).
std::optional<double> WholeDouble(const std::string& text);
std::optional<int64_t> WholeInteger(const std::string& text);

// Counts as they enter: a whole number from min to max, checked on the text before it is converted,
// so that a negative value is refused as negative ("-3 is negative") and one beyond the type's range
// as too large, never wrapped or clamped.
CLI::Validator WholeNumberIn(int64_t min, int64_t max);
// A seed: a whole number from 0 to 2^64 − 1 (a sign, or more digits, is refused).
CLI::Validator SeedNumber();

// The most samples per weight, words or channel bits per point that the counts carry without
// overflow: clear round limits far beyond any run that ends.
inline constexpr int64_t MaxSamples = 1'000'000'000'000;
inline constexpr int64_t MaxWords = 1'000'000'000'000;
inline constexpr int64_t MaxChannelBits = 1'000'000'000'000'000'000;

// Threads beyond four per processor only cost memory (each holds a copy of the code): a request
// for more is capped there, with a message naming the option.
int CapThreads(int requested, const char* option);

// "a=1,b=2" → {a, 1}, {b, 2}: std::runtime_error starting with `context` for an item without
// '=' or a key given twice.
std::vector<std::pair<std::string, std::string>> SplitKeyValues(const std::string& list, const std::string& context);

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

// Results go to standard output through a stream that remembers the cause of its first failed
// write. Call first thing in main, before anything is printed.
void CheckStandardOutput();
// Flushes standard output; when a write to it failed, says so with the cause on standard error
// and returns 1, else returns the status given.
int FinishStandardOutput(int status);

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
