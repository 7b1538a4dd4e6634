#include "coding/BitMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"

#include "FreshCachesTest.h"
#include "TestSupport.h"

namespace {

class BitMatrixTest : public FreshCachesTest {};

int32_t Rank(TBitMatrix m) {
  int32_t rank = 0;
  for (int32_t c = 0; c < m.Columns && rank < m.Rows; ++c) {
    int32_t r = rank;
    while (r < m.Rows && !m.At(r, c)) ++r;
    if (r == m.Rows) continue;
    std::swap_ranges(m.Row(r), m.Row(r) + m.RowWords, m.Row(rank));
    for (int32_t o = rank + 1; o < m.Rows; ++o)
      if (m.At(o, c))
        for (size_t w = 0; w < m.RowWords; ++w) m.Row(o)[w] ^= m.Row(rank)[w];
    ++rank;
  }
  return rank;
}

// Every row of g is orthogonal to every row of h.
void ExpectOrthogonal(const TBitMatrix& g, const TBitMatrix& h) {
  ASSERT_EQ(g.Columns, h.Columns);
  for (int32_t r = 0; r < g.Rows; ++r)
    for (int32_t q = 0; q < h.Rows; ++q) {
      int parity = 0;
      for (size_t w = 0; w < g.RowWords; ++w) parity ^= std::popcount(g.Row(r)[w] & h.Row(q)[w]) & 1;
      ASSERT_EQ(parity, 0) << "row " << r << " of G, row " << q << " of H";
    }
}

// The echelon form: each row's last 1 is in a column of its own (0 in every other row), and those
// columns rise from row to row.
void ExpectEchelon(const TBitMatrix& h) {
  int32_t previous = -1;
  for (int32_t q = 0; q < h.Rows; ++q) {
    int32_t last = h.Columns - 1;
    while (last >= 0 && !h.At(q, last)) --last;
    ASSERT_GT(last, previous) << "row " << q;
    for (int32_t o = 0; o < h.Rows; ++o)
      if (o != q) {
        ASSERT_FALSE(h.At(o, last)) << "row " << o << " at " << last;
      }
    previous = last;
  }
}

TBitMatrix FromText(const std::vector<std::string>& rows) {
  TBitMatrix m(static_cast<int32_t>(rows.size()), static_cast<int32_t>(rows.at(0).size()));
  for (int32_t r = 0; r < m.Rows; ++r)
    for (int32_t c = 0; c < m.Columns; ++c)
      if (rows[static_cast<size_t>(r)][static_cast<size_t>(c)] == '1') m.Set(r, c);
  return m;
}

}  // namespace

// For a code of every family: G has rank k and the unit information words' code words as rows; the
// dual rows, by either pivot choice, are n − k independent rows orthogonal to G; and the echelon
// ones are the same whichever basis of the code they start from.
TEST_F(BitMatrixTest, DualRowsOfEveryFamily) {
  struct TCase {
    std::string Name;
    std::function<std::unique_ptr<TCode>()> Make;
  };
  const std::vector<TCase> cases = {{"BCH(15,5)", [] { return std::make_unique<TBCHCode>(nullptr); }},
                                    {"BCH(4,2)", [] { return MakeBCHExCode(4, 2); }},
                                    {"BCH(6,3)", [] { return MakeBCHExCode(6, 3); }},
                                    {"BCH(7,1)", [] { return MakeBCHExCode(7, 1); }},
                                    {"RM(1,3)", [] { return MakeRMCode(3, 1); }},
                                    {"RM(2,5)", [] { return MakeRMCode(5, 2); }},
                                    {"RM(3,7)", [] { return MakeRMCode(7, 3); }},
                                    {"4 x BCH(15,5)", [] {
                                       auto code = std::make_unique<TInterleavedCode>(nullptr);
                                       code->SetParts(4, std::make_unique<TBCHCode>(nullptr));
                                       return std::unique_ptr<TCode>(std::move(code));
                                     }}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TCode> code = c.Make();
    const int32_t n = code->GetCodeLength(), k = code->GetInfoLength();
    const TBitMatrix g = GeneratorMatrix(*code);
    ASSERT_EQ(g.Rows, k);
    ASSERT_EQ(g.Columns, n);
    EXPECT_EQ(Rank(g), k);
    TWord information(k), word(n);
    information.SetBit(k - 1, true);
    code->Encode(information, word);
    for (int32_t col = 0; col < n; ++col) ASSERT_EQ(g.At(k - 1, col), word.GetBit(col)) << col;

    const TBitMatrix h = CheckMatrix(g);
    TDualOptions fast;
    fast.Echelon = false;
    const std::optional<TBitMatrix> spanning = DualMatrix(g, fast);
    ASSERT_TRUE(spanning.has_value());
    for (const TBitMatrix* dual : {&h, &*spanning}) {
      ASSERT_EQ(dual->Rows, n - k);
      EXPECT_EQ(Rank(*dual), n - k);
      ExpectOrthogonal(g, *dual);
    }
    ExpectEchelon(h);

    // Another basis of the same code: each row plus the next.
    TBitMatrix other = g;
    for (int32_t r = 0; r + 1 < k; ++r)
      for (size_t w = 0; w < other.RowWords; ++w) other.Row(r)[w] ^= g.Row(r + 1)[w];
    EXPECT_EQ(CheckMatrix(other).Words, h.Words);
  }
}

// Dependent rows are taken: the dual rows number n − rank, a zero row included.
TEST(BitMatrix, DependentRowsGiveTheDualOfTheirSpan) {
  const TBitMatrix g = FromText({"110100", "011010", "101110", "000000", "110100", "000001"});
  ASSERT_EQ(Rank(g), 3);
  for (const bool echelon : {true, false}) {
    SCOPED_TRACE(echelon);
    TDualOptions options;
    options.Echelon = echelon;
    const std::optional<TBitMatrix> h = DualMatrix(g, options);
    ASSERT_TRUE(h.has_value());
    ASSERT_EQ(h->Rows, 3);
    EXPECT_EQ(Rank(*h), 3);
    ExpectOrthogonal(g, *h);
  }
  const TBitMatrix h = CheckMatrix(g);
  ExpectEchelon(h);
  EXPECT_EQ(CheckMatrix(FromText({"110100", "011010", "000001"})).Words, h.Words);
}

// The pace hook sees the share done, and false from it ends the run without a result.
TEST_F(BitMatrixTest, PaceStopsTheElimination) {
  const auto code = MakeRMCode(8, 4);
  const TBitMatrix g = GeneratorMatrix(*code);
  std::vector<double> shares;
  TDualOptions options;
  options.Pace = [&](double done) {
    shares.push_back(done);
    return shares.size() < 2;
  };
  EXPECT_FALSE(DualMatrix(g, options).has_value());
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_EQ(shares[0], 0.0);
  EXPECT_GT(shares[1], 0.0);
  EXPECT_LT(shares[1], 1.0);
  options.Pace = [](double) { return true; };
  const std::optional<TBitMatrix> h = DualMatrix(g, options);
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->Words, CheckMatrix(g).Words);
}
