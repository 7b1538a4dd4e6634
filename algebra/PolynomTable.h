// Rows of binary polynomials: the n × n matrix over GF(2) of the irreducibility test, and the
// base of the table of field elements.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "algebra/BinaryPolynom.h"
#include "platform/Translation.h"

inline constexpr const char* SInvalidMatrixSize = TRANSLATABLE_TEXT("CoreMessages", "Недопустимое значение размерности матрицы");
inline constexpr const char* SInvalidTableIndex = "Недопустимое значение индекса = ";

// Rows of binary polynomials; an n × n matrix over GF(2) in the irreducibility test, where
// coefficient j of row i is the entry in column j.
class TBinaryPolynomTable {
public:
  explicit TBinaryPolynomTable(int32_t count);
  virtual ~TBinaryPolynomTable();
  TBinaryPolynomTable(const TBinaryPolynomTable&) = delete;
  TBinaryPolynomTable& operator=(const TBinaryPolynomTable&) = delete;

  // Frees the items, then makes count new zero items; count <= 0 raises Exception
  // "Недопустимое значение размерности матрицы" and leaves the table empty.
  virtual void Resize(int32_t count);
  void FreeItems();
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EAccessViolation "Недопустимое значение индекса = i" outside 0 … Count - 1.
  TBinaryPolynom& Items(int32_t index) const;
  void SwapRows(int32_t i, int32_t j);
  // The first row k, j < k < Count, with a 1 in column j, or -1.
  int32_t FindPivot(int32_t column) const;
  // Gauss–Jordan elimination of the rows; true when exactly one column found no pivot in its own
  // row or below. Changes the rows.
  bool NullityIsOne();

protected:
  TBinaryPolynomTable() = default;
  void CheckCount(int32_t count);

  std::vector<std::unique_ptr<TBinaryPolynom>> FItems;
};
