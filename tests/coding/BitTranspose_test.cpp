// TransposeBits, on which interleaving rests, against the bit-by-bit transpose.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "coding/BitTranspose.h"

#include "TestSupport.h"

namespace {

// A draw of 0 … below − 1.
int64_t Draw(std::mt19937& random, int64_t below) { return static_cast<int64_t>(random() % static_cast<uint64_t>(below)); }

bool RunBit(const std::vector<uint32_t>& run, int64_t bit) { return (run[static_cast<size_t>(bit / 32)] >> (bit % 32)) & 1u; }

// Bit (r, c) of the source into bit (c, r) of the target, one bit at a time.
void NaiveTranspose(const std::vector<uint32_t>& source, int64_t from, int64_t sourceStride, int32_t rows,
                    int32_t columns, std::vector<uint32_t>& target, int64_t at, int64_t targetStride) {
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c)
      if (RunBit(source, from + r * sourceStride + c)) {
        const int64_t bit = at + c * targetStride + r;
        target[static_cast<size_t>(bit / 32)] |= uint32_t{1} << (bit % 32);
      }
}

}  // namespace

// Shapes on both sides of the tiles' edges (16, 32, 64 bits, and 512 for the blocks of tiles),
// tall and wide, at odd offsets and strides, rows wider than the matrix in both arrays: the
// target bits outside the matrix keep their values, and the source ends where the matrix ends.
TEST(BitTransposeTest, TransposeBitsEqualsTheBitByBitTranspose) {
  std::mt19937 random(64);
  const std::vector<int32_t> sides = {1, 2, 3, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 255, 300, 600};
  for (const int32_t rows : sides)
    for (const int32_t columns : sides) {
      // Every fourth source on a storage element, as the rows of a code word often are.
      const int64_t from = Draw(random, 4) == 0 ? 32 * Draw(random, 3) : Draw(random, 97), at = Draw(random, 97);
      const int64_t sourceStride = columns + (Draw(random, 3) == 0 ? Draw(random, 40) : 0);
      const int64_t targetStride = rows + (Draw(random, 3) == 0 ? Draw(random, 40) : 0);
      SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns) + ", from " + std::to_string(from) +
                   " stride " + std::to_string(sourceStride) + ", at " + std::to_string(at) + " stride " +
                   std::to_string(targetStride));
      const std::vector<uint32_t> source = RandomRun(from + (rows - 1) * sourceStride + columns, random);
      // The target's other bits random, the matrix's bits zero, as the caller leaves them.
      const int64_t targetBits = at + (columns - 1) * targetStride + rows;
      std::vector<uint32_t> background = RandomRun(targetBits + 64, random);
      for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r) {
          const int64_t bit = at + c * targetStride + r;
          background[static_cast<size_t>(bit / 32)] &= ~(uint32_t{1} << (bit % 32));
        }
      std::vector<uint32_t> fast = background, naive = background;
      TransposeBits(source.data(), from, sourceStride, rows, columns, fast.data(), at, targetStride);
      NaiveTranspose(source, from, sourceStride, rows, columns, naive, at, targetStride);
      ASSERT_EQ(fast, naive);
    }
}


namespace {

// Bit c of lane q of word r of `after` is bit r of lane q of word c of `before`.
template <int L>
void ExpectLanesTransposed(const std::vector<uint64_t>& before, const std::vector<uint64_t>& after) {
  for (int q = 0; q < 64 / L; ++q)
    for (int r = 0; r < L; ++r)
      for (int c = 0; c < L; ++c)
        ASSERT_EQ((after[static_cast<size_t>(r)] >> (q * L + c)) & 1u, (before[static_cast<size_t>(c)] >> (q * L + r)) & 1u)
            << "lane " << q << ", row " << r << ", column " << c;
}

template <int L>
void CheckLanes(std::mt19937_64& random) {
  SCOPED_TRACE("lanes of " + std::to_string(L));
  std::vector<uint64_t> a(L);
  for (uint64_t& x : a) x = random();
  const std::vector<uint64_t> before = a;
  TransposeLanes<L>(a.data());
  ExpectLanesTransposed<L>(before, a);
  TransposeLanes<L>(a.data());
  EXPECT_EQ(a, before);
}

}  // namespace

// The in-register kernel at every lane width: each lane's square transposed, and applied twice
// the matrices come back.
TEST(BitTransposeTest, TransposeLanesTransposesEveryLane) {
  std::mt19937_64 random(32);
  CheckLanes<2>(random);
  CheckLanes<8>(random);
  CheckLanes<16>(random);
  CheckLanes<32>(random);
  CheckLanes<64>(random);
}

// The interleaving shapes on 64-bit bounds, where tiles go in groups as wide as the processor's
// vectors: every version the processor has (and the 64-bit words) against the bit-by-bit
// transpose, short sides 1 … 16 and long sides of whole groups of every width plus odd tails.
TEST(BitTransposeTest, EveryVersionOfTheTileGroupsEqualsTheBitByBitTranspose) {
  std::mt19937 random(31);
  const int saved = TransposeInstructions;
  for (const int instructions : {0, 1, 2})
    for (const int32_t shortSide : {1, 3, 8, 15, 16})
      for (const int32_t longSide : {64, 128, 256, 512, 1024 + 64 + 37, 2048 + 1, 4096 + 63})
        for (const bool tall : {true, false}) {
          TransposeInstructions = instructions;
          const int32_t rows = tall ? longSide : shortSide, columns = tall ? shortSide : longSide;
          SCOPED_TRACE("instructions " + std::to_string(instructions) + ", " + std::to_string(rows) + " x " +
                       std::to_string(columns));
          const int64_t from = 64 * Draw(random, 3), at = 64 * Draw(random, 3);
          // The long side's rows packed one after another, the short side's on 64-bit bounds.
          const int64_t sourceStride = tall ? columns : (columns + 63) / 64 * 64 + 64 * Draw(random, 2);
          const int64_t targetStride = tall ? (rows + 63) / 64 * 64 + 64 * Draw(random, 2) : rows;
          const std::vector<uint32_t> source = RandomRun(from + (rows - 1) * sourceStride + columns, random);
          std::vector<uint32_t> fast(static_cast<size_t>((at + (columns - 1) * targetStride + rows + 95) / 32));
          std::vector<uint32_t> naive = fast;
          TransposeBits(source.data(), from, sourceStride, rows, columns, fast.data(), at, targetStride);
          NaiveTranspose(source, from, sourceStride, rows, columns, naive, at, targetStride);
          ASSERT_EQ(fast, naive);
        }
  TransposeInstructions = saved;
}
