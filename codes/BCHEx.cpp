#include "codes/BCHEx.h"

#include <algorithm>
#include <bit>

#include "platform/IniFiles.h"
#include "platform/OsUtils.h"
#include "platform/Streaming.h"

namespace {

constexpr uint16_t NoRoot = 0xFFFF;
// Upper bound of each optional table of the fast decoder; larger ones are not built.
constexpr size_t MaxTableBytes = size_t{1} << 20;
// The decoder's table by remainder is built for n - k up to this.
constexpr int32_t MaxDecodeTableBits = 16;
// Points of one block of the Chien search.
constexpr int32_t ChienBlock = 64;
// Points of one block of the packed Chien search.
constexpr uint32_t ChienBlockPoints = 64;
// Codes up to this length search all roots point by point, without the closed forms.
constexpr int32_t CompleteChienMaxN = 255;
// Longest text a binary polynomial can take (degree 32,767).
constexpr size_t MaxPolynomText = 32768;

int32_t CodeLengthFor(int32_t m) { return (int32_t{1} << m) - 1; }

// Value of a polynomial of degree below 32 (a reduced element of GF(2^m), m <= 15).
uint32_t LowValue(const TBinaryPolynom& p) { return static_cast<uint32_t>(p.Limbs()[0]); }

// The parameter checks of Build, in its order and with its texts.
void CheckParameters(uint32_t m, uint32_t t) {
  if (m < static_cast<uint32_t>(BCHExMinM) || m > static_cast<uint32_t>(BCHExMaxM))
    throw EBCHExCode(SBCHExInvalidM + std::to_string(m));
  const uint64_t limit = (uint64_t{1} << m) - 2;
  if (2 * uint64_t{t} > limit)
    throw EBCHExCode(SBCHExInvalidT + std::to_string(t) + " (2*t > " + std::to_string(limit) + ")");
}

// x·y in GF(2)[x]/(f) for reduced x, y, bit by bit; for checking values before any table exists.
uint32_t SlowFieldProduct(uint32_t x, uint32_t y, uint32_t f, int32_t m) {
  uint32_t product = 0;
  for (; y != 0; y >>= 1) {
    if (y & 1) product ^= x;
    x <<= 1;
    if ((x >> m) & 1) x ^= f;
  }
  return product;
}

// S_i += sum of alpha^(i·e(b)) over the set bits b of the words, for odd i = 1 … 2t - 1, where
// e(b) = b + shift lies in 0 … n - 1. As i steps by 2 the exponent steps by 2·e(b) mod n.
void AddOddPowerSums(const uint64_t* words, int32_t count, int64_t shift, int32_t n, int32_t t,
                     const uint16_t* exp, uint32_t* S) {
  for (int32_t w = 0; w < count; ++w) {
    for (uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
      const auto base = static_cast<uint32_t>(64 * int64_t{w} + std::countr_zero(bits) + shift);
      const uint32_t step = (2 * base) % static_cast<uint32_t>(n);
      uint32_t e = base;
      for (int32_t i = 1; i < 2 * t; i += 2) {
        S[i] ^= exp[e];
        e += step;
        if (e >= static_cast<uint32_t>(n)) e -= static_cast<uint32_t>(n);
      }
    }
  }
}

// Why the polynomials cannot be the code BCH(m, t) with 2 <= m <= 15, or the empty text when
// they can: f of degree m, alpha a nonzero element of degree below m, g of degree below n
// dividing x^n + 1. With `strict`, also alpha of order n (so f is irreducible and alpha
// primitive) and g(alpha^i) = 0 for i = 1 … 2t, which every construction gives.
std::string ProblemOf(const TBinaryPolynom& g, const TBinaryPolynom& prime, const TBinaryPolynom& alpha, int32_t m,
                      int32_t t, bool strict) {
  const int32_t n = CodeLengthFor(m);
  if (prime.Degree() != m) return Format(SBCHExBadFieldPoly, prime.Degree(), m);
  if (alpha.IsZero() || alpha.Degree() >= m) return Format(SBCHExBadAlpha, m);
  if (g.Degree() >= n) return Format(SBCHExBadGeneratorDegree, g.Degree(), n);
  if (g.IsZero()) return Format(SBCHExBadGenerator, n);
  TBinaryPolynom rest;
  rest.SetCoefficient(static_cast<uint32_t>(n), true);
  rest.SetCoefficient(0, true);
  rest.DivModPolynom(g, &rest);
  if (!rest.IsZero()) return Format(SBCHExBadGenerator, n);
  if (!strict) return {};

  const uint32_t f = LowValue(prime), a = LowValue(alpha);
  std::vector<uint16_t> exp(static_cast<size_t>(n));
  uint32_t power = 1;
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0 && power == 1) return Format(SBCHExNoPrimitiveElement, prime.ToString().c_str());
    exp[static_cast<size_t>(i)] = static_cast<uint16_t>(power);
    power = SlowFieldProduct(power, a, f, m);
  }
  if (power != 1) return Format(SBCHExNoPrimitiveElement, prime.ToString().c_str());
  std::vector<uint32_t> S(static_cast<size_t>(2 * t + 1), 0);
  AddOddPowerSums(g.Limbs(), static_cast<int32_t>(2 * g.BlockCount()), 0, n, t, exp.data(), S.data());
  for (int32_t i = 1; i < 2 * t; i += 2)
    if (S[static_cast<size_t>(i)] != 0) return Format(SBCHExBadGenerator, n);
  return {};
}

// A polynomial from a stored text; texts no polynomial can have are refused before parsing.
void ParseStoredText(const std::string& text, TBinaryPolynom& p) {
  if (text.size() > MaxPolynomText) throw EBCHExCode(Format(SBCHExTooLongText, static_cast<int>(text.size())));
  p.FromString(text);
}

bool IsBinaryText(const std::string& text) {
  return !text.empty() && text.size() <= MaxPolynomText && text.find_first_not_of("01") == std::string::npos;
}

// 32 bits of a bit array from bit position p on (bits beyond the array read as 0).
inline uint32_t Bits32(const uint64_t* words, int32_t count, int64_t p) {
  const int64_t w = p >> 6;
  const int s = static_cast<int>(p & 63);
  uint64_t value = w < count ? words[w] >> s : 0;
  if (s > 32 && w + 1 < count) value |= words[w + 1] << (64 - s);
  return static_cast<uint32_t>(value);
}

inline uint32_t Bits32(const uint32_t* words, int32_t count, int64_t p) {
  const int64_t w = p >> 5;
  const int s = static_cast<int>(p & 31);
  uint32_t value = w < count ? words[w] >> s : 0;
  if (s != 0 && w + 1 < count) value |= words[w + 1] << (32 - s);
  return value;
}

inline uint32_t LowMask(int32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << bits) - 1; }

