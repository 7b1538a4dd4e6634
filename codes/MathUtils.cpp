#include "codes/MathUtils.h"

#include <cmath>

#include "platform/SysUtils.h"

// The product is formed as 1·1·2·…·n, in the order of the recursion n! = (n - 1)!·n, but
// iteratively so that a large n cannot exhaust the stack; once the product is infinite it
// stays so.
long double Factorial(uint32_t n) {
  long double product = 1.0L;
  for (uint32_t i = 1; i <= n && std::isfinite(product); ++i) product *= static_cast<long double>(i);
  return product;
}

uint32_t Binomial(uint32_t n, uint32_t k) {
  long double q = Factorial(n) / Factorial(k);
  if (k > n) throw EIntOverflow();
  q = q / Factorial(n - k);
  // Also refuses NaN (infinite factorials on both sides).
  if (!(q >= 0.0L && q < 4294967296.0L)) throw ERangeError();
  return static_cast<uint32_t>(static_cast<int64_t>(q));
}
