#include "codes/CodeStructure.h"

#include <algorithm>
#include <bit>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/RM.h"

TBitMatrix::TBitMatrix(int32_t rows, int32_t columns)
    : Rows(rows),
      Columns(columns),
      RowWords((static_cast<size_t>(columns) + 63) / 64),
      Words(static_cast<size_t>(rows) * RowWords, 0) {}

int64_t MatrixBytes(int32_t n) { return (int64_t{n} + 63) / 64 * 8 * int64_t{n}; }

TBitMatrix GeneratorMatrix(TCode& code) {
  const int32_t n = code.GetCodeLength(), k = code.GetInfoLength();
  TBitMatrix g(k, n);
  TWord info(k), word(n);
  for (int32_t i = 0; i < k; ++i) {
    info.Clear();
    info.SetBit(i, true);
    code.Encode(info, word);
    const uint32_t* data = word.Data();
    for (int32_t c = 0; c < n; ++c)
      if ((data[c / 32] >> (c % 32)) & 1) g.Set(i, c);
  }
  return g;
}

TBitMatrix CheckMatrix(const TBitMatrix& generator) {
  TBitMatrix g = generator;
  const int32_t n = g.Columns;
  std::vector<int32_t> pivots;  // pivots[r]: the pivot column of row r
  std::vector<uint8_t> isPivot(static_cast<size_t>(n), 0);
  int32_t rank = 0;
  for (int32_t c = 0; c < n && rank < g.Rows; ++c) {
    int32_t r = rank;
    while (r < g.Rows && !g.At(r, c)) ++r;
    if (r == g.Rows) continue;
    if (r != rank) std::swap_ranges(g.Row(r), g.Row(r) + g.RowWords, g.Row(rank));
    // Column c becomes a unit column: rows already zero there cost nothing (systematic codes).
    for (int32_t other = 0; other < g.Rows; ++other)
      if (other != rank && g.At(other, c))
        for (size_t w = 0; w < g.RowWords; ++w) g.Row(other)[w] ^= g.Row(rank)[w];
    pivots.push_back(c);
    isPivot[static_cast<size_t>(c)] = 1;
    ++rank;
  }
  TBitMatrix h(n - rank, n);
  int32_t row = 0;
  for (int32_t c = 0; c < n; ++c) {
    if (isPivot[static_cast<size_t>(c)]) continue;
    h.Set(row, c);
    for (int32_t r = 0; r < rank; ++r)
      if (g.At(r, c)) h.Set(row, pivots[static_cast<size_t>(r)]);
    ++row;
  }
  return h;
}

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
      if (a[0] == m - l + 1) break;
    }
  }
  return rows;
}
