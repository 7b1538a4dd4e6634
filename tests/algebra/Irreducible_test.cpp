/*
 * Checks the GF(2) irreducibility tests of TBinaryPolynom against
 * reference::IsIrreducibleByTrialDivision, over small polynomials and exhaustively over whole
 * degrees. Polynomials are written with the highest coefficient first, so "10011" is x^4 + x + 1.
 * IsIrreducible is a Berlekamp-row nullity check. It never accepts a reducible polynomial but
 * rejects some irreducible ones, while IsIrreducibleByRabin matches the reference exactly. The
 * cache tests drive FindIrreducible, which reads and writes an INI file beside the executable.
 * Their fixture deletes that file before and after each test, so every test starts with no cache.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "algebra/Irreducible.h"
#include "algebra/PolynomReference.h"
#include "platform/AppFiles.h"
#include "platform/IniFiles.h"
#include "platform/Random.h"

namespace {

// Parses text with FromString and returns the polynomial on the heap so callers can chain one test
// call onto it.
std::unique_ptr<TBinaryPolynom> Make(const std::string& text) {
  auto p = std::make_unique<TBinaryPolynom>();
  p->FromString(text);
  return p;
}

// Runs IsIrreducible on the polynomial whose bits are f, after converting f to text with
// reference::WordText.
bool Accepts(uint32_t f) { return Make(reference::WordText(f))->IsIrreducible(); }

}  // namespace

TEST(IrreducibleTest, KnownPolynomials) {
  // The constants "1" and "0" and both linear polynomials also pass, as the first four special
  // cases.
  for (const char* text : {"111", "1011", "1101", "10011", "11001", "11111", "1", "11", "10", "0"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(Make(text)->IsIrreducible());
  }
  // Products of smaller factors: "101" = (x + 1)^2, "1111" = (x + 1)^3, "10001" = (x + 1)^4, "110"
  // = x(x + 1).
  for (const char* text : {"101", "10101", "1111", "10001", "110"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Make(text)->IsIrreducible());
  }
}

TEST(IrreducibleTest, RepeatedFactors) {
  // HasRepeatedFactors reports true for both constants and for x^2, but false for x alone.
  EXPECT_TRUE(Make("101")->HasRepeatedFactors());
  EXPECT_TRUE(Make("10001")->HasRepeatedFactors());
  EXPECT_TRUE(Make("100")->HasRepeatedFactors());
  EXPECT_TRUE(Make("1")->HasRepeatedFactors());
  EXPECT_TRUE(Make("0")->HasRepeatedFactors());
  EXPECT_FALSE(Make("111")->HasRepeatedFactors());
  EXPECT_FALSE(Make("1011")->HasRepeatedFactors());
  EXPECT_FALSE(Make("10")->HasRepeatedFactors());
}

TEST(IrreducibleTest, BerlekampRowsAndRank) {
  auto f = Make("10011");
  TBinaryPolynomTable rows(4);
  f->BuildBerlekampRows(rows);
  // Row i = x^(2i) mod f + x^i: 0, x^2 + x, x^4 + x^2 = x^2 + x + 1, x^6 + x^3 = x^2.
  EXPECT_EQ(rows.Items(0).ToString(), "0");
  EXPECT_EQ(rows.Items(1).ToString(), "110");
  EXPECT_EQ(rows.Items(2).ToString(), "111");
  EXPECT_EQ(rows.Items(3).ToString(), "100");
  // Three pivots in four columns leave a null space of dimension one, containing only the
  // constants, so f has a single irreducible factor.
  EXPECT_TRUE(rows.NullityIsOne());
  // x^5 + x^2 + 1 is irreducible, yet its elimination leaves columns 3 and 4 without a pivot.
  auto g = Make("100101");
  TBinaryPolynomTable quirk(5);
  g->BuildBerlekampRows(quirk);
  EXPECT_FALSE(quirk.NullityIsOne());
}

TEST(IrreducibleTest, DegreeFiveAcceptsExactlyFour) {
  std::set<std::string> accepted;
  for (uint32_t f = 32; f < 64; ++f)
    if (Accepts(f)) accepted.insert(reference::WordText(f));
  EXPECT_EQ(accepted, (std::set<std::string>{"101001", "110111", "111011", "111101"}));
  EXPECT_TRUE(reference::IsIrreducibleByTrialDivision(0b100101));
  EXPECT_TRUE(reference::IsIrreducibleByTrialDivision(0b101111));
}

TEST(IrreducibleTest, NeverAcceptsAReduciblePolynomial) {
  // Starts at 4 (degree 2) and covers every polynomial below degree 13; an accepted polynomial
  // must be irreducible by the reference.
  for (uint32_t f = 4; f < (1u << 13); ++f) {
    if (!Accepts(f)) continue;
    ASSERT_TRUE(reference::IsIrreducibleByTrialDivision(f)) << reference::WordText(f);
  }
}

// 2182 is the count of irreducible polynomials of degree 15: (2^15 − 2^5 − 2^3 + 2) / 15 = 32730 /
// 15.
TEST(IrreducibleTest, DegreeFifteenAccepts1749Of2182) {
  int irreducible = 0, accepted = 0;
  for (uint32_t f = 1u << 15; f < (1u << 16); ++f) {
    const bool isIrreducible = reference::IsIrreducibleByTrialDivision(f);
    const bool passes = Accepts(f);
    ASSERT_FALSE(passes && !isIrreducible) << reference::WordText(f);
    irreducible += isIrreducible;
    accepted += passes;
  }
  EXPECT_EQ(irreducible, 2182);
  EXPECT_EQ(accepted, 1749);
}

// Unlike IsIrreducible, the Rabin test must agree with the reference in both directions, for every
// polynomial from degree 1 up to degree 11.
TEST(IrreducibleTest, RabinTestIsExact) {
  for (uint32_t f = 2; f < (1u << 12); ++f) {
    SCOPED_TRACE(reference::WordText(f));
    ASSERT_EQ(IsIrreducibleByRabin(*Make(reference::WordText(f))), reference::IsIrreducibleByTrialDivision(f));
  }
}

TEST(PolynomTableTest, SizeAndIndexChecks) {
  try {
    TBinaryPolynomTable table(0);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Недопустимое значение размерности матрицы");
  }
  TBinaryPolynomTable table(3);
  EXPECT_EQ(table.Count(), 3);
  EXPECT_TRUE(table.Items(2).IsZero());
  for (int i : {-1, 3}) {
    try {
      table.Items(i);
      FAIL();
    } catch (const EAccessViolation& e) {
      EXPECT_EQ(e.Message(), "Недопустимое значение индекса = " + std::to_string(i));
    }
  }
  // A refused resize leaves the table empty rather than at its earlier size.
  EXPECT_THROW(table.Resize(-2), Exception);
  EXPECT_EQ(table.Count(), 0);
  table.Resize(2);
  table.Items(1).FromString("101");
  table.SwapRows(0, 1);
  EXPECT_EQ(table.Items(0).ToString(), "101");
  EXPECT_EQ(table.FindPivot(0), -1);
  EXPECT_EQ(table.Items(1).ToString(), "0");
}

// Every test here starts and ends without a cache file next to the test program.
class IrreducibleCacheTest : public ::testing::Test {
protected:
  void SetUp() override { Remove(); }
  void TearDown() override { Remove(); }

  static std::string Path() { return AppFilePath("Irreducible.cache"); }
  // remove_all rather than remove, because one test puts a directory at this path.
  static void Remove() { std::filesystem::remove_all(Path()); }
  static bool Exists() { return std::filesystem::exists(Path()); }
  static std::string Contents() {
    std::ifstream file(Path(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  static void Write(const std::string& text) { std::ofstream(Path(), std::ios::binary) << text; }
};

TEST_F(IrreducibleCacheTest, CacheLivesNextToTheExecutable) {
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(Path(), exe.substr(0, exe.rfind('/') + 1) + "Irreducible.cache");
}

TEST_F(IrreducibleCacheTest, DegreeZeroIsRefused) {
  auto p = Make("101");
  try {
    p->FindIrreducible(0);
    FAIL();
  } catch (const EBinaryPolynom& e) {
    EXPECT_EQ(e.Message(), "Недопустимое значение степени полинома");
  }
  // A refused degree leaves the polynomial exactly as it was.
  EXPECT_EQ(p->ToString(), "101");
}

TEST_F(IrreducibleCacheTest, DegreeOneNeedsNoCache) {
  TBinaryPolynom p;
  p.FindIrreducible(1);
  EXPECT_EQ(p.ToString(), "11");
  EXPECT_FALSE(Exists());
}

TEST_F(IrreducibleCacheTest, SearchResultIsStored) {
  TBinaryPolynom p;
  p.FindIrreducible(2);
  EXPECT_EQ(p.ToString(), "111");
  // The file is INI text with one key per degree under the section [Poly].
  EXPECT_EQ(Contents(), "[Poly]\n2=111\n");
  p.FindIrreducible(9);
  EXPECT_EQ(p.Degree(), 9);
  EXPECT_TRUE(p.IsIrreducible());
  EXPECT_EQ(TIniFile(Path()).ReadString("Poly", "9", ""), p.ToString());
  EXPECT_EQ(TIniFile(Path()).ReadString("Poly", "2", ""), "111");
}

TEST_F(IrreducibleCacheTest, CachedPolynomialIsUsedAsItIs) {
  // 100101 would never come out of the search (the test rejects it), but it is irreducible.
  const std::string text = "[Poly]\n4=10011\n5=100101\n";
  Write(text);
  TBinaryPolynom p;
  p.FindIrreducible(4);
  EXPECT_EQ(p.ToString(), "10011");
  p.FindIrreducible(5);
  EXPECT_EQ(p.ToString(), "100101");
  // A cache hit writes nothing back, so the file's bytes are unchanged.
  EXPECT_EQ(Contents(), text);
}

TEST_F(IrreducibleCacheTest, InvalidValuesCountAsMissing) {
  struct Case {
    uint32_t degree;
    std::string value;
  };
  // Each value is refused: wrong degree for its key, a foreign character, a leading zero, the
  // reducible (x + 1)^4, or a digit 2. Each refused value is then replaced by a fresh search
  // result.
  for (const Case& c : {Case{6, "1000001"}, {4, "10x11"}, {4, "1011"}, {4, "010011"}, {4, "00011"}, {4, "10001"},
                        {3, "1012"}}) {
    SCOPED_TRACE(c.value);
    Write("[Poly]\n" + std::to_string(c.degree) + "=" + c.value + "\n");
    TBinaryPolynom p;
    p.FindIrreducible(c.degree);
    EXPECT_EQ(p.Degree(), static_cast<int>(c.degree));
    EXPECT_TRUE(p.IsIrreducible());
    EXPECT_EQ(TIniFile(Path()).ReadString("Poly", std::to_string(c.degree), ""), p.ToString());
  }
}

TEST_F(IrreducibleCacheTest, SearchIsRepeatableFromASeed) {
  TBinaryPolynom first, second;
  RandSeed(7);
  first.FindIrreducible(12);
  Remove();
  RandSeed(7);
  second.FindIrreducible(12);
  EXPECT_EQ(first.ToString(), second.ToString());
}

TEST_F(IrreducibleCacheTest, DegreeFiveSearchYieldsOnlyAcceptedPolynomials) {
  const std::set<std::string> allowed{"101001", "110111", "111011", "111101"};
  std::set<std::string> seen;
  // Forty seeds are enough to reach all four accepted quintics, and every result must be one of
  // them.
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    Remove();
    RandSeed(seed);
    TBinaryPolynom p;
    p.FindIrreducible(5);
    ASSERT_TRUE(allowed.count(p.ToString())) << p.ToString();
    seen.insert(p.ToString());
  }
  EXPECT_EQ(seen, allowed);
}

TEST_F(IrreducibleCacheTest, UnwritableCacheDoesNotStopTheSearch) {
  std::filesystem::create_directory(Path());  // a directory can be neither read nor written as a file
  std::string debug;
  // The old sink is restored before any assertion, so a failing check never leaves a lambda that
  // captures the local string installed.
  TDebugSink old = SetDebugSink([&debug](const std::string& text) { debug += text; });
  TBinaryPolynom p;
  p.FindIrreducible(6);
  SetDebugSink(old);
  EXPECT_EQ(p.Degree(), 6);
  EXPECT_TRUE(p.IsIrreducible());
  EXPECT_EQ(debug, "Unable to write to " + Path());
}
