#include "codes/BCHEx.h"

#include <algorithm>

#include "algebra/Irreducible.h"
#include "coding/BlockPipeline.h"
#include "coding/DecodeTrace.h"
#include "coding/Registry.h"
#include "platform/AppFiles.h"
#include "platform/IniFiles.h"
#include "platform/ScopeExit.h"
#include "platform/Streaming.h"

namespace {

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

// Why the polynomials cannot be the code BCH(m, t) with 2 <= m <= 15, or the empty text when
// they can: f of degree m, alpha a nonzero element of degree below m, g of degree below n
// dividing x^n + 1; alpha of order n (so f is irreducible and alpha primitive) and g(alpha^i) = 0
// for i = 1 … 2t, as every construction gives. A file's "Params" that fail them would make a
// "code" that corrects nothing and whose decoder cannot use the tables (and, with a large t,
// runs for minutes a word).
std::string ProblemOf(const TBinaryPolynom& g, const TBinaryPolynom& prime, const TBinaryPolynom& alpha, int32_t m,
                      int32_t t) {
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

  const uint32_t f = LowValue(prime), a = LowValue(alpha);
  std::vector<uint16_t> exp(static_cast<size_t>(n));
  uint32_t power = 1;
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0 && power == 1) return Format(SBCHExAlphaNotPrimitive, alpha.ToString().c_str(), prime.ToString().c_str());
    exp[static_cast<size_t>(i)] = static_cast<uint16_t>(power);
    power = SlowFieldProduct(power, a, f, m);
  }
  if (power != 1) return Format(SBCHExAlphaNotPrimitive, alpha.ToString().c_str(), prime.ToString().c_str());
  // g is binary, so g(alpha^(2i)) = g(alpha^i)^2: one exponent of each cyclotomic coset
  // {i, 2i, 4i, …} mod n met among 1 … 2t decides for the whole coset.
  std::vector<uint32_t> exponents;
  for (uint32_t b = 0; b <= static_cast<uint32_t>(g.Degree()); ++b)
    if (g.GetCoefficient(b)) exponents.push_back(b);
  std::vector<uint8_t> seen(static_cast<size_t>(n), 0);
  for (int32_t i = 1; i <= 2 * t; ++i) {
    if (seen[static_cast<size_t>(i)]) continue;
    for (int64_t j = i; !seen[static_cast<size_t>(j)]; j = 2 * j % n) seen[static_cast<size_t>(j)] = 1;
    uint32_t value = 0;
    for (const uint32_t b : exponents) value ^= exp[(uint64_t{b} * static_cast<uint32_t>(i)) % static_cast<uint32_t>(n)];
    if (value != 0) return Format(SBCHExNotGenerator, i, m, t);
  }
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
  const std::string format = TranslateText(CodeTextContext, SBCHExDescription);
  return Format(format.c_str(), GetCodeLength(), GetInfoLength(), ParamT, GeneratorPoly.ToString().c_str(),
                PrimePoly.ToString().c_str(), Alpha.ToString().c_str());
}

int TBCHExCode::GetInfoLength() { return InfoLength; }
int TBCHExCode::GetCodeLength() { return CodeLengthFor(ParamM); }
std::string TBCHExCode::GetFullName() { return TranslateText(CodeTextContext, SBCHExFullName); }
std::string TBCHExCode::GetName() { return TranslateText(CodeTextContext, SBCHExName); }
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
  Construct(prime, mi, ti);
  // The code is complete without its cache entry; it is only built again next time.
  try {
    SaveToCache();
  } catch (const EIniFileException& e) {
    OutputDebugString(e.Message());
  }
}

void TBCHExCode::BuildOnField(uint32_t m, uint32_t t, const TBinaryPolynom& prime) {
  CheckParameters(m, t);
  const auto mi = static_cast<int32_t>(m);
  if (prime.Degree() != mi)
    throw EBCHExCode(Format(SBCHExFieldPolyDegree, prime.ToString().c_str(), prime.Degree(), mi));
  if (!IsIrreducibleByRabin(prime)) throw EBCHExCode(Format(SBCHExFieldPolyReducible, prime.ToString().c_str()));
  Construct(prime, mi, static_cast<int32_t>(t));
}

void TBCHExCode::Construct(const TBinaryPolynom& prime, int32_t m, int32_t t) {
  const int32_t n = CodeLengthFor(m);
  // alpha^j is item j - 1 of the table.
  TGF2ItemTable powers(n, prime);
  TGF2Item alpha;
  FindPrimitiveElement(prime, powers, alpha);

  // g: the product of the distinct minimal polynomials of alpha^1 … alpha^(2t).
  std::vector<uint8_t> used(static_cast<size_t>(n) + 1, 0);
  TBinaryPolynom g, minimal;
  g.SetOne();
  for (int32_t i = 1; i <= 2 * t; ++i) {
    if (used[static_cast<size_t>(i)]) continue;
    for (const int32_t j : MinimalPolynomial(powers, 1, i, minimal)) used[static_cast<size_t>(j)] = 1;
    g.MultiplyPolynom(minimal);
  }

  PrimePoly.CopyValue(prime);
  Alpha.CopyValue(alpha);
  GeneratorPoly.CopyValue(g);
  SetParams(m, t);
}

