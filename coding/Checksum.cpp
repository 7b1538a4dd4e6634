/*
 * Implements the checksums declared in Checksum.h. CRC-32C uses eight lookup tables built at
 * compile time, so the main loop folds eight input bytes per step and any leftover bytes are
 * handled one at a time. TSha256 keeps a partial 64-byte block in FBuffer between Update calls and
 * compresses each full block into FState. Final pads the data, reads out the digest and resets the
 * object.
 */
#include "coding/Checksum.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/Streaming.h"

namespace {

constexpr uint32_t CastagnoliReflected = 0x82F63B78;

// Table j maps a byte to the CRC of that byte followed by j zero bytes, so eight bytes are folded
// in one step of eight lookups.
struct TCrcTables {
  uint32_t T[8][256];

  // Being constexpr, the tables are filled at compile time and not in static initialisation. T[0]
  // comes from eight shift-and-reduce steps per byte.
  constexpr TCrcTables() : T{} {
    for (uint32_t b = 0; b < 256; ++b) {
      uint32_t crc = b;
      // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
      // is XORed in without a branch.
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (CastagnoliReflected & (0u - (crc & 1)));
      T[0][b] = crc;
    }
    for (uint32_t b = 0; b < 256; ++b)
      for (int j = 1; j < 8; ++j) T[j][b] = (T[j - 1][b] >> 8) ^ T[0][T[j - 1][b] & 0xFF];
  }
};

constexpr TCrcTables CrcTables;

}  // namespace

uint32_t Crc32c(const void* data, size_t size, uint32_t previous) {
  const auto& t = CrcTables.T;
  const auto* p = static_cast<const uint8_t*>(data);
  // Inverting previous undoes the final inversion of the earlier call, which is what lets a CRC
  // continue from a previous result.
  uint32_t crc = ~previous;
  for (; size >= 8; size -= 8, p += 8) {
    // The CRC lines up with the first four bytes, so it is XORed into low. The first byte is
    // looked up in t[7] because seven bytes follow it. LoadLE32 keeps this independent of the
    // host's byte order.
    const uint32_t low = LoadLE32(p) ^ crc, high = LoadLE32(p + 4);
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
  }
  // Bytes left after the 8-byte steps: for 13 bytes, that is one step and then five single bytes.
  for (; size > 0; --size, ++p) crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xFF];
  return ~crc;
}

namespace {

constexpr uint32_t RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<uint32_t, 8> InitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

uint32_t LoadBE32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

TSha256::TSha256() : FState(InitialState) {}

// One block: the message schedule W and the 64 rounds of FIPS 180-4, section 6.2.2.
void TSha256::Compress(const uint8_t* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) w[i] = LoadBE32(block + 4 * i);
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = FState[0], b = FState[1], c = FState[2], d = FState[3];
  uint32_t e = FState[4], f = FState[5], g = FState[6], h = FState[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t sum1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
    const uint32_t choose = (e & f) ^ (~e & g);
    const uint32_t t1 = h + sum1 + choose + RoundConstants[i] + w[i];
    const uint32_t sum0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
    const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + sum0 + majority;
  }
  // The state after the rounds is added to the state before them.
  FState[0] += a, FState[1] += b, FState[2] += c, FState[3] += d;
  FState[4] += e, FState[5] += f, FState[6] += g, FState[7] += h;
}

void TSha256::Update(const void* data, size_t size) {
  // An empty buffer may come without storage (a null pointer), which memcpy must not be given.
  if (size == 0) return;
  const auto* p = static_cast<const uint8_t*>(data);
  FLength += size;
  // A partial block is topped up first; if it is still short, the bytes stay buffered until the
  // next call.
  if (FBuffered > 0) {
    const size_t take = std::min(size, FBuffer.size() - FBuffered);
    std::memcpy(FBuffer.data() + FBuffered, p, take);
    FBuffered += take;
    p += take;
    size -= take;
    if (FBuffered < FBuffer.size()) return;
    Compress(FBuffer.data());
    FBuffered = 0;
  }
  // Whole blocks are compressed straight from the caller's data, without copying.
  for (; size >= 64; size -= 64, p += 64) Compress(p);
  std::memcpy(FBuffer.data(), p, size);
  FBuffered = size;
}

// Padding: a one bit, zeros up to 56 bytes mod 64, then the length in bits, big-endian.
TSha256Digest TSha256::Final() {
  // The length is taken before the padding's own Update raises FLength.
  const uint64_t bits = FLength * 8;
  uint8_t tail[72] = {0x80};
  // With 10 bytes buffered, 46 padding bytes plus 8 length bytes complete one block. With 60
  // buffered, the padding is 60 bytes and the data spills into a second block. tail's 72 bytes
  // cover the largest case.
  const size_t padding = (FBuffered < 56 ? 56 : 120) - FBuffered;
  for (size_t i = 0; i < 8; ++i) tail[padding + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  Update(tail, padding + 8);
  TSha256Digest digest;
  for (size_t i = 0; i < 8; ++i)
    for (size_t j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(FState[i] >> (24 - 8 * j));
  *this = TSha256();
  return digest;
}

TSha256Digest Sha256(const void* data, size_t size) {
  TSha256 sha;
  sha.Update(data, size);
  return sha.Final();
}

std::string DigestToHex(const TSha256Digest& digest) {
  static const char Digits[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t byte : digest) {
    text += Digits[byte >> 4];
    text += Digits[byte & 15];
  }
  return text;
}
