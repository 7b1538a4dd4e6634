// Polynomials with coefficients in GF(2^m) (TGF2MPolynom).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "algebra/GF2Item.h"

class TGF2MPolynom : public TPolynom {
public:
  // The zero polynomial, without a field polynomial.
  TGF2MPolynom();
  // The zero polynomial over the field of f (referred to, not copied).
  explicit TGF2MPolynom(const TBinaryPolynom* modulus);
  ~TGF2MPolynom() override;

  // A GF(2^m) polynomial destination gets a copy; a binary one gets ToBinary; others nothing.
  void AssignTo(TFieldItem& dest) const override;
  // "[c_Degree]…[c_0]", each coefficient in its binary text form.
  std::string ToString() const override;
  std::unique_ptr<TFieldItem> CreateEmpty() const override;
  void Add(const TFieldItem& item) override;
  bool IsEqual(const TFieldItem& item) const override;
  bool IsOne() const override;
  void SetOne() override;
  void SetZero() override;
  void Multiply(const TFieldItem& item) override;
  void Negate() override;
  void Subtract(const TFieldItem& item) override;
  bool IsZero() const override;
  // Drops coefficients above n or appends zero ones; the others keep their values.
  void SetDegree(int32_t n) override;
  // result := value at x by Horner's rule; both must be elements (else EPolynom).
  void Evaluate(const TFieldItem& x, TFieldItem& result) const override;

  virtual void AddPolynom(const TGF2MPolynom& p);
  virtual bool IsEqualPolynom(const TGF2MPolynom& p) const;
  // Schoolbook product; the leading coefficient is not trimmed.
  virtual void MultiplyPolynom(const TGF2MPolynom& p);

  // Coefficient of x^i, the element itself. ERangeError below 0, EListError above Degree.
  TGF2Item& Coefficient(int32_t i);
  const TGF2Item& Coefficient(int32_t i) const;
  // dest's coefficient i := 1 exactly where coefficient i is nonzero.
  void ToBinary(TBinaryPolynom& dest) const;
  void CopyTo(TGF2MPolynom& dest) const;
  // Lowers the degree past leading zero coefficients.
  void Trim();
  const TBinaryPolynom* Modulus() const { return FModulus; }
  // Sets the field polynomial of the polynomial and of every coefficient.
  void SetModulus(const TBinaryPolynom* modulus);

private:
  const TGF2Item& CheckedCoefficient(int32_t i) const;
  // Evaluate on plain values for a field with m <= 15; false when it does not apply.
  bool EvaluateInSmallField(const TGF2Item& x, TFieldItem& result) const;

  const TBinaryPolynom* FModulus = nullptr;  // not owned
  // Entries 0 … Degree are the coefficients; entries above are spare zero elements kept for reuse.
  std::vector<std::unique_ptr<TGF2Item>> FCoeffs;
};