// The product of (x + alpha^j) over the cyclotomic coset {i, 2i, 4i, …} mod n.
std::vector<int32_t> TBCHExCode::MinimalPolynomial(const TGF2ItemTable& powers, int32_t first, int32_t i,
                                                   TBinaryPolynom& minimal) {
  const int32_t n = (int32_t{1} << powers.Modulus().Degree()) - 1;
  TGF2MPolynom product(&powers.Modulus()), factor(&powers.Modulus());
  product.SetOne();
  std::vector<int32_t> coset;
  int64_t j = i % n;
  do {
    coset.push_back(static_cast<int32_t>(j));
    factor.SetDegree(1);
    factor.Coefficient(0).Assign(powers.Items(static_cast<int32_t>(j) - first + (j < first ? n : 0)));
    factor.Coefficient(1).SetOne();
    product.MultiplyPolynom(factor);
    j = 2 * j % n;
  } while (j != i % n);
  product.ToBinary(minimal);
  return coset;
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
  // Indexed by the value of every reduced element (degree below that of f, at most 15).
  const int32_t bits = std::clamp(PrimePoly.Degree(), 0, 16);
  PowerIndex.assign(size_t{1} << bits, -1);
  for (int32_t i = 0; i < PowerTable->Count(); ++i) {
    const TGF2Item& item = PowerTable->Items(i);
    if (item.Degree() >= bits) continue;
    int32_t& first = PowerIndex[LowValue(item)];
    if (first < 0) first = i;
  }
  Fast = std::make_unique<TBCHExFastCoder>(*PowerTable, GeneratorPoly, m, t);
}

// As InverseByTable, by the index of the table: e = alpha^i gives alpha^(N - i), 1 stays 1, and a
// value found nowhere (zero) stays as it is.
void TBCHExCode::InverseByLog(TGF2Item& e) const {
  if (e.Degree() >= 16 || LowValue(e) >= PowerIndex.size() || PowerIndex.size() == 1) {
    InverseByTable(e, *PowerTable);
    return;
  }
  const int32_t i = PowerIndex[LowValue(e)];
  if (i > 0) e.Assign(PowerTable->Items(PowerTable->Count() - 1 - i));
}

// ---------------------------------------------------------------------------------------------
// "BCH.cache" and the property "Params"

namespace {
// The triple of section m_t of one cache file when it makes a code of that m and t.
bool ReadCachedCode(const TIniFile& cache, int32_t m, int32_t t, TBinaryPolynom& g, TBinaryPolynom& prime,
                    TBinaryPolynom& alpha) {
  const std::string section = Format(SBCHExCacheSection, m, t);
  const std::string gText = cache.ReadString(section, SBCHExCacheG, "");
  const std::string alphaText = cache.ReadString(section, SBCHExCacheAlpha, "");
  const std::string primeText = cache.ReadString(section, SBCHExCachePrimePoly, "");
  // Values that no construction of (m, t) gives count as missing: the code is built anew.
  if (!IsBinaryText(gText) || !IsBinaryText(alphaText) || !IsBinaryText(primeText)) return false;
  g.FromString(gText);
  prime.FromString(primeText);
  alpha.FromString(alphaText);
  return ProblemOf(g, prime, alpha, m, t).empty();
}
}  // namespace

bool TBCHExCode::LoadFromCache(int32_t m, int32_t t) {
  TBinaryPolynom newG, newPrime, newAlpha;
  for (const std::string& file : CacheFiles(SBCHExCacheName).Read) {
    if (!ReadCachedCode(TIniFile(file), m, t, newG, newPrime, newAlpha)) continue;
    GeneratorPoly.CopyValue(newG);
    PrimePoly.CopyValue(newPrime);
    Alpha.CopyValue(newAlpha);
    SetParams(m, t);
    return true;
  }
  return false;
}

