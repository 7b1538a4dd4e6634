// What the sources of module Polynom share and no other module uses: the per-thread scratch
// objects, the carry-less word product and the fast tables of a small field.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

#include "algebra/GF2MPolynom.h"

namespace polynom_internal {

// The per-thread scratch objects of the module.
struct TScratch {
  TBinaryPolynom Quotient;  // quotient built by DivModPolynom
  TGF2MPolynom Product;     // accumulator of TGF2MPolynom::MultiplyPolynom
  TGF2Item Item;            // term product and Horner value of the GF(2^m) polynomials
};

// This thread's scratch objects, made on first use.
TScratch& Scratch();
// Frees the calling thread's scratch objects.
void FreeScratch();

constexpr uint32_t LimbsForDegree(int32_t degree) { return 2 * (static_cast<uint32_t>(degree) / 128 + 1); }

// Carry-less 64 × 64 -> 128-bit product, four bits of b at a time.
inline unsigned __int128 CarrylessProduct(uint64_t a, uint64_t b) {
  unsigned __int128 multiples[16];
  multiples[0] = 0;
  multiples[1] = a;
  for (int i = 2; i < 16; i += 2) {
    multiples[i] = multiples[i / 2] << 1;
    multiples[i + 1] = multiples[i] ^ a;
  }
  unsigned __int128 product = 0;
  for (int shift = 60; shift >= 0; shift -= 4) product = (product << 4) ^ multiples[(b >> shift) & 15];
  return product;
}

// GF(2^m) for m <= 15: a product of two reduced elements is the carry-less product (four byte
// products) of degree at most 2m - 2, reduced by splitting it as L + H·x^m and looking up
// H·x^m mod f in two tables of 7 bits of H each.
struct TSmallField {
  uint32_t F = 0;  // f as a number, bit i = coefficient of x^i; 0 = not built
  int M = 0;
  uint16_t LowTable[128];   // v·x^m mod f
  uint16_t HighTable[128];  // v·x^(m+7) mod f

  static bool Applies(const TBinaryPolynom* f) {
    const int32_t m = f->Degree();
    return m >= 1 && m <= 15 && ((f->Limbs()[0] >> m) & 1) != 0;
  }

  void Build(uint32_t f, int m) {
    uint32_t xPower[14];  // x^(m+k) mod f
    xPower[0] = f ^ (1u << m);
    for (int k = 1; k < 14; ++k) {
      xPower[k] = xPower[k - 1] << 1;
      if ((xPower[k] >> m) & 1) xPower[k] ^= f;
    }
    LowTable[0] = HighTable[0] = 0;
    for (uint32_t v = 1; v < 128; ++v) {
      const int k = std::countr_zero(v);
      LowTable[v] = static_cast<uint16_t>(LowTable[v & (v - 1)] ^ xPower[k]);
      HighTable[v] = static_cast<uint16_t>(HighTable[v & (v - 1)] ^ xPower[k + 7]);
    }
    F = f;
    M = m;
  }

  uint32_t Reduce(uint32_t p) const {
    return (p & ((1u << M) - 1)) ^ LowTable[(p >> M) & 127] ^ HighTable[p >> (M + 7)];
  }

  static uint32_t Carryless16(uint32_t a, uint32_t b) {
    const TProductTable& t = ProductTable();
    const uint32_t a0 = a & 255, a1 = a >> 8, b0 = b & 255, b1 = b >> 8;
    return t[a0][b0] ^ (static_cast<uint32_t>(t[a1][b0] ^ t[a0][b1]) << 8) ^
           (static_cast<uint32_t>(t[a1][b1]) << 16);
  }

  uint32_t Multiply(uint32_t a, uint32_t b) const { return Reduce(Carryless16(a, b)); }
};

inline thread_local TSmallField SmallFieldCache;

// The tables of the field of f, which must satisfy TSmallField::Applies.
inline const TSmallField& SmallField(const TBinaryPolynom* f) {
  const auto value = static_cast<uint32_t>(f->Limbs()[0]);
  TSmallField& field = SmallFieldCache;
  if (field.F != value) field.Build(value, f->Degree());
  return field;
}

// Two field polynomials, the first satisfying TSmallField::Applies, describe the same field.
inline bool SameSmallField(const TBinaryPolynom* a, const TBinaryPolynom* b) {
  return a == b || (b != nullptr && a->Degree() == b->Degree() && a->Limbs()[0] == b->Limbs()[0]);
}

// Value of a reduced element of a small field (degree below m <= 15).
inline uint32_t SmallValue(const TBinaryPolynom& p) { return static_cast<uint32_t>(p.Limbs()[0]); }

// Fills ProductTable; called once when the module starts.
void BuildProductTable();

}  // namespace polynom_internal
