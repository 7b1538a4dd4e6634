#include "algebra/Irreducible.h"

#include <string>

#include "platform/AppFiles.h"
#include "platform/IniFiles.h"
#include "platform/Random.h"
#include "platform/SysUtils.h"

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
