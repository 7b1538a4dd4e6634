// The abstract element of the program's algebra. Items are mutable values: an operation changes
// the item it is called on (this := this op other). The virtual operations take any item and each
// concrete class checks that the operand is of its own kind; Power, Assign, Clone and Gcd are
// written once, on the abstract operations alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/SysUtils.h"

TESSARIN_EXCEPTION(EFieldItem, Exception);

class TFieldItem {
public:
  virtual ~TFieldItem() = default;
  TFieldItem(const TFieldItem&) = delete;
  TFieldItem& operator=(const TFieldItem&) = delete;

  // The virtual operations in the order of their slots. Those without an implementation at
  // this level raise EAbstractError.
  virtual void AssignTo(TFieldItem& dest) const;
  virtual std::string ToString() const;
  virtual void FromString(const std::string& text);
  // A new item of this object's own class with that class's initial value.
  virtual std::unique_ptr<TFieldItem> CreateEmpty() const;
  // A new item of this object's own class holding the value of source.
  virtual std::unique_ptr<TFieldItem> CreateCopy(const TFieldItem& source) const;
  virtual void Add(const TFieldItem& item);
  // this := this^n by n - 1 multiplications; n = 0 gives 1.
  virtual void Power(uint32_t n);
  virtual void Divide(const TFieldItem& divisor);
  // this := this div divisor, *remainder := this mod divisor. The remainder may be absent, or
  // this very item, which then ends up holding the remainder.
  virtual void DivMod(const TFieldItem& divisor, TFieldItem* remainder);
  virtual bool IsEqual(const TFieldItem& item) const;
  virtual bool IsOne() const;
  virtual void Invert();
  virtual bool IsLess(const TFieldItem& item) const;
  virtual void SetOne();
  virtual void SetZero();
  virtual void Multiply(const TFieldItem& item);
  virtual void Negate();
  virtual void Subtract(const TFieldItem& item);
  virtual bool IsZero() const;

  // source.AssignTo(this), unless source is this very item.
  void Assign(const TFieldItem& source);
  // A copy of this item, of its own class; the caller owns it.
  std::unique_ptr<TFieldItem> Clone() const;
  // result := gcd(this, other) by Euclid's algorithm on DivMod; neither operand changes.
  void Gcd(const TFieldItem& other, TFieldItem& result) const;

protected:
  TFieldItem() = default;
};

// The platform's checked class cast: EInvalidCast when item is not a T.
template <class T>
const T& CheckedCast(const TFieldItem& item) {
  const T* typed = dynamic_cast<const T*>(&item);
  if (typed == nullptr) throw EInvalidCast();
  return *typed;
}

template <class T>
T& CheckedCast(TFieldItem& item) {
  T* typed = dynamic_cast<T*>(&item);
  if (typed == nullptr) throw EInvalidCast();
  return *typed;
}
