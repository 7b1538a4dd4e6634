#include "coding/BitMatrix.h"

#include <bit>
#include <utility>

TBitMatrix::TBitMatrix(int32_t rows, int32_t columns)
    : Rows(rows),
      Columns(columns),
      RowWords((static_cast<size_t>(columns) + 63) / 64),
      Words(static_cast<size_t>(rows) * RowWords, 0) {}

TBitMatrix GeneratorMatrix(TCode& code) {
  const int32_t n = code.GetCodeLength(), k = code.GetInfoLength();
  TBitMatrix g(k, n);
  TWord information(k), codeWord(n);
  for (int32_t i = 0; i < k; ++i) {
    information.Clear();
    information.SetBit(i, true);
    code.Encode(information, codeWord);
    uint64_t* row = g.Row(i);
    const uint32_t* data = codeWord.Data();
    for (int32_t c = 0; c < (n + 31) / 32; ++c) row[c / 2] |= uint64_t{data[c]} << (32 * (c % 2));
  }
  return g;
}

namespace {

constexpr int32_t NoPivot = -1;

// pivot[i] := a column where row i alone has a 1, where there is one.
void TakeOwnColumns(const TBitMatrix& rows, std::vector<int32_t>& pivot, std::vector<uint8_t>& isPivot) {
  std::vector<int32_t> ones(static_cast<size_t>(rows.Columns), 0);
  for (int32_t i = 0; i < rows.Rows; ++i)
    for (size_t l = 0; l < rows.RowWords; ++l)
      for (uint64_t bits = rows.Row(i)[l]; bits != 0; bits &= bits - 1)
        ++ones[64 * l + static_cast<size_t>(std::countr_zero(bits))];
  for (int32_t i = 0; i < rows.Rows; ++i) {
    const uint64_t* row = rows.Row(i);
    for (size_t l = rows.RowWords; l-- > 0 && pivot[static_cast<size_t>(i)] == NoPivot;)
      for (uint64_t bits = row[l]; bits != 0; bits &= bits - 1) {
        const auto c = static_cast<int32_t>(64 * l) + std::countr_zero(bits);
        if (ones[static_cast<size_t>(c)] == 1) {
          pivot[static_cast<size_t>(i)] = c;
          isPivot[static_cast<size_t>(c)] = 1;
          break;
        }
      }
  }
}

// Gauss–Jordan for the rows without a pivot yet, each taking its first 1 (after the rows before it
// cleared their pivots from it) as its pivot. They are 0 in the pivots already taken, so adding
// them keeps those columns 0 in every other row. A row that ends up 0 gets none.
bool Eliminate(TBitMatrix& rows, std::vector<int32_t>& pivot, std::vector<uint8_t>& isPivot,
               const std::function<bool(double)>& pace) {
  const int32_t k = rows.Rows;
  for (int32_t i = 0; i < k; ++i) {
    if (pivot[static_cast<size_t>(i)] != NoPivot) continue;
    if ((i & 63) == 0 && pace && !pace(static_cast<double>(i) / k)) return false;
    uint64_t* row = rows.Row(i);
    int32_t c = NoPivot;
    for (size_t l = 0; l < rows.RowWords && c == NoPivot; ++l)
      if (row[l] != 0) c = static_cast<int32_t>(64 * l) + std::countr_zero(row[l]);
    if (c == NoPivot) continue;
    pivot[static_cast<size_t>(i)] = c;
    isPivot[static_cast<size_t>(c)] = 1;
    for (int32_t j = 0; j < k; ++j) {
      if (j == i || !rows.At(j, c)) continue;
      uint64_t* other = rows.Row(j);
      for (size_t l = 0; l < rows.RowWords; ++l) other[l] ^= row[l];
    }
  }
  return true;
}

}  // namespace

// With the rows in reduced form, each column c without a pivot gives the dual row with ones at c
// and at the pivot of every row holding c.
std::optional<TBitMatrix> DualMatrix(TBitMatrix rows, const TDualOptions& options) {
  const int32_t n = rows.Columns, k = rows.Rows;
  std::vector<int32_t> pivot(static_cast<size_t>(k), NoPivot);
  std::vector<uint8_t> isPivot(static_cast<size_t>(n), 0);
  if (!options.Echelon) TakeOwnColumns(rows, pivot, isPivot);
  if (!Eliminate(rows, pivot, isPivot, options.Pace)) return std::nullopt;

  std::vector<int32_t> free;
  for (int32_t c = 0; c < n; ++c)
    if (!isPivot[static_cast<size_t>(c)]) free.push_back(c);
  TBitMatrix dual(static_cast<int32_t>(free.size()), n);
  for (size_t f = 0; f < free.size(); ++f) dual.Set(static_cast<int32_t>(f), free[f]);
  for (int32_t i = 0; i < k; ++i) {
    if (pivot[static_cast<size_t>(i)] == NoPivot) continue;
    for (size_t f = 0; f < free.size(); ++f)
      if (rows.At(i, free[f])) dual.Set(static_cast<int32_t>(f), pivot[static_cast<size_t>(i)]);
  }
  return dual;
}

TBitMatrix CheckMatrix(const TBitMatrix& generator) { return *DualMatrix(generator); }
