// Factorials and binomial coefficients in extended precision, for the sizes of the
// Reed–Muller codes.
#pragma once

#include <cstdint>

// n! in extended precision (64-bit mantissa): exact for n <= 20, infinite above 1754.
long double Factorial(uint32_t n);
// C(n, k) = n! / k! / (n - k)!, truncated toward zero. k > n raises EIntOverflow; a result
// outside 0 … 2^32 - 1 raises ERangeError.
uint32_t Binomial(uint32_t n, uint32_t k);
