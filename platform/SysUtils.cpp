/*
 * Formats printf-style messages by measuring the output before writing it, and sends debug text to
 * a replaceable receiver under one mutex, falling back to standard error.
 */
#include "platform/SysUtils.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <mutex>

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // vsnprintf consumes the list it is given, so the measuring pass uses a copy and the writing
  // pass still has the original.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string result;
  // A zero length or a negative one (an encoding failure) leaves the result empty.
  if (length > 0) {
    // Straight into the string: its terminator's place takes vsnprintf's.
    result.resize(static_cast<size_t>(length));
    std::vsnprintf(result.data(), result.size() + 1, format, args);
  }
  va_end(args);
  return result;
}

namespace {
std::mutex DebugMutex;
TDebugSink DebugSink;
}  // namespace

void OutputDebugString(const std::string& text) {
  // The lock is held while the sink runs, so texts from different threads never interleave.
  std::lock_guard lock(DebugMutex);
  if (DebugSink)
    DebugSink(text);
  else
    std::cerr << text << std::endl;
}

TDebugSink SetDebugSink(TDebugSink sink) {
  std::lock_guard lock(DebugMutex);
  // After the swap, `sink` holds the previous receiver, which is what the caller gets back.
  std::swap(DebugSink, sink);
  return sink;
}
