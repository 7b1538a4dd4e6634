/*
 * Shared helpers of the fuzz targets. They keep the targets in a prepared scratch folder, start
 * the modules once with the debug channel silenced, and run each input so that the platform's
 * Exception ends it quietly while any other exception aborts. They also provide a memory stream
 * capped in size and checks for each code. CheckStreamsBack writes a code with WriteCode, reads it
 * with ReadCode and compares class, lengths, description and bytes. CheckRoundTrip encodes random
 * words, flips exactly t bits and expects the decoder to restore them; SeedOf makes its random
 * choices follow from the input.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <random>
#include <typeinfo>
#include <vector>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/RM.h"
#include "codes/Startup.h"
#include "coding/EncodedFile.h"
#include "platform/AppFiles.h"

void RequireScratchFolder(const char* program) {
  // AppFilePath looks for the marker beside the executable; without it the program exits with
  // status 2 before any cache is touched.
  if (access(AppFilePath(ScratchMarker).c_str(), F_OK) == 0) return;
  std::fprintf(stderr, "%s writes the caches beside itself: run it through fuzz/run.sh\n", program);
  std::exit(2);
}

void StartFuzzModules() {
  static bool started = false;
  // The static flag makes later calls do nothing, so StartModules and the sink setup run once per
  // process.
  if (started) return;
  started = true;
  StartModules();
  // The debug channel reports refused cache values and the like; a fuzzer meets them by the
  // million and they are no findings.
  SetDebugSink([](const std::string&) {});
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "FUZZ FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void RunGuarded(const std::function<void()>& body) {
  // The program's Exception is caught before std::exception, so it counts as a refusal even if it
  // derives from std::exception.
  try {
    body();
  } catch (const Exception&) {
  } catch (const std::exception& e) {
    Fail(std::string("exception outside the program's own errors: ") + typeid(e).name() + ": " + e.what());
  } catch (...) {
    Fail("exception of unknown type");
  }
}

int64_t TCappedMemoryStream::Write(const void* buffer, int64_t count) {
  // Only growth past Cap is refused: with Cap 1048576, writing 10 bytes at position 1048570
  // reaches 1048580 and throws; a count of zero or less passes through.
  if (count > 0 && Position() + count > Cap) throw EOutOfMemory();
  return TMemoryStream::Write(buffer, count);
}

void TCappedMemoryStream::SetSize(int64_t size) {
  if (size > Cap) throw EOutOfMemory();
  TMemoryStream::SetSize(size);
}

namespace {
std::vector<uint8_t> Written(TCode& code) {
  TMemoryStream stream;
  WriteCode(stream, code);
  return stream.Bytes();
}
}  // namespace

void CheckStreamsBack(TCode& code) {
  const std::vector<uint8_t> first = Written(code);
  std::unique_ptr<TCode> copy;
  TMemoryStream stream(first);
  try {
    copy = ReadCode(stream);
  } catch (const Exception& e) {
    Fail("a code written by the program does not read back: " + e.Message());
  }
  // Bytes left unread mean the reader and the writer disagree about the layout.
  if (stream.Position() != stream.Size()) Fail("the code read back stops before the end of what was written");
  // Class identity is judged by the address of the class descriptor.
  if (&copy->ClassType() != &code.ClassType()) Fail("the code reads back as another class");
  if (copy->GetCodeLength() != code.GetCodeLength() || copy->GetInfoLength() != code.GetInfoLength())
    Fail("the code reads back with other lengths");
  if (copy->GetDescription() != code.GetDescription()) Fail("the code reads back with another description");
  if (Written(*copy) != first) Fail("the code read back writes other bytes");
}

int TrustedErrors(TCode& code) {
  // An extended BCH code vouches only when it has its fast decoder, and then for its t.
  if (auto* bch = dynamic_cast<TBCHExCode*>(&code)) return bch->HasFastDecoder() ? bch->ParamTValue() : -1;
  // RM(r, m) has distance 2^(m - r); majority logic corrects up to half of it, less one.
  if (auto* rm = dynamic_cast<TRMCode*>(&code)) return (1 << (rm->GetM() - rm->GetR() - 1)) - 1;
  if (dynamic_cast<TBCHCode*>(&code) != nullptr) return 3;
  return -1;
}

void CheckRoundTrip(TCode& code, uint64_t seed) {
  const int t = TrustedErrors(code);
  // A code that vouches for nothing is not round-tripped.
  if (t < 0) return;
  const int32_t k = code.GetInfoLength(), n = code.GetCodeLength();
  std::mt19937_64 random(seed);
  TWord information(k), codeWord(n), decoded(k);
  std::vector<int32_t> positions(static_cast<size_t>(n));
  // Exactly t errors, then a random number of them up to t.
  for (int errors : {t, static_cast<int>(random() % static_cast<uint64_t>(t + 1))}) {
    for (int32_t i = 0; i < k; ++i) information.SetBit(i, (random() & 1) != 0);
    code.Encode(information, codeWord);
    // The first `errors` places of a partial shuffle are distinct positions.
    for (int32_t i = 0; i < n; ++i) positions[static_cast<size_t>(i)] = i;
    for (int e = 0; e < errors; ++e) {
      // j lies in e … n - 1, so each flip hits a position not flipped before; with n = 15 the
      // first draw picks among 15, the second among the remaining 14.
      const auto j = static_cast<size_t>(e) + random() % static_cast<uint64_t>(n - e);
      std::swap(positions[static_cast<size_t>(e)], positions[j]);
      codeWord.SetBit(positions[static_cast<size_t>(e)], !codeWord.GetBit(positions[static_cast<size_t>(e)]));
    }
    code.Decode(codeWord, decoded);
    if (!decoded.IsEqual(information))
      Fail(code.GetFullName() + " (" + code.GetDescription() + ") fails to correct " + std::to_string(errors) +
           " errors");
  }
}

uint64_t SeedOf(const uint8_t* data, size_t size) {
  // FNV-1a.
  uint64_t h = 0xCBF29CE484222325ULL;
  // The standard 64-bit offset basis and prime; an empty input gives the basis itself.
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001B3ULL;
  return h;
}
