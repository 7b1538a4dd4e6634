#include "algebra/PolynomTable.h"

#include <utility>

#include "platform/SysUtils.h"

// ---------------------------------------------------------------------------------------------
// TBinaryPolynomTable

TBinaryPolynomTable::TBinaryPolynomTable(int32_t count) { Resize(count); }
TBinaryPolynomTable::~TBinaryPolynomTable() { FreeItems(); }

void TBinaryPolynomTable::CheckCount(int32_t count) {
  FreeItems();
  if (count <= 0) throw Exception(SInvalidMatrixSize);
}

void TBinaryPolynomTable::Resize(int32_t count) {
  CheckCount(count);
  FItems.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) FItems.push_back(std::make_unique<TBinaryPolynom>());
}

void TBinaryPolynomTable::FreeItems() { FItems.clear(); }

TBinaryPolynom& TBinaryPolynomTable::Items(int32_t index) const {
  if (index < 0 || index >= Count()) throw EAccessViolation(SInvalidTableIndex + std::to_string(index));
  return *FItems[static_cast<size_t>(index)];
}

void TBinaryPolynomTable::SwapRows(int32_t i, int32_t j) {
  if (i == j) return;
  Items(i);
  Items(j);
  std::swap(FItems[static_cast<size_t>(i)], FItems[static_cast<size_t>(j)]);
}

int32_t TBinaryPolynomTable::FindPivot(int32_t column) const {
  for (int32_t k = column + 1; k < Count(); ++k)
    if (Items(k).GetCoefficient(static_cast<uint32_t>(column))) return k;
  return -1;
}

bool TBinaryPolynomTable::NullityIsOne() {
  // The pivot of column j is sought in row j or below only, so a row left without a pivot by an
  // earlier column is never used again: the count of pivotless columns can exceed the nullity.
  const int32_t n = Count();
  int32_t free = n;
  for (int32_t j = 0; j < n; ++j) {
    const auto column = static_cast<uint32_t>(j);
    if (!Items(j).GetCoefficient(column)) {
      const int32_t k = FindPivot(j);
      if (k == -1) {
        --free;
        if (free < n - 1) return false;
        continue;
      }
      SwapRows(j, k);
    }
    const TBinaryPolynom& pivot = Items(j);
    for (int32_t k = 0; k < n; ++k)
      if (k != j && Items(k).GetCoefficient(column)) Items(k).AddPolynom(pivot);
  }
  return free == n - 1;
}
