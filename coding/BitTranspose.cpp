#include "coding/BitTranspose.h"

#include <algorithm>

#include "coding/PackedBits.h"

namespace {

// A tall matrix of at most L columns whose rows follow each other in the source (the inner words
// of a code word): the rows are read in turn, and a full tile's rows land in lanes by fixed
// indices, so the tile stays in registers. Eight tiles are transposed before any is written, so
// each target row takes a whole cache line at once: rows a power of two apart share cache sets,
// and written a word at a time they evict each other.
template <int L>
void TransposeTallRows(const uint32_t* source, int64_t from, int32_t rows, int32_t columns, uint32_t* target,
                       int64_t at, int64_t targetStride) {
  constexpr int32_t Tiles = 8;
  TBitReader in(source, from);
  uint64_t block[L][Tiles];
  for (int32_t b0 = 0; b0 < rows; b0 += 64 * Tiles) {
    const int32_t tiles = std::min<int32_t>(Tiles, (rows - b0 + 63) / 64);
    for (int32_t t = 0; t < tiles; ++t) {
      const int32_t rowCount = std::min(64, rows - b0 - 64 * t);
      uint64_t a[L] = {};
      if (rowCount == 64) {
        for (int q = 0; q < 64 / L; ++q)
          for (int r = 0; r < L; ++r) a[r] |= in.Get(columns) << (q * L);
      } else {
        for (int32_t i = 0; i < rowCount; ++i) a[i % L] |= in.Get(columns) << (i / L * L);
      }
      TransposeLanes<L>(a);
      for (int32_t c = 0; c < columns; ++c) block[c][t] = a[c];
    }
    for (int32_t c = 0; c < columns; ++c)
      for (int32_t t = 0; t < tiles; ++t)
        OrBits(target, at + c * targetStride + b0 + 64 * t, block[c][t], std::min(64, rows - b0 - 64 * t));
  }
}

// The reverse shape: a wide matrix of at most L rows whose target rows follow each other (the
// inner words taken out of a code word), written in turn. Each source row gives eight tiles'
// words, a cache line, before the tiles are transposed, for the reason the tall form writes so.
template <int L>
void TransposeWideRows(const uint32_t* source, int64_t from, int64_t sourceStride, int32_t rows, int32_t columns,
                       uint32_t* target, int64_t at) {
  constexpr uint64_t LaneMask = (uint64_t{1} << L) - 1;
  constexpr int32_t Tiles = 8;
  TBitWriter out(target, at);
  const bool aligned = ((from | sourceStride) & 31) == 0;
  const int32_t group = 64 / rows;
  uint64_t block[L][Tiles];
  for (int32_t b0 = 0; b0 < columns; b0 += 64 * Tiles) {
    const int32_t tiles = std::min<int32_t>(Tiles, (columns - b0 + 63) / 64);
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t t = 0; t < tiles; ++t) {
        const int32_t columnCount = std::min(64, columns - b0 - 64 * t);
        const int64_t bit = from + r * sourceStride + b0 + 64 * t;
        if (aligned && columnCount == 64) {
          const uint32_t* s = source + bit / 32;
          block[r][t] = uint64_t{s[1]} << 32 | s[0];
        } else {
          block[r][t] = ReadBits(source, bit, columnCount);
        }
      }
    for (int32_t t = 0; t < tiles; ++t) {
      const int32_t columnCount = std::min(64, columns - b0 - 64 * t);
      uint64_t a[L] = {};
      for (int32_t r = 0; r < rows; ++r) a[r] = block[r][t];
      TransposeLanes<L>(a);
      if (columnCount == 64) {
        // Neighbouring columns lie in the same lane of neighbouring words: as many as fill 64
        // bits go out at once.
        for (int q = 0; q < 64 / L; ++q)
          for (int32_t c = 0; c < L; c += group) {
            const int32_t g = std::min(group, L - c);
            uint64_t x = 0;
            for (int32_t i = 0; i < g; ++i) x |= ((a[c + i] >> (q * L)) & LaneMask) << (i * rows);
            out.Put(x, g * rows);
          }
      } else {
        for (int32_t c = 0; c < columnCount; ++c) out.Put((a[c % L] >> (c / L * L)) & LaneMask, rows);
      }
    }
  }
  out.Finish();
}

