#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codes/BCH.h"
#include "coding/CheckedFile.h"
#include "coding/EncodedFile.h"
#include "platform/Streaming.h"
#include "platform/Streams.h"

#include "TestSupport.h"

namespace {

Bytes EncodeChecked(const Bytes& source, TCode& code) {
  TMemoryStream in(source), out;
  EncodeCheckedFile(&in, &out, &code);
  return out.Bytes();
}

Bytes EncodePlain(const Bytes& source, TCode& code) {
  TMemoryStream in(source), out;
  EncodeFile(&in, &out, &code);
  return out.Bytes();
}

struct TDecoded {
  Bytes Output;
  TVerification Found;
  TDecodeStats Stats;
};

TDecoded DecodeChecked(const Bytes& file) {
  TMemoryStream in(file), out;
  TDecoded result;
  result.Found = DecodeCheckedFile(&in, &out);
  result.Output = out.Bytes();
  return result;
}

std::string DecodeError(const Bytes& file) {
  return RaisedMessage([&] { DecodeChecked(file); });
}

// The trailer is the file's last ChecksumTrailerSize bytes; rewrites its own CRC after a change.
void ResealTrailer(Bytes& file, size_t trailerSize) {
  uint8_t* trailer = file.data() + file.size() - trailerSize;
  StoreLE32(file.data() + file.size() - 4, Crc32c(trailer, trailerSize - 4));
}

}  // namespace

// A checked file is the plain file with version 1.1 in its header and the trailer after its
// blocks: the CRC-32C of each 64 KiB of source (the last one shorter), the SHA-256 of the whole
// and the trailer's own CRC; it decodes to the source with nothing found.
TEST(CheckedFileTest, IsThePlainLayoutFollowedByTheChecksumsOfTheSource) {
  TBCHCode code(nullptr);
  for (size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{65537}, size_t{200000}}) {
    SCOPED_TRACE(size);
    const Bytes source = RandomBytes(size, static_cast<unsigned>(size));
    const Bytes plain = EncodePlain(source, code), checked = EncodeChecked(source, code);
    const auto blocks = static_cast<size_t>(ChecksumBlockCount(static_cast<int64_t>(size)));
    ASSERT_EQ(checked.size(), plain.size() + 44 + 4 * blocks);
    EXPECT_EQ(LoadLE32(checked.data()), CheckedCodecVersion);
    EXPECT_TRUE(std::equal(plain.begin() + 4, plain.end(), checked.begin() + 4));

    const uint8_t* trailer = checked.data() + plain.size();
    EXPECT_EQ(LoadLE32(trailer), 65536u);
    EXPECT_EQ(LoadLE32(trailer + 4), blocks);
    for (size_t b = 0; b < blocks; ++b) {
      const size_t first = 65536 * b, length = std::min<size_t>(65536, size - first);
      EXPECT_EQ(LoadLE32(trailer + 8 + 4 * b), Crc32c(source.data() + first, length)) << "block " << b;
    }
    const TSha256Digest sha = Sha256(source.data(), source.size());
    EXPECT_TRUE(std::equal(sha.begin(), sha.end(), trailer + 8 + 4 * blocks));
    EXPECT_EQ(LoadLE32(checked.data() + checked.size() - 4), Crc32c(trailer, 40 + 4 * blocks));

    const TDecoded decoded = DecodeChecked(checked);
    EXPECT_EQ(decoded.Output, source);
    EXPECT_FALSE(decoded.Found.Damage());
    EXPECT_FALSE(decoded.Found.WholeDigestDiffers);
  }
}

// A valid code word added to a word of the block stream is another code word: the decoder sees
// nothing and restores the wrong bytes, which the CRC of their block names.
TEST(CheckedFileTest, NamesTheBlockOfAMiscorrectionTheCodeCannotSee) {
  TBCHCode code(nullptr);
  const Bytes source = RandomBytes(3 * 65536 + 100, 5);
  Bytes file = EncodeChecked(source, code);
  const size_t blocksStart = 8 + 16;
  TWord information(5), word(15);
  information.SetBit(0, true);
  code.Encode(information, word);
  // Word j carries source bits 5j … 5j + 4: word 230000 lies in bytes 143750 … 143753, block 2.
  for (const int64_t j : {int64_t{230000}, int64_t{230001}}) {
    for (int bit = 0; bit < 15; ++bit) {
      if (!word.GetBit(bit)) continue;
      const int64_t at = 8 * static_cast<int64_t>(blocksStart) + 15 * j + bit;
      file[static_cast<size_t>(at / 8)] ^= static_cast<uint8_t>(1u << (at % 8));
    }
  }
  const TDecoded decoded = DecodeChecked(file);
  EXPECT_NE(decoded.Output, source);
  EXPECT_EQ(decoded.Found.DamagedBlocks, 1);
  ASSERT_EQ(decoded.Found.Damaged.size(), 1u);
  EXPECT_EQ(decoded.Found.Damaged[0], (TByteRange{131072, 196607}));
  EXPECT_TRUE(decoded.Found.WholeDigestDiffers);
  EXPECT_EQ(RangesText(decoded.Found.Damaged), "131072–196607");
}

