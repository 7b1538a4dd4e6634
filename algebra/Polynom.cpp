#include "algebra/Polynom.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/IniFiles.h"
#include "platform/OsUtils.h"

namespace {

TProductTable ProductTableData;

// The per-thread scratch objects of the module.
struct TScratch {
  TBinaryPolynom Quotient;  // quotient built by DivModPolynom
  TGF2MPolynom Product;     // accumulator of TGF2MPolynom::MultiplyPolynom
  TGF2Item Item;            // term product and Horner value of the GF(2^m) polynomials
};

thread_local std::unique_ptr<TScratch> ThreadScratch;

TScratch& Scratch() {
  if (!ThreadScratch) ThreadScratch = std::make_unique<TScratch>();
  return *ThreadScratch;
}

constexpr uint32_t LimbsForDegree(int32_t degree) { return 2 * (static_cast<uint32_t>(degree) / 128 + 1); }

// Carry-less 64 × 64 -> 128-bit product, four bits of b at a time.
inline unsigned __int128 CarrylessProduct(uint64_t a, uint64_t b) {
  unsigned __int128 multiples[16];
  multiples[0] = 0;
  multiples[1] = a;
  for (int i = 2; i < 16; i += 2) {
    multiples[i] = multiples[i / 2] << 1;
    multiples[i + 1] = multiples[i] ^ a;
  }
  unsigned __int128 product = 0;
  for (int shift = 60; shift >= 0; shift -= 4) product = (product << 4) ^ multiples[(b >> shift) & 15];
  return product;
}

// GF(2^m) for m <= 15: a product of two reduced elements is the carry-less product (four byte
// products) of degree at most 2m - 2, reduced by splitting it as L + H·x^m and looking up
// H·x^m mod f in two tables of 7 bits of H each.
struct TSmallField {
  uint32_t F = 0;  // f as a number, bit i = coefficient of x^i; 0 = not built
  int M = 0;
  uint16_t LowTable[128];   // v·x^m mod f
  uint16_t HighTable[128];  // v·x^(m+7) mod f

  static bool Applies(const TBinaryPolynom* f) {
    const int32_t m = f->Degree();
    return m >= 1 && m <= 15 && ((f->Limbs()[0] >> m) & 1) != 0;
  }

  void Build(uint32_t f, int m) {
    uint32_t xPower[14];  // x^(m+k) mod f
    xPower[0] = f ^ (1u << m);
    for (int k = 1; k < 14; ++k) {
      xPower[k] = xPower[k - 1] << 1;
      if ((xPower[k] >> m) & 1) xPower[k] ^= f;
    }
    LowTable[0] = HighTable[0] = 0;
    for (uint32_t v = 1; v < 128; ++v) {
      const int k = std::countr_zero(v);
      LowTable[v] = static_cast<uint16_t>(LowTable[v & (v - 1)] ^ xPower[k]);
      HighTable[v] = static_cast<uint16_t>(HighTable[v & (v - 1)] ^ xPower[k + 7]);
    }
    F = f;
    M = m;
  }

  uint32_t Reduce(uint32_t p) const {
    return (p & ((1u << M) - 1)) ^ LowTable[(p >> M) & 127] ^ HighTable[p >> (M + 7)];
  }

  static uint32_t Carryless16(uint32_t a, uint32_t b) {
    const TProductTable& t = ProductTableData;
    const uint32_t a0 = a & 255, a1 = a >> 8, b0 = b & 255, b1 = b >> 8;
    return t[a0][b0] ^ (static_cast<uint32_t>(t[a1][b0] ^ t[a0][b1]) << 8) ^
           (static_cast<uint32_t>(t[a1][b1]) << 16);
  }

