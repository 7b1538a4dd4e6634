#include "coding/BitTranspose.h"

// The vectors of tiles are used only inside the functions built for processors that have them,
// all inlined there, so no value of them crosses a call: GCC's note on their calling convention
// does not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "coding/PackedBits.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define TRANSPOSE_X86_VERSIONS 1
#define TRANSPOSE_INLINE_LAMBDA __attribute__((always_inline))
#define TRANSPOSE_UNROLL _Pragma("GCC unroll 64")
#else
#define TRANSPOSE_UNROLL
#define TRANSPOSE_INLINE_LAMBDA
#define TRANSPOSE_X86_VERSIONS 0
#endif

int TransposeInstructions = 2;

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
  uint64_t block[size_t{L}][Tiles];
  for (int32_t b0 = 0; b0 < rows; b0 += 64 * Tiles) {
    const int32_t tiles = std::min<int32_t>(Tiles, (rows - b0 + 63) / 64);
    for (int32_t t = 0; t < tiles; ++t) {
      const int32_t rowCount = std::min(64, rows - b0 - 64 * t);
      uint64_t a[size_t{L}] = {};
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
  uint64_t block[size_t{L}][Tiles];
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
      uint64_t a[size_t{L}] = {};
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
  uint64_t a[size_t{L}];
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
  uint64_t a[size_t{L}];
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

// Tiles side by side in the elements of a vector of words, tile t in element t.
template <class W>
constexpr int Tiles = WordsOf<W>;

// The tall shape of interleaving on 64-bit bounds (source rows of `columns` <= 16 bits packed
// one after another from `from`, target rows starting at `at` and `targetStride` apart, all
// multiples of 64): the tiles of 64 rows, Tiles<W> at a time, each tile's rows read from its
// `columns` whole source words. Row j goes to lane j / 16 of word j % 16, so after the lane
// transpose word c is 64 bits of target row c, and the tiles' words of one row lie side by
// side. Returns the rows done, whole groups of tiles.
template <class W>
TRANSPOSE_INLINE int32_t TransposeTallTiles(const uint32_t* source, int64_t from, int32_t rows, int32_t columns,
                                            uint32_t* target, int64_t at, int64_t targetStride) {
  constexpr int G = Tiles<W>;
  const uint64_t mask = LowBits64(columns);
  int32_t r0 = 0;
  for (; r0 + 64 * G <= rows; r0 += 64 * G) {
    const uint32_t* s = source + (from + int64_t{r0} * columns) / 32;
    // Set element by element rather than zero-filled as arrays, as in the wide shape below.
    W v[17];
    for (int32_t i = 0; i < columns; ++i)
      for (int t = 0; t < G; ++t) SetElement(v[i], t, LoadPair(s + 2 * (t * columns + i)));
    v[columns] = W{};
    W a[16];
    for (int32_t i = 0; i < 16; ++i) a[i] = W{};
    TRANSPOSE_UNROLL
    for (int32_t j = 0; j < 64; ++j) {
      const int32_t p = j * columns, k = p >> 6, shift = p & 63;
      W piece = v[k] >> shift;
      if (shift + columns > 64) piece |= v[k + 1] << (64 - shift);
      a[j % 16] |= (piece & mask) << (j / 16 * 16);
    }
    TransposeLanes<16>(a);
    for (int32_t c = 0; c < columns; ++c) std::memcpy(target + (at + c * targetStride + r0) / 32, &a[c], sizeof(W));
  }
  return r0;
}

// The reverse shape on 64-bit bounds (`rows` <= 16 source rows `sourceStride` apart from
// `from`, target rows of `rows` bits packed one after another from `at`): the tiles of 64
// columns, Tiles<W> at a time, each row of them one load. Column j of a tile is lane j / 16 of
// word j % 16 after the lane transpose; the tile's 64 target rows fill `rows` whole words.
// Returns the columns done.
template <class W>
TRANSPOSE_INLINE int32_t TransposeWideTiles(const uint32_t* source, int64_t from, int64_t sourceStride, int32_t rows,
                                            int32_t columns, uint32_t* target, int64_t at) {
  constexpr int G = Tiles<W>;
  const uint64_t mask = LowBits64(rows);
  int32_t c0 = 0;
  for (; c0 + 64 * G <= columns; c0 += 64 * G) {
    // Set word by word rather than zero-filled as arrays: a fill of the whole array goes through
    // memory, where the tile should stay in registers.
    W a[16];
    for (int32_t r = 0; r < 16; ++r) {
      if (r < rows) {
        const uint32_t* row = source + (from + r * sourceStride + c0) / 32;
        std::memcpy(&a[r], row, sizeof(W));
        // Eight groups ahead: the rows are far apart, too many streams for the processor to
        // foresee.
        __builtin_prefetch(row + 8 * 2 * G);
      } else {
        a[r] = W{};
      }
    }
    TransposeLanes<16>(a);
    W out[17];
    for (int32_t i = 0; i <= rows; ++i) out[i] = W{};
    TRANSPOSE_UNROLL
    for (int32_t j = 0; j < 64; ++j) {
      const W piece = (a[j % 16] >> (j / 16 * 16)) & mask;
      const int32_t p = j * rows, k = p >> 6, shift = p & 63;
      out[k] |= piece << shift;
      if (shift + rows > 64) out[k + 1] |= piece >> (64 - shift);
    }
    uint32_t* base = target + (at + int64_t{c0} * rows) / 32;
    for (int t = 0; t < G; ++t)
      for (int32_t i = 0; i < rows; ++i) StorePair(base + 2 * (t * rows + i), Element(out[i], t));
  }
  return c0;
}

using TTallTiles = int32_t (*)(const uint32_t*, int64_t, int32_t, int32_t, uint32_t*, int64_t, int64_t);
using TWideTiles = int32_t (*)(const uint32_t*, int64_t, int64_t, int32_t, int32_t, uint32_t*, int64_t);

// Calls body(std::integral_constant<int32_t, S>{}) for S = side (1 … 16): with the short side a
// constant, the loops over a tile unroll into fixed shifts and the tile stays in registers.
template <class F>
TRANSPOSE_INLINE int32_t WithShortSide(int32_t side, F body) {
  switch (side) {
#define TRANSPOSE_SIDE(S) \
  case S: return body(std::integral_constant<int32_t, S>{});
    TRANSPOSE_SIDE(1) TRANSPOSE_SIDE(2) TRANSPOSE_SIDE(3) TRANSPOSE_SIDE(4) TRANSPOSE_SIDE(5) TRANSPOSE_SIDE(6)
    TRANSPOSE_SIDE(7) TRANSPOSE_SIDE(8) TRANSPOSE_SIDE(9) TRANSPOSE_SIDE(10) TRANSPOSE_SIDE(11) TRANSPOSE_SIDE(12)
    TRANSPOSE_SIDE(13) TRANSPOSE_SIDE(14) TRANSPOSE_SIDE(15) TRANSPOSE_SIDE(16)
#undef TRANSPOSE_SIDE
    default: return 0;
  }
}

// One version of the two shapes for each width of vector, each built for the instructions it needs.
#define TRANSPOSE_TILE_VERSIONS(Suffix, W, Target)                                                              \
  Target int32_t TallTiles##Suffix(const uint32_t* source, int64_t from, int32_t rows, int32_t columns,         \
                                   uint32_t* target, int64_t at, int64_t targetStride) {                       \
    return WithShortSide(columns, [&](auto side) TRANSPOSE_INLINE_LAMBDA {                                      \
      return TransposeTallTiles<W>(source, from, rows, side(), target, at, targetStride);                      \
    });                                                                                                         \
  }                                                                                                             \
  Target int32_t WideTiles##Suffix(const uint32_t* source, int64_t from, int64_t sourceStride, int32_t rows,    \
                                   int32_t columns, uint32_t* target, int64_t at) {                            \
    return WithShortSide(rows, [&](auto side) TRANSPOSE_INLINE_LAMBDA {                                         \
      return TransposeWideTiles<W>(source, from, sourceStride, side(), columns, target, at);                   \
    });                                                                                                         \
  }