// The register update of the remainder: rem := (rem·x^32 + d·x^r) mod g, rem held left-aligned in
// R 64-bit words. With rem = h·x^(r-32) + l: (h + d)·x^r mod g comes from four byte tables, and
// l·x^32 is the register shifted by 32 bits (for r <= 32 that shift leaves nothing).
template <int R>
void RunRegister(uint64_t* __restrict reg, const uint64_t* __restrict tables, const uint32_t* words, int32_t count) {
  const uint64_t* t0 = tables;
  const uint64_t* t1 = tables + 256 * R;
  const uint64_t* t2 = tables + 512 * R;
  const uint64_t* t3 = tables + 768 * R;
  uint64_t r[R];
  for (int w = 0; w < R; ++w) r[w] = reg[w];
  for (int32_t q = count - 1; q >= 0; --q) {
    const uint32_t v = static_cast<uint32_t>(r[R - 1] >> 32) ^ words[q];
    for (int w = R - 1; w > 0; --w) r[w] = (r[w] << 32) | (r[w - 1] >> 32);
    r[0] <<= 32;
    const uint64_t* e0 = t0 + (v & 255) * R;
    const uint64_t* e1 = t1 + ((v >> 8) & 255) * R;
    const uint64_t* e2 = t2 + ((v >> 16) & 255) * R;
    const uint64_t* e3 = t3 + (v >> 24) * R;
    for (int w = 0; w < R; ++w) r[w] ^= e0[w] ^ e1[w] ^ e2[w] ^ e3[w];
  }
  for (int w = 0; w < R; ++w) reg[w] = r[w];
}

