// Polynomials of the program's algebra:
// - TBinaryPolynom: polynomials over GF(2) of degree up to 32,767, coefficients packed in 64-bit
//   words; addition and shifts work a word at a time, products use a carry-less word product,
//   and division is long division by shifted copies of the divisor.
// - the randomised Berlekamp irreducibility test and the search for an irreducible polynomial,
//   cached by degree in "Irreducible.cache" next to the executable;
// - TGF2Item: an element of GF(2^m), a binary polynomial reduced modulo the field polynomial f;
//   for m <= 15 a product is four lookups in the byte product table and a two-table reduction;
// - TGF2ItemTable, a table of field elements (powers of a primitive element), and
//   TGF2MPolynom, polynomials with coefficients in GF(2^m).
// The arithmetic keeps per-thread scratch objects, created when the module starts (for the
// starting thread) or on first use (for any other thread).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
inline constexpr const char* SInvalidMatrixSize = TRANSLATABLE_TEXT("CoreMessages", "Недопустимое значение размерности матрицы");
inline constexpr const char* SInvalidTableIndex = "Недопустимое значение индекса = ";
// The platform's text for following an absent reference (an element without a field polynomial).
inline constexpr const char* SAccessViolation = "Access violation";

inline constexpr const char* SIrreducibleCacheName = "Irreducible.cache";
inline constexpr const char* SIrreducibleCacheSection = "Poly";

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
// Rabin's exact test: f of degree n is irreducible iff x^(2^n) = x mod f and
// gcd(x^(2^(n/q)) - x, f) = 1 for every prime q dividing n. Checks values read from the cache.
bool IsIrreducibleByRabin(const TBinaryPolynom& f);

// Rows of binary polynomials; an n × n matrix over GF(2) in the irreducibility test, where
// coefficient j of row i is the entry in column j.
class TBinaryPolynomTable {
public:
  explicit TBinaryPolynomTable(int32_t count);
  virtual ~TBinaryPolynomTable();
  TBinaryPolynomTable(const TBinaryPolynomTable&) = delete;
  TBinaryPolynomTable& operator=(const TBinaryPolynomTable&) = delete;

  // Frees the items, then makes count new zero items; count <= 0 raises Exception
  // "Недопустимое значение размерности матрицы" and leaves the table empty.
  virtual void Resize(int32_t count);
  void FreeItems();
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EAccessViolation "Недопустимое значение индекса = i" outside 0 … Count - 1.
  TBinaryPolynom& Items(int32_t index) const;
  void SwapRows(int32_t i, int32_t j);
  // The first row k, j < k < Count, with a 1 in column j, or -1.
  int32_t FindPivot(int32_t column) const;
  // Gauss–Jordan elimination of the rows; true when exactly one column found no pivot in its own
  // row or below. Changes the rows.
  bool NullityIsOne();

protected:
  TBinaryPolynomTable() = default;
  void CheckCount(int32_t count);

  std::vector<std::unique_ptr<TBinaryPolynom>> FItems;
};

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

// Module start: builds ProductTable and the starting thread's scratch objects.
void InitializePolynom();
// Module end: frees the starting thread's scratch objects.
void FinalizePolynom();
