// The fast tables of a small field GF(2^m), m <= 15, element a binary value (bit i the
// coefficient of x^i): products by reduction tables, which serve any modulus f of degree m, and
// the log/antilog tables of a primitive element alpha, which make multiply, divide, invert,
// square and square root lookups.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "algebra/BinaryPolynom.h"

class TGF2ItemTable;

// A field element (its binary value) or a log: one type for both, so the arithmetic reads plainly.
using TGFIndex = uint32_t;

class TGFTables {
public:
  // ---- Products by reduction, for any f of degree m <= 15 ----
  // f has a degree of 1 … 15 and its top coefficient is where the degree says.
  static bool ReductionApplies(const TBinaryPolynom* f) {
    const int32_t m = f->Degree();
    return m >= 1 && m <= 15 && ((f->Limbs()[0] >> m) & 1) != 0;
  }
  // A product of two reduced elements is the carry-less product (four byte products) of degree
  // at most 2m − 2, reduced by splitting it as L + H·x^m and looking up H·x^m mod f in two tables
  // of 7 bits of H each.
  void BuildReduction(uint32_t f, int m);
  // f as a number; 0 before BuildReduction.
  uint32_t Modulus() const { return F; }
  uint32_t Reduce(uint32_t p) const {
    return (p & ((1u << M) - 1)) ^ LowTable[(p >> M) & 127] ^ HighTable[p >> (M + 7)];
  }
  static uint32_t Carryless16(uint32_t a, uint32_t b) {
    const TProductTable& t = ProductTable();
    const uint32_t a0 = a & 255, a1 = a >> 8, b0 = b & 255, b1 = b >> 8;
    return t[a0][b0] ^ (static_cast<uint32_t>(t[a1][b0] ^ t[a0][b1]) << 8) ^ (static_cast<uint32_t>(t[a1][b1]) << 16);
  }
  uint32_t Multiply(uint32_t a, uint32_t b) const { return Reduce(Carryless16(a, b)); }

  // ---- Logs of a primitive element ----
  // From alpha^0 … alpha^n of the power table (n = 2^m − 1 items plus alpha^n). False when they
  // are not n distinct nonzero elements with alpha^n = 1, i.e. when alpha is not primitive in a
  // field; the log tables are then incomplete and must not be used.
  bool BuildLogs(const TGF2ItemTable& powers, int32_t m);
  TGFIndex Order() const { return N; }
  // alpha^e for e < 2n; zero from 2n to 4n.
  TGFIndex Exp(TGFIndex e) const { return ExpTable[e]; }
  // log_alpha a for a != 0; Log(0) = 2n points into the zero half of the antilog table, so that
  // Mul needs no zero check.
  TGFIndex Log(TGFIndex a) const { return LogTable[a]; }
  TGFIndex Mul(TGFIndex a, TGFIndex b) const { return ExpTable[LogTable[a] + LogTable[b]]; }
  // a / b for b != 0.
  TGFIndex Div(TGFIndex a, TGFIndex b) const { return ExpTable[LogTable[a] + N - LogTable[b]]; }
  // 1 / a for a != 0.
  TGFIndex Inv(TGFIndex a) const { return ExpTable[N - LogTable[a]]; }
  TGFIndex Sqr(TGFIndex a) const { return Mul(a, a); }
  // The one square root a^(2^(m-1)) = alpha^(log a · (n + 1) / 2).
  TGFIndex Sqrt(TGFIndex a) const { return a == 0 ? 0 : ExpTable[(LogTable[a] * Half) % N]; }
  const uint16_t* ExpData() const { return ExpTable.data(); }

private:
  uint32_t F = 0;
  int M = 0;
  uint16_t LowTable[128] = {};   // v·x^m mod f
  uint16_t HighTable[128] = {};  // v·x^(m+7) mod f

  TGFIndex N = 0;
  TGFIndex Half = 0;
  std::vector<uint16_t> ExpTable;  // alpha^i for i = 0 … 2n − 1, then 2n + 1 zeros
  std::vector<uint16_t> LogTable;
};
