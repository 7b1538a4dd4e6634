/*
 * Polynomials over GF(2^m) keep their coefficients as owned TGF2Item objects in FCoeffs, with
 * entries above the degree kept as spare zero elements. All coefficients share one unowned field
 * polynomial pointer, which SetModulus passes down to every live coefficient. Changes to the live
 * range go through SetDegree, and AddPolynom trims afterwards. Multiplication and evaluation work
 * in the calling thread's scratch objects and copy the result out with Assign. Evaluation first
 * tries plain table arithmetic for small fields, otherwise Horner's rule on element objects.
 */
#include "algebra/GF2MPolynom.h"

#include "algebra/PolynomInternal.h"

using namespace polynom_internal;

// ---------------------------------------------------------------------------------------------
// TGF2MPolynom

TGF2MPolynom::TGF2MPolynom() { SetDegree(0); }
TGF2MPolynom::TGF2MPolynom(const TBinaryPolynom* modulus) : FModulus(modulus) { SetDegree(0); }
TGF2MPolynom::~TGF2MPolynom() = default;

// Any other destination type is left untouched, without an error.
void TGF2MPolynom::AssignTo(TFieldItem& dest) const {
  if (auto* polynom = dynamic_cast<TGF2MPolynom*>(&dest))
    CopyTo(*polynom);
  else if (auto* binary = dynamic_cast<TBinaryPolynom*>(&dest))
    ToBinary(*binary);
}

std::string TGF2MPolynom::ToString() const {
  std::string text;
  // Coefficients run from the highest power down, e.g. degree 1 gives "[c1][c0]".
  for (int32_t i = FDegree; i >= 0; --i) text += "[" + FCoeffs[static_cast<size_t>(i)]->ToString() + "]";
  return text;
}

std::unique_ptr<TFieldItem> TGF2MPolynom::CreateEmpty() const { return std::make_unique<TGF2MPolynom>(); }
void TGF2MPolynom::Add(const TFieldItem& item) { AddPolynom(CheckedCast<TGF2MPolynom>(item)); }
bool TGF2MPolynom::IsEqual(const TFieldItem& item) const { return IsEqualPolynom(CheckedCast<TGF2MPolynom>(item)); }
// Zero and one are recognised only at degree 0; an untrimmed polynomial whose live coefficients
// are all zero is not IsZero.
bool TGF2MPolynom::IsOne() const { return FDegree == 0 && FCoeffs[0]->IsOne(); }

void TGF2MPolynom::SetOne() {
  SetDegree(0);
  FCoeffs[0]->SetOne();
}

void TGF2MPolynom::SetZero() {
  SetDegree(0);
  FCoeffs[0]->SetZero();
}

void TGF2MPolynom::Multiply(const TFieldItem& item) { MultiplyPolynom(CheckedCast<TGF2MPolynom>(item)); }
// In characteristic 2, -a = a, so negation does nothing and subtraction is addition.
void TGF2MPolynom::Negate() {}
void TGF2MPolynom::Subtract(const TFieldItem& item) { Add(item); }
bool TGF2MPolynom::IsZero() const { return FDegree == 0 && FCoeffs[0]->IsZero(); }

void TGF2MPolynom::SetDegree(int32_t n) {
  if (n < 0) throw ERangeError();
  const auto live = static_cast<size_t>(n) + 1;
  // Coefficients dropped now stay as spares; a spare coming back is a new zero element of the field.
  const size_t oldLive = FCoeffs.empty() ? 0 : static_cast<size_t>(FDegree) + 1;
  // Example: degree 1 with three entries raised to 3: spare entry 2 is reset to zero in the
  // current field, and entry 3 is appended.
  for (size_t i = oldLive; i < live && i < FCoeffs.size(); ++i) {
    FCoeffs[i]->SetZero();
    FCoeffs[i]->SetModulus(FModulus);
  }
  while (FCoeffs.size() < live) FCoeffs.push_back(TGF2Item::CreateInField(FModulus));
  FDegree = n;
}

const TGF2Item& TGF2MPolynom::CheckedCoefficient(int32_t i) const {
  if (i < 0) throw ERangeError();
  // A negative index and an index above the degree raise different exceptions.
  if (i > FDegree) throw EListError(Format(SListIndexError, i));
  return *FCoeffs[static_cast<size_t>(i)];
}

TGF2Item& TGF2MPolynom::Coefficient(int32_t i) { return const_cast<TGF2Item&>(CheckedCoefficient(i)); }
const TGF2Item& TGF2MPolynom::Coefficient(int32_t i) const { return CheckedCoefficient(i); }

void TGF2MPolynom::AddPolynom(const TGF2MPolynom& p) {
  if (p.IsZero()) return;
  if (IsZero()) {
    Assign(p);
    return;
  }
  // The degree is raised first so every coefficient of p has a slot. The sum can cancel the top,
  // e.g. (x + 1) + x = 1, hence Trim.
  SetDegree(std::max(FDegree, p.FDegree));
  for (int32_t i = 0; i <= p.FDegree; ++i) FCoeffs[static_cast<size_t>(i)]->AddPolynom(*p.FCoeffs[static_cast<size_t>(i)]);
  Trim();
}

bool TGF2MPolynom::IsEqualPolynom(const TGF2MPolynom& p) const {
  if (FDegree != p.FDegree) return false;
  for (int32_t i = 0; i <= FDegree; ++i)
    if (!FCoeffs[static_cast<size_t>(i)]->IsEqualPolynom(*p.FCoeffs[static_cast<size_t>(i)])) return false;
  return true;
}

