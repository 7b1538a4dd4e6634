// The straightforward forms of the binary polynomial arithmetic, kept apart from the word-level
// implementation so that tests can tie the two and benchmarks compare them: coefficients as bytes (ci = bit i mod 8 of byte
// i div 8), products byte by byte through the byte product table, division by subtracting the
// divisor multiplied by a monomial at every step, field products as a product and a division,
// evaluation by Horner's rule on field products.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "algebra/BinaryPolynom.h"

namespace reference {

using TBytes = std::vector<uint8_t>;

inline int Degree(const TBytes& p) {
  for (int i = static_cast<int>(p.size()) * 8 - 1; i >= 0; --i)
    if ((p[static_cast<size_t>(i / 8)] >> (i % 8)) & 1) return i;
  return 0;
}

inline bool Coefficient(const TBytes& p, int i) {
  return i / 8 < static_cast<int>(p.size()) && ((p[static_cast<size_t>(i / 8)] >> (i % 8)) & 1);
}

inline void SetCoefficient(TBytes& p, int i) {
  if (static_cast<int>(p.size()) <= i / 8) p.resize(static_cast<size_t>(i / 8) + 1, 0);
  p[static_cast<size_t>(i / 8)] |= static_cast<uint8_t>(1u << (i % 8));
}

inline bool IsZero(const TBytes& p) {
  for (uint8_t b : p)
    if (b != 0) return false;
  return true;
}

inline TBytes FromText(const std::string& text) {
  TBytes p;
  const int n = static_cast<int>(text.size());
  for (int k = 0; k < n; ++k)
    if (text[static_cast<size_t>(k)] != '0') SetCoefficient(p, n - 1 - k);
  return p;
}

inline std::string ToText(const TBytes& p) {
  const int degree = Degree(p);
  std::string text;
  for (int i = degree; i >= 0; --i) text += Coefficient(p, i) ? '1' : '0';
  return text;
}

// The byte-by-byte product: every pair of coefficient bytes adds its table entry at offset i + j.
inline TBytes Multiply(const TBytes& a, const TBytes& b) {
  if (IsZero(a) || IsZero(b)) return TBytes{};
  const size_t na = static_cast<size_t>(Degree(a)) / 8 + 1, nb = static_cast<size_t>(Degree(b)) / 8 + 1;
  TBytes product(na + nb, 0);
  const TProductTable& table = ProductTable();
  for (size_t i = 0; i < nb; ++i)
    for (size_t j = 0; j < na; ++j) {
      const uint16_t entry = table[a[j]][b[i]];
      product[i + j] ^= static_cast<uint8_t>(entry);
      product[i + j + 1] ^= static_cast<uint8_t>(entry >> 8);
    }
  return product;
}

inline void AddTo(TBytes& a, const TBytes& b) {
  if (a.size() < b.size()) a.resize(b.size(), 0);
  for (size_t i = 0; i < b.size(); ++i) a[i] ^= b[i];
}

// Long division: while deg d <= deg N, N := N + x^f·d with f = deg N - deg d, and x^f joins the
// quotient. d must not be zero.
inline void DivMod(const TBytes& n, const TBytes& d, TBytes& quotient, TBytes& remainder) {
  remainder = n;
  quotient.clear();
  const int dd = Degree(d);
  if (dd == 0) {  // d = 1
    quotient = n;
    remainder.clear();
    return;
  }
  while (!IsZero(remainder) && Degree(remainder) >= dd) {
    const int f = Degree(remainder) - dd;
    TBytes monomial;
    SetCoefficient(monomial, f);
    AddTo(remainder, Multiply(monomial, d));
    SetCoefficient(quotient, f);
  }
}

inline TBytes Mod(const TBytes& n, const TBytes& d) {
  TBytes q, r;
  DivMod(n, d, q, r);
  return r;
}

inline TBytes FieldMultiply(const TBytes& a, const TBytes& b, const TBytes& f) { return Mod(Multiply(a, b), f); }

// Horner's rule in the field of f: acc := acc·x, plus 1 where the coefficient is set.
inline TBytes EvaluateAt(const TBytes& p, const TBytes& x, const TBytes& f) {
  TBytes acc;
  const TBytes one = FromText("1");
  for (int k = Degree(p); k >= 0; --k) {
    acc = FieldMultiply(acc, x, f);
    if (Coefficient(p, k)) AddTo(acc, one);
  }
  return acc;
}

// A random polynomial of exactly the given degree.
inline std::string RandomText(std::mt19937& random, int degree) {
  std::string text(static_cast<size_t>(degree) + 1, '0');
  text[0] = '1';
  for (size_t k = 1; k < text.size(); ++k) text[k] = (random() & 1) ? '1' : '0';
  return text;
}

// Irreducibility by trial division, for polynomials held in a machine word.
inline uint32_t ModWord(uint32_t a, uint32_t b) {
  const int db = 31 - __builtin_clz(b);
  while (a != 0 && 31 - __builtin_clz(a) >= db) a ^= b << ((31 - __builtin_clz(a)) - db);
  return a;
}

inline bool IsIrreducibleByTrialDivision(uint32_t f) {
  const int n = 31 - __builtin_clz(f);
  if (n < 1) return false;
  for (uint32_t g = 2; 2 * (31 - __builtin_clz(g)) <= n; ++g)
    if (ModWord(f, g) == 0) return false;
  return true;
}

inline std::string WordText(uint32_t value) {
  std::string text;
  for (int i = 31 - __builtin_clz(value | 1); i >= 0; --i) text += ((value >> i) & 1) ? '1' : '0';
  return text;
}

}  // namespace reference
