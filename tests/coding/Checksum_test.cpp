#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "coding/Checksum.h"

namespace {

uint32_t Crc(const std::vector<uint8_t>& bytes) { return Crc32c(bytes.data(), bytes.size()); }

std::string Sha(const std::string& text) { return DigestToHex(Sha256(text.data(), text.size())); }

}  // namespace

// The check value of the Castagnoli CRC and the four 32-byte vectors of RFC 3720, appendix B.4.
TEST(ChecksumTest, Crc32cGivesTheStandardVectors) {
  std::vector<uint8_t> zeros(32, 0), ones(32, 0xFF), up(32), down(32);
  for (int i = 0; i < 32; ++i) {
    up[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    down[static_cast<size_t>(i)] = static_cast<uint8_t>(31 - i);
  }
  const std::string check = "123456789";
  EXPECT_EQ(Crc32c(check.data(), check.size()), 0xE3069283u);
  EXPECT_EQ(Crc(zeros), 0x8A9136AAu);
  EXPECT_EQ(Crc(ones), 0x62A8AB43u);
  EXPECT_EQ(Crc(up), 0x46DD794Eu);
  EXPECT_EQ(Crc(down), 0x113FDB5Cu);
  EXPECT_EQ(Crc32c(nullptr, 0), 0u);
}

// Eight bytes a step must equal a byte at a time, at every length and split, so a CRC continued
// over the buffers of a stream is the CRC of the whole.
TEST(ChecksumTest, Crc32cContinuesOverAnySplit) {
  std::mt19937 random(3);
  std::vector<uint8_t> bytes(1000);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  const uint32_t whole = Crc(bytes);
  uint32_t bytewise = 0;
  for (const uint8_t b : bytes) bytewise = Crc32c(&b, 1, bytewise);
  EXPECT_EQ(bytewise, whole);
  for (size_t split : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{500}, size_t{999}}) {
    SCOPED_TRACE(split);
    EXPECT_EQ(Crc32c(bytes.data() + split, bytes.size() - split, Crc32c(bytes.data(), split)), whole);
  }
  bytes[517] ^= 0x10;
  EXPECT_NE(Crc(bytes), whole);
}

// FIPS 180 examples: "abc", the 448-bit message (it pads into a second block), the empty message
// and a million times 'a' (given in pieces that straddle the 64-byte blocks).
TEST(ChecksumTest, Sha256GivesTheStandardVectors) {
  EXPECT_EQ(Sha("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  TSha256 million;
  const std::string piece(1000, 'a');
  for (int i = 0; i < 1001; ++i) million.Update(piece.data(), i < 1000 ? 999 : 1000000 - 999 * 1000);
  EXPECT_EQ(DigestToHex(million.Final()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // Final starts afresh.
  million.Update("abc", 3);
  EXPECT_EQ(DigestToHex(million.Final()), Sha("abc"));
}

// Lengths around the padding boundaries (55, 56, 63, 64 bytes) against the system's sha256sum.
TEST(ChecksumTest, Sha256AgreesWithSha256sumOnRandomFiles) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("tessarin-sha-" + std::to_string(getpid()));
  std::mt19937 random(11);
  for (size_t size : {size_t{55}, size_t{56}, size_t{63}, size_t{64}, size_t{100000}}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    FILE* pipe = popen(("sha256sum " + file.string()).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[65] = {};
    const size_t got = fread(line, 1, 64, pipe);
    pclose(pipe);
    if (got != 64) GTEST_SKIP() << "sha256sum is not available";
    EXPECT_EQ(DigestToHex(Sha256(bytes.data(), bytes.size())), std::string(line, 64));
  }
  std::filesystem::remove(file);
}
