// A code's structure, for showing and saving: the generator and check matrices of any of the
// codes (all are linear), the field table, cyclotomic cosets and minimal polynomials of BCH(m, t),
// the coset-leader table of BCH(15, 5), and the generator rows of RM(r, m) as monomials.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "coding/Code.h"

class TBCHCode;
class TBCHExCode;
class TRMCode;

// Rows of packed bits: bit c of row r is bit c mod 64 of word r·RowWords + c div 64.
struct TBitMatrix {
  int32_t Rows = 0, Columns = 0;
  size_t RowWords = 0;
  std::vector<uint64_t> Words;

  TBitMatrix() = default;
  TBitMatrix(int32_t rows, int32_t columns);
  bool At(int32_t r, int32_t c) const {
    return (Words[static_cast<size_t>(r) * RowWords + static_cast<size_t>(c) / 64] >> (c % 64)) & 1;
  }
  void Set(int32_t r, int32_t c) {
    Words[static_cast<size_t>(r) * RowWords + static_cast<size_t>(c) / 64] |= uint64_t{1} << (c % 64);
  }
  uint64_t* Row(int32_t r) { return Words.data() + static_cast<size_t>(r) * RowWords; }
  const uint64_t* Row(int32_t r) const { return Words.data() + static_cast<size_t>(r) * RowWords; }
};

// Bytes the generator and check matrices of a code take together (k·n + (n − k)·n bits).
int64_t MatrixBytes(int32_t n);
// Row i: the code word of the information word with only bit i set.
TBitMatrix GeneratorMatrix(TCode& code);
// H with G·H^T = 0 and n − rank G rows, from G brought to reduced row echelon form: each
// column c without a pivot gives the row with ones at c and at the pivot of every row holding c.
TBitMatrix CheckMatrix(const TBitMatrix& generator);

// Rows of 0 and 1 separated by spaces, or by commas for CSV (a header line "c0,c1,…" first).
void WriteMatrix(std::ostream& out, const TBitMatrix& matrix, bool csv);

struct TCyclotomicCoset {
  std::vector<int32_t> Exponents;  // i, 2i, 4i, … mod n
  std::string Minimal;             // its minimal polynomial, highest coefficient first
};
// The cosets of alpha^1 … alpha^(2t), each once, with their minimal polynomials: g is their product.
std::vector<TCyclotomicCoset> CyclotomicCosets(TBCHExCode& code);

// (syndrome, leader) for every syndrome of the table, by syndrome.
std::vector<std::pair<uint32_t, uint32_t>> CosetLeaders(const TBCHCode& code);

// Row i of the generator matrix as a product of variables: "1", "x1", …, "x1x2", … .
std::vector<std::string> RowMonomials(const TRMCode& code);
