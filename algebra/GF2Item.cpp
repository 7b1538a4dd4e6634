/*
 * Field elements hold a binary polynomial value plus a pointer, not owned, to the field polynomial
 * f. Products, powers and evaluation use the small-field tables when
 * TGFTables::ReductionApplies(f) and the operands are already reduced (degree below m). Otherwise
 * they fall back to the full binary product followed by DivModPolynom. TGF2ItemTable owns its copy
 * of f and creates each item referring to it. FillPowers fills it with successive powers, which
 * InverseByTable searches one item at a time.
 */
#include "algebra/GF2Item.h"

#include "algebra/PolynomInternal.h"

using namespace polynom_internal;

// ---------------------------------------------------------------------------------------------
// TGF2Item

TGF2Item::TGF2Item() = default;
TGF2Item::TGF2Item(const TBinaryPolynom* modulus) : FModulus(modulus) {}

std::unique_ptr<TGF2Item> TGF2Item::CreateInField(const TBinaryPolynom* modulus) {
  return std::make_unique<TGF2Item>(modulus);
}

// The new element starts without a field polynomial and gets one only if item is itself an
// element, as AssignTo below shows.
std::unique_ptr<TGF2Item> TGF2Item::CreateFrom(const TFieldItem& item) {
  auto element = std::make_unique<TGF2Item>();
  element->Assign(item);
  return element;
}

const TBinaryPolynom& TGF2Item::CheckedModulus() const {
  // Every operation that needs f comes through here, so a default-constructed element fails with
  // EAccessViolation before any null dereference.
  if (FModulus == nullptr) throw EAccessViolation(SAccessViolation);
  return *FModulus;
}

void TGF2Item::AssignTo(TFieldItem& dest) const {
  TBinaryPolynom::AssignTo(dest);
  // The value is copied first; an element destination then shares this element's field polynomial
  // pointer, even a null one.
  if (auto* element = dynamic_cast<TGF2Item*>(&dest)) {
    element->FModulus = FModulus;
  } else if (FModulus != nullptr && FDegree >= FModulus->Degree()) {
    // Reducing changes the representation only, not the element's value.
    auto* self = const_cast<TGF2Item*>(this);
    self->DivModPolynom(*FModulus, self);
  }
}

std::unique_ptr<TFieldItem> TGF2Item::CreateEmpty() const { return std::make_unique<TGF2Item>(); }

void TGF2Item::Power(uint32_t n) {
  // Example with m = 4: the group order is 15, so n = 17 becomes 2 and n = 15 becomes 0; the
  // 64-bit shift lets m = 32 work without overflow.
  const int32_t m = CheckedModulus().Degree();
  // The multiplicative group has order 2^m - 1 (for m >= 1).
  if (m >= 1 && m <= 32) n = static_cast<uint32_t>(uint64_t{n} % ((uint64_t{1} << m) - 1));
  // The table path needs a reduced element and n of at least 2; any other case goes to the generic
  // TFieldItem::Power.
  if (n >= 2 && TGFTables::ReductionApplies(FModulus) && FDegree < m) {
    // Square and multiply: the same element as n - 1 multiplications.
    const TGFTables& field = SmallField(FModulus);
    uint32_t base = SmallValue(*this), result = 1;
    // Worked case n = 5 (binary 101): result takes base, base is squared twice to base^4, then
    // result becomes base·base^4 = base^5.
    for (uint32_t e = n; e != 0; e >>= 1) {
      if (e & 1) result = field.Multiply(result, base);
      base = field.Multiply(base, base);
    }
    SetSmallValue(result);
    return;
  }
  TFieldItem::Power(n);
}

void TGF2Item::Invert() { throw EBinaryPolynom(SMethodNotImplemented); }

void TGF2Item::MultiplyPolynom(const TBinaryPolynom& p) {
  const TBinaryPolynom& f = CheckedModulus();
  const int32_t m = f.Degree();
  // Both factors must already be reduced for the lookup product; otherwise the full carry-less
  // product is formed and then reduced modulo f.
  if (TGFTables::ReductionApplies(&f) && FDegree < m && p.FDegree < m) {
    SetSmallValue(SmallField(&f).Multiply(SmallValue(*this), SmallValue(p)));
    return;
  }
  TBinaryPolynom::MultiplyPolynom(p);
  DivModPolynom(f, this);
}

// ---------------------------------------------------------------------------------------------
// Evaluation of a binary polynomial at a field element