TRANSPOSE_TILE_VERSIONS(Words, uint64_t, )
#if TRANSPOSE_X86_VERSIONS
TRANSPOSE_TILE_VERSIONS(Avx2, TWords4, __attribute__((target("avx2"))))
TRANSPOSE_TILE_VERSIONS(Avx512, TWords8, __attribute__((target("avx512f"))))
#endif

#if TRANSPOSE_X86_VERSIONS
// The widest version the processor has, no wider than TransposeInstructions allows.
int Widest() {
  __builtin_cpu_init();
  if (TransposeInstructions >= 2 && __builtin_cpu_supports("avx512f")) return 2;
  if (TransposeInstructions >= 1 && __builtin_cpu_supports("avx2")) return 1;
  return 0;
}
#endif

TTallTiles ChooseTallTiles() {
#if TRANSPOSE_X86_VERSIONS
  switch (Widest()) {
    case 2: return TallTilesAvx512;
    case 1: return TallTilesAvx2;
    default: break;
  }
#endif
  return TallTilesWords;
}

TWideTiles ChooseWideTiles() {
#if TRANSPOSE_X86_VERSIONS
  switch (Widest()) {
    case 2: return WideTilesAvx512;
    case 1: return WideTilesAvx2;
    default: break;
  }
#endif
  return WideTilesWords;
}

// The tile groups read and write 64-bit words and vectors of them as pairs of elements, low one
// first: on little-endian processors.
bool On64BitBounds(int64_t a, int64_t b, int64_t c) {
  return std::endian::native == std::endian::little && ((a | b | c) & 63) == 0;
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
    if (columns <= 16) {
      const int32_t done = On64BitBounds(from, at, targetStride)
                               ? ChooseTallTiles()(source, from, rows, columns, target, at, targetStride)
                               : 0;
      if (done < rows)
        TransposeTallRows<16>(source, from + int64_t{done} * columns, rows - done, columns, target, at + done,
                              targetStride);
    }
    else
      TransposeTallRows<32>(source, from, rows, columns, target, at, targetStride);
  } else if (rows < columns && targetStride == rows && rows <= 32) {
    if (rows <= 16) {
      const int32_t done = On64BitBounds(from, sourceStride, at)
                               ? ChooseWideTiles()(source, from, sourceStride, rows, columns, target, at)
                               : 0;
      if (done < columns)
        TransposeWideRows<16>(source, from + done, sourceStride, rows, columns - done, target,
                              at + int64_t{done} * rows);
    }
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
