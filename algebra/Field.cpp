/*
 * Gives the abstract field item its default operations. The virtuals with no generic meaning raise
 * EAbstractError. CreateCopy, Power, Assign, Clone and Gcd are built on the virtuals alone, so
 * they work for any subclass that overrides them. Assign dispatches to the source's AssignTo,
 * which lets the source's class decide how to write into the destination.
 */
#include "algebra/Field.h"

void TFieldItem::AssignTo(TFieldItem&) const { throw EAbstractError(); }
std::string TFieldItem::ToString() const { throw EAbstractError(); }
void TFieldItem::FromString(const std::string&) { throw EAbstractError(); }
std::unique_ptr<TFieldItem> TFieldItem::CreateEmpty() const { throw EAbstractError(); }

std::unique_ptr<TFieldItem> TFieldItem::CreateCopy(const TFieldItem& source) const {
  // CreateEmpty gives an item of this object's class, and Assign then dispatches to
  // source.AssignTo.
  std::unique_ptr<TFieldItem> item = CreateEmpty();
  item->Assign(source);
  return item;
}

void TFieldItem::Add(const TFieldItem&) { throw EAbstractError(); }

void TFieldItem::Power(uint32_t n) {
  if (n == 0) {
    SetOne();
    return;
  }
  if (n == 1) return;
  // The original value is cloned first, because Multiply changes this item. For example, n = 3
  // gives a·a, then a²·a.
  const std::unique_ptr<TFieldItem> base = Clone();
  for (uint32_t i = 1; i < n; ++i) Multiply(*base);
}

void TFieldItem::Divide(const TFieldItem& divisor) { DivMod(divisor, nullptr); }
void TFieldItem::DivMod(const TFieldItem&, TFieldItem*) { throw EAbstractError(); }
bool TFieldItem::IsEqual(const TFieldItem&) const { throw EAbstractError(); }
bool TFieldItem::IsOne() const { throw EAbstractError(); }
void TFieldItem::Invert() { throw EAbstractError(); }
bool TFieldItem::IsLess(const TFieldItem&) const { throw EAbstractError(); }
void TFieldItem::SetOne() { throw EAbstractError(); }
void TFieldItem::SetZero() { throw EAbstractError(); }
void TFieldItem::Multiply(const TFieldItem&) { throw EAbstractError(); }
void TFieldItem::Negate() { throw EAbstractError(); }
void TFieldItem::Subtract(const TFieldItem&) { throw EAbstractError(); }
bool TFieldItem::IsZero() const { throw EAbstractError(); }

void TFieldItem::Assign(const TFieldItem& source) {
  if (&source != this) source.AssignTo(*this);
}

std::unique_ptr<TFieldItem> TFieldItem::Clone() const { return CreateCopy(*this); }

void TFieldItem::Gcd(const TFieldItem& other, TFieldItem& result) const {
  if (IsZero()) {
    result.Assign(other);
    return;
  }
  if (other.IsZero()) {
    result.Assign(*this);
    return;
  }
  // Euclid: (A, C) -> (C, A mod C) until the remainder vanishes; the larger operand goes first,
  // this one on a tie.
  const std::unique_ptr<TFieldItem> r = Clone();
  const bool thisFirst = !IsLess(other);
  const std::unique_ptr<TFieldItem> a = thisFirst ? Clone() : other.Clone();
  const std::unique_ptr<TFieldItem> c = thisFirst ? other.Clone() : Clone();
  for (;;) {
    // DivMod overwrites a with the quotient, which is discarded when a takes c's value. For
    // example, over GF(2), x^2 + 1 mod x + 1 = 0, so the result is x + 1.
    a->DivMod(*c, r.get());
    if (r->IsZero()) break;
    a->Assign(*c);
    c->Assign(*r);
  }
  result.Assign(*c);
}
