// Arbitrary cache files, then the construction of a small BCH(m, t) code from them, as the
// parameter dialog does. The input is one byte choosing m (2 … 10), one choosing t, the text of
// "Irreducible.cache", a zero byte and the text of "BCH.cache"; an empty text means no file.
// The caches are found beside the executable, so the target runs only from a scratch folder.
//
// The code built must be BCH(m, t) in full: a primitive alpha and a generator vanishing at
// alpha … alpha^2t; it streams back identically, corrects t errors, and a second code built for
// the same (m, t) is the same code, as a code once built stays the same in every later run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "algebra/Irreducible.h"
#include "codes/BCHEx.h"
#include "fuzz/FuzzSupport.h"
#include "platform/AppFiles.h"
#include "platform/Random.h"

namespace {
constexpr uint32_t MaxM = 10;

void PutFile(const std::string& path, const uint8_t* data, size_t size) {
  if (size == 0) {
    std::remove(path.c_str());
    return;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!file) Fail("cannot write " + path);
}

std::string Polynomials(TBCHExCode& code) {
  return code.GeneratorPoly.ToString() + " " + code.PrimePoly.ToString() + " " + code.Alpha.ToString();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RequireScratchFolder("cache_fuzzer");
  StartFuzzModules();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t m = 2 + data[0] % (MaxM - 1);
  const uint32_t t = data[1] % (((uint32_t{1} << m) - 2) / 2 + 1);
  const uint8_t* text = data + 2;
  const size_t textSize = size - 2;
  size_t split = 0;
  while (split < textSize && text[split] != 0) ++split;
  PutFile(AppFilePath(SIrreducibleCacheName), text, split);
  PutFile(AppFilePath(SBCHExCacheName), text + split + 1, split < textSize ? textSize - split - 1 : 0);
  // The irreducible search draws from the program-wide generator: the same input, the same run.
  RandSeed(SeedOf(data, size));

  RunGuarded([&] {
    TBCHExCode code(nullptr);
    code.Build(m, t);
    if (code.ParamMValue() != static_cast<int32_t>(m) || code.ParamTValue() != static_cast<int32_t>(t) ||
        code.GetCodeLength() != (1 << m) - 1)
      Fail("Build(" + std::to_string(m) + ", " + std::to_string(t) + ") gives another code");
    if (!code.HasFastDecoder()) Fail("a built code is not BCH(m, t): " + Polynomials(code));
    CheckStreamsBack(code);
    CheckRoundTrip(code, SeedOf(data, size));
    TBCHExCode again(nullptr);
    again.Build(m, t);
    if (Polynomials(again) != Polynomials(code))
      Fail("the same (m, t) built again gives another code: " + Polynomials(code) + " then " + Polynomials(again));
  });
  return 0;
}
