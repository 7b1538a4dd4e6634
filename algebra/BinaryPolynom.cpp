/*
 * Implements polynomials over GF(2) whose coefficients are bits packed into 64-bit words, held in
 * the inline pair of words until Reserve moves them to the heap. SetDegree sizes the storage and
 * keeps the degree, block count and top-block bit count in step, and RecomputeDegree restores them
 * after any step that may clear the leading term. Words above the used ones stay zero, so XOR,
 * copying and comparison can work on whole words. The TFieldItem virtuals cast their operand with
 * CheckedCast and forward to the typed *Polynom methods, and division runs through Reduce. Free
 * helpers build a table of byte carry-less products and count up in the low 32 coefficients.
 */
#include "algebra/BinaryPolynom.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "algebra/PolynomInternal.h"

using namespace polynom_internal;

namespace {
// Static storage, so it is all zero until BuildProductTable fills it.
TProductTable ProductTableData;
}  // namespace

// ---------------------------------------------------------------------------------------------
// TPolynom

void TPolynom::SetDegree(int32_t n) { FDegree = n; }
// The base class only records the degree; these operations raise EAbstractError unless a subclass
// overrides them.
void TPolynom::Evaluate(const TFieldItem&, TFieldItem&) const { throw EAbstractError(); }
bool TPolynom::HasRepeatedFactors() const { throw EAbstractError(); }
bool TPolynom::IsIrreducible() const { throw EAbstractError(); }

// ---------------------------------------------------------------------------------------------
// TBinaryPolynom: storage and degree bookkeeping

TBinaryPolynom::TBinaryPolynom() : FLimbs(FInline), FCapacity(2) {}

// FLimbs points at FInline until Reserve first grows the storage, so only heap storage is freed.
TBinaryPolynom::~TBinaryPolynom() {
  if (FLimbs != FInline) delete[] FLimbs;
}

void TBinaryPolynom::Reserve(uint32_t limbs) {
  if (limbs <= FCapacity) return;
  // Grows to at least double the current size, so repeated growth costs amortised linear time, but
  // never beyond the words that MaxDegree needs.
  const uint32_t capacity = std::min<uint32_t>(std::max(limbs, 2 * FCapacity), LimbsForDegree(MaxDegree));
  auto* storage = new (std::nothrow) uint64_t[capacity];
  if (storage == nullptr) throw EOutOfMemory();
  // All FCapacity old words are copied, and the new tail is zeroed, which keeps the rule that
  // every word above the used ones is zero.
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
  // Example n = 5: top = 0, bit = 5, and the mask (2 << 5) - 1 = 63 keeps c0 … c5; when bit is 63
  // the whole word stays, because the shift would overflow.
  const uint32_t bit = static_cast<uint32_t>(n) % 64;
  if (bit != 63) FLimbs[top] &= (uint64_t{2} << bit) - 1;
  // Read before FBlockCount changes, so it counts the words the old degree used; those words are
  // the only ones that can still be nonzero.
  const uint32_t oldLimbs = UsedLimbs();
  for (uint32_t j = top + 1; j < oldLimbs; ++j) FLimbs[j] = 0;
  FDegree = n;
  FBlockCount = limbs / 2;
  // Example: n = 130 gives 3 bits in the top block, and n = 127 gives 0 for a full block; the
  // constant case counts its single coefficient.
  FTopBlockBits = static_cast<uint16_t>(n == 0 ? 1 : (n + 1) % 128);
}

// Scans from the highest used word down. The first nonzero word j gives degree 64j + 63 -
// countl_zero; for example, word 1 = 0x5 gives 64 + 2 = 66. An all-zero polynomial gets degree 0.
void TBinaryPolynom::RecomputeDegree() {
  for (int32_t j = static_cast<int32_t>(UsedLimbs()) - 1; j >= 0; --j) {
    if (FLimbs[j] != 0) {
      SetDegree(64 * j + 63 - std::countl_zero(FLimbs[j]));
      return;
    }
  }
  SetDegree(0);
}

// Storage is only grown, never shrunk. The destination's words above the source's used ones are
// zeroed, so the zero-above-used rule holds.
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
  // The degree is found from the 32-bit value; for example, 0b1011 has 28 leading zeros, so its
  // degree is 3 and its top block holds 4 bits.
  const int32_t degree = value == 0 ? 0 : 31 - std::countl_zero(value);
  FDegree = degree;
  FBlockCount = 1;
  FTopBlockBits = static_cast<uint16_t>(degree == 0 ? 1 : degree + 1);
}

// ---------------------------------------------------------------------------------------------
// TBinaryPolynom: the virtual operations

void TBinaryPolynom::AssignTo(TFieldItem& dest) const { CheckedCast<TBinaryPolynom>(dest).CopyValue(*this); }

