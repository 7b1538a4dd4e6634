// Checksums of the checked encoded files: CRC-32C (the Castagnoli polynomial, as iSCSI uses it)
// over blocks of the source, and SHA-256 over the whole source. Both work on whole buffers: the
// CRC by slicing-by-8 tables, eight bytes a step; SHA-256 on 64-byte blocks.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// CRC-32C of size bytes, continuing a previous result (0 to start): Crc32c(b, Crc32c(a)) is the
// CRC of a followed by b. Reflected, polynomial 0x1EDC6F41, initial value and final XOR all ones.
uint32_t Crc32c(const void* data, size_t size, uint32_t previous = 0);

using TSha256Digest = std::array<uint8_t, 32>;

// SHA-256 (FIPS 180-4) of the bytes given to Update, in order.
class TSha256 {
public:
  TSha256();
  void Update(const void* data, size_t size);
  // The digest of everything updated; the object then starts afresh.
  TSha256Digest Final();

private:
  void Compress(const uint8_t* block);

  std::array<uint32_t, 8> FState;
  std::array<uint8_t, 64> FBuffer{};
  size_t FBuffered = 0;
  uint64_t FLength = 0;  // bytes
};

TSha256Digest Sha256(const void* data, size_t size);
// Lower-case hexadecimal, as sha256sum prints it.
std::string DigestToHex(const TSha256Digest& digest);
