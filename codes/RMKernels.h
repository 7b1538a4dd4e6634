// The stages every Reed–Muller decoder is built from, once each: the fold of a value table
// along one position bit, the subset-sum transform, the step to the next set of variables and
// the majority vote. The decoders differ only in what an element is: a 32- or 64-bit storage
// word of positions, or a slice that holds one position of many words (one word per lane).
// Internal to the RM sources.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#define RM_INLINE inline __attribute__((always_inline))
#define RM_INLINE_LAMBDA __attribute__((always_inline))
// Versions for x86-64 processors with newer instructions, chosen when the program runs.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define RM_X86_VERSIONS 1
#else
#define RM_X86_VERSIONS 0
#endif

// Positions of a storage word whose position bit b is 0, b = 0 … 5; a 32-bit word takes the
// low halves.
inline constexpr uint64_t BitZeroMask[6] = {0x5555555555555555ull, 0x3333333333333333ull, 0x0F0F0F0F0F0F0F0Full,
                                            0x00FF00FF00FF00FFull, 0x0000FFFF0000FFFFull, 0x00000000FFFFFFFFull};

template <class W>
RM_INLINE constexpr W BitZero(int b) {
  return static_cast<W>(BitZeroMask[b]);
}

// Position bits inside one storage word: 5 for 32-bit words, 6 for 64-bit ones.
template <class W>
inline constexpr int PositionBits = std::countr_zero(sizeof(W) * 8);

// --- Fold ---------------------------------------------------------------------------------
// Folding a value table along position bit b gives the parities of the pairs of positions that
// differ in bit b alone. After the folds along the variables of a row, each parity left is one
// check sum of that row.

// Along a position bit above the element's own: element hi/2 + lo of dst is the parity of
// elements hi + lo and hi + half + lo of src (`size` elements, half = 2^(bit − bits per element)).
template <class T>
RM_INLINE void FoldAcross(const T* __restrict src, T* __restrict dst, size_t size, size_t half) {
  for (size_t hi = 0; hi < size; hi += 2 * half)
    for (size_t lo = 0; lo < half; ++lo) dst[hi / 2 + lo] = src[hi + lo] ^ src[hi + half + lo];
}

// Along position bit b inside one storage word: each pair's parity at the pair's position with
// bit b = 0 (those under BitZero<W>(b)); the other positions are left with garbage.
template <class W>
RM_INLINE W FoldWithin(W x, int b) {
  return x ^ (x >> (1 << b));
}

// --- Subset-sum transform -------------------------------------------------------------------
// a[x] := XOR of a[y] over all y ⊆ x. Applied to the coefficients of monomials (monomial S at the
// position whose bits are S) it gives the value table of their sum, since the product of the
// variables S is 1 exactly at the positions x ⊇ S. Stage b adds every position with bit b clear
// into its partner with bit b set; the stages commute.

// The stages of the position bits that select elements, from the one of value `half` up. Two
// stages a pass over the array, the four elements they join held in registers: a pass over a
// long table costs more than the XORs it makes.
template <class T>
RM_INLINE void SubsetSumAcross(T* a, size_t size, size_t half) {
  for (; 4 * half <= size; half *= 4)
    for (size_t hi = 0; hi < size; hi += 4 * half)
      for (size_t lo = hi; lo < hi + half; ++lo) {
        T x0 = a[lo], x1 = a[lo + half], x2 = a[lo + 2 * half], x3 = a[lo + 3 * half];
        x1 ^= x0;
        x3 ^= x2;
        x2 ^= x0;
        x3 ^= x1;
        a[lo + half] = x1;
        a[lo + 2 * half] = x2;
        a[lo + 3 * half] = x3;
      }
  if (half < size)
    for (size_t hi = 0; hi < size; hi += 2 * half)
      for (size_t lo = hi; lo < hi + half; ++lo) a[lo + half] ^= a[lo];
}

// On a table of 2^m positions packed in storage words W (one word when 2^m is not more); the
// stages inside a storage word are made on it in a register, one pass for all of them.
template <class W>
RM_INLINE void SubsetSumTransform(W* a, size_t words, int m) {
  const int within = std::min(m, PositionBits<W>);
  for (size_t w = 0; w < words; ++w) {
    W x = a[w];
    for (int b = 0; b < within; ++b) x ^= (x & BitZero<W>(b)) << (1 << b);
    a[w] = x;
  }
  SubsetSumAcross(a, words, 1);
}

