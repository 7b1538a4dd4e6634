/*
 * Tests a binary polynomial class with coefficients in GF(2) against hand-worked cases and against
 * a byte-by-byte reference implementation. Each test builds its operands from text, highest
 * coefficient first, calls one operation in place on the left operand and compares the resulting
 * text, degree or storage bookkeeping. The tests cover the degree limit and 128-bit block storage,
 * in-place arithmetic where an operand is the target itself, division by zero, the mixing of
 * polynomial kinds, and the GF(2) power and gcd routines of the base item.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "algebra/GF2MPolynom.h"
#include "algebra/Irreducible.h"
#include "algebra/PolynomReference.h"

namespace {

// Parses text into a new heap polynomial so that operands can be passed as temporaries, as in
// MultiplyPolynom(*Make("11")).
std::unique_ptr<TBinaryPolynom> Make(const std::string& text) {
  auto p = std::make_unique<TBinaryPolynom>();
  p->FromString(text);
  return p;
}

}  // namespace

TEST(BinaryPolynomTest, NewPolynomialIsZero) {
  TBinaryPolynom p;
  EXPECT_EQ(p.ToString(), "0");
  EXPECT_TRUE(p.IsZero());
  EXPECT_FALSE(p.IsOne());
  EXPECT_EQ(p.Degree(), 0);
}

// Any character other than '0' reads as a set coefficient, so "1x0" is x^2 + x; TopBlockBits is
// (degree + 1) mod 128, so degree 4 gives 5.
TEST(BinaryPolynomTest, TextFormDropsLeadingZeros) {
  struct Case {
    std::string text, expected;
    int degree;
  };
  for (const Case& c : {Case{"10011", "10011", 4}, {"0011", "11", 1}, {"000", "0", 0}, {"1", "1", 0},
                        {"1x0", "110", 2}}) {
    SCOPED_TRACE(c.text);
    auto p = Make(c.text);
    EXPECT_EQ(p->ToString(), c.expected);
    EXPECT_EQ(p->Degree(), c.degree);
  }
  auto p = Make("10011");
  EXPECT_EQ(p->BlockCount(), 1u);
  EXPECT_EQ(p->TopBlockBits(), 5);
}

TEST(BinaryPolynomTest, EmptyTextIsRefusedAndChangesNothing) {
  auto p = Make("101");
  try {
    p->FromString("");
    FAIL();
  } catch (const EBinaryPolynom& e) {
    EXPECT_EQ(e.Message(), "Пустая строка");
  }
  EXPECT_EQ(p->ToString(), "101");
}

// Degrees run from 0 to 32767: 32769 characters would mean degree 32768, which is refused by
// parsing, SetCoefficient and SetDegree alike, and a product of that degree is refused before the
// target changes.
TEST(BinaryPolynomTest, DegreeLimitIsRangeChecked) {
  auto p = Make("11");
  EXPECT_THROW(p->FromString(std::string(32769, '1')), ERangeError);
  EXPECT_THROW(p->SetCoefficient(32768, true), ERangeError);
  EXPECT_THROW(p->SetDegree(32768), ERangeError);
  EXPECT_EQ(p->ToString(), "11");
  // x^32767 fills 32768 bits, which is exactly 256 blocks of 128.
  p->FromString("1" + std::string(32767, '0'));
  EXPECT_EQ(p->Degree(), 32767);
  EXPECT_EQ(p->BlockCount(), 256u);
  auto q = Make("11");
  EXPECT_THROW(p->MultiplyPolynom(*q), ERangeError);
  EXPECT_EQ(p->Degree(), 32767);
}

// Degree 127 fills one 128-bit block completely, so TopBlockBits is 0; degree 128 opens a second
// block with one bit in it.
TEST(BinaryPolynomTest, BlockBookkeepingFollowsTheDegree) {
  auto p = Make("1" + std::string(127, '0'));
  EXPECT_EQ(p->Degree(), 127);
  EXPECT_EQ(p->BlockCount(), 1u);
  EXPECT_EQ(p->TopBlockBits(), 0);
  p->SetCoefficient(127, false);
  EXPECT_TRUE(p->IsZero());
  p->SetCoefficient(128, true);
  EXPECT_EQ(p->BlockCount(), 2u);
  EXPECT_EQ(p->TopBlockBits(), 1);
  p->SetCoefficient(3, true);
  p->SetCoefficient(128, false);  // the degree drops to the next set coefficient
  EXPECT_EQ(p->ToString(), "1000");
  EXPECT_EQ(p->BlockCount(), 1u);
  // Lowering the degree clears everything above it.
  auto q = Make("1" + std::string(300, '0') + "1");
  // Coefficients above the new degree are cleared, so when x^200 is set afterwards, positions 1 to
  // 199 and the old x^301 come back as zero.
  q->SetDegree(0);
  q->SetCoefficient(200, true);
  EXPECT_EQ(q->ToString(), "1" + std::string(199, '0') + "1");
}

TEST(BinaryPolynomTest, AdditionCancelsAndExtends) {
  auto p = Make("1101");
  // The operand is the target itself: over GF(2) each coefficient cancels against itself.
  p->AddPolynom(*p);
  EXPECT_TRUE(p->IsZero());
  EXPECT_EQ(p->Degree(), 0);
  auto a = Make("1000");
  a->AddPolynom(*Make("1"));
  EXPECT_EQ(a->ToString(), "1001");
  auto longer = Make("1" + std::string(200, '0'));
  // The sum takes the longer operand's degree: x^200 + x^3 + 1 is written as "1", then 196 zeros,
  // then "1001".
  a->AddPolynom(*longer);
  EXPECT_EQ(a->ToString(), "1" + std::string(196, '0') + "1001");
  a->Subtract(*longer);
  EXPECT_EQ(a->ToString(), "1001");
}

TEST(BinaryPolynomTest, ProductsOfKnownPolynomials) {
  struct Case {
    std::string a, b, product;
  };
  // Over GF(2) the cross terms of a square cancel, so eight ones squared give the even powers x^0
  // to x^14 only.
  for (const Case& c : {Case{"11", "11", "101"}, {"11111111", "11111111", "101010101010101"}, {"0", "101", "0"},
                        {"101", "0", "0"}, {"1", "1011", "1011"}}) {
    SCOPED_TRACE(c.a + " * " + c.b);
    auto p = Make(c.a);
    p->MultiplyPolynom(*Make(c.b));
    EXPECT_EQ(p->ToString(), c.product);
  }
  auto square = Make("1" + std::string(99, '0') + "11");
  // A square with the operand as its own target: (x^101 + x + 1)^2 = x^202 + x^2 + 1.
  square->MultiplyPolynom(*square);
  EXPECT_EQ(square->ToString(), "1" + std::string(199, '0') + "101");
}

TEST(BinaryPolynomTest, DivisionInItsThreeForms) {
  // Quotient and remainder into separate polynomials.
  auto n = Make("10011");
  TBinaryPolynom r;
  // (x^4 + x + 1) = (x^2 + x)(x^2 + x + 1) + 1; the quotient replaces the dividend and the
  // remainder goes to r.
  n->DivModPolynom(*Make("111"), &r);
  EXPECT_EQ(n->ToString(), "110");
  EXPECT_EQ(r.ToString(), "1");
  // The remainder into the dividend itself.
  n->FromString("10011");
  // When the dividend is also the remainder target, it keeps the remainder and the quotient is
  // dropped.
  n->DivModPolynom(*Make("111"), n.get());
  EXPECT_EQ(n->ToString(), "1");
  // The quotient alone.
  n->FromString("10011");
  n->DividePolynom(*Make("111"));
  EXPECT_EQ(n->ToString(), "110");
  // A dividend of lower degree is the remainder.
  n->FromString("11");
  n->DivModPolynom(*Make("101"), &r);
  EXPECT_EQ(n->ToString(), "0");
  EXPECT_EQ(r.ToString(), "11");
  n->FromString("11");
  n->DivModPolynom(*Make("101"), n.get());
  EXPECT_EQ(n->ToString(), "11");
  // Division by 1.
  n->FromString("10110");
  n->DivModPolynom(*Make("1"), &r);
  EXPECT_EQ(n->ToString(), "10110");
  EXPECT_TRUE(r.IsZero());
  n->DivModPolynom(*Make("1"), n.get());
  EXPECT_TRUE(n->IsZero());
  // By itself: quotient 1, remainder 0.
  n->FromString("10110");
  // The divisor is the dividend itself, and the quotient still comes out as 1.
  n->DivModPolynom(*n, &r);
  EXPECT_EQ(n->ToString(), "1");
  EXPECT_TRUE(r.IsZero());
}

TEST(BinaryPolynomTest, DivisionByZeroNamesTheDividend) {
  auto n = Make("10011");
  TBinaryPolynom r;
  try {
    n->DivModPolynom(TBinaryPolynom(), &r);
    FAIL();
  } catch (const EBinaryPolynom& e) {
    EXPECT_EQ(e.Message(), "Деление многочлена 10011 на ноль");
  }
  EXPECT_EQ(n->ToString(), "10011");
  EXPECT_THROW(n->Divide(TBinaryPolynom()), EBinaryPolynom);
}

// Polynomials are ordered by degree alone, except that zero comes before 1: two distinct
// polynomials of equal degree, such as 101 and 110, are neither less than the other.
TEST(BinaryPolynomTest, OrderByDegreeWithZeroBeforeOne) {
  struct Case {
    std::string a, b;
    bool less;
  };
  for (const Case& c : {Case{"0", "1", true}, {"1", "0", false}, {"11", "100", true}, {"101", "110", false},
                        {"110", "101", false}, {"0", "0", false}}) {
    SCOPED_TRACE(c.a + " < " + c.b);
    EXPECT_EQ(Make(c.a)->IsLessPolynom(*Make(c.b)), c.less);
  }
}

TEST(BinaryPolynomTest, FormalDerivative) {
  struct Case {
    std::string p, derivative;
  };
  // Terms of even power vanish and x^k becomes x^(k-1) for odd k: x^5 + x^2 + x gives x^4 + 1.
  for (const Case& c : {Case{"100110", "10001"}, {"100", "0"}, {"1", "0"}, {"11", "1"}, {"1011", "101"}}) {
    SCOPED_TRACE(c.p);
    auto p = Make(c.p);
    p->Derive();
    EXPECT_EQ(p->ToString(), c.derivative);
  }
  // Across a word boundary: (x^65 + x^64)' = x^64.
  auto p = Make("11" + std::string(64, '0'));
  p->Derive();
  EXPECT_EQ(p->ToString(), "1" + std::string(64, '0'));
}

TEST(BinaryPolynomTest, WordsInAndOut) {
  TBits w(15);
  w.SetBit(0, true);
  w.SetBit(14, true);
  TBinaryPolynom p;
  p.FromWord(w);
  EXPECT_EQ(p.ToString(), "100000000000001");
  TBits out(15);
  // Coefficient i goes to bit i of the word, counted from the low bit of Data()[0], so x^14 + 1 is
  // 0x4001.
  p.ToWord(out);
  EXPECT_EQ(out.ToString(), "100000000000001");
  EXPECT_EQ(out.Data()[0], 0x4001u);
  // A word longer than the polynomial's storage: the bits above it come out zero.
  TBits big(4000);
  // A nonzero filler in a high storage word, to show that ToWord clears it.
  big.Data()[100] = 0xDEADBEEF;
  p.ToWord(big);
  EXPECT_EQ(big.Data()[100], 0u);
  EXPECT_EQ(big.Data()[0], 0x4001u);
  TBits empty(70);
  p.FromWord(empty);
  EXPECT_TRUE(p.IsZero());
}

// The coefficients c0 to c31 are read as a 32-bit counter: x + 1 (3) steps to x^2 (4), and the
// degree grows with it.
TEST(BinaryPolynomTest, IncrementLowWordStepsThroughCandidates) {
  auto p = Make("11");
  IncrementLowWord(*p);
  EXPECT_EQ(p->ToString(), "100");
  EXPECT_EQ(p->Degree(), 2);
  IncrementLowWord(*p);
  EXPECT_EQ(p->ToString(), "101");
  TBinaryPolynom counter;
  for (uint32_t v = 1; v < 5000; ++v) {
    IncrementLowWord(counter);
    ASSERT_EQ(counter.ToString(), reference::WordText(v));
  }
  // All 32 low coefficients set is the top value of the counter, so one more step overflows.
  p->FromString(std::string(32, '1'));
  EXPECT_THROW(IncrementLowWord(*p), EIntOverflow);
  // Only c0 … c31 take part: x^40 + (2^32 - 2) steps to x^40 + (2^32 - 1).
  p->FromString("1" + std::string(8, '0') + std::string(31, '1') + "0");
  IncrementLowWord(*p);
  EXPECT_EQ(p->ToString(), "1" + std::string(8, '0') + std::string(32, '1'));
}

TEST(BinaryPolynomTest, InvertAndWrongOperands) {
  auto p = Make("101");
  try {
    p->Invert();
    FAIL();
  } catch (const EBinaryPolynom& e) {
    EXPECT_EQ(e.Message(), "Многочлен не имеет обратного");
  }
  // Binary operations given a polynomial over GF(2^m) refuse the cast, but IsEqual simply answers
  // false, and the target stays unchanged throughout.
  TGF2MPolynom other;
  EXPECT_THROW(p->Add(other), EInvalidCast);
  EXPECT_THROW(p->Subtract(other), EInvalidCast);
  EXPECT_THROW(p->Multiply(other), EInvalidCast);
  EXPECT_THROW(p->Divide(other), EInvalidCast);
  EXPECT_THROW(p->DivMod(*Make("11"), &other), EInvalidCast);
  EXPECT_THROW(p->IsLess(other), EInvalidCast);
  EXPECT_THROW(p->AssignTo(other), EInvalidCast);
  EXPECT_FALSE(p->IsEqual(other));
  EXPECT_EQ(p->ToString(), "101");
  EXPECT_THROW(p->Evaluate(*p, other), EAbstractError);
}

TEST(BinaryPolynomTest, ByteProductTable) {
  // ByteProduct is the carry-less product of two bytes: 0xFF squared keeps the even bits only,
  // giving 0x5555.
  EXPECT_EQ(ByteProduct(0xFF, 0xFF), 0x5555);
  EXPECT_EQ(ByteProduct(0x03, 0x03), 0x05);
  EXPECT_EQ(ByteProduct(0x80, 0x80), 0x4000);
  const TProductTable& table = ProductTable();
  // Steps of 7 and 5 check a sample of the 65,536 table entries against the direct product.
  for (size_t a = 0; a < 256; a += 7)
    for (size_t b = 0; b < 256; b += 5) EXPECT_EQ(table[a][b], ByteProduct(static_cast<uint8_t>(a), static_cast<uint8_t>(b)));
}

// The word-level product and division against the byte-table product and the step-by-step
// division, on random operands of many sizes.
TEST(BinaryPolynomTest, WordArithmeticMatchesTheStraightforwardForms) {
  std::mt19937 random(20261215);
  // The degrees lie on either side of the 32-, 64- and 128-bit boundaries, where the word-level
  // code changes blocks.
  const int degrees[] = {0, 1, 4, 7, 8, 15, 31, 63, 64, 65, 127, 128, 200, 511, 1000, 4000};
  for (int round = 0; round < 400; ++round) {
    const int da = degrees[random() % std::size(degrees)];
    const int db = degrees[random() % std::size(degrees)];
    const std::string ta = reference::RandomText(random, da), tb = reference::RandomText(random, db);
    SCOPED_TRACE(ta + " / " + tb);
    const reference::TBytes a = reference::FromText(ta), b = reference::FromText(tb);

    auto product = Make(ta);
    product->MultiplyPolynom(*Make(tb));
    ASSERT_EQ(product->ToString(), reference::ToText(reference::Multiply(a, b)));

    reference::TBytes q, r;
    reference::DivMod(a, b, q, r);
    auto n = Make(ta);
    TBinaryPolynom remainder;
    n->DivModPolynom(*Make(tb), &remainder);
    ASSERT_EQ(n->ToString(), reference::ToText(q));
    ASSERT_EQ(remainder.ToString(), reference::ToText(r));
    n->FromString(ta);
    // The same division repeated with the dividend as its own remainder target, which must match
    // the reference remainder.
    n->DivModPolynom(*Make(tb), n.get());
    ASSERT_EQ(n->ToString(), reference::ToText(r));

    auto sum = Make(ta);
    sum->AddPolynom(*Make(tb));
    reference::TBytes s = a;
    reference::AddTo(s, b);
    ASSERT_EQ(sum->ToString(), reference::ToText(s));
  }
}

TEST(FieldItemTest, PowerByRepeatedProducts) {
  TBinaryPolynom zero;
  // Any element to the power 0 is 1, zero included.
  zero.Power(0);
  EXPECT_EQ(zero.ToString(), "1");
  auto x = Make("10");
  x->Power(3);
  EXPECT_EQ(x->ToString(), "1000");
  auto p = Make("1101");
  p->Power(1);
  EXPECT_EQ(p->ToString(), "1101");
  // (x^3 + x^2 + 1)^2 = x^6 + x^4 + 1: the cross terms cancel.
  p->Power(2);
  EXPECT_EQ(p->ToString(), "1010001");
}

TEST(FieldItemTest, GreatestCommonDivisor) {
  struct Case {
    std::string a, b, gcd;
  };
  for (const Case& c : {Case{"110", "11", "11"}, {"11", "110", "11"}, {"1011", "101", "1"}, {"0", "1011", "1011"},
                        {"1011", "0", "1011"}, {"1111", "101", "101"}}) {
    SCOPED_TRACE(c.a + ", " + c.b);
    auto a = Make(c.a), b = Make(c.b);
    TBinaryPolynom g;
    a->Gcd(*b, g);
    EXPECT_EQ(g.ToString(), c.gcd);
    EXPECT_EQ(a->ToString(), c.a);
    EXPECT_EQ(b->ToString(), c.b);
  }
}

TEST(FieldItemTest, AssignCloneAndAbstractOperations) {
  auto p = Make("1011");
  p->Assign(*p);
  EXPECT_EQ(p->ToString(), "1011");
  std::unique_ptr<TFieldItem> clone = p->Clone();
  EXPECT_NE(dynamic_cast<TBinaryPolynom*>(clone.get()), nullptr);
  EXPECT_TRUE(clone->IsEqual(*p));
  // The clone has storage of its own, so clearing the source leaves it at 1011.
  p->SetZero();
  EXPECT_EQ(clone->ToString(), "1011");
  TGF2MPolynom g;
  EXPECT_THROW(g.Divide(g), EAbstractError);
  EXPECT_THROW(g.DivMod(g, nullptr), EAbstractError);
  EXPECT_THROW(g.FromString("1"), EAbstractError);
  EXPECT_THROW(g.Invert(), EAbstractError);
  EXPECT_THROW(g.IsLess(g), EAbstractError);
  EXPECT_THROW(g.HasRepeatedFactors(), EAbstractError);
  EXPECT_THROW(g.IsIrreducible(), EAbstractError);
}
