// Binary matrices as rows of 64-bit limbs, and the two matrices every linear code has: its
// generator rows (seen only through Encode) and rows spanning its dual code.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "coding/BlockCode.h"

// Rows of packed bits: bit c of row r is bit c mod 64 of word r·RowWords + c div 64; bits past
// Columns stay 0 (the weight counts read whole words).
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

// Row i: the code word of the information word with only bit i set.
TBitMatrix GeneratorMatrix(TCode& code);

struct TDualOptions {
  // True: pivots as far left as they go (reduced row echelon form), so the result depends only on
  // the rows' span: row f has its last 1 at the f-th column without a pivot, where every other
  // row is 0. False: a column where one row alone has a 1 is that row's pivot at once, so the rows
  // of a systematic encoder need no elimination; the result only spans the dual code.
  bool Echelon = true;
  // Asked every 64 rows eliminated with the share done, 0 … 1; false stops the run.
  std::function<bool(double)> Pace;
};

// Rows spanning the dual code of the rows' span: n − rank of them, so dependent rows are taken
// (the caller checks the count when it needs independent ones). None when options.Pace stopped it.
std::optional<TBitMatrix> DualMatrix(TBitMatrix rows, const TDualOptions& options = {});

// H with G·H^T = 0 and n − rank G rows, in echelon form (see TDualOptions::Echelon).
TBitMatrix CheckMatrix(const TBitMatrix& generator);
