// A code's structure, for showing and saving: the generator and check matrices of any of the
// codes (all are linear), the field table, cyclotomic cosets and minimal polynomials of BCH(m, t),
// the coset-leader table of BCH(15, 5), and the generator rows of RM(r, m) as monomials.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "coding/BitMatrix.h"
#include "coding/BlockCode.h"

class TBCHCode;
class TBCHExCode;
class TRMCode;

// Bytes the generator and check matrices of a code take together (k·n + (n − k)·n bits).
int64_t MatrixBytes(int32_t n);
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