void RunRegisterWide(uint64_t* reg, int32_t R, const uint64_t* tables, const uint32_t* words, int32_t count) {
  const size_t stride = static_cast<size_t>(R);
  for (int32_t q = count - 1; q >= 0; --q) {
    const uint32_t v = static_cast<uint32_t>(reg[R - 1] >> 32) ^ words[q];
    for (int32_t w = R - 1; w > 0; --w) reg[w] = (reg[w] << 32) | (reg[w - 1] >> 32);
    reg[0] <<= 32;
    const uint64_t* e0 = tables + (v & 255) * stride;
    const uint64_t* e1 = tables + (256 + ((v >> 8) & 255)) * stride;
    const uint64_t* e2 = tables + (512 + ((v >> 16) & 255)) * stride;
    const uint64_t* e3 = tables + (768 + (v >> 24)) * stride;
    for (int32_t w = 0; w < R; ++w) reg[w] ^= e0[w] ^ e1[w] ^ e2[w] ^ e3[w];
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the TCode operations

const TCodeClassInfo& TBCHExCode::Class() {
  static const TCodeClassInfo info = MakeCodeClassInfo<TBCHExCode>("TBCHExCode", TCode::Class());
  return info;
}

TBCHExCode::TBCHExCode(TComponent* owner)
    : TCode(owner),
      Alpha(&PrimePoly),
      Locator(&PrimePoly),
      Correction(&PrimePoly),
      Syndromes(&PrimePoly),
      TermPoly(&PrimePoly),
      XPoly(&PrimePoly),
      Discrepancy(&PrimePoly),
      ProductItem(&PrimePoly) {
  PowerTable = std::make_unique<TGF2ItemTable>(1, PrimePoly);
  Build(4, 3);
}

TBCHExCode::~TBCHExCode() = default;

bool TBCHExCode::IsConfigurable() { return true; }
int TBCHExCode::GetMinDistance() { return 0; }

std::string TBCHExCode::GetDescription() {
  return Format(SBCHExDescription, GetCodeLength(), GetInfoLength(), ParamT, GeneratorPoly.ToString().c_str(),
                PrimePoly.ToString().c_str(), Alpha.ToString().c_str());
}

int TBCHExCode::GetInfoLength() { return InfoLength; }
int TBCHExCode::GetCodeLength() { return CodeLengthFor(ParamM); }
std::string TBCHExCode::GetFullName() { return SBCHExFullName; }
std::string TBCHExCode::GetName() { return SBCHExName; }
bool TBCHExCode::Configure(TWindowHandle parent) { return ShowConfigDialog(*this, parent); }

void TBCHExCode::DefineExtraProperties(TFiler& filer) {
  TCode::DefineExtraProperties(filer);
  filer.DefineProperty(
      SBCHExParamsProperty, [this](TReader& reader) { ReadParams(reader); },
      [this](TWriter& writer) { WriteParams(writer); }, true);
}

// ---------------------------------------------------------------------------------------------
// Construction of BCH(m, t)

void TBCHExCode::Build(uint32_t m, uint32_t t) {
  CheckParameters(m, t);
  const auto mi = static_cast<int32_t>(m), ti = static_cast<int32_t>(t);
  if (LoadFromCache(mi, ti)) return;

  TBinaryPolynom prime;
  prime.FindIrreducible(m);
  const int32_t n = CodeLengthFor(mi);
  // alpha^j is item j - 1 of the table.
  TGF2ItemTable powers(n, prime);
  TGF2Item alpha;
  FindPrimitiveElement(prime, powers, alpha);

  // g: the product of the distinct minimal polynomials of alpha^1 … alpha^(2t), each the product
  // of (x + alpha^j) over the cyclotomic coset {i, 2i, 4i, …} mod n of its smallest exponent i.
  std::vector<uint8_t> used(static_cast<size_t>(n) + 1, 0);
  TBinaryPolynom g, minimal;
  g.SetOne();
  TGF2MPolynom product(&powers.Modulus()), factor(&powers.Modulus());
  for (int32_t i = 1; i <= 2 * ti; ++i) {
    if (used[static_cast<size_t>(i)]) continue;
    product.SetOne();
    int64_t j = i;
    int s = 0;
    do {
      used[static_cast<size_t>(j)] = 1;
      factor.SetDegree(1);
      factor.Coefficient(0).Assign(powers.Items(static_cast<int32_t>(j) - 1));
      factor.Coefficient(1).SetOne();
      product.MultiplyPolynom(factor);
      ++s;
      j = (int64_t{i} << s) % n;
    } while (j != i);
    product.ToBinary(minimal);
    g.MultiplyPolynom(minimal);
  }

  PrimePoly.CopyValue(prime);
  Alpha.CopyValue(alpha);
  GeneratorPoly.CopyValue(g);
  SetParams(mi, ti);
  // The code is complete without its cache entry; it is only built again next time.
  try {
    SaveToCache();
  } catch (const EIniFileException& e) {
    OutputDebugString(e.Message());
  }
}

void TBCHExCode::FindPrimitiveElement(const TBinaryPolynom& prime, TGF2ItemTable& powers, TGF2Item& alpha) {
  const int32_t m = prime.Degree();
  const int32_t n = powers.Count();
  TGF2Item candidate(&powers.Modulus());
  candidate.FromString("10");
  // Candidates by binary value; the values below 2^m are the nonzero elements other than 1.
  for (; LowValue(candidate) < (uint32_t{1} << m); IncrementLowWord(candidate)) {
    powers.Items(0).Assign(candidate);
    bool primitive = true;
    for (int32_t i = 1; i < n && primitive; ++i) {
      TGF2Item& item = powers.Items(i);
      item.Assign(powers.Items(i - 1));
      item.MultiplyPolynom(candidate);
      // a^(i+1) = 1 before i + 1 = n: the order of a is smaller than n.
      if (item.IsOne() && i != n - 1) primitive = false;
    }
    // Also a^n = 1: in a ring that is no field, powers may never come back to 1.
    if (primitive && powers.Items(n - 1).IsOne()) {
      alpha.Assign(candidate);
      return;
    }
  }
  throw EBCHExCode(Format(SBCHExNoPrimitiveElement, prime.ToString().c_str()));
}

void TBCHExCode::SetParams(int32_t m, int32_t t) {
  ParamM = m;
  ParamT = t;
  const int32_t n = CodeLengthFor(m);
  InfoLength = n - GeneratorPoly.Degree();
  ShiftPoly.SetZero();
  ShiftPoly.SetCoefficient(static_cast<uint32_t>(n - InfoLength), true);
  // A new table takes a copy of the present field polynomial.
  PowerTable.reset();
  PowerTable = std::make_unique<TGF2ItemTable>(n + 1, PrimePoly);
  PowerTable->FillPowers(Alpha);
  BuildFastTables();
}

// ---------------------------------------------------------------------------------------------
// "BCH.cache" and the property "Params"

bool TBCHExCode::LoadFromCache(int32_t m, int32_t t) {
  std::string g, alpha, prime;
  {
    TIniFile cache(AppFilePath(SBCHExCacheName));
    const std::string section = Format(SBCHExCacheSection, m, t);
    g = cache.ReadString(section, SBCHExCacheG, "");
    alpha = cache.ReadString(section, SBCHExCacheAlpha, "");
    prime = cache.ReadString(section, SBCHExCachePrimePoly, "");
  }
  if (g.empty() || alpha.empty() || prime.empty()) return false;
  // Values that no construction of (m, t) gives count as missing: the code is built anew.
  if (!IsBinaryText(g) || !IsBinaryText(alpha) || !IsBinaryText(prime)) return false;
  TBinaryPolynom newG, newPrime, newAlpha;
  newG.FromString(g);
  newPrime.FromString(prime);
  newAlpha.FromString(alpha);
  if (!ProblemOf(newG, newPrime, newAlpha, m, t, true).empty()) return false;
  GeneratorPoly.CopyValue(newG);
  PrimePoly.CopyValue(newPrime);
  Alpha.CopyValue(newAlpha);
  SetParams(m, t);
  return true;
}

void TBCHExCode::SaveToCache() {
  TIniFile cache(AppFilePath(SBCHExCacheName));
  const std::string section = Format(SBCHExCacheSection, ParamM, ParamT);
  cache.WriteString(section, SBCHExCacheG, GeneratorPoly.ToString());
  cache.WriteString(section, SBCHExCacheAlpha, Alpha.ToString());
  cache.WriteString(section, SBCHExCachePrimePoly, PrimePoly.ToString());
}

void TBCHExCode::WriteParams(TWriter& writer) {
  writer.WriteString(GeneratorPoly.ToString());
  writer.WriteString(PrimePoly.ToString());
  writer.WriteString(Alpha.ToString());
  writer.WriteInteger(ParamM);
  writer.WriteInteger(ParamT);
}

// The values come from a file: everything that the arithmetic relies on is checked before the
// code changes, so a refused file leaves the code as it was.
void TBCHExCode::ReadParams(TReader& reader) {
  const std::string g = reader.ReadString();
  const std::string prime = reader.ReadString();
  const std::string alpha = reader.ReadString();
  const int32_t m = reader.ReadInteger();
  const int32_t t = reader.ReadInteger();
  CheckParameters(static_cast<uint32_t>(m), static_cast<uint32_t>(t));
  TBinaryPolynom newG, newPrime, newAlpha;
  ParseStoredText(g, newG);
  ParseStoredText(prime, newPrime);
  ParseStoredText(alpha, newAlpha);
  const std::string problem = ProblemOf(newG, newPrime, newAlpha, m, t, false);
  if (!problem.empty()) throw EBCHExCode(problem);
  GeneratorPoly.CopyValue(newG);
  PrimePoly.CopyValue(newPrime);
  Alpha.CopyValue(newAlpha);
  SetParams(m, t);
}

// ---------------------------------------------------------------------------------------------
// Coding on the algebra's objects

void TBCHExCode::EncodeLiteral(const TWord& information, TWord& codeWord) {
  RemainderPoly.FromWord(information);
  RemainderPoly.MultiplyPolynom(ShiftPoly);
  WordPoly.Assign(RemainderPoly);
  RemainderPoly.DivModPolynom(GeneratorPoly, &RemainderPoly);
  WordPoly.AddPolynom(RemainderPoly);
  WordPoly.ToWord(codeWord);
}

void TBCHExCode::FindLocator() {
  const int32_t t2 = 2 * ParamT;
  // Syndromes S_i = r(alpha^i), i = 1 … 2t.
  Syndromes.SetDegree(t2);
  XPoly.SetDegree(1);
  XPoly.Coefficient(0).SetZero();
  XPoly.Coefficient(1).SetOne();
  for (int32_t i = 1; i <= t2; ++i) WordPoly.EvaluateAt(PowerTable->Items(i), Syndromes.Coefficient(i));

  // Berlekamp–Massey: sigma = Locator, B = Correction, T = TermPoly, Delta = Discrepancy.
  int32_t L = 0;
  Correction.SetOne();
  Locator.SetOne();
  for (int32_t j = 1; j <= t2; ++j) {
    if (j % 2 == 0) {
      Discrepancy.SetZero();
    } else {
      Discrepancy.Assign(Syndromes.Coefficient(j));
      for (int32_t l = 1; l <= L && l <= Locator.Degree(); ++l) {
        ProductItem.Assign(Locator.Coefficient(l));
        ProductItem.MultiplyPolynom(Syndromes.Coefficient(j - l));
        Discrepancy.AddPolynom(ProductItem);
      }
    }
    if (Discrepancy.IsZero()) {
      Correction.MultiplyPolynom(XPoly);
      continue;
    }
    // T := Delta·x·B + sigma
    TermPoly.SetDegree(1);
    TermPoly.Coefficient(0).SetZero();
    TermPoly.Coefficient(1).Assign(Discrepancy);
    TermPoly.MultiplyPolynom(Correction);
    TermPoly.AddPolynom(Locator);
    if (2 * L > j - 1) {
      Locator.Assign(TermPoly);
      Correction.MultiplyPolynom(XPoly);
    } else {
      // B := Delta^(-1)·sigma, with the sigma of before this step.
      InverseByTable(Discrepancy, *PowerTable);
      Correction.SetZero();
      Correction.Coefficient(0).Assign(Discrepancy);
      Correction.MultiplyPolynom(Locator);
      Locator.Assign(TermPoly);
      L = j - L;
    }
  }
}

void TBCHExCode::DecodeLiteral(const TWord& received, TWord& information) {
  const int32_t n = GetCodeLength();
  if (received.BitCount() != n) throw EBCHExCode(SBCHExInvalidWordLength);
  WordPoly.FromWord(received);
  FindLocator();
  if (Locator.Degree() > 0) {
    // The root alpha^i names the position p with alpha^p = alpha^(-i).
    ErrorPoly.SetZero();
    int32_t roots = 0;
    for (int32_t i = 0; i < n; ++i) {
      Locator.Evaluate(PowerTable->Items(i), Discrepancy);
      if (Discrepancy.IsZero()) {
        ++roots;
        ErrorPoly.SetCoefficient(static_cast<uint32_t>(i == 0 ? 0 : n - i), true);
      }
      if (roots == Locator.Degree()) break;
    }
    WordPoly.AddPolynom(ErrorPoly);
  }
  information.Clear();
  for (int32_t i = n - InfoLength; i < n; ++i)
    if (WordPoly.GetCoefficient(static_cast<uint32_t>(i))) information.SetBit(i - (n - InfoLength), true);
}

// ---------------------------------------------------------------------------------------------
// Coding on tables

void TBCHExCode::BuildFastTables() {
  N = GetCodeLength();
  ParityBits = GeneratorPoly.Degree();
  const int32_t t2 = 2 * ParamT;

  // Remainders by g: P[p] = x^(r+p) mod g for p = 0 … 31, left-aligned in R words, and the four
  // byte tables as sums of them.
  RegWords = (ParityBits + 63) / 64;
  const auto R = static_cast<size_t>(RegWords);
  ShiftTables.assign(1024 * R, 0);
  Register.assign(R, 0);
  if (R > 0) {
    const int64_t offset = 64 * int64_t{RegWords} - ParityBits;
    std::vector<uint64_t> low(R, 0);  // g - x^r, left-aligned
    for (int32_t j = 0; j < ParityBits; ++j)
      if (GeneratorPoly.GetCoefficient(static_cast<uint32_t>(j))) {
        const int64_t bit = j + offset;
        low[static_cast<size_t>(bit >> 6)] |= uint64_t{1} << (bit & 63);
      }
    std::vector<uint64_t> P(32 * R);
    std::copy(low.begin(), low.end(), P.begin());
    for (size_t p = 1; p < 32; ++p) {
      const uint64_t* prev = &P[(p - 1) * R];
      uint64_t* next = &P[p * R];
      const bool carry = (prev[R - 1] >> 63) != 0;
      for (size_t w = R; w-- > 0;) next[w] = (prev[w] << 1) | (w > 0 ? prev[w - 1] >> 63 : 0);
      if (carry)
        for (size_t w = 0; w < R; ++w) next[w] ^= low[w];
    }
    for (size_t j = 0; j < 4; ++j)
      for (uint32_t v = 1; v < 256; ++v) {
        uint64_t* entry = &ShiftTables[(256 * j + v) * R];
        const uint64_t* rest = &ShiftTables[(256 * j + (v & (v - 1))) * R];
        const uint64_t* power = &P[(8 * j + static_cast<size_t>(std::countr_zero(v))) * R];
        for (size_t w = 0; w < R; ++w) entry[w] = rest[w] ^ power[w];
      }
  }

  // The field by its power table: valid when alpha^0 … alpha^(n-1) are n distinct nonzero
  // elements and alpha^n = 1, i.e. alpha is primitive in a field.
  const uint32_t size = uint32_t{1} << ParamM;
  // Log[0] = 2n points into the zero half of Exp, so that Exp[Log[a] + Log[b]] = a·b for every
  // a and b, zero included.
  Exp.assign(4 * static_cast<size_t>(N) + 1, 0);
  Log.assign(size, static_cast<uint16_t>(2 * N));
  std::vector<uint8_t> seen(size, 0);
  bool field = LowValue(PowerTable->Items(N)) == 1 && PowerTable->Items(N).Degree() == 0;
  for (int32_t i = 0; i < N && field; ++i) {
    const TGF2Item& item = PowerTable->Items(i);
    const uint32_t v = LowValue(item);
    if (item.Degree() >= ParamM || v == 0 || seen[v]) {
      field = false;
      break;
    }
    seen[v] = 1;
    Exp[static_cast<size_t>(i)] = Exp[static_cast<size_t>(i + N)] = static_cast<uint16_t>(v);
    Log[v] = static_cast<uint16_t>(i);
  }
  // Decoding by syndromes of the remainder needs g(alpha^i) = 0 for i = 1 … 2t; S(2i) = S(i)^2.
  S.assign(static_cast<size_t>(t2) + 1, 0);
  if (field) {
    AddOddPowerSums(GeneratorPoly.Limbs(), static_cast<int32_t>(2 * GeneratorPoly.BlockCount()), 0, N, ParamT,
                    Exp.data(), S.data());
    for (int32_t i = 1; i < t2; i += 2) field = field && S[static_cast<size_t>(i)] == 0;
  }
  FastDecode = field;

  // y^2 + y = c: one solution y for each c that has any (the other is y + 1).
  HalfTrace.assign(FastDecode ? size : 0, NoRoot);
  if (FastDecode)
    for (uint32_t y = 0; y < size; ++y) HalfTrace[Mul(y, y) ^ y] = static_cast<uint16_t>(y);

  Sigma.assign(static_cast<size_t>(t2) + 2, 0);
  B.assign(static_cast<size_t>(t2) + 2, 0);
  T.assign(static_cast<size_t>(t2) + 2, 0);
  Quotient.assign(static_cast<size_t>(t2) + 2, 0);
  ChienTerms.assign(static_cast<size_t>(t2) + 2, 0);
  ChienSteps.assign(static_cast<size_t>(t2) + 2, 0);
  InfoScratch.assign(static_cast<size_t>((InfoLength + 31) / 32), 0);
  RootPositions.clear();
  RootPositions.reserve(static_cast<size_t>(t2) + 2);
  BuildSyndromeTables();
  BuildChienTables();
  BuildDecodeTable();
}

void TBCHExCode::BuildChienTables() {
  PackedPowers.clear();
  PackedOffsets.clear();
  PackedSteps = 0;
  // sigma has degree at most L <= 2t - 1.
  const int32_t steps = 2 * ParamT - 1;
  if (!FastDecode || steps < 3) return;
  // Term l's table runs ChienBlockPoints·l entries past n, so that a whole block of points is read
  // at a fixed stride without reducing the exponent modulo n.
  const auto n = static_cast<size_t>(N);
  std::vector<size_t> offsets(static_cast<size_t>(steps) + 1, 0);
  size_t entries = 0;
  for (size_t l = 1; l <= static_cast<size_t>(steps); ++l) {
    offsets[l] = entries;
    entries += n + ChienBlockPoints * l;
  }
  if (entries * sizeof(uint64_t) > MaxTableBytes) return;
  // Elements of GF(2^m) for m <= 8 fit a byte: eight points a word, otherwise four.
  LaneBits = ParamM <= 8 ? 8 : 16;
  LaneCount = 64 / LaneBits;
  LaneOnes = ~uint64_t{0} / ((uint64_t{1} << LaneBits) - 1);  // 1 in every lane
  PackedPowers.assign(entries, 0);
  for (size_t l = 1; l <= static_cast<size_t>(steps); ++l) {
    uint64_t* table = &PackedPowers[offsets[l]];
    for (size_t e = 0; e < n + ChienBlockPoints * l; ++e)
      for (size_t lane = 0; lane < static_cast<size_t>(LaneCount); ++lane)
        table[e] |= uint64_t{Exp[(e + lane * l) % n]} << (LaneBits * lane);
  }
  PackedOffsets = std::move(offsets);
  PackedSteps = steps;
}

// values[w] := q_0 + the terms at the LaneCount points of word w, for `words` words of points from
// the terms' current point on; then the terms move on past those points.
void TBCHExCode::EvaluatePacked(uint32_t q0, uint32_t* exponents, const uint32_t* steps, int32_t terms, uint32_t words,
                                uint64_t* values) const {
  const uint32_t n = static_cast<uint32_t>(N), lanes = static_cast<uint32_t>(LaneCount);
  for (uint32_t w = 0; w < words; ++w) values[w] = q0 * LaneOnes;
  const uint64_t* table = PackedPowers.data();
  int32_t l = 0;
  for (; l + 1 < terms; l += 2) {
    const uint32_t stride1 = lanes * steps[l], stride2 = lanes * steps[l + 1];
    size_t at1 = PackedOffsets[steps[l]] + exponents[l], at2 = PackedOffsets[steps[l + 1]] + exponents[l + 1];
    for (uint32_t w = 0; w < words; ++w, at1 += stride1, at2 += stride2) values[w] ^= table[at1] ^ table[at2];
    exponents[l] = (exponents[l] + words * stride1) % n;
    exponents[l + 1] = (exponents[l + 1] + words * stride2) % n;
  }
  if (l < terms) {
    const uint32_t stride = lanes * steps[l];
    size_t at = PackedOffsets[steps[l]] + exponents[l];
    for (uint32_t w = 0; w < words; ++w, at += stride) values[w] ^= table[at];
    exponents[l] = (exponents[l] + words * stride) % n;
  }
}

void TBCHExCode::BuildSyndromeTables() {
  const int32_t t = ParamT;
  SyndromeRowWords = (t + 3) / 4;
  OddSyndromes.assign(static_cast<size_t>(SyndromeRowWords), 0);
  SyndromeTables.clear();
  SyndromeFirstByte = SyndromeBytes = 0;
  if (!FastDecode || RegWords == 0 || t == 0) return;
  // Bits below 64R - r of the register are always zero: only the bytes from there on count.
  SyndromeFirstByte = (64 * RegWords - ParityBits) / 8;
  SyndromeBytes = 8 * RegWords - SyndromeFirstByte;
  const size_t rowWords = static_cast<size_t>(SyndromeRowWords);
  const size_t perByte = 256 * rowWords;
  if (static_cast<size_t>(SyndromeBytes) * perByte * sizeof(uint64_t) > MaxTableBytes) {
    SyndromeBytes = 0;
    return;
  }
  SyndromeTables.assign(static_cast<size_t>(SyndromeBytes) * perByte, 0);
  const auto n = static_cast<int64_t>(N);
  for (int32_t j = 0; j < SyndromeBytes; ++j) {
    uint64_t* table = &SyndromeTables[static_cast<size_t>(j) * perByte];
    // Bit b of the register enters S_i with alpha^(i·e), e = (b - 64R) mod n (as in
    // SyndromesOfRemainder); a byte value's row is the sum of the rows of its bits. S_(2u+1)
    // is lane u mod 4 (16 bits) of word u div 4 of a row.
    for (uint32_t v = 1; v < 256; ++v) {
      const int32_t c = std::countr_zero(v);
      const int64_t b = 8 * int64_t{SyndromeFirstByte + j} + c;
      const int64_t e = ((b - 64 * int64_t{RegWords}) % n + n) % n;
      const uint64_t* rest = &table[(v & (v - 1)) * rowWords];
      uint64_t* row = &table[v * rowWords];
      for (size_t w = 0; w < rowWords; ++w) row[w] = rest[w];
      for (int32_t u = 0; u < t; ++u)
        row[u / 4] ^= uint64_t{Exp[static_cast<size_t>(((2 * u + 1) * e) % n)]} << (16 * (u % 4));
    }
  }
}

// The literal decoder's result depends on the received word only through its syndromes, i.e.
// through r(x) mod g, and so through the register rem = x^r·r(x) mod g (x^r is invertible
// modulo g as g(0) = 1). For short remainders the flipped information bits are tabulated for
// every rem once.
void TBCHExCode::BuildDecodeTable() {
  DecodeTable.clear();
  if (!FastDecode || ParityBits == 0 || ParityBits > MaxDecodeTableBits || InfoLength > 64) return;
  const uint32_t count = uint32_t{1} << ParityBits;
  if (count * sizeof(uint64_t) > MaxTableBytes) return;
  std::vector<uint64_t> table(count, 0);
  for (uint32_t rem = 1; rem < count; ++rem) {
    Register[0] = uint64_t{rem} << (64 - ParityBits);
    RootsOfRemainder();
    uint64_t flips = 0;
    for (const int32_t p : RootPositions)
      if (p >= ParityBits) flips |= uint64_t{1} << (p - ParityBits);
    table[rem] = flips;
  }
  Register[0] = 0;
  DecodeTable = std::move(table);
}

void TBCHExCode::RemainderOf(const uint32_t* words, int32_t wordCount) {
  std::fill(Register.begin(), Register.end(), 0);
  switch (RegWords) {
    case 0:
      break;
    case 1:
      RunRegister<1>(Register.data(), ShiftTables.data(), words, wordCount);
      break;
    case 2:
      RunRegister<2>(Register.data(), ShiftTables.data(), words, wordCount);
      break;
    case 3:
      RunRegister<3>(Register.data(), ShiftTables.data(), words, wordCount);
      break;
    default:
      RunRegisterWide(Register.data(), RegWords, ShiftTables.data(), words, wordCount);
  }
}

void TBCHExCode::Encode(const TWord& information, TWord& codeWord) {
  const int32_t k = InfoLength, r = ParityBits;
  const int32_t infoWords = (k + 31) / 32;
  // Words beyond the information word's storage read as zero; bits above k are not information.
  uint32_t* info = InfoScratch.data();
  for (int32_t q = 0; q < infoWords; ++q) info[q] = q < information.WordCount() ? information.Data()[q] : 0;
  if (k % 32 != 0) info[infoWords - 1] &= LowMask(k % 32);

  // Parity x^r·i(x) mod g below, the information bits from bit r on.
  RemainderOf(info, infoWords);
  uint32_t* out = codeWord.Data();
  const int32_t outWords = codeWord.WordCount();
  const int64_t offset = 64 * int64_t{RegWords} - r;
  const int32_t parityWords = (r + 31) / 32;
  for (int32_t q = 0; q < outWords; ++q) out[q] = 0;
  for (int32_t q = 0; q < parityWords && q < outWords; ++q) {
    uint32_t value = Bits32(Register.data(), RegWords, offset + 32 * int64_t{q});
    if (q == parityWords - 1 && r % 32 != 0) value &= LowMask(r % 32);
    out[q] = value;
  }
  const int32_t base = r / 32, shift = r % 32;
  for (int32_t q = 0; q < infoWords; ++q) {
    if (base + q < outWords) out[base + q] |= info[q] << shift;
    if (shift != 0 && base + q + 1 < outWords) out[base + q + 1] |= info[q] >> (32 - shift);
  }
  if (codeWord.BitCount() % 32 != 0 && outWords > 0) out[outWords - 1] &= LowMask(codeWord.BitCount() % 32);
}

void TBCHExCode::SyndromesOfRemainder() {
  // rem = x^r·r(x) mod g, so rem(alpha^i) = alpha^(ir)·S_i: bit b of the register is the
  // coefficient of x^(b - 64R + r), and it enters S_i with the exponent i·(b - 64R) mod n.
  const int32_t t = ParamT;
  if (SyndromeBytes > 0) {
    const uint64_t* reg = Register.data();
    const size_t rowWords = static_cast<size_t>(SyndromeRowWords);
    const uint64_t* table = SyndromeTables.data();
    if (rowWords == 1) {
      // t <= 4: all odd syndromes in one word.
      uint64_t odd = 0;
      for (int32_t j = 0; j < SyndromeBytes; ++j) {
        const int32_t byte = SyndromeFirstByte + j;
        odd ^= table[256 * static_cast<size_t>(j) + ((reg[byte >> 3] >> (8 * (byte & 7))) & 255)];
      }
      OddSyndromes[0] = odd;
    } else {
      uint64_t* odd = OddSyndromes.data();
      std::fill(odd, odd + rowWords, 0);
      for (int32_t j = 0; j < SyndromeBytes; ++j) {
        const int32_t byte = SyndromeFirstByte + j;
        const auto v = static_cast<size_t>((reg[byte >> 3] >> (8 * (byte & 7))) & 255);
        const uint64_t* row = &table[(256 * static_cast<size_t>(j) + v) * rowWords];
        for (size_t w = 0; w < rowWords; ++w) odd[w] ^= row[w];
      }
    }
    for (int32_t u = 0; u < t; ++u)
      S[static_cast<size_t>(2 * u + 1)] = static_cast<uint32_t>((OddSyndromes[static_cast<size_t>(u / 4)] >> (16 * (u % 4))) & 0xFFFF);
  } else {
    std::fill(S.begin(), S.end(), 0);
    AddOddPowerSums(Register.data(), RegWords, int64_t{N} - 64 * int64_t{RegWords}, N, t, Exp.data(), S.data());
  }
  for (int32_t i = 2; i <= 2 * t; i += 2) S[static_cast<size_t>(i)] = Mul(S[static_cast<size_t>(i / 2)], S[static_cast<size_t>(i / 2)]);
}

// Berlekamp–Massey exactly as FindLocator does it, on arrays of field values. B is kept as
// x^shift·(b_0 + … + b_bd·x^bd), so its multiplications by x cost nothing, and the three
// polynomials change places instead of being copied.
void TBCHExCode::LocatorByTables() {
  const int32_t t2 = 2 * ParamT;
  const uint32_t n = static_cast<uint32_t>(N);
  uint32_t* sigma = Sigma.data();
  uint32_t* b = B.data();
  uint32_t* next = T.data();
  const uint16_t* exp = Exp.data();
  const uint16_t* log = Log.data();
  sigma[0] = 1;
  b[0] = 1;
  int32_t L = 0, sd = 0, bd = 0, shift = 0;
  // Odd steps only: at each even step the discrepancy is 0 and B := x·B.
  for (int32_t j = 1; j <= t2; j += 2, ++shift) {
    uint32_t delta = S[static_cast<size_t>(j)];
    const int32_t top = std::min(L, sd);
    for (int32_t l = 1; l <= top; ++l) delta ^= exp[log[sigma[l]] + log[S[static_cast<size_t>(j - l)]]];
    if (delta == 0) {
      ++shift;
      continue;
    }
    // T := sigma + Delta·x^(shift+1)·b
    const int32_t offset = shift + 1;
    int32_t td = std::max(sd, bd + offset);
    for (int32_t l = 0; l <= td; ++l) next[l] = l <= sd ? sigma[l] : 0;
    const uint32_t logDelta = log[delta];
    for (int32_t l = 0; l <= bd; ++l) next[l + offset] ^= exp[log[b[l]] + logDelta];
    while (td > 0 && next[td] == 0) --td;
    if (2 * L > j - 1) {
      std::swap(sigma, next);
      ++shift;
    } else {
      // B := Delta^(-1)·sigma, in sigma's own storage, which T then takes over.
      const uint32_t inverse = (n - logDelta) % n;
      for (int32_t l = 0; l <= sd; ++l) sigma[l] = exp[log[sigma[l]] + inverse];
      uint32_t* freed = b;
      b = sigma;
      bd = sd;
      shift = 0;
      sigma = next;
      next = freed;
      L = j - L;
    }
    sd = td;
  }
  if (sigma != Sigma.data()) std::copy(sigma, sigma + sd + 1, Sigma.data());
  SigmaDegree = sd;
}

// The roots z of z^2 + b·z + c (c != 0), as positions log z.
void TBCHExCode::SolveQuadratic(uint32_t b, uint32_t c) {
  if (b == 0) {
    // z^2 = c: the one square root, c^(2^(m-1)).
    const uint64_t half = (uint64_t{static_cast<uint32_t>(N)} + 1) / 2;
    RootPositions.push_back(static_cast<int32_t>((uint64_t{Log[c]} * half) % static_cast<uint64_t>(N)));
    return;
  }
  // z = b·y with y^2 + y = c/b^2, whose solutions are y and y + 1 or none.
  const uint32_t y = HalfTrace[Mul(c, Exp[static_cast<size_t>((2 * (N - Log[b])) % N)])];
  if (y == NoRoot) return;
  RootPositions.push_back(Log[Mul(b, y)]);
  RootPositions.push_back(Log[Mul(b, y ^ 1)]);
}

// The solutions z of z^4 + A·z^2 + B·z = C. The left side is GF(2)-linear in z, so they are a
// particular solution plus the kernel of the m × m matrix of its images of 1, x, …, x^(m-1):
// at most four of them, since the polynomial has degree 4. Returns their number.
int TBCHExCode::SolveAffine(uint32_t A, uint32_t Bc, uint32_t C, uint32_t* solutions) const {
  const int m = ParamM;
  uint32_t pivot[16] = {}, pivotCombination[16] = {};
  uint32_t kernel[16];
  int kernelSize = 0;
  for (int i = 0; i < m; ++i) {
    const uint32_t z = uint32_t{1} << i;
    const uint32_t z2 = Mul(z, z);
    uint32_t v = Mul(z2, z2) ^ Mul(A, z2) ^ Mul(Bc, z), combination = z;
    while (v != 0) {
      const int h = std::bit_width(v) - 1;
      if (pivot[h] == 0) {
        pivot[h] = v;
        pivotCombination[h] = combination;
        break;
      }
      v ^= pivot[h];
      combination ^= pivotCombination[h];
    }
    if (v == 0) kernel[kernelSize++] = combination;
  }
  uint32_t particular = 0;
  for (uint32_t v = C; v != 0;) {
    const int h = std::bit_width(v) - 1;
    if (pivot[h] == 0) return 0;
    v ^= pivot[h];
    particular ^= pivotCombination[h];
  }
  if (kernelSize > 2) kernelSize = 2;  // cannot happen for a nonzero polynomial of degree 4
  int count = 0;
  for (uint32_t subset = 0; subset < (uint32_t{1} << kernelSize); ++subset) {
    uint32_t z = particular;
    for (int j = 0; j < kernelSize; ++j)
      if ((subset >> j) & 1) z ^= kernel[j];
    solutions[count++] = z;
  }
  return count;
}

// The roots z of z^deg + a[1]·z^(deg-1) + … + a[deg] (deg <= 4, a[deg] != 0), as positions log z.
void TBCHExCode::SolveLowDegree(const uint32_t* a, int32_t deg) {
  if (deg == 1) {
    RootPositions.push_back(Log[a[1]]);
    return;
  }
  if (deg == 2) {
    SolveQuadratic(a[1], a[2]);
    return;
  }
  uint32_t candidates[4];
  int count = 0;
  if (deg == 3) {
    // (z + a1)·P(z) = z^4 + (a1^2 + a2)·z^2 + (a1·a2 + a3)·z + a1·a3: every root of P is a root of
    // this affine polynomial, which may add a1.
    count = SolveAffine(Mul(a[1], a[1]) ^ a[2], Mul(a[1], a[2]) ^ a[3], Mul(a[1], a[3]), candidates);
  } else if (a[1] == 0) {
    count = SolveAffine(a[2], a[3], a[4], candidates);
  } else {
    // z = w + e with e^2 = a3/a1 removes the linear term: P(w + e) = w^4 + a1·w^3 + (a1·e + a2)·w^2 + P(e).
    const uint64_t half = (uint64_t{static_cast<uint32_t>(N)} + 1) / 2;
    const uint32_t ratio = Mul(a[3], Exp[static_cast<size_t>(N - Log[a[1]])]);
    const uint32_t e = ratio == 0 ? 0 : Exp[static_cast<size_t>((uint64_t{Log[ratio]} * half) % static_cast<uint64_t>(N))];
    const uint32_t e2 = Mul(e, e);
    const uint32_t k = Mul(e2, e2) ^ Mul(a[1], Mul(e2, e)) ^ Mul(a[2], e2) ^ Mul(a[3], e) ^ a[4];
    const uint32_t c2 = Mul(a[1], e) ^ a[2];
    if (k == 0) {
      // w^2·(w^2 + a1·w + c2): w = 0, and w = a1·y with y^2 + y = c2/a1^2.
      candidates[count++] = e;
      const uint32_t y = HalfTrace[Mul(c2, Exp[static_cast<size_t>((2 * (N - Log[a[1]])) % N)])];
      if (y != NoRoot) {
        candidates[count++] = Mul(a[1], y) ^ e;
        candidates[count++] = Mul(a[1], y ^ 1) ^ e;
      }
    } else {
      // w != 0; v = 1/w solves v^4 + (c2/K)·v^2 + (a1/K)·v = 1/K.
      const uint32_t inverseK = Exp[static_cast<size_t>(N - Log[k])];
      count = SolveAffine(Mul(c2, inverseK), Mul(a[1], inverseK), inverseK, candidates);
      for (int j = 0; j < count; ++j)
        candidates[j] = candidates[j] == 0 ? e : Exp[static_cast<size_t>(N - Log[candidates[j]])] ^ e;
    }
  }
  // Keep the candidates that are roots of P, once each.
  const size_t before = RootPositions.size();
  for (int j = 0; j < count; ++j) {
    const uint32_t z = candidates[j];
    if (z == 0) continue;
    uint32_t value = 1;
    for (int32_t l = 1; l <= deg; ++l) value = Mul(value, z) ^ a[l];
    if (value != 0) continue;
    const int32_t p = Log[z];
    if (std::find(RootPositions.begin() + static_cast<std::ptrdiff_t>(before), RootPositions.end(), p) ==
        RootPositions.end())
      RootPositions.push_back(p);
  }
}

// The roots of sigma by a Chien search, until the distinct roots found leave a factor of degree 4
// whose roots are solved in closed form. Each root found is divided out at once, so the search
// goes on with a polynomial of ever lower degree; its roots beyond the current point are exactly
// those of sigma that have not been found yet.
void TBCHExCode::ChienSearch() {
  int32_t degree = SigmaDegree;
  uint32_t* q = Quotient.data();
  std::copy(Sigma.begin(), Sigma.begin() + degree + 1, q);
  const uint32_t n = static_cast<uint32_t>(N);
  const uint16_t* exp = Exp.data();
  uint32_t* exponents = ChienTerms.data();
  uint32_t* steps = ChienSteps.data();
  int32_t terms = 0;
  bool changed = true;
  uint32_t values[ChienBlock];
  uint64_t packed[ChienBlockPoints / 4];
  // Records the root alpha^i and sets q := q / (x + alpha^i), by synthetic division (exact).
  const auto divideOut = [&](uint32_t i) {
    RootPositions.push_back(i == 0 ? 0 : static_cast<int32_t>(n - i));
    const uint32_t root = exp[i];
    uint32_t carry = 0;
    for (int32_t l = degree; l >= 1; --l) {
      const uint32_t c = q[l] ^ carry;
      q[l] = c;
      carry = Mul(c, root);
    }
    for (int32_t l = 0; l < degree; ++l) q[l] = q[l + 1];
    q[degree] = 0;
    --degree;
    changed = true;
  };
  for (uint32_t i0 = 0; i0 < n && degree > 4;) {
    if (changed) {
      // q(alpha^i) = q_0 + sum of alpha^(log q_l + l·i): each exponent steps by l as i steps by 1.
      terms = 0;
      uint32_t li = 0;
      for (int32_t l = 1; l <= degree; ++l) {
        li += i0;
        if (li >= n) li -= n;
        if (q[l] == 0) continue;
        uint32_t e = Log[q[l]] + li;
        if (e >= n) e -= n;
        exponents[terms] = e;
        steps[terms] = static_cast<uint32_t>(l);
        ++terms;
      }
      changed = false;
    }
    if (degree <= PackedSteps) {
      // A block of points, LaneCount at a time in the lanes of a word: about as many points as
      // lie between two roots on average, so that little is evaluated beyond the last root needed.
      const uint32_t lanes = static_cast<uint32_t>(LaneCount);
      const uint32_t gap = n / static_cast<uint32_t>(degree + 1);
      const uint32_t words = std::min({ChienBlockPoints / lanes, std::max(2u, (gap + lanes - 1) / lanes),
                                       (n - i0 + lanes - 1) / lanes});
      EvaluatePacked(q[0], exponents, steps, terms, words, packed);
      for (uint32_t w = 0; w < words && degree > 4; ++w)
        for (uint64_t zero = ZeroLanes(packed[w]); zero != 0 && degree > 4; zero &= zero - 1) {
          const uint32_t i = i0 + lanes * w + static_cast<uint32_t>(std::countr_zero(zero)) / LaneBits;
          if (i < n) divideOut(i);
        }
      i0 += lanes * words;
      continue;
    }
    // A block of points alpha^i0 … alpha^(i0+len-1), term by term; an exponent below n grows by
    // less than len·degree <= n within the block, so it stays inside the doubled table.
    const uint32_t len = std::min({static_cast<uint32_t>(ChienBlock), n / static_cast<uint32_t>(degree), n - i0});
    for (uint32_t j = 0; j < len; ++j) values[j] = q[0];
    for (int32_t l = 0; l < terms; ++l) {
      uint32_t e = exponents[l];
      const uint32_t step = steps[l];
      for (uint32_t j = 0; j < len; ++j) {
        values[j] ^= exp[e];
        e += step;
      }
      exponents[l] = e >= n ? e - n : e;
    }
    for (uint32_t j = 0; j < len && degree > 4; ++j)
      if (values[j] == 0) divideOut(i0 + j);
    i0 += len;
  }
  if (degree > 4) return;
  // The roots of the quotient (q_0 != 0 as sigma(0) = 1) may repeat ones already found.
  const size_t found = RootPositions.size();
  const uint32_t inverseQ0 = exp[(n - Log[q[0]]) % n];
  uint32_t a[5] = {1, 0, 0, 0, 0};
  for (int32_t l = 1; l <= degree; ++l) a[l] = Mul(q[l], inverseQ0);
  SolveLowDegree(a, degree);
  for (size_t j = found; j < RootPositions.size();) {
    const auto last = RootPositions.begin() + static_cast<std::ptrdiff_t>(found);
    if (std::find(RootPositions.begin(), last, RootPositions[j]) != last)
      RootPositions.erase(RootPositions.begin() + static_cast<std::ptrdiff_t>(j));
    else
      ++j;
  }
}

void TBCHExCode::RootsOfRemainder() {
  SyndromesOfRemainder();
  LocatorByTables();
  RootPositions.clear();
  if (SigmaDegree > 0) FindRootPositions();
}

// The positions of the distinct roots of sigma in GF(2^m). A root x names the position log(1/x),
// and the inverses of the roots are the roots of the reciprocal z^d·sigma(1/z), monic as
// sigma(0) = 1.
void TBCHExCode::FindRootPositions() {
  RootPositions.clear();
  if (SigmaDegree > 2 && N <= CompleteChienMaxN && SigmaDegree <= PackedSteps)
    CompleteChienSearch();
  else if (SigmaDegree <= 4)
    SolveLowDegree(Sigma.data(), SigmaDegree);
  else
    ChienSearch();
}

// In short codes every point is cheaper to try than the closed forms: sigma at all alpha^i, a word
// of points at a time, until as many roots as its degree are found.
void TBCHExCode::CompleteChienSearch() {
  const int32_t d = SigmaDegree;
  const uint32_t n = static_cast<uint32_t>(N), lanes = static_cast<uint32_t>(LaneCount);
  uint32_t* exponents = ChienTerms.data();
  uint32_t* steps = ChienSteps.data();
  int32_t terms = 0;
  for (int32_t l = 1; l <= d; ++l) {
    if (Sigma[static_cast<size_t>(l)] == 0) continue;
    exponents[terms] = Log[Sigma[static_cast<size_t>(l)]];
    steps[terms] = static_cast<uint32_t>(l);
    ++terms;
  }
  int32_t found = 0;
  uint64_t packed[ChienBlockPoints / 4];
  for (uint32_t i0 = 0; i0 < n; i0 += ChienBlockPoints) {
    const uint32_t words = std::min(ChienBlockPoints, n - i0 + lanes - 1) / lanes;
    EvaluatePacked(1, exponents, steps, terms, words, packed);  // sigma_0 = 1
    for (uint32_t w = 0; w < words; ++w)
      for (uint64_t zero = ZeroLanes(packed[w]); zero != 0; zero &= zero - 1) {
        const uint32_t i = i0 + lanes * w + static_cast<uint32_t>(std::countr_zero(zero)) / LaneBits;
        if (i >= n) break;
        RootPositions.push_back(i == 0 ? 0 : static_cast<int32_t>(n - i));
        if (++found == d) return;
      }
  }
}

void TBCHExCode::Decode(const TWord& received, TWord& information) {
  if (received.BitCount() != GetCodeLength()) throw EBCHExCode(SBCHExInvalidWordLength);
  // The literal form also raises the bit word's error for an information word below k bits.
  if (!FastDecode || information.BitCount() < InfoLength) {
    DecodeLiteral(received, information);
    return;
  }
  const int32_t k = InfoLength, r = ParityBits;
  const uint32_t* in = received.Data();
  const int32_t inWords = received.WordCount();
  uint32_t* out = information.Data();
  const int32_t outWords = information.WordCount();
  const int32_t infoWords = (k + 31) / 32;
  // The information bits r … n - 1, shifted down by r; the received word has n > r + 32·(q - 1)
  // bits, so word base + q exists for every information word q.
  const int32_t base = r / 32, shift = r % 32;
  int32_t q = 0;
  if (shift == 0) {
    for (; q < infoWords; ++q) out[q] = in[base + q];
  } else {
    const int32_t paired = std::min(infoWords, inWords - base - 1);
    for (; q < paired; ++q) out[q] = (in[base + q] >> shift) | (in[base + q + 1] << (32 - shift));
    for (; q < infoWords; ++q) out[q] = in[base + q] >> shift;
  }
  for (; q < outWords; ++q) out[q] = 0;
  if (k % 32 != 0) out[infoWords - 1] &= LowMask(k % 32);
  if (r == 0) return;

  // All syndromes are zero exactly when g divides r(x): then sigma = 1 and nothing changes.
  RemainderOf(in, inWords);
  if (!DecodeTable.empty()) {
    const uint64_t flips = DecodeTable[Register[0] >> (64 - r)];
    out[0] ^= static_cast<uint32_t>(flips);
    if (infoWords > 1) out[1] ^= static_cast<uint32_t>(flips >> 32);
    return;
  }
  bool clean = true;
  for (const uint64_t w : Register) clean = clean && w == 0;
  if (clean) return;
  RootsOfRemainder();
  // Only the flipped positions among the top k bits change the information.
  for (const int32_t p : RootPositions)
    if (p >= r) out[(p - r) / 32] ^= uint32_t{1} << ((p - r) % 32);
}

void InitializeBCHEx() { RegisterCode(&TBCHExCode::Class()); }
void FinalizeBCHEx() { UnregisterCode(&TBCHExCode::Class()); }