  uint32_t Multiply(uint32_t a, uint32_t b) const { return Reduce(Carryless16(a, b)); }
};

thread_local TSmallField SmallFieldCache;

// The tables of the field of f, which must satisfy TSmallField::Applies.
const TSmallField& SmallField(const TBinaryPolynom* f) {
  const auto value = static_cast<uint32_t>(f->Limbs()[0]);
  TSmallField& field = SmallFieldCache;
  if (field.F != value) field.Build(value, f->Degree());
  return field;
}

// Two field polynomials, the first satisfying TSmallField::Applies, describe the same field.
bool SameSmallField(const TBinaryPolynom* a, const TBinaryPolynom* b) {
  return a == b || (b != nullptr && a->Degree() == b->Degree() && a->Limbs()[0] == b->Limbs()[0]);
}

// Value of a reduced element of a small field (degree below m <= 15).
inline uint32_t SmallValue(const TBinaryPolynom& p) { return static_cast<uint32_t>(p.Limbs()[0]); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPolynom

void TPolynom::SetDegree(int32_t n) { FDegree = n; }
void TPolynom::Evaluate(const TFieldItem&, TFieldItem&) const { throw EAbstractError(); }
bool TPolynom::HasRepeatedFactors() const { throw EAbstractError(); }
bool TPolynom::IsIrreducible() const { throw EAbstractError(); }

// ---------------------------------------------------------------------------------------------
// TBinaryPolynom: storage and degree bookkeeping

TBinaryPolynom::TBinaryPolynom() : FLimbs(FInline), FCapacity(2) {}

TBinaryPolynom::~TBinaryPolynom() {
  if (FLimbs != FInline) delete[] FLimbs;
}

void TBinaryPolynom::Reserve(uint32_t limbs) {
  if (limbs <= FCapacity) return;
  const uint32_t capacity = std::min<uint32_t>(std::max(limbs, 2 * FCapacity), LimbsForDegree(MaxDegree));
  auto* storage = new (std::nothrow) uint64_t[capacity];
  if (storage == nullptr) throw EOutOfMemory();
  std::memcpy(storage, FLimbs, FCapacity * sizeof(uint64_t));
  std::memset(storage + FCapacity, 0, (capacity - FCapacity) * sizeof(uint64_t));
  if (FLimbs != FInline) delete[] FLimbs;
  FLimbs = storage;
  FCapacity = capacity;
}

void TBinaryPolynom::SetDegree(int32_t n) {
  if (n < 0 || n > MaxDegree) throw ERangeError();
  const uint32_t limbs = LimbsForDegree(n);
  Reserve(limbs);
  // Clear every coefficient above n that the old degree may have used.
  const uint32_t top = static_cast<uint32_t>(n) / 64;
  const uint32_t bit = static_cast<uint32_t>(n) % 64;
  if (bit != 63) FLimbs[top] &= (uint64_t{2} << bit) - 1;
  const uint32_t oldLimbs = UsedLimbs();
  for (uint32_t j = top + 1; j < oldLimbs; ++j) FLimbs[j] = 0;
  FDegree = n;
  FBlockCount = limbs / 2;
  FTopBlockBits = static_cast<uint16_t>(n == 0 ? 1 : (n + 1) % 128);
}

void TBinaryPolynom::RecomputeDegree() {
  for (int32_t j = static_cast<int32_t>(UsedLimbs()) - 1; j >= 0; --j) {
    if (FLimbs[j] != 0) {
      SetDegree(64 * j + 63 - std::countl_zero(FLimbs[j]));
      return;
    }
  }
  SetDegree(0);
}

void TBinaryPolynom::CopyValue(const TBinaryPolynom& p) {
  if (&p == this) return;
  const uint32_t limbs = p.UsedLimbs();
  Reserve(limbs);
  const uint32_t oldLimbs = UsedLimbs();
  std::memcpy(FLimbs, p.FLimbs, limbs * sizeof(uint64_t));
  for (uint32_t j = limbs; j < oldLimbs; ++j) FLimbs[j] = 0;
  FDegree = p.FDegree;
  FBlockCount = p.FBlockCount;
  FTopBlockBits = p.FTopBlockBits;
}

void TBinaryPolynom::SetSmallValue(uint32_t value) {
  FLimbs[0] = value;
  const int32_t degree = value == 0 ? 0 : 31 - std::countl_zero(value);
  FDegree = degree;
  FBlockCount = 1;
  FTopBlockBits = static_cast<uint16_t>(degree == 0 ? 1 : degree + 1);
}

// ---------------------------------------------------------------------------------------------
// TBinaryPolynom: the virtual operations

void TBinaryPolynom::AssignTo(TFieldItem& dest) const { CheckedCast<TBinaryPolynom>(dest).CopyValue(*this); }

std::string TBinaryPolynom::ToString() const {
  std::string text(static_cast<size_t>(FDegree) + 1, '0');
  for (int32_t p = 0; p <= FDegree; ++p) {
    const int32_t i = FDegree - p;
    if ((FLimbs[i / 64] >> (i % 64)) & 1) text[static_cast<size_t>(p)] = '1';
  }
  return text;
}

void TBinaryPolynom::FromString(const std::string& text) {
  if (text.empty()) throw EBinaryPolynom(SPolynomEmptyString);
  if (text.size() > static_cast<size_t>(MaxDegree) + 1) throw ERangeError();
  const auto length = static_cast<int32_t>(text.size());
  SetZero();
  SetDegree(length - 1);
  for (int32_t p = 0; p < length; ++p) {
    if (text[static_cast<size_t>(p)] != '0') {
      const int32_t i = length - 1 - p;
      FLimbs[i / 64] |= uint64_t{1} << (i % 64);
    }
  }
  RecomputeDegree();
}

std::unique_ptr<TFieldItem> TBinaryPolynom::CreateEmpty() const { return std::make_unique<TBinaryPolynom>(); }

void TBinaryPolynom::Add(const TFieldItem& item) { AddPolynom(CheckedCast<TBinaryPolynom>(item)); }

void TBinaryPolynom::DivMod(const TFieldItem& divisor, TFieldItem* remainder) {
  const TBinaryPolynom& d = CheckedCast<TBinaryPolynom>(divisor);
  TBinaryPolynom* r = remainder == nullptr ? nullptr : &CheckedCast<TBinaryPolynom>(*remainder);
  DivModPolynom(d, r);
}

bool TBinaryPolynom::IsEqual(const TFieldItem& item) const {
  const auto* p = dynamic_cast<const TBinaryPolynom*>(&item);
  return p != nullptr && IsEqualPolynom(*p);
}

bool TBinaryPolynom::IsOne() const { return FDegree == 0 && FLimbs[0] == 1; }
void TBinaryPolynom::Invert() { throw EBinaryPolynom(SPolynomNoInverse); }
bool TBinaryPolynom::IsLess(const TFieldItem& item) const { return IsLessPolynom(CheckedCast<TBinaryPolynom>(item)); }

void TBinaryPolynom::SetOne() {
  SetDegree(0);
  FLimbs[0] = 1;
}

void TBinaryPolynom::SetZero() {
  SetDegree(0);
  FLimbs[0] = 0;
}

void TBinaryPolynom::Multiply(const TFieldItem& item) { MultiplyPolynom(CheckedCast<TBinaryPolynom>(item)); }
void TBinaryPolynom::Negate() {}
void TBinaryPolynom::Subtract(const TFieldItem& item) { Add(item); }
bool TBinaryPolynom::IsZero() const { return FDegree == 0 && FLimbs[0] == 0; }

// ---------------------------------------------------------------------------------------------
// TBinaryPolynom: typed arithmetic

void TBinaryPolynom::AddPolynom(const TBinaryPolynom& p) {
  if (p.IsZero()) return;
  if (IsZero()) {
    Assign(p);
    return;
  }
  const uint32_t blocks = FBlockCount, otherBlocks = p.FBlockCount;
  Reserve(p.UsedLimbs());
  const uint32_t limbs = p.UsedLimbs();
  for (uint32_t j = 0; j < limbs; ++j) FLimbs[j] ^= p.FLimbs[j];
  if (blocks == otherBlocks) {
    RecomputeDegree();  // the leading terms may cancel
  } else if (otherBlocks > blocks) {
    FDegree = p.FDegree;
    FBlockCount = p.FBlockCount;
    FTopBlockBits = p.FTopBlockBits;
  }
}

void TBinaryPolynom::DividePolynom(const TBinaryPolynom& p) { DivModPolynom(p, nullptr); }

void TBinaryPolynom::Reduce(const TBinaryPolynom& d, TBinaryPolynom* q) {
  // Long division: each set coefficient i >= e = deg d is cancelled by adding d·x^(i-e), from the
  // top down, which is exactly what subtracting x^(i-e)·d of the textbook step does.
  const int32_t e = d.FDegree;
  const uint32_t divisorLimbs = static_cast<uint32_t>(e) / 64 + 1;
  int32_t top = FDegree;
  while (top >= e) {
    const int32_t limb = top / 64;
    const int bit = top % 64;
    const uint64_t word = FLimbs[limb] & (bit == 63 ? ~uint64_t{0} : (uint64_t{2} << bit) - 1);
    if (word == 0) {
      top = 64 * limb - 1;
      continue;
    }
    const int32_t i = 64 * limb + 63 - std::countl_zero(word);
    if (i < e) break;
    const auto s = static_cast<uint32_t>(i - e);
    const uint32_t w = s / 64, b = s % 64;
    const auto topLimb = static_cast<uint32_t>(limb);
    if (b == 0) {
      for (uint32_t j = 0; j < divisorLimbs; ++j) FLimbs[j + w] ^= d.FLimbs[j];
    } else {
      for (uint32_t j = 0; j < divisorLimbs; ++j) {
        FLimbs[j + w] ^= d.FLimbs[j] << b;
        if (j + w + 1 <= topLimb) FLimbs[j + w + 1] ^= d.FLimbs[j] >> (64 - b);
      }
    }
    if (q != nullptr) q->FLimbs[w] |= uint64_t{1} << b;
    top = i - 1;
  }
  RecomputeDegree();
}

void TBinaryPolynom::DivModPolynom(const TBinaryPolynom& d, TBinaryPolynom* r) {
  if (d.IsZero()) throw EBinaryPolynom(SPolynomDivision + ToString() + SPolynomByZero);
  if (&d == this) {
    // N div N = 1 and N mod N = 0; the step-by-step division would cancel its own divisor.
    if (r != nullptr && r != this) r->SetZero();
    if (r == this) SetZero(); else SetOne();
    return;
  }
  if (FDegree < d.FDegree) {
    if (r != nullptr && r != this) r->Assign(*this);
    if (r != this) SetZero();
    return;
  }
  if (d.FDegree == 0) {  // d = 1
    if (r != nullptr) r->SetZero();
    return;
  }
  if (r == this) {
    Reduce(d, nullptr);
    return;
  }
  TBinaryPolynom& quotient = Scratch().Quotient;
  quotient.SetZero();
  quotient.SetDegree(FDegree - d.FDegree);
  Reduce(d, &quotient);
  if (r != nullptr) r->Assign(*this);
  CopyValue(quotient);
}

bool TBinaryPolynom::IsEqualPolynom(const TBinaryPolynom& p) const {
  return FDegree == p.FDegree && std::memcmp(FLimbs, p.FLimbs, UsedLimbs() * sizeof(uint64_t)) == 0;
}

bool TBinaryPolynom::IsLessPolynom(const TBinaryPolynom& p) const {
  if (FDegree != p.FDegree) return FDegree < p.FDegree;
  return FDegree == 0 && IsZero() && !p.IsZero();
}

void TBinaryPolynom::MultiplyPolynom(const TBinaryPolynom& p) {
  if (p.IsZero()) {
    SetZero();
    return;
  }
  if (IsZero()) return;
  const int32_t degree = FDegree + p.FDegree;
  if (degree > MaxDegree) throw ERangeError();
  const uint32_t aLimbs = static_cast<uint32_t>(FDegree) / 64 + 1;
  const uint32_t bLimbs = static_cast<uint32_t>(p.FDegree) / 64 + 1;
  // Schoolbook product of 64-bit words, in a buffer apart from both operands (so squaring works).
  uint64_t product[LimbsForDegree(MaxDegree) + 2];
  std::memset(product, 0, std::max(aLimbs + bLimbs, LimbsForDegree(degree)) * sizeof(uint64_t));
  const uint64_t* a = FLimbs;
  const uint64_t* b = p.FLimbs;
  for (uint32_t i = 0; i < bLimbs; ++i) {
    if (b[i] == 0) continue;
    for (uint32_t j = 0; j < aLimbs; ++j) {
      const unsigned __int128 t = CarrylessProduct(a[j], b[i]);
      product[i + j] ^= static_cast<uint64_t>(t);
      product[i + j + 1] ^= static_cast<uint64_t>(t >> 64);
    }
  }
  SetDegree(degree);
  std::memcpy(FLimbs, product, UsedLimbs() * sizeof(uint64_t));
}

void TBinaryPolynom::NegatePolynom() {}

// ---------------------------------------------------------------------------------------------
// TBinaryPolynom: coefficients, words, derivative

bool TBinaryPolynom::GetCoefficient(uint32_t i) const {
  if (i > static_cast<uint32_t>(FDegree)) return false;
  return (FLimbs[i / 64] >> (i % 64)) & 1;
}

void TBinaryPolynom::SetCoefficient(uint32_t i, bool value) {
  if (i > static_cast<uint32_t>(MaxDegree)) throw ERangeError();
  const auto index = static_cast<int32_t>(i);
  if (index > FDegree) {
    if (!value) return;
    SetDegree(index);
  }
  const uint64_t mask = uint64_t{1} << (i % 64);
  if (value)
    FLimbs[i / 64] |= mask;
  else
    FLimbs[i / 64] &= ~mask;
  if (index == FDegree && !value) RecomputeDegree();
}

void TBinaryPolynom::FromWord(const TBits& w) {
  if (w.BitCount() > MaxDegree + 1) throw ERangeError();
  SetZero();
  SetDegree(w.BitCount() - 1);
  std::memcpy(FLimbs, w.Data(), static_cast<size_t>(w.ByteSize()));
  RecomputeDegree();
}

void TBinaryPolynom::ToWord(TBits& w) const {
  const size_t bytes = BytesForBits(w.BitCount());
  const size_t held = std::min(bytes, static_cast<size_t>(UsedLimbs()) * sizeof(uint64_t));
  std::memcpy(w.Bytes(), FLimbs, held);
  std::memset(w.Bytes() + held, 0, bytes - held);
}

void TBinaryPolynom::Derive() {
  if (FDegree == 0) {
    SetZero();
    return;
  }
  // (sum ci x^i)' = sum of c(i+1) x^i over even i: shift down by one, keep the even positions.
  const uint32_t limbs = UsedLimbs();
  for (uint32_t j = 0; j < limbs; ++j) FLimbs[j] = (FLimbs[j] >> 1) & 0x5555555555555555ULL;
  RecomputeDegree();
}

uint16_t ByteProduct(uint8_t a, uint8_t b) {
  uint16_t product = 0;
  for (int k = 0; k < 8; ++k)
    if ((b >> k) & 1) product ^= static_cast<uint16_t>(a << k);
  return product;
}

const TProductTable& ProductTable() { return ProductTableData; }

void IncrementLowWord(TBinaryPolynom& p) {
  const auto low = static_cast<uint32_t>(p.Limbs()[0]);
  if (low == 0xFFFFFFFFu) throw EIntOverflow();
  // Adding one clears the trailing ones and sets the zero above them.
  const auto carry = static_cast<uint32_t>(std::countr_zero(low + 1));
  for (uint32_t k = 0; k < carry; ++k) p.SetCoefficient(k, false);
  p.SetCoefficient(carry, true);
}

// ---------------------------------------------------------------------------------------------
// Irreducibility

bool TBinaryPolynom::HasRepeatedFactors() const {
  TBinaryPolynom derivative;
  derivative.CopyValue(*this);
  derivative.Derive();
  TBinaryPolynom g;
  Gcd(derivative, g);
  return g.IsEqualPolynom(*this) || !g.IsOne();
}

void TBinaryPolynom::BuildBerlekampRows(TBinaryPolynomTable& table) const {
  TBinaryPolynom power, remainder;
  for (int32_t i = 0; i < FDegree; ++i) {
    power.SetZero();
    power.SetCoefficient(static_cast<uint32_t>(2 * i), true);
    power.DivModPolynom(*this, &remainder);
    remainder.SetCoefficient(static_cast<uint32_t>(i), !remainder.GetCoefficient(static_cast<uint32_t>(i)));
    table.Items(i).Assign(remainder);
  }
}

bool TBinaryPolynom::IsIrreducible() const {
  if (FDegree < 2) return true;
  if (!GetCoefficient(0)) return false;
  if (HasRepeatedFactors()) return false;
  TBinaryPolynomTable rows(FDegree);
  BuildBerlekampRows(rows);
  return rows.NullityIsOne();
}

bool IsIrreducibleByRabin(const TBinaryPolynom& f) {
  const int32_t n = f.Degree();
  if (n < 1) return false;
  if (n == 1) return true;
  std::vector<int32_t> primes;
  for (int32_t q = 2, rest = n; rest > 1; ++q) {
    if (rest % q != 0) continue;
    primes.push_back(q);
    while (rest % q == 0) rest /= q;
  }
  TBinaryPolynom x, h, t, g;
  x.FromString("10");
  h.Assign(x);
  for (int32_t k = 1; k <= n; ++k) {
    h.MultiplyPolynom(h);  // h = x^(2^k) mod f
    h.DivModPolynom(f, &h);
    for (const int32_t q : primes) {
      if (k != n / q) continue;
      t.Assign(h);
      t.AddPolynom(x);
      t.Gcd(f, g);
      if (!g.IsOne()) return false;
    }
  }
  return h.IsEqualPolynom(x);
}

namespace {
// A cached value is used only when it is an irreducible polynomial of the asked degree:
// anything else would give the BCH construction a ring in which no primitive element exists.
bool IsIrreducibleText(const std::string& text, uint32_t degree) {
  if (text.size() != static_cast<size_t>(degree) + 1 || text.front() != '1') return false;
  if (text.find_first_not_of("01") != std::string::npos) return false;
  TBinaryPolynom f;
  f.FromString(text);
  return IsIrreducibleByRabin(f);
}
}  // namespace

void TBinaryPolynom::FindIrreducible(uint32_t n) {
  if (n == 0) throw EBinaryPolynom(SPolynomInvalidDegree);
  if (n == 1) {
    FromString("11");
    return;
  }
  if (n > static_cast<uint32_t>(MaxDegree)) throw ERangeError();
  const TCacheFiles files = CacheFiles(SIrreducibleCacheName);
  const std::string key = std::to_string(n);
  for (const std::string& file : files.Read) {
    const std::string cached = TIniFile(file).ReadString(SIrreducibleCacheSection, key, "");
    if (IsIrreducibleText(cached, n)) {
      FromString(cached);
      return;
    }
  }
  // Random candidates x^n + … + 1, every middle coefficient drawn anew, c1 first.
  SetZero();
  SetCoefficient(n, true);
  SetCoefficient(0, true);
  do {
    for (uint32_t i = 1; i < n; ++i) SetCoefficient(i, Random(2) != 0);
  } while (!IsIrreducible());
  // A polynomial that another process stored meanwhile wins, so that every run agrees on the
  // field; the one found is good whether or not it can be kept for the next run.
  try {
    TIniFile(files.Write).Update([&](TIniFile& cache) {
      const std::string stored = cache.ReadString(SIrreducibleCacheSection, key, "");
      if (IsIrreducibleText(stored, n)) {
        FromString(stored);
        return false;
      }
      cache.SetString(SIrreducibleCacheSection, key, ToString());
      return true;
    });
  } catch (const EIniFileException& e) {
    OutputDebugString(e.Message());
  }
}

// ---------------------------------------------------------------------------------------------
// TBinaryPolynomTable

TBinaryPolynomTable::TBinaryPolynomTable(int32_t count) { Resize(count); }
TBinaryPolynomTable::~TBinaryPolynomTable() { FreeItems(); }

void TBinaryPolynomTable::CheckCount(int32_t count) {
  FreeItems();
  if (count <= 0) throw Exception(SInvalidMatrixSize);
}

void TBinaryPolynomTable::Resize(int32_t count) {
  CheckCount(count);
  FItems.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) FItems.push_back(std::make_unique<TBinaryPolynom>());
}

void TBinaryPolynomTable::FreeItems() { FItems.clear(); }

TBinaryPolynom& TBinaryPolynomTable::Items(int32_t index) const {
  if (index < 0 || index >= Count()) throw EAccessViolation(SInvalidTableIndex + std::to_string(index));
  return *FItems[static_cast<size_t>(index)];
}

void TBinaryPolynomTable::SwapRows(int32_t i, int32_t j) {
  if (i == j) return;
  Items(i);
  Items(j);
  std::swap(FItems[static_cast<size_t>(i)], FItems[static_cast<size_t>(j)]);
}

int32_t TBinaryPolynomTable::FindPivot(int32_t column) const {
  for (int32_t k = column + 1; k < Count(); ++k)
    if (Items(k).GetCoefficient(static_cast<uint32_t>(column))) return k;
  return -1;
}

bool TBinaryPolynomTable::NullityIsOne() {
  // The pivot of column j is sought in row j or below only, so a row left without a pivot by an
  // earlier column is never used again: the count of pivotless columns can exceed the nullity.
  const int32_t n = Count();
  int32_t free = n;
  for (int32_t j = 0; j < n; ++j) {
    const auto column = static_cast<uint32_t>(j);
    if (!Items(j).GetCoefficient(column)) {
      const int32_t k = FindPivot(j);
      if (k == -1) {
        --free;
        if (free < n - 1) return false;
        continue;
      }
      SwapRows(j, k);
    }
    const TBinaryPolynom& pivot = Items(j);
    for (int32_t k = 0; k < n; ++k)
      if (k != j && Items(k).GetCoefficient(column)) Items(k).AddPolynom(pivot);
  }
  return free == n - 1;
}

// ---------------------------------------------------------------------------------------------
// TGF2Item

TGF2Item::TGF2Item() = default;
TGF2Item::TGF2Item(const TBinaryPolynom* modulus) : FModulus(modulus) {}

std::unique_ptr<TGF2Item> TGF2Item::CreateInField(const TBinaryPolynom* modulus) {
  return std::make_unique<TGF2Item>(modulus);
}

std::unique_ptr<TGF2Item> TGF2Item::CreateFrom(const TFieldItem& item) {
  auto element = std::make_unique<TGF2Item>();
  element->Assign(item);
  return element;
}

const TBinaryPolynom& TGF2Item::CheckedModulus() const {
  if (FModulus == nullptr) throw EAccessViolation(SAccessViolation);
  return *FModulus;
}

void TGF2Item::AssignTo(TFieldItem& dest) const {
  TBinaryPolynom::AssignTo(dest);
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
  const int32_t m = CheckedModulus().Degree();
  // The multiplicative group has order 2^m - 1 (for m >= 1).
  if (m >= 1 && m <= 32) n = static_cast<uint32_t>(uint64_t{n} % ((uint64_t{1} << m) - 1));
  if (n >= 2 && TSmallField::Applies(FModulus) && FDegree < m) {
    // Square and multiply: the same element as n - 1 multiplications.
    const TSmallField& field = SmallField(FModulus);
    uint32_t base = SmallValue(*this), result = 1;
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
  if (TSmallField::Applies(&f) && FDegree < m && p.FDegree < m) {
    SetSmallValue(SmallField(&f).Multiply(SmallValue(*this), SmallValue(p)));
    return;
  }
  TBinaryPolynom::MultiplyPolynom(p);
  DivModPolynom(f, this);
}

// ---------------------------------------------------------------------------------------------
// Evaluation of a binary polynomial at a field element

void TBinaryPolynom::EvaluateAt(const TGF2Item& x, TFieldItem& result) const {
  if (FDegree == 0) {
    if (FLimbs[0] == 1)
      result.SetOne();
    else
      result.SetZero();
    return;
  }
  const TBinaryPolynom& f = x.CheckedModulus();
  if (TSmallField::Applies(&f) && x.FDegree < f.Degree()) {
    // Horner's rule a byte of coefficients at a time: acc := acc·x^8 + (c(8j+7) … c(8j))(x), the
    // product by x^8 and the byte's value both looked up in tables made for this x.
    const TSmallField& field = SmallField(&f);
    uint32_t powers[8];  // x^k, k = 0 … 7
    powers[0] = 1;
    for (int k = 1; k < 8; ++k) powers[k] = field.Multiply(powers[k - 1], SmallValue(x));
    const uint32_t x8 = field.Multiply(powers[7], SmallValue(x));
    uint16_t byteValue[256], timesX8Low[256], timesX8High[128];
    byteValue[0] = timesX8Low[0] = timesX8High[0] = 0;
    for (uint32_t v = 1; v < 256; ++v) {
      const int k = std::countr_zero(v);
      byteValue[v] = static_cast<uint16_t>(byteValue[v & (v - 1)] ^ powers[k]);
      timesX8Low[v] = static_cast<uint16_t>(timesX8Low[v & (v - 1)] ^ field.Multiply(1u << k, x8));
      if (v < 128) timesX8High[v] = static_cast<uint16_t>(timesX8High[v & (v - 1)] ^ field.Multiply(1u << (k + 8), x8));
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(FLimbs);
    uint32_t acc = 0;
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
    if (!table.Items(i).IsEqualPolynom(e)) continue;
    if (i != 0) e.Assign(table.Items(table.Count() - 1 - i));
    return;
  }
}

// ---------------------------------------------------------------------------------------------
// TGF2MPolynom

TGF2MPolynom::TGF2MPolynom() { SetDegree(0); }
TGF2MPolynom::TGF2MPolynom(const TBinaryPolynom* modulus) : FModulus(modulus) { SetDegree(0); }
TGF2MPolynom::~TGF2MPolynom() = default;

void TGF2MPolynom::AssignTo(TFieldItem& dest) const {
  if (auto* polynom = dynamic_cast<TGF2MPolynom*>(&dest))
    CopyTo(*polynom);
  else if (auto* binary = dynamic_cast<TBinaryPolynom*>(&dest))
    ToBinary(*binary);
}

std::string TGF2MPolynom::ToString() const {
  std::string text;
  for (int32_t i = FDegree; i >= 0; --i) text += "[" + FCoeffs[static_cast<size_t>(i)]->ToString() + "]";
  return text;
}

std::unique_ptr<TFieldItem> TGF2MPolynom::CreateEmpty() const { return std::make_unique<TGF2MPolynom>(); }
void TGF2MPolynom::Add(const TFieldItem& item) { AddPolynom(CheckedCast<TGF2MPolynom>(item)); }
bool TGF2MPolynom::IsEqual(const TFieldItem& item) const { return IsEqualPolynom(CheckedCast<TGF2MPolynom>(item)); }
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
void TGF2MPolynom::Negate() {}
void TGF2MPolynom::Subtract(const TFieldItem& item) { Add(item); }
bool TGF2MPolynom::IsZero() const { return FDegree == 0 && FCoeffs[0]->IsZero(); }

void TGF2MPolynom::SetDegree(int32_t n) {
  if (n < 0) throw ERangeError();
  const auto live = static_cast<size_t>(n) + 1;
  // Coefficients dropped now stay as spares; a spare coming back is a new zero element of the field.
  const size_t oldLive = FCoeffs.empty() ? 0 : static_cast<size_t>(FDegree) + 1;
  for (size_t i = oldLive; i < live && i < FCoeffs.size(); ++i) {
    FCoeffs[i]->SetZero();
    FCoeffs[i]->SetModulus(FModulus);
  }
  while (FCoeffs.size() < live) FCoeffs.push_back(TGF2Item::CreateInField(FModulus));
  FDegree = n;
}

const TGF2Item& TGF2MPolynom::CheckedCoefficient(int32_t i) const {
  if (i < 0) throw ERangeError();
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
  TScratch& scratch = Scratch();
  TGF2MPolynom& product = scratch.Product;
  TGF2Item& term = scratch.Item;
  product.SetModulus(FModulus);
  term.SetModulus(FModulus);
  product.SetZero();
  product.SetDegree(FDegree + p.FDegree);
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
    result.Assign(*FCoeffs[0]);
    return;
  }
  if (EvaluateInSmallField(*point, result)) return;
  TGF2Item& value = Scratch().Item;
  value.SetModulus(FModulus);
  value.SetZero();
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
  if (FModulus == nullptr || !TSmallField::Applies(FModulus)) return false;
  const int32_t m = FModulus->Degree();
  if (x.FDegree >= m) return false;
  for (int32_t k = 0; k <= FDegree; ++k) {
    const TGF2Item& c = *FCoeffs[static_cast<size_t>(k)];
    if (c.FDegree >= m || !SameSmallField(FModulus, c.Modulus())) return false;
  }
  const TSmallField& field = SmallField(FModulus);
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
  TGF2Item& value = Scratch().Item;
  value.SetZero();
  value.SetSmallValue(acc);
  value.SetModulus(modulus);
  result.Assign(value);
  return true;
}

void TGF2MPolynom::ToBinary(TBinaryPolynom& dest) const {
  dest.SetDegree(FDegree);
  dest.SetZero();
  for (int32_t i = 0; i <= FDegree; ++i)
    if (!FCoeffs[static_cast<size_t>(i)]->IsZero()) dest.SetCoefficient(static_cast<uint32_t>(i), true);
}

void TGF2MPolynom::CopyTo(TGF2MPolynom& dest) const {
  if (&dest == this) return;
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
  for (int32_t i = 0; i <= FDegree; ++i) FCoeffs[static_cast<size_t>(i)]->SetModulus(modulus);
}

// ---------------------------------------------------------------------------------------------
// Module start and end

void InitializePolynom() {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b)
      ProductTableData[a][b] = ByteProduct(static_cast<uint8_t>(a), static_cast<uint8_t>(b));
  Scratch();
}

void FinalizePolynom() { ThreadScratch.reset(); }
