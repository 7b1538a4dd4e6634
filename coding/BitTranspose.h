// Bit-matrix transposes: the in-register kernel on 64-bit words, and the transpose of a matrix
// between packed runs built on it, by tiles of 64 × L bits.
#pragma once

#include <bit>
#include <cstdint>

#if defined(__GNUC__)
#define TRANSPOSE_INLINE inline __attribute__((always_inline))
#else
#define TRANSPOSE_INLINE inline
#endif

// 64 / L square L × L bit matrices side by side (L = 2 … 64), lane q of word r being row r of
// matrix q (bit c of the lane is column c), each transposed in place by the recursive block swap:
// at step j the j × j blocks above the diagonal of every 2j × 2j block trade places with those
// below it. The masks keep every step inside its lane, so the lanes never mix. Each step swaps
// one bit of the row number with the same bit of the column number, so applied twice it gives
// the matrices back. W is a 64-bit word or a vector of them, each element its own matrices.
// Always inlined, so that the versions of a caller built for wider
// instructions get their own copy.
template <int L, int J = L / 2, class W>
TRANSPOSE_INLINE void TransposeLanes(W* a) {
  constexpr uint64_t Masks[] = {0x5555555555555555u, 0x3333333333333333u, 0x0F0F0F0F0F0F0F0Fu,
                                0x00FF00FF00FF00FFu, 0x0000FFFF0000FFFFu, 0x00000000FFFFFFFFu};
  constexpr uint64_t m = Masks[std::countr_zero(static_cast<unsigned>(J))];
  for (int k0 = 0; k0 < L; k0 += 2 * J)
    for (int k = k0; k < k0 + J; ++k) {
      const W t = ((a[k] >> J) ^ a[k + J]) & m;
      a[k] ^= t << J;
      a[k + J] ^= t;
    }
  if constexpr (J > 1) TransposeLanes<L, J / 2>(a);
}

// Vectors of 64-bit words (GCC's vector extensions), element t holding its own data: a wider
// vector serves more tiles or lanes with each operation; a plain 64-bit word is one element.
// Only functions built for processors with such vectors may take them by value.
typedef uint64_t TWords2 __attribute__((vector_size(16)));
typedef uint64_t TWords4 __attribute__((vector_size(32)));
typedef uint64_t TWords8 __attribute__((vector_size(64)));

template <class W>
constexpr int WordsOf = static_cast<int>(sizeof(W) / 8);

template <class W>
TRANSPOSE_INLINE uint64_t Element(const W& v, int t) {
  if constexpr (WordsOf<W> == 1)
    return v;
  else
    return v[t];
}

template <class W>
TRANSPOSE_INLINE void SetElement(W& v, int t, uint64_t x) {
  if constexpr (WordsOf<W> == 1)
    v = x;
  else
    v[t] = x;
}

// Transposes a rows × columns bit matrix between packed arrays: bit (r, c), at bit
// from + r·sourceStride + c of the source, is ORed into bit at + c·targetStride + r of the
// target, whose bits there must be zero. Only storage words holding matrix bits are read or
// written. Interleaving a code word is the transpose of the D × n_inner matrix of its inner words.
void TransposeBits(const uint32_t* source, int64_t from, int64_t sourceStride, int32_t rows, int32_t columns,
                   uint32_t* target, int64_t at, int64_t targetStride);

// The widest vectors TransposeBits may use, where the processor has them: 0 none (64-bit words
// only), 1 AVX2, 2 AVX-512. Tests lower it to compare the versions.
extern int TransposeInstructions;