void TBCHExCode::SaveToCache() {
  // All three values at once; a code that another process stored meanwhile for the same pair
  // wins, so that every run agrees on it.
  TBinaryPolynom storedG, storedPrime, storedAlpha;
  bool adopt = false;
  TIniFile(CacheFiles(SBCHExCacheName).Write).Update([&](TIniFile& cache) {
    adopt = ReadCachedCode(cache, ParamM, ParamT, storedG, storedPrime, storedAlpha);
    if (adopt) return false;
    const std::string section = Format(SBCHExCacheSection, ParamM, ParamT);
    cache.SetString(section, SBCHExCacheG, GeneratorPoly.ToString());
    cache.SetString(section, SBCHExCacheAlpha, Alpha.ToString());
    cache.SetString(section, SBCHExCachePrimePoly, PrimePoly.ToString());
    return true;
  });
  if (!adopt) return;
  GeneratorPoly.CopyValue(storedG);
  PrimePoly.CopyValue(storedPrime);
  Alpha.CopyValue(storedAlpha);
  SetParams(ParamM, ParamT);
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
  const std::string problem = ProblemOf(newG, newPrime, newAlpha, m, t);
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
  for (int32_t i = 1; i <= t2; ++i) {
    PollStop();
    WordPoly.EvaluateAt(PowerTable->Items(i), Syndromes.Coefficient(i));
    if (DecodeObserver != nullptr) DecodeObserver->Syndrome(i, Syndromes.Coefficient(i));
  }

  // Berlekamp–Massey: sigma = Locator, B = Correction, T = TermPoly, Delta = Discrepancy.
  int32_t L = 0;
  Correction.SetOne();
  Locator.SetOne();
  for (int32_t j = 1; j <= t2; ++j) {
    PollStop();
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
      if (DecodeObserver != nullptr) DecodeObserver->LocatorStep(j, Discrepancy, Locator, L, Correction);
      continue;
    }
    // The step below inverts Delta in place; the observer is told the Delta of the step.
    if (DecodeObserver != nullptr) ProductItem.Assign(Discrepancy);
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
      InverseByLog(Discrepancy);
      Correction.SetZero();
      Correction.Coefficient(0).Assign(Discrepancy);
      Correction.MultiplyPolynom(Locator);
      Locator.Assign(TermPoly);
      L = j - L;
    }
    if (DecodeObserver != nullptr) DecodeObserver->LocatorStep(j, ProductItem, Locator, L, Correction);
  }
}

void TBCHExCode::DecodeLiteral(const TWord& received, TWord& information) {
  const int32_t n = GetCodeLength();
  if (received.BitCount() != n) throw EBCHExCode(SBCHExInvalidWordLength);
  WordPoly.FromWord(received);
  if (DecodeObserver != nullptr) {
    DecodeObserver->Received(received);
    DecodeObserver->Field(*PowerTable, PrimePoly);
  }
  FindLocator();
  int32_t outcome = 0;
  if (Locator.Degree() > 0) {
    // The root alpha^i names the position p with alpha^p = alpha^(-i).
    ErrorPoly.SetZero();
    int32_t roots = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (i % 64 == 63) PollStop();
      Locator.Evaluate(PowerTable->Items(i), Discrepancy);
      if (Discrepancy.IsZero()) {
        ++roots;
        ErrorPoly.SetCoefficient(static_cast<uint32_t>(i == 0 ? 0 : n - i), true);
        if (DecodeObserver != nullptr) DecodeObserver->LocatorRoot(i, i == 0 ? 0 : n - i);
      }
      if (roots == Locator.Degree()) break;
    }
    WordPoly.AddPolynom(ErrorPoly);
    outcome = WordOutcome(Locator.Degree(), roots, ParamT);
    CountOutcome(DecodeStats, outcome);
    if (DecodeObserver != nullptr) DecodeObserver->LocatorVerdict(Locator.Degree(), roots);
  }
  information.Clear();
  for (int32_t i = n - InfoLength; i < n; ++i)
    if (WordPoly.GetCoefficient(static_cast<uint32_t>(i))) information.SetBit(i - (n - InfoLength), true);
  if (DecodeObserver != nullptr) {
    TWord corrected(n);
    WordPoly.ToWord(corrected);
    DecodeObserver->Decoded(&corrected, information, outcome);
  }
}

// ---------------------------------------------------------------------------------------------
// Coding through the fast coder

void TBCHExCode::Encode(const TWord& information, TWord& codeWord) { Fast->Encode(information, codeWord); }

void TBCHExCode::Decode(const TWord& received, TWord& information) {
  if (received.BitCount() != GetCodeLength()) throw EBCHExCode(SBCHExInvalidWordLength);
  // The literal form also raises the bit word's error for an information word below k bits.
  // An observer watches the reference form.
  if (!Fast->CanDecode() || information.BitCount() < InfoLength || DecodeObserver != nullptr)
    DecodeLiteral(received, information);
  else
    Fast->Decode(received, information, DecodeStats);
}

void TBCHExCode::EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count) {
  Fast->EncodeRun(information, codeWords, count);
}

void TBCHExCode::DecodeRun(const uint32_t* received, uint32_t* information, int32_t count) {
  if (!Fast->CanDecode()) {
    TCode::DecodeRun(received, information, count);
    return;
  }
  TDecodeStats counts;
  const TScopeExit add([this, &counts] { DecodeStats += counts; });
  Fast->DecodeRun(received, information, count, counts);
}

std::unique_ptr<TCode> TBCHExCode::CreateParallelCopy() {
  if (!Fast->CanDecode()) return nullptr;
  return StreamedCopy();
}

bool TBCHExCode::DecodesBySyndrome() const { return Fast->CanDecode(); }

void InitializeBCHEx() { RegisterCode(&TBCHExCode::Class()); }
void FinalizeBCHEx() { UnregisterCode(&TBCHExCode::Class()); }
