// The information and code words of every code, and the functions on them and on packed runs
// of them (their bit fields in coding/PackedBits.h): the literal run coded word by word,
// Hamming weights and the GF(2) inner product.
#pragma once

#include <cstdint>
#include <functional>

#include "algebra/BitsUtils.h"
#include "coding/PackedBits.h"
#include "platform/Translation.h"

inline constexpr const char* SWordSizeMismatch = TRANSLATABLE_TEXT("CoreMessages", "Не совпадает число бит в двух словах");

TESSARIN_EXCEPTION(EWord, EBits);

// The information word and code word of every code.
class TWord : public TBits {
public:
  using TBits::TBits;
  // Hamming weight.
  int32_t Weight() const;
};

// Words first … count − 1 of a run taken out one at a time, coded by codeWord (input word, output
// word) and put into the output run, whose bits from word first on must be zero: the literal run.
void CodeRunByWords(const uint32_t* in, int32_t inLength, uint32_t* out, int32_t outLength, int32_t first,
                    int32_t count, const std::function<void(const TWord&, TWord&)>& codeWord);

// Number of one bits in x (parallel bit count).
int PopCount32(uint32_t x);
// Number of one bits in a[i] XOR b[i] over count 32-bit words: by the processor's bit-count
// instruction where it has one (on vectors of 512 bits where it has that form), chosen when the
// program starts.
int64_t CountOnesOfXor(const uint32_t* a, const uint32_t* b, int64_t count);
// The same by PopCount32, as a processor without that instruction runs it.
int64_t CountOnesOfXorPortable(const uint32_t* a, const uint32_t* b, int64_t count);
// Number of one bits among the first bitCount bits of a byte array.
int ByteArrayWeight(const void* bytes, int32_t bitCount);
// GF(2) inner product of two words of equal length; EWord when the lengths differ.
int ScalarProduct(const TWord& a, const TWord& b);
