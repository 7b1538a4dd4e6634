/*
 * Builds the tables of a small binary field. BuildReduction takes the modulus as a number of
 * degree m and precomputes reductions of the bits above x^m. BuildLogs takes the powers of one
 * element and fills the antilog and log tables, refusing when those powers do not cycle through
 * every nonzero value.
 */
#include "algebra/FieldTables.h"

#include "algebra/GF2Item.h"

void TGFTables::BuildReduction(uint32_t f, int m) {
  uint32_t xPower[14];  // x^(m+k) mod f
  // x^m mod f is f without its top term. Each further power shifts left by one and XORs f when bit
  // m appears.
  xPower[0] = f ^ (1u << m);
  for (int k = 1; k < 14; ++k) {
    xPower[k] = xPower[k - 1] << 1;
    if ((xPower[k] >> m) & 1) xPower[k] ^= f;
  }
  LowTable[0] = HighTable[0] = 0;
  for (uint32_t v = 1; v < 128; ++v) {
    const int k = std::countr_zero(v);
    // v & (v - 1) drops v's lowest set bit k, so each entry adds one power to an earlier entry.
    // For example, entry 6 = entry 4 ^ x^(m+1).
    LowTable[v] = static_cast<uint16_t>(LowTable[v & (v - 1)] ^ xPower[k]);
    HighTable[v] = static_cast<uint16_t>(HighTable[v & (v - 1)] ^ xPower[k + 7]);
  }
  F = f;
  M = m;
}

bool TGFTables::BuildLogs(const TGF2ItemTable& powers, int32_t m) {
  const TGFIndex size = TGFIndex{1} << m;
  N = size - 1;
  Half = (N + 1) / 2;
  ExpTable.assign(4 * size_t{N} + 1, 0);
  // 2N marks a value not yet seen. It is also the zero log, which makes Mul read the zero half of
  // ExpTable.
  LogTable.assign(size, static_cast<uint16_t>(2 * N));
  const TGF2Item& last = powers.Items(static_cast<int32_t>(N));
  // Checks first that alpha^N = 1, for example alpha^7 for m = 3.
  if (last.Limbs()[0] != 1 || last.Degree() != 0) return false;
  for (TGFIndex i = 0; i < N; ++i) {
    const TGF2Item& item = powers.Items(static_cast<int32_t>(i));
    if (item.Degree() >= m) return false;
    const auto v = static_cast<TGFIndex>(item.Limbs()[0]);
    // Zero, or a value met before: alpha^i repeats before alpha^n.
    if (v == 0 || LogTable[v] != 2 * N) return false;
    ExpTable[i] = ExpTable[i + N] = static_cast<uint16_t>(v);
    LogTable[v] = static_cast<uint16_t>(i);
  }
  return true;
}
