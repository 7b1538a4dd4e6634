#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>

#include "algebra/GF2MPolynom.h"
#include "algebra/PolynomReference.h"

namespace {

// Polynomials over GF(16) with f = x^4 + x + 1 and alpha = x.
class GF16PolynomTest : public ::testing::Test {
protected:
  GF16PolynomTest() {
    F.FromString("10011");
    TGF2Item alpha(&F);
    alpha.FromString("10");
    Powers = std::make_unique<TGF2ItemTable>(16, F);
    Powers->FillPowers(alpha);
  }

  // Coefficients highest first, each the text of an element.
  std::unique_ptr<TGF2MPolynom> Make(std::initializer_list<std::string> coefficients) {
    auto p = std::make_unique<TGF2MPolynom>(&F);
    p->SetDegree(static_cast<int32_t>(coefficients.size()) - 1);
    int32_t i = p->Degree();
    for (const std::string& c : coefficients) p->Coefficient(i--).FromString(c);
    return p;
  }

  std::string Power(int j) const { return Powers->Items(j).ToString(); }
  // x + alpha^j.
  std::unique_ptr<TGF2MPolynom> Factor(int j) { return Make({"1", Power(j)}); }

  TBinaryPolynom F;
  std::unique_ptr<TGF2ItemTable> Powers;
};

}  // namespace

TEST_F(GF16PolynomTest, TextForm) {
  EXPECT_EQ(TGF2MPolynom(&F).ToString(), "[0]");
  EXPECT_EQ(Make({"1", Power(4), "1"})->ToString(), "[1][11][1]");
}

TEST_F(GF16PolynomTest, ProductOfTwoFactors) {
  auto p = Factor(1);
  p->MultiplyPolynom(*Factor(2));
  EXPECT_EQ(p->ToString(), "[1][110][1000]");
  EXPECT_EQ(p->Degree(), 2);
}

TEST_F(GF16PolynomTest, MinimalPolynomialOfAlphaIsTheFieldPolynomial) {
  auto m = Factor(1);
  for (int j : {2, 4, 8}) m->Multiply(*Factor(j));
  EXPECT_EQ(m->ToString(), "[1][0][0][1][1]");
  TBinaryPolynom binary;
  m->ToBinary(binary);
  EXPECT_EQ(binary.ToString(), "10011");
  // AssignTo a binary polynomial converts the same way.
  TBinaryPolynom assigned;
  assigned.Assign(*m);
  EXPECT_EQ(assigned.ToString(), "10011");
  // The minimal polynomial of alpha^3: (x + a^3)(x + a^6)(x + a^12)(x + a^9) = x^4 + x^3 + x^2 + x + 1.
  auto m3 = Factor(3);
  for (int j : {6, 12, 9}) m3->MultiplyPolynom(*Factor(j));
  m3->ToBinary(binary);
  EXPECT_EQ(binary.ToString(), "11111");
}

TEST_F(GF16PolynomTest, SquaringAndProductsByOneAndZero) {
  auto p = Factor(1);
  p->MultiplyPolynom(*p);
  EXPECT_EQ(p->ToString(), "[1][0][100]");  // x^2 + alpha^2
  auto q = Make({"11", "1", "101"});
  auto one = Make({"1"});
  q->MultiplyPolynom(*one);
  EXPECT_EQ(q->ToString(), "[11][1][101]");
  one->MultiplyPolynom(*q);
  EXPECT_EQ(one->ToString(), "[11][1][101]");
  q->MultiplyPolynom(TGF2MPolynom(&F));
  EXPECT_TRUE(q->IsZero());
  EXPECT_EQ(q->ToString(), "[0]");
  // No trimming: a zero leading coefficient survives a product.
  auto lead = Make({"0", "1"});
  lead->MultiplyPolynom(*Make({"1", "1"}));
  EXPECT_EQ(lead->ToString(), "[0][1][1]");
}

TEST_F(GF16PolynomTest, AdditionTrims) {
  auto p = Make({"1", "0", "1"});
  p->AddPolynom(*Make({"1", "1", "0"}));
  EXPECT_EQ(p->ToString(), "[1][1]");
  EXPECT_EQ(p->Degree(), 1);
  p->AddPolynom(*p);
  EXPECT_EQ(p->ToString(), "[0]");
  EXPECT_TRUE(p->IsZero());
  EXPECT_EQ(p->Degree(), 0);
  auto zero = std::make_unique<TGF2MPolynom>();
  zero->Add(*Make({"11", "1"}));
  EXPECT_EQ(zero->ToString(), "[11][1]");
  EXPECT_EQ(zero->Modulus(), &F);
  zero->Subtract(*Make({"11", "1"}));
  EXPECT_TRUE(zero->IsZero());
}

TEST_F(GF16PolynomTest, DegreeAndCoefficients) {
  TGF2MPolynom p(&F);
  p.SetDegree(3);
  EXPECT_EQ(p.ToString(), "[0][0][0][0]");
  EXPECT_FALSE(p.IsZero());
  EXPECT_EQ(p.Coefficient(3).Modulus(), &F);
  EXPECT_THROW(p.Coefficient(-1), ERangeError);
  try {
    p.Coefficient(4);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (4)");
  }
  p.Coefficient(3).FromString("11");
  p.SetDegree(1);
  p.SetDegree(3);  // coefficients that come back are new zero elements
  EXPECT_EQ(p.ToString(), "[0][0][0][0]");
  p.Coefficient(2).FromString("1");
  p.Trim();
  EXPECT_EQ(p.ToString(), "[1][0][0]");
  p.SetOne();
  EXPECT_TRUE(p.IsOne());
}

