// Shared pieces of the fuzz targets: the modules started once, the program's own errors told
// apart from faults, and the checks that every code a target meets must pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Streams.h"

class TCode;

// Programs that write the caches beside themselves run only from a scratch folder that
// fuzz/run.sh prepared (it holds this marker file), never beside the real programs; elsewhere
// they exit at once with a message.
inline constexpr const char* ScratchMarker = ".fuzz-scratch";
void RequireScratchFolder(const char* program);

// The file extensions that the first byte of an input of the picture target chooses from: a BMP
// name, two JPEG names, a PNG name, and a name of a format the loader does not take.
inline constexpr const char* PictureExtensions[] = {"bmp", "jpg", "JPEG", "png", "gif"};

// Starts the modules once, exactly as the programs do (from LLVMFuzzerInitialize).
void StartFuzzModules();

// A finding: prints what went wrong and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Fail(const std::string& what);

// Runs one input. The program's own errors (the platform's Exception tree) are refusals of bad
// input and end the run quietly; any other exception is a finding.
void RunGuarded(const std::function<void()>& body);

// A memory stream that refuses to grow beyond a cap with the program's out-of-memory error, so a
// declared size of gigabytes costs nothing.
class TCappedMemoryStream : public TMemoryStream {
public:
  explicit TCappedMemoryStream(int64_t cap) : Cap(cap) {}
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t size) override;

  const int64_t Cap;
};

// The code written as a component stream reads back as a code of the same class, lengths and
// description that writes the very same bytes; otherwise a finding.
void CheckStreamsBack(TCode& code);

// The number of errors the code vouches to correct, or -1 when it does not vouch for its
// parameters (a BCH(m, t) code from a file whose generator does not vanish at alpha … alpha^2t).
int TrustedErrors(TCode& code);

// For a trusted code: random information words, encoded and hit by exactly t errors (and by
// fewer), must decode to themselves; otherwise a finding. The words follow from the seed.
void CheckRoundTrip(TCode& code, uint64_t seed);

// A seed for CheckRoundTrip from the input, so a finding repeats with its input.
uint64_t SeedOf(const uint8_t* data, size_t size);
