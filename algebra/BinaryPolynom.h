// Polynomials over GF(2) of degree up to 32,767 (TBinaryPolynom), on the abstract polynomial
// TPolynom: coefficients packed in 64-bit words; addition and shifts work a word at a time,
// products use a carry-less word product, and division is long division by shifted copies of the
// divisor. The irreducibility members are in Irreducible.cpp, evaluation at a field element in
// GF2Item.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "algebra/BitsUtils.h"
#include "algebra/Field.h"
#include "platform/Translation.h"

inline constexpr const char* SPolynomDivision = "Деление многочлена ";
inline constexpr const char* SPolynomByZero = " на ноль";
inline constexpr const char* SPolynomNoInverse = TRANSLATABLE_TEXT("CoreMessages", "Многочлен не имеет обратного");
inline constexpr const char* SPolynomEmptyString = TRANSLATABLE_TEXT("CoreMessages", "Пустая строка");
inline constexpr const char* SPolynomInvalidDegree = TRANSLATABLE_TEXT("CoreMessages", "Недопустимое значение степени полинома");
inline constexpr const char* SMethodNotImplemented = TRANSLATABLE_TEXT("CoreMessages", "Метод не реализован");
inline constexpr const char* SInvalidParameterClass = TRANSLATABLE_TEXT("CoreMessages", "Неверный класс параметров метода");
// The platform's text for following an absent reference (an element without a field polynomial).
inline constexpr const char* SAccessViolation = "Access violation";

TESSARIN_EXCEPTION(EPolynom, EFieldItem);
TESSARIN_EXCEPTION(EBinaryPolynom, EPolynom);

class TBinaryPolynomTable;
class TGF2Item;

class TPolynom : public TFieldItem {
public:
  // 0 for every constant, the zero polynomial included.
  int32_t Degree() const { return FDegree; }

  // Degree := n; subclasses also size or clear their coefficients. The coefficient of x^n may be
  // left 0, and a caller that leaves it so re-establishes the degree afterwards.
  virtual void SetDegree(int32_t n);
  virtual void Evaluate(const TFieldItem& x, TFieldItem& result) const;
  virtual bool HasRepeatedFactors() const;
  virtual bool IsIrreducible() const;

protected:
  TPolynom() = default;
  int32_t FDegree = 0;
};

class TBinaryPolynom : public TPolynom {
public:
  static constexpr int32_t MaxDegree = 32767;

  // The zero polynomial.
  TBinaryPolynom();
  ~TBinaryPolynom() override;

  void AssignTo(TFieldItem& dest) const override;
  // Degree + 1 digits, highest coefficient first: x^4 + x + 1 reads 10011, zero reads 0.
  std::string ToString() const override;
  // Any character other than "0" counts as 1; leading zeros are dropped.
  void FromString(const std::string& text) override;
  std::unique_ptr<TFieldItem> CreateEmpty() const override;
  void Add(const TFieldItem& item) override;
  void DivMod(const TFieldItem& divisor, TFieldItem* remainder) override;
  // False for an item that is not a binary polynomial.
  bool IsEqual(const TFieldItem& item) const override;
  bool IsOne() const override;
  void Invert() override;
  bool IsLess(const TFieldItem& item) const override;
  void SetOne() override;
  void SetZero() override;
  void Multiply(const TFieldItem& item) override;
  void Negate() override;
  void Subtract(const TFieldItem& item) override;
  bool IsZero() const override;
  // ERangeError above MaxDegree, before anything changes.
  void SetDegree(int32_t n) override;
  // gcd(f, f') is not 1, or is f itself.
  bool HasRepeatedFactors() const override;
  // The Berlekamp-style test: accepts no reducible polynomial, and rejects some irreducible ones
  // because its elimination never reuses a row left without a pivot.
  bool IsIrreducible() const override;

  virtual void AddPolynom(const TBinaryPolynom& p);
  virtual void DividePolynom(const TBinaryPolynom& p);
  // this := this div d and *r := this mod d; r may be absent, or this polynomial itself, which then
  // holds the remainder. Division by zero raises EBinaryPolynom naming the dividend.
  virtual void DivModPolynom(const TBinaryPolynom& d, TBinaryPolynom* r);
  virtual bool IsEqualPolynom(const TBinaryPolynom& p) const;
  // By degree; among constants 0 comes before 1.
  virtual bool IsLessPolynom(const TBinaryPolynom& p) const;
  // ERangeError, before anything changes, when the product's degree would exceed MaxDegree.
  virtual void MultiplyPolynom(const TBinaryPolynom& p);
  virtual void NegatePolynom();

  // Number of 128-bit blocks that hold c0 … c(Degree), and coefficients in the last of them
  // (0 when it is full).
  uint32_t BlockCount() const { return FBlockCount; }
  uint16_t TopBlockBits() const { return FTopBlockBits; }
  // The coefficient words: ci is bit i mod 64 of word i div 64, for 2 × BlockCount words.
  const uint64_t* Limbs() const { return FLimbs; }

  // False above Degree.
  bool GetCoefficient(uint32_t i) const;
  // ERangeError above MaxDegree; the degree follows a new top coefficient or a cleared one.
  void SetCoefficient(uint32_t i, bool value);
  // ci := bit i of w; w holds at most 32,768 bits.
  void FromWord(const TBits& w);
  // Bit i of w := ci for the storage bytes that w's bits need; Degree must be below w.BitCount().
  void ToWord(TBits& w) const;
  // The formal derivative: ci := (i + 1)·c(i+1) over GF(2).
  void Derive();
  // Makes this polynomial irreducible of degree n: from the cache file, or by a random search
  // whose result is then stored there.
  void FindIrreducible(uint32_t n);
  // Row i := (x^(2i) mod this) + x^i, i = 0 … Degree - 1: the Berlekamp matrix Q - I.
  void BuildBerlekampRows(TBinaryPolynomTable& table) const;
  // result := this polynomial's value at x in x's field (Horner's rule); x needs a field polynomial.
  void EvaluateAt(const TGF2Item& x, TFieldItem& result) const;

  // Copies p's value; class-specific fields (a field polynomial) stay as they are.
  void CopyValue(const TBinaryPolynom& p);

protected:
  // Words in use: 2 × BlockCount.
  uint32_t UsedLimbs() const { return 2 * FBlockCount; }
  // A value below 2^16, written into a polynomial of degree below 64.
  void SetSmallValue(uint32_t value);
  void RecomputeDegree();
  // this := this mod d in place (1 <= d.Degree <= Degree, d not this), setting quotient bits in q.
  void Reduce(const TBinaryPolynom& d, TBinaryPolynom* q);

private:
  void Reserve(uint32_t limbs);

  uint64_t* FLimbs;
  uint32_t FCapacity;  // words of storage, all zero above the used ones
  uint32_t FBlockCount = 1;
  uint16_t FTopBlockBits = 1;
  uint64_t FInline[2] = {0, 0};  // storage of polynomials of degree below 128

  friend class TGF2Item;
  friend class TGF2MPolynom;
};

// Carry-less product of two bytes, of degree at most 14.
uint16_t ByteProduct(uint8_t a, uint8_t b);
// ByteProduct(a, b) for every pair, built when the module starts.
using TProductTable = std::array<std::array<uint16_t, 256>, 256>;
const TProductTable& ProductTable();
// Adds one to the number c31 … c0; EIntOverflow when they are all one.
void IncrementLowWord(TBinaryPolynom& p);
