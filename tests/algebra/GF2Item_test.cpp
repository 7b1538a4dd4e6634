#include <gtest/gtest.h>

#include <random>
#include <string>

#include "algebra/GF2Item.h"
#include "algebra/PolynomReference.h"

namespace {

// GF(16) with f = x^4 + x + 1 and alpha = x.
class GF16Test : public ::testing::Test {
protected:
  GF16Test() : Alpha(&F) {
    F.FromString("10011");
    Alpha.FromString("10");
  }

  std::unique_ptr<TGF2Item> Element(const std::string& text) {
    auto e = TGF2Item::CreateInField(&F);
    e->FromString(text);
    return e;
  }

  TBinaryPolynom F;
  TGF2Item Alpha;
};

}  // namespace

TEST_F(GF16Test, ProductsAreReduced) {
  auto e = Element("1000");
  e->MultiplyPolynom(Alpha);
  EXPECT_EQ(e->ToString(), "11");
  e->Multiply(*Element("0"));
  EXPECT_TRUE(e->IsZero());
  // Unreduced operands go the long way and still come out reduced: x^5 · x = x^6 = x^3 + x^2.
  auto big = Element("100000");
  big->MultiplyPolynom(Alpha);
  EXPECT_EQ(big->ToString(), "1100");
}

TEST_F(GF16Test, PowerReducesTheExponent) {
  auto e = Element("10");
  e->Power(15);
  EXPECT_EQ(e->ToString(), "1");
  e->FromString("10");
  e->Power(16);
  EXPECT_EQ(e->ToString(), "10");
  e->SetZero();
  e->Power(15);
  EXPECT_EQ(e->ToString(), "1");
  e->SetZero();
  e->Power(3);
  EXPECT_TRUE(e->IsZero());
  e->FromString("10");
  e->Power(0xFFFFFFFFu);  // 2^32 - 1 = 0 mod 15
  EXPECT_EQ(e->ToString(), "1");
}

TEST_F(GF16Test, PowerTableAndInverses) {
  TGF2ItemTable table(16, F);
  table.FillPowers(Alpha);
  EXPECT_EQ(table.Items(0).ToString(), "1");
  EXPECT_EQ(table.Items(4).ToString(), "11");
  EXPECT_EQ(table.Items(7).ToString(), "1011");
  EXPECT_EQ(table.Items(14).ToString(), "1001");
  EXPECT_EQ(table.Items(15).ToString(), "1");
  EXPECT_EQ(table.Items(3).Modulus(), &F);  // each item takes alpha's field polynomial
  EXPECT_NE(&table.Modulus(), &F);
  EXPECT_TRUE(table.Modulus().IsEqualPolynom(F));

  auto e = Element("11");
  InverseByTable(*e, table);
  EXPECT_EQ(e->ToString(), "1110");
  e->FromString("1");
  InverseByTable(*e, table);
  EXPECT_EQ(e->ToString(), "1");
  e->SetZero();
  InverseByTable(*e, table);
  EXPECT_TRUE(e->IsZero());
  // e · e^(-1) = 1 for every nonzero element.
  for (int i = 1; i < 15; ++i) {
    auto inverse = Element(table.Items(i).ToString());
    InverseByTable(*inverse, table);
    inverse->MultiplyPolynom(table.Items(i));
    EXPECT_TRUE(inverse->IsOne()) << i;
  }
}

TEST_F(GF16Test, TableSizeAndIndexChecks) {
  TGF2ItemTable table(2, F);
  EXPECT_EQ(table.Items(1).Modulus(), &table.Modulus());
  try {
    table.Resize(0);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Недопустимое значение размерности матрицы");
  }
  EXPECT_EQ(table.Count(), 0);
  EXPECT_THROW(table.Items(0), EAccessViolation);
}

TEST_F(GF16Test, InvertIsNotImplemented) {
  try {
    Alpha.Invert();
    FAIL();
  } catch (const EBinaryPolynom& e) {
    EXPECT_EQ(e.Message(), "Метод не реализован");
  }
}

TEST_F(GF16Test, AssignCarriesTheFieldPolynomial) {
  TGF2Item empty;
  EXPECT_EQ(empty.Modulus(), nullptr);
  empty.Assign(Alpha);
  EXPECT_EQ(empty.ToString(), "10");
  EXPECT_EQ(empty.Modulus(), &F);
  auto made = TGF2Item::CreateFrom(*Element("1101"));
  EXPECT_EQ(made->ToString(), "1101");
  EXPECT_EQ(made->Modulus(), &F);
  std::unique_ptr<TFieldItem> clone = Alpha.Clone();
  EXPECT_EQ(dynamic_cast<TGF2Item&>(*clone).Modulus(), &F);
  // Values compare, field polynomials do not.
  TBinaryPolynom other;
  other.FromString("10011");
  TGF2Item elsewhere(&other);
  elsewhere.FromString("10");
  EXPECT_TRUE(elsewhere.IsEqual(Alpha));
  // Into a plain polynomial the value goes as it is, and the element reduces itself.
  auto unreduced = Element("100000");
  TBinaryPolynom plain;
  plain.Assign(*unreduced);
  EXPECT_EQ(plain.ToString(), "100000");
  EXPECT_EQ(unreduced->ToString(), "110");
}

