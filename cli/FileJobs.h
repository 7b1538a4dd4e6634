// encode and decode: one file job on a codec thread, served from the command line.
#pragma once

#include <string>

#include "coding/BlockCode.h"

// Exit status of a decoding that wrote its output but could not restore all of it: a word was
// beyond correction, or the encoded file was cut short.
inline constexpr int NotFullyRestoredStatus = 2;

// Runs the job, serving the worker's calls here; returns the exit status (0, 1 on an error,
// NotFullyRestoredStatus, 130 when stopped by Ctrl+C, 143 by SIGTERM). Decoding takes no code:
// it comes from the file; a decoding that ends prints a one-line summary on standard error
// ("restored N bytes; M words corrected (B bits); K words beyond correction; file truncated at R
// of D bytes, …; X of D bytes at risk", the parts that are zero left out). The output is written
// under a temporary name and renamed over OUTPUT when complete: a stopped or failed job leaves an
// existing file as it was, and its partial output is removed unless KeepPartial asks to keep it.
// With Checksum an encode writes a checked file (version 1.1). A decoding of a checked file that
// ran to its end also compares the output with the file's checksums; the summary then names the
// damaged byte ranges ("2 blocks damaged: bytes 131072–196607, …", status 2) or ends "checksums
// verified". An empty output name decodes without writing anything: the check of tessarin-cli
// verify, whose summary also says when a file carries no checksums.
struct TFileJobOptions {
  bool Checksum = false;
  bool KeepPartial = false;
};
int RunFileJob(bool encoding, TCode* code, const std::string& input, const std::string& output,
               const TFileJobOptions& options = {});
