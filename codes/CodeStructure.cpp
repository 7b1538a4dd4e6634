/*
 * Derives structure to show or save from built codes: the storage size of a code's matrices, a bit
 * matrix as text or CSV rows, the cyclotomic cosets reaching up to exponent 2t, the coset-leader
 * table read from a BCH code's decode table, and RM generator rows as monomials. Each function
 * works on its own.
 */
#include "codes/CodeStructure.h"

#include <algorithm>
#include <bit>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/RM.h"

// Each of the n rows is rounded up to whole 64-bit words of 8 bytes: n = 15 gives 1·8·15 = 120
// bytes.
int64_t MatrixBytes(int32_t n) { return (int64_t{n} + 63) / 64 * 8 * int64_t{n}; }

void WriteMatrix(std::ostream& out, const TBitMatrix& matrix, bool csv) {
  const char separator = csv ? ',' : ' ';
  if (csv) {
    for (int32_t c = 0; c < matrix.Columns; ++c) out << (c ? "," : "") << 'c' << c;
    out << '\n';
  }
  std::string line;
  for (int32_t r = 0; r < matrix.Rows; ++r) {
    line.clear();
    for (int32_t c = 0; c < matrix.Columns; ++c) {
      if (c) line += separator;
      line += matrix.At(r, c) ? '1' : '0';
    }
    out << line << '\n';
  }
}

std::vector<TCyclotomicCoset> CyclotomicCosets(TBCHExCode& code) {
  std::vector<TCyclotomicCoset> cosets;
  const int32_t n = code.GetCodeLength();
  std::vector<uint8_t> used(static_cast<size_t>(n) + 1, 0);
  TBinaryPolynom minimal;
  for (int32_t i = 1; i <= 2 * code.ParamTValue(); ++i) {
    // An exponent already in an earlier coset is skipped, so i = 2 and 4 after i = 1 add nothing.
    if (used[static_cast<size_t>(i)]) continue;
    TCyclotomicCoset coset;
    coset.Exponents = TBCHExCode::MinimalPolynomial(*code.PowerTable, 0, i, minimal);
    for (const int32_t j : coset.Exponents) used[static_cast<size_t>(j)] = 1;
    coset.Minimal = minimal.ToString();
    cosets.push_back(std::move(coset));
  }
  return cosets;
}

std::vector<std::pair<uint32_t, uint32_t>> CosetLeaders(const TBCHCode& code) {
  std::vector<std::pair<uint32_t, uint32_t>> table;
  // The leaders are the words that decode to the zero word with themselves as the error.
  for (uint32_t r = 0; r < 32768; ++r)
    if (code.DecodeTable[r] == 0) table.emplace_back(TBCHCode::Syndrome(r), r);
  std::sort(table.begin(), table.end());
  return table;
}

std::vector<std::string> RowMonomials(const TRMCode& code) {
  const int32_t m = code.GetM(), r = code.GetR();
  std::vector<std::string> rows{"1"};
  for (int32_t l = 1; l <= r; ++l) {
    // The rows of degree l in the order of NextCombination, as the code builds them.
    std::vector<int32_t> a(static_cast<size_t>(l), m);
    a[0] = 0;
    while (true) {
      NextCombination(a, m);
      std::string monomial;
      for (const int32_t v : a) monomial += "x" + std::to_string(v);
      rows.push_back(monomial);
      // Each row is pushed first, so the combination whose first entry is m − l + 1 is the last
      // row of degree l.
      if (a[0] == m - l + 1) break;
    }
  }
  return rows;
}
