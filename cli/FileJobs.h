// encode and decode: one file job on a codec thread, served from the command line.
#pragma once

#include <string>

#include "coding/Code.h"

// Exit status of a decoding that wrote its output but could not restore all of it: a word was
// beyond correction, or the encoded file was cut short.
inline constexpr int NotFullyRestoredStatus = 2;

// Runs the job, serving the worker's calls here; returns the exit status (0, 1 on an error,
// NotFullyRestoredStatus, 130 when stopped by Ctrl+C, 143 by SIGTERM). Decoding takes no code:
// it comes from the file; a decoding that ends prints a one-line summary on standard error
// ("restored N bytes; M words corrected (B bits); K words beyond correction; file truncated at R
// of D bytes, …; X of D bytes at risk", the parts that are zero left out). The output is written
// under a temporary name and renamed over OUTPUT when complete: a stopped or failed job leaves an
// existing file as it was, and its partial output is removed unless keepPartial asks to keep it.
int RunFileJob(bool encoding, TCode* code, const std::string& input, const std::string& output,
               bool keepPartial = false);
