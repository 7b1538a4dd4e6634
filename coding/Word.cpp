#include "coding/Word.h"

#include <bit>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

int32_t TWord::Weight() const {
  int32_t weight = 0;
  for (int32_t j = 0; j < WordCount(); ++j) weight += PopCount32(Data()[j]);
  return weight;
}

int PopCount32(uint32_t x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return static_cast<int>((x * 0x01010101u) >> 24);
}

int64_t CountOnesOfXorPortable(const uint32_t* a, const uint32_t* b, int64_t count) {
  int64_t ones = 0;
  for (int64_t i = 0; i < count; ++i) ones += PopCount32(a[i] ^ b[i]);
  return ones;
}

namespace {
using TCountOnesOfXor = int64_t (*)(const uint32_t*, const uint32_t*, int64_t);

// Release builds target processors without the bit-count instruction; this version is taken where
// the processor has it. Sanitised builds keep the portable one, as the code of RM does.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target("popcnt"))) int64_t CountOnesOfXorPopcnt(const uint32_t* a, const uint32_t* b, int64_t count) {
  int64_t ones = 0, i = 0;
  // Two 32-bit words per instruction.
  for (; i + 1 < count; i += 2)
    ones += __builtin_popcountll((uint64_t{a[i + 1] ^ b[i + 1]} << 32) | (a[i] ^ b[i]));
  if (i < count) ones += __builtin_popcount(a[i] ^ b[i]);
  return ones;
}

// Sixteen 32-bit words per step where the processor counts the bits of 64-bit lanes of a vector;
// the rest by the scalar instruction.
__attribute__((target("popcnt,avx512f,avx512vpopcntdq"))) int64_t CountOnesOfXorAvx512(const uint32_t* a,
                                                                                       const uint32_t* b,
                                                                                       int64_t count) {
  __m512i sum = _mm512_setzero_si512();
  int64_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m512i x = _mm512_xor_si512(_mm512_loadu_si512(a + i), _mm512_loadu_si512(b + i));
    sum = _mm512_add_epi64(sum, _mm512_popcnt_epi64(x));
  }
  // The lanes summed through memory: GCC 12's reduction intrinsic reads an uninitialised half.
  alignas(64) uint64_t lanes[8];
  _mm512_store_si512(lanes, sum);
  uint64_t ones = 0;
  for (const uint64_t lane : lanes) ones += lane;
  return static_cast<int64_t>(ones) + CountOnesOfXorPopcnt(a + i, b + i, count - i);
}

TCountOnesOfXor ChooseCountOnesOfXor() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512vpopcntdq")) return CountOnesOfXorAvx512;
  return __builtin_cpu_supports("popcnt") ? CountOnesOfXorPopcnt : CountOnesOfXorPortable;
}
#else
TCountOnesOfXor ChooseCountOnesOfXor() { return CountOnesOfXorPortable; }
#endif

}  // namespace

int64_t CountOnesOfXor(const uint32_t* a, const uint32_t* b, int64_t count) {
  static const TCountOnesOfXor chosen = ChooseCountOnesOfXor();
  return chosen(a, b, count);
}

int ByteArrayWeight(const void* bytes, int32_t bitCount) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  const int32_t whole = bitCount / 8;
  int weight = 0;
  for (int32_t j = 0; j < whole; ++j) weight += PopCount32(p[j]);
  const int32_t rest = bitCount % 8;
  if (rest != 0) weight += PopCount32(p[whole] & ((1u << rest) - 1));
  return weight;
}

int ScalarProduct(const TWord& a, const TWord& b) {
  if (a.BitCount() != b.BitCount()) throw EWord(SWordSizeMismatch);
  uint32_t parity = 0;
  for (int32_t j = 0; j < a.WordCount(); ++j) parity ^= a.Data()[j] & b.Data()[j];
  // The parity of the AND over all words equals the parity of the XOR of its words.
  return PopCount32(parity) & 1;
}

void CodeRunByWords(const uint32_t* in, int32_t inLength, uint32_t* out, int32_t outLength, int32_t first,
                    int32_t count, const std::function<void(const TWord&, TWord&)>& codeWord) {
  TWord source(inLength), target(outLength);
  for (int32_t j = first; j < count; ++j) {
    GetBits(in, int64_t{j} * inLength, source.Data(), inLength);
    codeWord(source, target);
    PutBits(target.Data(), outLength, out, int64_t{j} * outLength);
  }
}