std::string TBinaryPolynom::ToString() const {
  // Character p holds coefficient Degree - p, so the string reads from the highest coefficient
  // down.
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
  // SetZero then SetDegree sizes and clears storage for length - 1. RecomputeDegree then drops
  // leading zeros; for example, "0011" is sized for degree 3 and ends at degree 1.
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
// Over GF(2), -a = a, so negation changes nothing and subtraction is addition.
void TBinaryPolynom::Negate() {}
void TBinaryPolynom::Subtract(const TFieldItem& item) { Add(item); }
bool TBinaryPolynom::IsZero() const { return FDegree == 0 && FLimbs[0] == 0; }

// ---------------------------------------------------------------------------------------------
// TBinaryPolynom: typed arithmetic

void TBinaryPolynom::AddPolynom(const TBinaryPolynom& p) {
  // Adding zero changes nothing, and adding to zero is a copy, so the XOR loop below only runs
  // with two nonzero operands.
  if (p.IsZero()) return;
  if (IsZero()) {
    Assign(p);
    return;
  }
  const uint32_t blocks = FBlockCount, otherBlocks = p.FBlockCount;
  Reserve(p.UsedLimbs());
  const uint32_t limbs = p.UsedLimbs();
  // This polynomial's words above its own used ones are zero, so where p is longer the XOR simply
  // copies p's words.
  for (uint32_t j = 0; j < limbs; ++j) FLimbs[j] ^= p.FLimbs[j];
  // With equal block counts, the top terms may cancel, so the degree must be rescanned. If p is
  // longer, p's top term survives unchanged. If p is shorter, this polynomial's degree stands.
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
    // Masks off bits above top; an empty masked word moves top to the highest bit of the word
    // below.
    const uint64_t word = FLimbs[limb] & (bit == 63 ? ~uint64_t{0} : (uint64_t{2} << bit) - 1);
    if (word == 0) {
      top = 64 * limb - 1;
      continue;
    }
    // Example: this = x^4, d = x^2 + 1 (e = 2). The first pass has i = 4, s = 2, and XORs with
    // 10100 to leave x^2, setting quotient bit 2. The second has i = 2, s = 0, and leaves 1,
    // setting bit 0. The result is quotient x^2 + 1, remainder 1.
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
        // The bits shifted out of each divisor word spill into the next word, but only up to the
        // current top word, since words above it were cleared by earlier passes.
        if (j + w + 1 <= topLimb) FLimbs[j + w + 1] ^= d.FLimbs[j] >> (64 - b);
      }
    }
    // Quotient bit s goes straight into q's storage, so q must already be sized for degree Degree
    // - e.
    if (q != nullptr) q->FLimbs[w] |= uint64_t{1} << b;
    top = i - 1;
  }
  RecomputeDegree();
}

void TBinaryPolynom::DivModPolynom(const TBinaryPolynom& d, TBinaryPolynom* r) {
  if (d.IsZero()) throw EBinaryPolynom(SPolynomDivision + ToString() + SPolynomByZero);
  // Case by case: dividing by itself gives quotient 1 and remainder 0. A lower-degree dividend
  // gives quotient 0, with this value as the remainder. A divisor of degree 0 is 1, so the
  // quotient is this value and the remainder is 0.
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
  // When the remainder goes into this polynomial, no quotient is needed, so Reduce works in place.
  if (r == this) {
    Reduce(d, nullptr);
    return;
  }
  // The quotient is built in a scratch polynomial sized by SetDegree, so that Reduce can set its
  // bits directly. After Reduce, this polynomial holds the remainder, which is copied to r before
  // the quotient replaces it.
  TBinaryPolynom& quotient = Scratch().Quotient;
  quotient.SetZero();
  quotient.SetDegree(FDegree - d.FDegree);
  Reduce(d, &quotient);
  if (r != nullptr) r->Assign(*this);
  CopyValue(quotient);
}

bool TBinaryPolynom::IsEqualPolynom(const TBinaryPolynom& p) const {
  // Equal degrees mean equal block counts, so the same number of words is compared for both.
  return FDegree == p.FDegree && std::memcmp(FLimbs, p.FLimbs, UsedLimbs() * sizeof(uint64_t)) == 0;
}

bool TBinaryPolynom::IsLessPolynom(const TBinaryPolynom& p) const {
  if (FDegree != p.FDegree) return FDegree < p.FDegree;
  // With equal degrees, only the constants compare: 0 < 1. Two polynomials of equal positive
  // degree are never less than each other.
  return FDegree == 0 && IsZero() && !p.IsZero();
}

void TBinaryPolynom::MultiplyPolynom(const TBinaryPolynom& p) {
  if (p.IsZero()) {
    SetZero();
    return;
  }
  if (IsZero()) return;
  // Leading coefficients are 1, and 1·1 = 1, so the product's degree is exactly the sum. It is
  // checked before anything changes.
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
    // Each word pair's 128-bit carry-less product goes low half to word i + j and high half to
    // word i + j + 1. Zero words of p are skipped.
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
  // Returns false above the degree without reading storage beyond the used words.
  if (i > static_cast<uint32_t>(FDegree)) return false;
  return (FLimbs[i / 64] >> (i % 64)) & 1;
}

void TBinaryPolynom::SetCoefficient(uint32_t i, bool value) {
  if (i > static_cast<uint32_t>(MaxDegree)) throw ERangeError();
  const auto index = static_cast<int32_t>(i);
  // Setting a coefficient above the degree raises the degree. Clearing one there is already done.
  // Clearing the top coefficient needs a rescan.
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
  // Sizes and clears storage for the word's bits first. The memcpy of ByteSize bytes (whole 32-bit
  // words) relies on both layouts being little-endian bit order.
  SetDegree(w.BitCount() - 1);
  std::memcpy(FLimbs, w.Data(), static_cast<size_t>(w.ByteSize()));
  RecomputeDegree();
}

void TBinaryPolynom::ToWord(TBits& w) const {
  const size_t bytes = BytesForBits(w.BitCount());
  // Copies no more bytes than the polynomial's used words hold, and zero-fills the rest of w's
  // needed bytes.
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
  // After a shift down by one, bit i holds c(i+1), and only even i keep it. Bit 63 of a word is
  // odd, so nothing needs to cross from the word above. For example, 1110 (x^3 + x^2 + x) becomes
  // 111 & 0101 = 101, which is x^2 + 1.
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

void polynom_internal::BuildProductTable() {
  for (size_t a = 0; a < 256; ++a)
    for (size_t b = 0; b < 256; ++b)
      ProductTableData[a][b] = ByteProduct(static_cast<uint8_t>(a), static_cast<uint8_t>(b));
}
