// What the sources of module Polynom share and no other module uses: the per-thread scratch
// objects, the carry-less word product and the thread's tables of the small field in use.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

#include "algebra/FieldTables.h"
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

inline thread_local TGFTables SmallFieldCache;

// The reduction tables of the field of f, which must satisfy TGFTables::ReductionApplies.
inline const TGFTables& SmallField(const TBinaryPolynom* f) {
  const auto value = static_cast<uint32_t>(f->Limbs()[0]);
  TGFTables& field = SmallFieldCache;
  if (field.Modulus() != value) field.BuildReduction(value, f->Degree());
  return field;
}

// Two field polynomials, the first satisfying TGFTables::ReductionApplies, describe the same field.
inline bool SameSmallField(const TBinaryPolynom* a, const TBinaryPolynom* b) {
  return a == b || (b != nullptr && a->Degree() == b->Degree() && a->Limbs()[0] == b->Limbs()[0]);
}

// Value of a reduced element of a small field (degree below m <= 15).
inline uint32_t SmallValue(const TBinaryPolynom& p) { return static_cast<uint32_t>(p.Limbs()[0]); }

// Fills ProductTable; called once when the module starts.
void BuildProductTable();

}  // namespace polynom_internal