// --- Monomials into a value table ------------------------------------------------------------
// ORs bit at[j] of `table` for every set bit j of the information word u in from … to − 1 (at:
// the position of each information bit's monomial), before the transform. The set bits are
// found without a branch per bit, which random words would mispredict half the time; a table
// of one storage word is gathered in a register, since ORs into one word of memory would wait
// on each other.
RM_INLINE void PlaceMonomials(const uint32_t* u, int32_t from, int32_t to, const uint32_t* at, uint32_t* table,
                              size_t tableWords) {
  for (int32_t w = from / 32; w * 32 < to; ++w) {
    const int32_t low = std::max(from - 32 * w, 0), end = std::min(to - 32 * w, 32);
    const uint32_t* positions = at + 32 * w;
    if (tableWords == 1) {
      uint32_t single = 0;
      for (int32_t i = low; i < end; ++i) single |= ((u[w] >> i) & 1) << positions[i];
      table[0] |= single;
      continue;
    }
    uint32_t bits = u[w] & (~uint32_t{0} << low);
    if (end < 32) bits &= (uint32_t{1} << end) - 1;
    for (; bits != 0; bits &= bits - 1) {
      const uint32_t p = positions[std::countr_zero(bits)];
      table[p / 32] |= uint32_t{1} << (p % 32);
    }
  }
}

// --- Next combination -------------------------------------------------------------------------
// Advances a[0 … l-1], increasing numbers of at most `high`, to the next such sequence in
// lexicographic order. Returns the first place changed (the places after it restart just above
// it), or -1 after the last sequence. Places above their largest value count as at it, so a
// sequence may start from {first − 1, high, …, high}.
RM_INLINE int NextCombinationStep(int32_t* a, int l, int32_t high) {
  int i = l - 1;
  while (i >= 0 && a[i] >= high - (l - 1 - i)) --i;
  if (i < 0) return -1;
  ++a[i];
  for (int d = i + 1; d < l; ++d) a[d] = a[d - 1] + 1;
  return i;
}

// --- Vote -----------------------------------------------------------------------------------
// A counter per lane, in binary across its slices: AddPair counts the lanes of a and of b with
// one carry-save step.
template <class L>
class TSlicedCounter {
public:
  explicit RM_INLINE TSlicedCounter(int bits) : FBits(bits) {}
  RM_INLINE void AddPair(const L& a, const L& b) {
    const L u = FCount[0] ^ a;
    const L carry = (FCount[0] & a) | (u & b);
    FCount[0] = u ^ b;
    L v = carry;
    for (int c = 1; c < FBits; ++c) {
      const L next = FCount[c] & v;
      FCount[c] ^= v;
      v = next;
    }
  }
  // Lanes whose count is at least 2^h, for a total of at most 2^(h+1) − 1.
  RM_INLINE L AtLeastPowerOfTwo(int h) const {
    L any = L{};
    for (int b = h; b < FBits; ++b) any |= FCount[b];
    return any;
  }
  // Lanes whose count is exactly 2^h.
  RM_INLINE L EqualsPowerOfTwo(int h) const {
    L other = L{};
    for (int b = 0; b < FBits; ++b)
      if (b != h) other |= FCount[b];
    return FCount[h] & ~other;
  }
  // Bit b of every lane's count.
  RM_INLINE L Bit(int b) const { return FCount[b]; }

private:
  int FBits;
  L FCount[16] = {};  // counts up to 2^16 - 1: m <= 15
};

// The outcome of a vote: the bit decided, and whether the vote was tied. Per lane for slices.
template <class T>
struct TMajority {
  T One, Tied;
};

// The one majority rule: 1 when the ones are at least as many as the zeros among `sums` check
// sums (or positions, for the constant), so a tie goes to 1; a tie leaves the word beyond
// correction.
RM_INLINE TMajority<bool> MajorityVote(int64_t ones, int64_t sums) { return {2 * ones >= sums, 2 * ones == sums}; }

// The same on every lane, the ones counted in a sliced counter over 2^h sums (h >= 1).
template <class L>
RM_INLINE TMajority<L> MajorityVote(const TSlicedCounter<L>& ones, int h) {
  return {ones.AtLeastPowerOfTwo(h - 1), ones.EqualsPowerOfTwo(h - 1)};
}
