// Reads an arbitrary byte string as the component stream of a code, as the decoder reads the
// code of an encoded file. A code that is accepted must write itself back to a stream that reads
// as the same code and writes the same bytes again, and, when it vouches for its parameters,
// correct t errors.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "coding/EncodedFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Codes read from the input are constructed first, which reads and writes the caches.
  RequireScratchFolder("component_stream_fuzzer");
  StartFuzzModules();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunGuarded([&] {
    TMemoryStream input(std::vector<uint8_t>(data, data + size));
    std::unique_ptr<TCode> code = ReadCode(input);
    if (input.Position() > input.Size()) Fail("the reader stands beyond the end of its input");
    CheckStreamsBack(*code);
    CheckRoundTrip(*code, SeedOf(data, size));
  });
  return 0;
}