// A tall matrix (more rows than columns) in tiles of 64 rows × L columns: row r0 + q·L + r of the
// tile goes into lane q of word r, so after the lane transpose word c holds 64 bits of target
// row c0 + c, written at once. Rows that follow each other in the source (the inner words of a
// code word) are read several at a time.
template <int L>
void TransposeTall(const uint32_t* source, int64_t from, int64_t sourceStride, int32_t rows, int32_t columns,
                   uint32_t* target, int64_t at, int64_t targetStride) {
  uint64_t a[L];
  for (int32_t r0 = 0; r0 < rows; r0 += 64) {
    const int32_t rowCount = std::min(64, rows - r0);
    for (int32_t c0 = 0; c0 < columns; c0 += L) {
      const int32_t columnCount = std::min(L, columns - c0);
      std::fill_n(a, L, uint64_t{0});
      if (sourceStride == columnCount) {
        const int32_t group = 64 / columnCount;
        const uint64_t mask = (uint64_t{1} << columnCount) - 1;
        for (int32_t r = 0; r < rowCount; r += group) {
          const int32_t g = std::min(group, rowCount - r);
          uint64_t x = ReadBits(source, from + (r0 + r) * sourceStride + c0, g * columnCount);
          for (int32_t i = r; i < r + g; ++i, x >>= columnCount) a[i % L] |= (x & mask) << (i / L * L);
        }
      } else {
        for (int32_t r = 0; r < rowCount; ++r)
          a[r % L] |= ReadBits(source, from + (r0 + r) * sourceStride + c0, columnCount) << (r / L * L);
      }
      TransposeLanes<L>(a);
      for (int32_t c = 0; c < columnCount; ++c) OrBits(target, at + (c0 + c) * targetStride + r0, a[c], rowCount);
    }
  }
}

// A wide matrix in tiles of L rows × 64 columns: row r0 + r is word r, its columns c0 + q·L …
// in lane q, so after the lane transpose lane q of word c holds L bits of target row
// c0 + q·L + c. Target rows that follow each other (the inner words) are written several at a time.
template <int L>
void TransposeWide(const uint32_t* source, int64_t from, int64_t sourceStride, int32_t rows, int32_t columns,
                   uint32_t* target, int64_t at, int64_t targetStride) {
  constexpr uint64_t LaneMask = (uint64_t{1} << L) - 1;
  uint64_t a[L];
  for (int32_t r0 = 0; r0 < rows; r0 += L) {
    const int32_t rowCount = std::min(L, rows - r0);
    for (int32_t c0 = 0; c0 < columns; c0 += 64) {
      const int32_t columnCount = std::min(64, columns - c0);
      for (int32_t r = 0; r < rowCount; ++r) a[r] = ReadBits(source, from + (r0 + r) * sourceStride + c0, columnCount);
      std::fill(a + rowCount, a + L, uint64_t{0});
      TransposeLanes<L>(a);
      auto piece = [&](int32_t c) { return (a[c % L] >> (c / L * L)) & LaneMask; };
      if (targetStride == rowCount) {
        const int32_t group = 64 / rowCount;
        for (int32_t c = 0; c < columnCount; c += group) {
          const int32_t g = std::min(group, columnCount - c);
          uint64_t x = 0;
          for (int32_t i = 0; i < g; ++i) x |= piece(c + i) << (i * rowCount);
          OrBits(target, at + (c0 + c) * targetStride + r0, x, g * rowCount);
        }
      } else {
        for (int32_t c = 0; c < columnCount; ++c) OrBits(target, at + (c0 + c) * targetStride + r0, piece(c), rowCount);
      }
    }
  }
}

}  // namespace

// Tiles of 16-bit lanes when the short side is that short (n = 15 …), else of 32-bit lanes: the
// lane transposes cost less per bit than one 64 × 64 transpose, and a short side fills its lanes.
// A matrix of a few bits (a small depth of a short code) is cheaper bit by bit than in a tile.
// The shapes of interleaving, with the long side's rows packed one after another, are read or
// written as consecutive fields instead of row by row.
void TransposeBits(const uint32_t* source, int64_t from, int64_t sourceStride, int32_t rows, int32_t columns,
                   uint32_t* target, int64_t at, int64_t targetStride) {
  if (int64_t{rows} * columns <= 32) {
    for (int32_t c = 0; c < columns; ++c) {
      int64_t s = from + c, t = at + c * targetStride;
      for (int32_t r = 0; r < rows; ++r, s += sourceStride, ++t)
        target[t >> 5] |= ((source[s >> 5] >> (s & 31)) & 1u) << (t & 31);
    }
  } else if (rows >= columns && sourceStride == columns && columns <= 32) {
    if (columns <= 16)
      TransposeTallRows<16>(source, from, rows, columns, target, at, targetStride);
    else
      TransposeTallRows<32>(source, from, rows, columns, target, at, targetStride);
  } else if (rows < columns && targetStride == rows && rows <= 32) {
    if (rows <= 16)
      TransposeWideRows<16>(source, from, sourceStride, rows, columns, target, at);
    else
      TransposeWideRows<32>(source, from, sourceStride, rows, columns, target, at);
  } else if (rows >= columns) {
    if (columns <= 16)
      TransposeTall<16>(source, from, sourceStride, rows, columns, target, at, targetStride);
    else
      TransposeTall<32>(source, from, sourceStride, rows, columns, target, at, targetStride);
  } else {
    if (rows <= 16)
      TransposeWide<16>(source, from, sourceStride, rows, columns, target, at, targetStride);
    else
      TransposeWide<32>(source, from, sourceStride, rows, columns, target, at, targetStride);
  }
}
