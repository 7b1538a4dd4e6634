// encode and decode: one file job on a codec thread, served from the command line.
#pragma once

#include <string>

#include "coding/Code.h"

// Runs the job, serving the worker's calls here; returns the exit status (0, 1 on an error,
// 130 when stopped by Ctrl+C). Decoding takes no code: it comes from the file.
int RunFileJob(bool encoding, TCode* code, const std::string& input, const std::string& output);