TEST_F(GF16Test, ElementWithoutFieldPolynomialCannotMultiply) {
  TGF2Item loose;
  loose.FromString("11");
  EXPECT_THROW(loose.MultiplyPolynom(Alpha), EAccessViolation);
  EXPECT_THROW(loose.Power(2), EAccessViolation);
  EXPECT_EQ(loose.ToString(), "11");
}

TEST_F(GF16Test, EvaluateAtAPoint) {
  TGF2Item result(&F);
  F.EvaluateAt(Alpha, result);
  EXPECT_TRUE(result.IsZero());
  Element("11")->EvaluateAt(Alpha, result);
  EXPECT_EQ(result.ToString(), "11");
  TBinaryPolynom one, zero;
  one.SetOne();
  one.EvaluateAt(Alpha, result);
  EXPECT_TRUE(result.IsOne());
  zero.EvaluateAt(Alpha, result);
  EXPECT_TRUE(result.IsZero());
  // A result element takes the point's field polynomial.
  TGF2Item loose;
  Element("111")->EvaluateAt(Alpha, loose);
  EXPECT_EQ(loose.ToString(), "111");
  EXPECT_EQ(loose.Modulus(), &F);
  // x^15 + 1 vanishes at every nonzero element.
  auto p = Element("1" + std::string(14, '0') + "1");
  for (int v = 1; v < 16; ++v) {
    auto point = Element(reference::WordText(static_cast<uint32_t>(v)));
    p->EvaluateAt(*point, result);
    EXPECT_TRUE(result.IsZero()) << v;
  }
}

// The table-driven products, powers and evaluations against a product followed by a division,
// repeated multiplication and Horner's rule on such products, in random fields with m <= 15 and
// in a few larger ones.
TEST(GF2ItemFastPathTest, MatchesTheStraightforwardForms) {
  std::mt19937 random(42);
  for (int m = 1; m <= 20; ++m) {
    SCOPED_TRACE(m);
    const std::string fText = reference::RandomText(random, m);  // any modulus: the ring GF(2)[x]/(f)
    TBinaryPolynom f;
    f.FromString(fText);
    const reference::TBytes fBytes = reference::FromText(fText);
    for (int round = 0; round < 200; ++round) {
      const std::string a = reference::RandomText(random, static_cast<int>(random() % static_cast<uint32_t>(m)));
      const std::string b = reference::RandomText(random, static_cast<int>(random() % static_cast<uint32_t>(m)));
      TGF2Item x(&f), y(&f);
      x.FromString(random() % 8 == 0 ? "0" : a);
      y.FromString(b);
      const std::string expected =
          reference::ToText(reference::FieldMultiply(reference::FromText(x.ToString()), reference::FromText(b), fBytes));
      x.MultiplyPolynom(y);
      ASSERT_EQ(x.ToString(), expected) << a << " * " << b << " mod " << fText;

      const auto n = static_cast<uint32_t>(random() % 70);
      TGF2Item power(&f);
      power.FromString(a);
      TGF2Item slow(&f);
      slow.FromString(a);
      const uint64_t order = (uint64_t{1} << m) - 1;
      const uint32_t reduced = static_cast<uint32_t>(n % order);
      slow.TFieldItem::Power(reduced);
      power.Power(n);
      ASSERT_EQ(power.ToString(), slow.ToString()) << a << " ^ " << n << " mod " << fText;
    }
    for (int degree : {1, 9, 255, 256, 1000, 4999}) {
      const std::string p = reference::RandomText(random, degree);
      const std::string point = reference::RandomText(random, static_cast<int>(random() % static_cast<uint32_t>(m)));
      TBinaryPolynom poly;
      poly.FromString(p);
      TGF2Item x(&f), result(&f);
      x.FromString(point);
      poly.EvaluateAt(x, result);
      ASSERT_EQ(result.ToString(),
                reference::ToText(reference::EvaluateAt(reference::FromText(p), reference::FromText(point), fBytes)))
          << "degree " << degree << " at " << point << " mod " << fText;
    }
  }
}

// Storage follows the degree: an element of GF(2^15) keeps its value inside the object, so the
// table of all 32,768 powers of a code with m = 15 stays a few megabytes.
TEST(GF2ItemTableTest, PowerTableOfGF32768StaysSmall) {
  EXPECT_LE(sizeof(TGF2Item), 96u);
  TBinaryPolynom f;
  f.FromString("1000000000000011");
  TGF2Item alpha(&f);
  alpha.FromString("10");
  TGF2ItemTable table(32768, f);
  table.FillPowers(alpha);
  EXPECT_TRUE(table.Items(32767).IsOne());
  for (int i = 1; i < 32767; ++i) ASSERT_FALSE(table.Items(i).IsOne()) << i;  // x is primitive
  const auto* item = reinterpret_cast<const char*>(&table.Items(20000));
  const auto* limbs = reinterpret_cast<const char*>(table.Items(20000).Limbs());
  EXPECT_TRUE(limbs >= item && limbs < item + sizeof(TGF2Item));
}