void TBinaryPolynom::EvaluateAt(const TGF2Item& x, TFieldItem& result) const {
  // A constant polynomial is 0 or 1 at any point, so x's field polynomial is not needed or checked
  // here.
  if (FDegree == 0) {
    if (FLimbs[0] == 1)
      result.SetOne();
    else
      result.SetZero();
    return;
  }
  const TBinaryPolynom& f = x.CheckedModulus();
  if (TGFTables::ReductionApplies(&f) && x.FDegree < f.Degree()) {
    // Horner's rule a byte of coefficients at a time: acc := acc·x^8 + (c(8j+7) … c(8j))(x), the
    // product by x^8 and the byte's value both looked up in tables made for this x.
    const TGFTables& field = SmallField(&f);
    uint32_t powers[8];  // x^k, k = 0 … 7
    powers[0] = 1;
    for (int k = 1; k < 8; ++k) powers[k] = field.Multiply(powers[k - 1], SmallValue(x));
    const uint32_t x8 = field.Multiply(powers[7], SmallValue(x));
    // timesX8Low[v] is v·x^8 for a low byte v, and timesX8High[v] is (v shifted up 8 bits)·x^8 for
    // bits 8 … 14 of acc, which stays below 2^15.
    uint16_t byteValue[256], timesX8Low[256], timesX8High[128];
    byteValue[0] = timesX8Low[0] = timesX8High[0] = 0;
    // Each entry adds one term to the entry with v's lowest set bit cleared, e.g. byteValue[6] =
    // byteValue[4] ^ x^1.
    for (uint32_t v = 1; v < 256; ++v) {
      const int k = std::countr_zero(v);
      byteValue[v] = static_cast<uint16_t>(byteValue[v & (v - 1)] ^ powers[k]);
      timesX8Low[v] = static_cast<uint16_t>(timesX8Low[v & (v - 1)] ^ field.Multiply(1u << k, x8));
      if (v < 128) timesX8High[v] = static_cast<uint16_t>(timesX8High[v & (v - 1)] ^ field.Multiply(1u << (k + 8), x8));
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(FLimbs);
    uint32_t acc = 0;
    // From the top coefficient byte down, acc times x^8 is the low-byte and high-bits lookups
    // XORed, and adding byte j's value at x completes one Horner step.
    for (int32_t j = FDegree / 8; j >= 0; --j) acc = timesX8Low[acc & 255] ^ timesX8High[acc >> 8] ^ byteValue[bytes[j]];
    // result := acc as the literal Horner's scratch element would hand it over.
    TGF2Item value(&f);
    value.SetSmallValue(acc);
    result.Assign(value);
    return;
  }
  TGF2Item acc(&f), one(&f);
  one.SetOne();
  for (int32_t k = FDegree; k >= 0; --k) {
    acc.MultiplyPolynom(x);
    if (GetCoefficient(static_cast<uint32_t>(k))) acc.AddPolynom(one);
  }
  result.Assign(acc);
}

// ---------------------------------------------------------------------------------------------
// TGF2ItemTable

TGF2ItemTable::TGF2ItemTable(int32_t count, const TBinaryPolynom& modulus) : FModulus(std::make_unique<TBinaryPolynom>()) {
  FModulus->CopyValue(modulus);
  Resize(count);
}

TGF2ItemTable::~TGF2ItemTable() = default;

void TGF2ItemTable::Resize(int32_t count) {
  CheckCount(count);
  FItems.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) FItems.push_back(TGF2Item::CreateInField(FModulus.get()));
}

TGF2Item& TGF2ItemTable::Items(int32_t index) const {
  return static_cast<TGF2Item&>(TBinaryPolynomTable::Items(index));
}

// Items(0) is written before the loop, so the table must not be empty; each item is alpha times
// the item before it.
void TGF2ItemTable::FillPowers(const TGF2Item& alpha) {
  Items(0).SetOne();
  for (int32_t i = 1; i < Count(); ++i) {
    TGF2Item& item = Items(i);
    item.Assign(alpha);
    item.MultiplyPolynom(Items(i - 1));
  }
}

void InverseByTable(TGF2Item& e, const TGF2ItemTable& table) {
  for (int32_t i = 0; i < table.Count(); ++i) {
    // The first match wins, and e = 1 at index 0 stays as it is. Example with Count() = 16:
    // alpha^3 at index 3 becomes the item at index 12, alpha^12.
    if (!table.Items(i).IsEqualPolynom(e)) continue;
    if (i != 0) e.Assign(table.Items(table.Count() - 1 - i));
    return;
  }
}
