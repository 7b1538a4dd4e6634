// Elements of GF(2^m) (TGF2Item): a binary polynomial reduced modulo the field polynomial f; for
// m <= 15 a product is four lookups in the byte product table and a two-table reduction. Tables
// of field elements (powers of a primitive element) and inverses looked up in them.
#pragma once

#include <cstdint>
#include <memory>

#include "algebra/BinaryPolynom.h"
#include "algebra/PolynomTable.h"

class TGF2Item : public TBinaryPolynom {
public:
  // An element without a field polynomial.
  TGF2Item();
  // The zero element of the field of f (f itself is referred to, not copied).
  explicit TGF2Item(const TBinaryPolynom* modulus);
  static std::unique_ptr<TGF2Item> CreateInField(const TBinaryPolynom* modulus);
  // A new element holding item's value (and, for an element, its field polynomial).
  static std::unique_ptr<TGF2Item> CreateFrom(const TFieldItem& item);

  // The value as a binary polynomial; an element destination also takes the field polynomial,
  // while for a plain polynomial destination this element reduces itself modulo f.
  void AssignTo(TFieldItem& dest) const override;
  std::unique_ptr<TFieldItem> CreateEmpty() const override;
  // The exponent is reduced mod 2^m - 1 first.
  void Power(uint32_t n) override;
  void Invert() override;
  // this := this × p mod f.
  void MultiplyPolynom(const TBinaryPolynom& p) override;

  const TBinaryPolynom* Modulus() const { return FModulus; }
  void SetModulus(const TBinaryPolynom* modulus) { FModulus = modulus; }
  // The field polynomial; EAccessViolation when the element has none.
  const TBinaryPolynom& CheckedModulus() const;

private:

  const TBinaryPolynom* FModulus = nullptr;  // not owned
};

// Field elements, each made in the field of the table's own copy of f.
class TGF2ItemTable : public TBinaryPolynomTable {
public:
  TGF2ItemTable(int32_t count, const TBinaryPolynom& modulus);
  ~TGF2ItemTable() override;

  void Resize(int32_t count) override;
  TGF2Item& Items(int32_t index) const;
  const TBinaryPolynom& Modulus() const { return *FModulus; }
  // Items(i) := alpha^i; each item takes alpha's field polynomial.
  void FillPowers(const TGF2Item& alpha);

private:
  std::unique_ptr<TBinaryPolynom> FModulus;
};

// e := e^(-1) by a search of a table of the powers alpha^0 … alpha^(2^m - 1) of a primitive
// element: e = alpha^i gives alpha^(N - i). Zero (found nowhere) is left as it is.
void InverseByTable(TGF2Item& e, const TGF2ItemTable& table);
