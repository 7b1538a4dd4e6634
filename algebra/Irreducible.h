// Irreducible binary polynomials: the randomised Berlekamp test (TBinaryPolynom::IsIrreducible,
// on the GF(2) matrix of PolynomTable.h), Rabin's exact test, and the search for an irreducible
// polynomial of a degree (TBinaryPolynom::FindIrreducible), cached by degree in
// "Irreducible.cache" (where CacheFiles says: beside the executable, or in the user's cache folder
// when that folder cannot be written).
#pragma once

#include "algebra/BinaryPolynom.h"
#include "algebra/PolynomTable.h"

inline constexpr const char* SIrreducibleCacheName = "Irreducible.cache";
inline constexpr const char* SIrreducibleCacheSection = "Poly";

// Rabin's exact test: f of degree n is irreducible iff x^(2^n) = x mod f and
// gcd(x^(2^(n/q)) - x, f) = 1 for every prime q dividing n. Checks values read from the cache.
bool IsIrreducibleByRabin(const TBinaryPolynom& f);