void TGF2MPolynom::MultiplyPolynom(const TGF2MPolynom& p) {
  if (p.IsZero()) {
    SetZero();
    return;
  }
  if (IsZero() || p.IsOne()) return;
  if (IsOne()) {
    Assign(p);
    return;
  }
  // The accumulator and term are this thread's scratch objects, set to this polynomial's field
  // before use.
  TScratch& scratch = Scratch();
  TGF2MPolynom& product = scratch.Product;
  TGF2Item& term = scratch.Item;
  product.SetModulus(FModulus);
  term.SetModulus(FModulus);
  product.SetZero();
  product.SetDegree(FDegree + p.FDegree);
  // Coefficient i + j collects every product c_i·d_j.
  for (int32_t i = 0; i <= FDegree; ++i) {
    for (int32_t j = 0; j <= p.FDegree; ++j) {
      term.Assign(*FCoeffs[static_cast<size_t>(i)]);
      term.MultiplyPolynom(*p.FCoeffs[static_cast<size_t>(j)]);
      product.FCoeffs[static_cast<size_t>(i + j)]->AddPolynom(term);
    }
  }
  Assign(product);
}

void TGF2MPolynom::Evaluate(const TFieldItem& x, TFieldItem& result) const {
  const auto* point = dynamic_cast<const TGF2Item*>(&x);
  if (point == nullptr || dynamic_cast<TGF2Item*>(&result) == nullptr) throw EPolynom(SInvalidParameterClass);
  if (FDegree == 0) {
    // A constant has its coefficient as its value at any point.
    result.Assign(*FCoeffs[0]);
    return;
  }
  if (EvaluateInSmallField(*point, result)) return;
  TGF2Item& value = Scratch().Item;
  value.SetModulus(FModulus);
  value.SetZero();
  // Starting from zero, each step is value := value·x + c_k.
  for (int32_t k = FDegree; k >= 0; --k) {
    value.Multiply(*point);
    value.AddPolynom(*FCoeffs[static_cast<size_t>(k)]);
  }
  result.Assign(value);
}

bool TGF2MPolynom::EvaluateInSmallField(const TGF2Item& x, TFieldItem& result) const {
  // Horner's rule on the values themselves, when the point and every coefficient are reduced
  // elements of one field with m <= 15. The running value of the element form takes a
  // coefficient's field polynomial whenever it is zero and a nonzero coefficient is added to it
  // (by Assign); that reference is followed here too, so the result refers to the same one.
  if (FModulus == nullptr || !TGFTables::ReductionApplies(FModulus)) return false;
  const int32_t m = FModulus->Degree();
  // Any unreduced operand, or a coefficient of another field per SameSmallField, sends evaluation
  // to the general path.
  if (x.FDegree >= m) return false;
  for (int32_t k = 0; k <= FDegree; ++k) {
    const TGF2Item& c = *FCoeffs[static_cast<size_t>(k)];
    if (c.FDegree >= m || !SameSmallField(FModulus, c.Modulus())) return false;
  }
  const TGFTables& field = SmallField(FModulus);
  const uint32_t point = SmallValue(x);
  const TBinaryPolynom* modulus = FModulus;
  uint32_t acc = 0;
  for (int32_t k = FDegree; k >= 0; --k) {
    const TGF2Item& c = *FCoeffs[static_cast<size_t>(k)];
    const uint32_t coefficient = SmallValue(c);
    acc = field.Multiply(acc, point);
    if (coefficient != 0 && acc == 0) modulus = c.Modulus();
    acc ^= coefficient;
  }
  // The field pointer is set last, from the tracking above.
  TGF2Item& value = Scratch().Item;
  value.SetZero();
  value.SetSmallValue(acc);
  value.SetModulus(modulus);
  result.Assign(value);
  return true;
}

// Example: coefficients [a][0][1] with a nonzero give 101.
void TGF2MPolynom::ToBinary(TBinaryPolynom& dest) const {
  dest.SetDegree(FDegree);
  dest.SetZero();
  for (int32_t i = 0; i <= FDegree; ++i)
    if (!FCoeffs[static_cast<size_t>(i)]->IsZero()) dest.SetCoefficient(static_cast<uint32_t>(i), true);
}

void TGF2MPolynom::CopyTo(TGF2MPolynom& dest) const {
  if (&dest == this) return;
  // The field pointer goes over before SetDegree, so coefficients it appends or revives are made
  // in this field.
  dest.FModulus = FModulus;
  dest.SetDegree(FDegree);
  for (int32_t i = 0; i <= FDegree; ++i) dest.FCoeffs[static_cast<size_t>(i)]->Assign(*FCoeffs[static_cast<size_t>(i)]);
}

void TGF2MPolynom::Trim() {
  int32_t top = FDegree;
  while (top > 0 && FCoeffs[static_cast<size_t>(top)]->IsZero()) --top;
  SetDegree(top);
}

void TGF2MPolynom::SetModulus(const TBinaryPolynom* modulus) {
  FModulus = modulus;
  // Only live coefficients are updated; spares take the pointer when SetDegree brings them back.
  for (int32_t i = 0; i <= FDegree; ++i) FCoeffs[static_cast<size_t>(i)]->SetModulus(modulus);
}
