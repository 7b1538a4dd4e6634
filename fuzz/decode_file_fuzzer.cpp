// Decodes an arbitrary byte string as an encoded file, memory to memory, as the codec thread
// does: header, version, the code from its component stream, the blocks, the cut to DataSize.
// The decoded output may not grow beyond a cap, so a file that claims gigabytes is refused by
// the program's own out-of-memory error instead of taking the memory. The code found must
// stream back identically and, when it vouches for its parameters, correct t errors.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "coding/BlockPipeline.h"
#include "coding/CheckedFile.h"
#include "coding/EncodedFile.h"
#include "fuzz/FuzzSupport.h"

namespace {
constexpr int64_t MaxDecodedBytes = int64_t{1} << 20;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Codes read from the input are constructed first, which reads and writes the caches.
  RequireScratchFolder("decode_file_fuzzer");
  StartFuzzModules();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunGuarded([&] {
    TMemoryStream input(std::vector<uint8_t>(data, data + size));
    TCappedMemoryStream output(MaxDecodedBytes);
    TEncodedFileHead head = ReadEncodedFileHead(&input, &output);
    CheckStreamsBack(*head.Code);
    CheckRoundTrip(*head.Code, SeedOf(data, size));
    if (head.Trailer) {
      // A checked file: its blocks end at the trailer, and the output is compared with it.
      TCheckedDecoding checked(input, output, head.Header, head.Code->GetCodeLength(), head.Code->GetInfoLength(),
                               head.Trailer);
      DecodeBlocks(checked.Input(), checked.Output(), *head.Code);
      FinishDecodedFile(checked.Output(), head.Header);
      const TVerification found = checked.Verify();
      if (found.Damage() && found.DamagedBlocks == 0 && !found.WholeDigestDiffers) Fail("damage without its cause");
    } else {
      DecodeBlocks(input, output, *head.Code);
      FinishDecodedFile(output, head.Header);
    }
    if (output.Size() != head.Header.DataSize) Fail("the decoded output does not have the stored size");
  });
  return 0;
}