TEST_F(GF16PolynomTest, Evaluation) {
  TGF2Item result(&F);
  Make({"1", "1", "1"})->Evaluate(Powers->Items(1), result);
  EXPECT_EQ(result.ToString(), "111");
  TGF2MPolynom(&F).Evaluate(Powers->Items(1), result);
  EXPECT_TRUE(result.IsZero());
  // (x + a)(x + a^2) vanishes at a and a^2 only.
  auto p = Factor(1);
  p->MultiplyPolynom(*Factor(2));
  for (int i = 0; i < 15; ++i) {
    p->Evaluate(Powers->Items(i), result);
    EXPECT_EQ(result.IsZero(), i == 1 || i == 2) << i;
  }
  TBinaryPolynom plain;
  try {
    p->Evaluate(plain, result);
    FAIL();
  } catch (const EPolynom& e) {
    EXPECT_EQ(e.Message(), "Неверный класс параметров метода");
  }
  EXPECT_THROW(p->Evaluate(Powers->Items(1), plain), EPolynom);
}

TEST_F(GF16PolynomTest, CopiesAndWrongOperands) {
  auto p = Make({"11", "1"});
  TGF2MPolynom copy;
  copy.Assign(*p);
  EXPECT_EQ(copy.ToString(), "[11][1]");
  EXPECT_EQ(copy.Modulus(), &F);
  EXPECT_TRUE(copy.IsEqual(*p));
  copy.Coefficient(0).SetZero();
  EXPECT_FALSE(copy.IsEqualPolynom(*p));
  EXPECT_EQ(p->ToString(), "[11][1]");
  TBinaryPolynom binary;
  binary.FromString("101");
  EXPECT_THROW(p->Add(binary), EInvalidCast);
  EXPECT_THROW(p->Multiply(binary), EInvalidCast);
  EXPECT_THROW(p->IsEqual(binary), EInvalidCast);
  EXPECT_THROW(p->Subtract(binary), EInvalidCast);
  EXPECT_EQ(p->ToString(), "[11][1]");
  // Into an item of an unrelated kind nothing happens.
  TGF2MPolynom other(&F);
  p->AssignTo(other);
  EXPECT_EQ(other.ToString(), "[11][1]");
  std::unique_ptr<TFieldItem> clone = p->Clone();
  EXPECT_TRUE(clone->IsEqual(*p));
  p->Power(2);
  EXPECT_EQ(p->ToString(), "[101][0][1]");  // (a^4 x + 1)^2 = a^8 x^2 + 1
}

// Each thread has scratch objects of its own: products in two threads at once do not clash.
TEST_F(GF16PolynomTest, ThreadsKeepSeparateScratchObjects) {
  auto expected = Factor(1);
  for (int j : {2, 4, 8}) expected->MultiplyPolynom(*Factor(j));
  auto work = [this, &expected](bool& same) {
    same = true;
    for (int round = 0; round < 2000; ++round) {
      auto m = Factor(1);
      for (int j : {2, 4, 8}) m->MultiplyPolynom(*Factor(j));
      TBinaryPolynom n, r;
      n.FromString("1000000000000001");
      n.DivModPolynom(F, &r);
      same = same && m->IsEqualPolynom(*expected) && r.IsZero() && n.ToString() == "100110101111";
    }
  };
  bool first = false, second = false;
  std::thread other(work, std::ref(second));
  work(first);
  other.join();
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
}

// Evaluation on plain values against Horner's rule written with element products and sums, in
// fields of every size up to m = 15 and one above; coefficients refer to an equal copy of the
// field polynomial, whose reference the result takes as the element form gives it.
TEST(GF2MPolynomEvaluateTest, MatchesHornerOnElements) {
  std::mt19937 random(7);
  const char* fields[] = {"111", "1011", "10011", "100101", "1000011", "10001001", "100011101",
                          "1000010001", "10000001001", "100000000101", "1000001010011", "10000000011011",
                          "100000000101011", "1000000000000011", "10000000000101101", "100000000000001001"};
  for (const char* text : fields) {
    SCOPED_TRACE(text);
    TBinaryPolynom f, copy;
    f.FromString(text);
    copy.FromString(text);
    const auto m = static_cast<uint32_t>(f.Degree());
    for (int round = 0; round < 50; ++round) {
      TGF2MPolynom p(&f);
      p.SetDegree(static_cast<int32_t>(random() % 20));
      for (int32_t i = 0; i <= p.Degree(); ++i) {
        if (random() % 3 == 0) continue;  // zero coefficients, the leading one too
        p.Coefficient(i).FromString(reference::RandomText(random, static_cast<int>(random() % m)));
        p.Coefficient(i).SetModulus(&copy);
      }
      TGF2Item x(&f), expected(&f), result;
      x.FromString(reference::RandomText(random, static_cast<int>(random() % m)));
      const TBinaryPolynom* expectedModulus = &f;
      for (int32_t k = p.Degree(); k >= 0; --k) {
        expected.MultiplyPolynom(x);
        if (expected.IsZero() && !p.Coefficient(k).IsZero()) expectedModulus = &copy;
        expected.AddPolynom(p.Coefficient(k));
      }
      p.Evaluate(x, result);
      ASSERT_EQ(result.ToString(), expected.ToString()) << p.ToString() << " at " << x.ToString();
      if (p.Degree() > 0) {
        ASSERT_EQ(result.Modulus(), expectedModulus);
      }
    }
  }
}