// Adjacent damaged blocks make one range, the last block ends at the source's last byte, and a
// difference that only the whole file's SHA-256 shows is reported as the whole source.
TEST(CheckedFileTest, VerifyJoinsAdjacentBlocksAndFallsBackToTheWholeDigest) {
  TChecksumTrailer stored;
  stored.BlockCrcs = {1, 2, 3, 4, 5};
  TChecksumTrailer decoded = stored;
  decoded.BlockCrcs[1] = decoded.BlockCrcs[2] = decoded.BlockCrcs[4] = 9;
  const int64_t size = 4 * 65536 + 10;
  TVerification found = Verify(stored, decoded, size);
  EXPECT_EQ(found.DamagedBlocks, 3);
  EXPECT_EQ(found.Damaged, (std::vector<TByteRange>{{65536, 196607}, {262144, size - 1}}));
  EXPECT_FALSE(found.WholeDigestDiffers);

  decoded = stored;
  decoded.Sha256[7] ^= 1;
  found = Verify(stored, decoded, size);
  EXPECT_EQ(found.DamagedBlocks, 0);
  EXPECT_EQ(found.Damaged, (std::vector<TByteRange>{{0, size - 1}}));
  EXPECT_TRUE(Verify(stored, stored, size).Damaged.empty());

  std::vector<TByteRange> many;
  for (int64_t i = 0; i < 10; ++i) many.push_back({10 * i, 10 * i + 4});
  EXPECT_EQ(RangesText(many, 2), "0–4, 10–14, … (8 more)");
}

// A trailer that is not where the blocks end, or does not end the file, or whose fields do not
// fit the header, is refused before anything is decoded; a header that claims gigabytes over a
// small file is refused by size before any buffer is made.
TEST(CheckedFileTest, RefusesBadTrailersWithAMessage) {
  TBCHCode code(nullptr);
  const Bytes source = RandomBytes(70000, 8);
  const Bytes good = EncodeChecked(source, code);
  const size_t trailerSize = static_cast<size_t>(ChecksumTrailerSize(70000));
  struct TCase {
    const char* Name;
    std::function<void(Bytes&)> Change;
    const char* Detail;
  };
  const std::vector<TCase> cases = {
      {"cut by one byte", [](Bytes& f) { f.pop_back(); }, "файл обрезан"},
      {"cut inside the blocks", [&](Bytes& f) { f.resize(f.size() - trailerSize - 100); }, "файл обрезан"},
      {"one byte more", [](Bytes& f) { f.push_back(0); }, "после него ещё 1 байт"},
      {"a flipped CRC", [&](Bytes& f) { f[f.size() - trailerSize + 9] ^= 4; }, "контрольная сумма не сходится"},
      {"block size 4096",
       [&](Bytes& f) {
         StoreLE32(f.data() + f.size() - trailerSize, 4096);
         ResealTrailer(f, trailerSize);
       },
       "размер блока 4096"},
      {"three blocks",
       [&](Bytes& f) {
         StoreLE32(f.data() + f.size() - trailerSize + 4, 3);
         ResealTrailer(f, trailerSize);
       },
       "число блоков 3"},
      {"4 GiB claimed", [](Bytes& f) { StoreLE32(f.data() + 4, 0xFFFFFFFF); }, "файл обрезан"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Bytes file = good;
    c.Change(file);
    const std::string message = DecodeError(file);
    EXPECT_EQ(message.rfind("Блок контрольных сумм закодированного файла", 0), 0u) << message;
    EXPECT_NE(message.find(c.Detail), std::string::npos) << message;
  }
  // A version 1.0 file with the same blocks knows no trailer: the extra bytes decode as blocks.
  Bytes plain = good;
  StoreLE32(plain.data(), CodecVersion);
  TMemoryStream in(plain), out;
  DecodeFile(&in, &out);
  EXPECT_EQ(out.Bytes(), source);
}

// The digesting stream passes reads and writes through, digests only the first `limit` bytes
// (a decoder's fill beyond the source is not the source) and ends reading at `end`.
TEST(CheckedFileTest, DigestingStreamDigestsWhatPassesUpToItsLimit) {
  const Bytes bytes = RandomBytes(100, 2);
  TMemoryStream inner(bytes);
  TSourceDigest digest(60);
  TDigestingStream stream(inner, &digest, 80);
  EXPECT_EQ(stream.Size(), 80);
  Bytes read(100);
  EXPECT_EQ(stream.Read(read.data(), 50), 50);
  EXPECT_EQ(stream.Read(read.data() + 50, 50), 30);
  EXPECT_EQ(stream.Read(read.data(), 50), 0);
  EXPECT_EQ(digest.Bytes(), 60);
  const TChecksumTrailer trailer = digest.Finish();
  EXPECT_EQ(trailer.BlockCrcs, std::vector<uint32_t>{Crc32c(bytes.data(), 60)});
  EXPECT_EQ(trailer.Sha256, Sha256(bytes.data(), 60));
}
