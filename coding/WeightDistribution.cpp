#include "coding/WeightDistribution.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <thread>

#include "coding/BitMatrix.h"
#include "platform/SysUtils.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Exact signed integers, just the operations the MacWilliams sums take.

class TBigInt {
public:
  explicit TBigInt(uint32_t value = 0) {
    if (value != 0) FMag.push_back(value);
  }

  bool IsZero() const { return FMag.empty(); }
  bool IsNegative() const { return FNegative; }

  // this := this · factor, |factor| < 2^32.
  void Multiply(int64_t factor) {
    const uint64_t f = static_cast<uint64_t>(factor < 0 ? -factor : factor);
    if (factor < 0) FNegative = !FNegative;
    uint64_t carry = 0;
    for (uint32_t& limb : FMag) {
      const uint64_t value = limb * f + carry;
      limb = static_cast<uint32_t>(value);
      carry = value >> 32;
    }
    if (carry != 0) FMag.push_back(static_cast<uint32_t>(carry));
    Trim();
  }

  // this := this / divisor, which must divide it.
  void DivideExactly(uint32_t divisor) {
    uint64_t rest = 0;
    for (size_t i = FMag.size(); i-- > 0;) {
      const uint64_t value = (rest << 32) | FMag[i];
      FMag[i] = static_cast<uint32_t>(value / divisor);
      rest = value % divisor;
    }
    if (rest != 0) throw std::logic_error("inexact division");
    Trim();
  }

  // this := this + sign · other, sign = ±1.
  void Add(const TBigInt& other, int sign = 1) {
    const bool otherNegative = other.FNegative != (sign < 0);
    if (otherNegative == FNegative) {
      AddMagnitude(other.FMag);
    } else if (CompareMagnitude(other.FMag) >= 0) {
      SubtractMagnitude(FMag, other.FMag);
    } else {
      std::vector<uint32_t> result = other.FMag;
      SubtractMagnitude(result, FMag);
      FMag = std::move(result);
      FNegative = otherNegative;
    }
    Trim();
  }

  // this := this / 2^bits, which must divide it.
  void ShiftRightExactly(int32_t bits) {
    const size_t words = static_cast<size_t>(bits / 32);
    const int shift = bits % 32;
    for (size_t i = 0; i < std::min(words, FMag.size()); ++i)
      if (FMag[i] != 0) throw std::logic_error("inexact shift");
    FMag.erase(FMag.begin(), FMag.begin() + static_cast<std::ptrdiff_t>(std::min(words, FMag.size())));
    if (shift != 0 && !FMag.empty()) {
      if ((FMag[0] & ((uint32_t{1} << shift) - 1)) != 0) throw std::logic_error("inexact shift");
      for (size_t i = 0; i < FMag.size(); ++i) {
        const uint32_t high = i + 1 < FMag.size() ? FMag[i + 1] << (32 - shift) : 0;
        FMag[i] = (FMag[i] >> shift) | high;
      }
    }
    Trim();
  }

  std::string ToString() const {
    if (FMag.empty()) return "0";
    std::vector<uint32_t> rest = FMag;
    std::vector<uint32_t> chunks;  // base 10^9, lowest first
    while (!rest.empty()) {
      uint64_t remainder = 0;
      for (size_t i = rest.size(); i-- > 0;) {
        const uint64_t value = (remainder << 32) | rest[i];
        rest[i] = static_cast<uint32_t>(value / 1000000000u);
        remainder = value % 1000000000u;
      }
      chunks.push_back(static_cast<uint32_t>(remainder));
      while (!rest.empty() && rest.back() == 0) rest.pop_back();
    }
    std::string text = FNegative ? "-" : "";
    text += std::to_string(chunks.back());
    for (size_t i = chunks.size() - 1; i-- > 0;) text += Format("%09u", chunks[i]);
    return text;
  }

private:
  void Trim() {
    while (!FMag.empty() && FMag.back() == 0) FMag.pop_back();
    if (FMag.empty()) FNegative = false;
  }

  int CompareMagnitude(const std::vector<uint32_t>& other) const {
    if (FMag.size() != other.size()) return FMag.size() < other.size() ? -1 : 1;
    for (size_t i = FMag.size(); i-- > 0;)
      if (FMag[i] != other[i]) return FMag[i] < other[i] ? -1 : 1;
    return 0;
  }

  void AddMagnitude(const std::vector<uint32_t>& other) {
    if (FMag.size() < other.size()) FMag.resize(other.size(), 0);
    uint64_t carry = 0;
    for (size_t i = 0; i < FMag.size(); ++i) {
      const uint64_t value = uint64_t{FMag[i]} + (i < other.size() ? other[i] : 0) + carry;
      FMag[i] = static_cast<uint32_t>(value);
      carry = value >> 32;
    }
    if (carry != 0) FMag.push_back(static_cast<uint32_t>(carry));
  }

  // larger := larger - smaller, magnitudes with larger >= smaller.
  static void SubtractMagnitude(std::vector<uint32_t>& larger, const std::vector<uint32_t>& smaller) {
    int64_t borrow = 0;
    for (size_t i = 0; i < larger.size(); ++i) {
      int64_t value = int64_t{larger[i]} - (i < smaller.size() ? smaller[i] : 0) - borrow;
      borrow = value < 0 ? 1 : 0;
      if (value < 0) value += int64_t{1} << 32;
      larger[i] = static_cast<uint32_t>(value);
    }
  }

  std::vector<uint32_t> FMag;  // magnitude, lowest limb first, no high zero limbs
  bool FNegative = false;
};

// Paces the hooks: Stopped every few thousand steps, Report at most once per interval.
class TPacer {
public:
  explicit TPacer(const TWeightHooks& hooks) : FHooks(hooks), FLast(std::chrono::steady_clock::now()) {}

  // False when the run is to stop.
  bool Step(double done) {
    if (FHooks.Stopped && FHooks.Stopped()) return false;
    if (FHooks.Report) {
      const auto now = std::chrono::steady_clock::now();
      if (now - FLast >= std::chrono::milliseconds(FHooks.Interval)) {
        FLast = now;
        FHooks.Report(done);
      }
    }
    return true;
  }

private:
  const TWeightHooks& FHooks;
  std::chrono::steady_clock::time_point FLast;
};

// The limbs of one row, as the counting loops index them.
int32_t Limbs(const TBitMatrix& rows) { return static_cast<int32_t>(rows.RowWords); }

constexpr uint64_t PaceMask = (uint64_t{1} << 14) - 1;

// counts[w] += the number of words of weight w among offset + the 2^count sums of the first count
// rows, each visited once in Gray-code order (the next word differs from the last by one row).
// step(i) is asked after every PaceMask-th word i; false ends the count early.
template <int FixedLimbs, class TStep>
[[gnu::always_inline]] inline bool CountCosetWeights(const TBitMatrix& rows, int32_t count, const uint64_t* offset,
                                                     uint64_t* counts, TStep&& step) {
  const int32_t limbs = FixedLimbs > 0 ? FixedLimbs : Limbs(rows);
  std::vector<uint64_t> word(offset, offset + limbs);
  int32_t weight = 0;
  for (int32_t l = 0; l < limbs; ++l) weight += std::popcount(word[static_cast<size_t>(l)]);
  ++counts[weight];
  const uint64_t total = uint64_t{1} << count;
  for (uint64_t i = 1; i < total; ++i) {
    const uint64_t* row = rows.Row(std::countr_zero(i));
    weight = 0;
    for (int32_t l = 0; l < limbs; ++l) {
      word[static_cast<size_t>(l)] ^= row[l];
      weight += std::popcount(word[static_cast<size_t>(l)]);
    }
    ++counts[weight];
    if ((i & PaceMask) == 0 && !step(i)) return false;
  }
  return true;
}

using TCosetStep = std::function<bool(uint64_t)>;
using TCountCoset = bool (*)(const TBitMatrix&, int32_t, const uint64_t*, uint64_t*, const TCosetStep&);

template <int FixedLimbs>
bool CountCosetPortable(const TBitMatrix& rows, int32_t count, const uint64_t* offset, uint64_t* counts,
                        const TCosetStep& step) {
  return CountCosetWeights<FixedLimbs>(rows, count, offset, counts, step);
}

// The weights are bit counts: the version built for the processor's bit-count instruction is
// taken where it has one (sanitised builds keep the portable one, as the code of RM does).
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define WEIGHTS_POPCNT_VERSION 1
template <int FixedLimbs>
__attribute__((target("popcnt"))) bool CountCosetPopcnt(const TBitMatrix& rows, int32_t count, const uint64_t* offset,
                                                        uint64_t* counts, const TCosetStep& step) {
  return CountCosetWeights<FixedLimbs>(rows, count, offset, counts, step);
}
#endif

TCountCoset ChooseCountCoset(int32_t limbs) {
#ifdef WEIGHTS_POPCNT_VERSION
  __builtin_cpu_init();
  if (WeightInstructions >= 1 && __builtin_cpu_supports("popcnt"))
    return limbs == 1 ? CountCosetPopcnt<1> : CountCosetPopcnt<0>;
#endif
  return limbs == 1 ? CountCosetPortable<1> : CountCosetPortable<0>;
}

// Spans this long are counted on every processor: the words are cut into 2^s cosets of the span
// of the lower rows, one per thread, by the sums of the top s rows.
constexpr int32_t ParallelSpanRows = 20;

// counts[w] := the number of words of weight w among the 2^Count sums of rows. Progress runs from
// `from` to `to`; the hooks are asked on this thread alone.
bool CountSpanWeights(const TBitMatrix& rows, std::vector<uint64_t>& counts, TPacer& pacer, double from, double to) {
  const TCountCoset countCoset = ChooseCountCoset(Limbs(rows));
  const auto processors = static_cast<int32_t>(
      std::clamp(WeightThreads > 0 ? static_cast<unsigned>(WeightThreads) : std::thread::hardware_concurrency(), 1u, 8u));
  const int32_t s = rows.Rows >= ParallelSpanRows ? static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(processors))) - 1 : 0;
  const int32_t parts = 1 << s, low = rows.Rows - s;
  std::vector<std::vector<uint64_t>> partCounts(static_cast<size_t>(parts), std::vector<uint64_t>(static_cast<size_t>(rows.Columns) + 1, 0));
  std::atomic<bool> stop{false};
  std::atomic<int32_t> running{parts - 1};
  const auto countPart = [&](int32_t part, const TCosetStep& step) {
    std::vector<uint64_t> offset(static_cast<size_t>(Limbs(rows)), 0);
    for (int32_t j = 0; j < s; ++j)
      if ((part >> j) & 1)
        for (int32_t l = 0; l < Limbs(rows); ++l) offset[static_cast<size_t>(l)] ^= rows.Row(low + j)[l];
    return countCoset(rows, low, offset.data(), partCounts[static_cast<size_t>(part)].data(), step);
  };
  std::vector<std::thread> helpers;
  for (int32_t part = 1; part < parts; ++part)
    helpers.emplace_back([&, part] {
      countPart(part, [&](uint64_t) { return !stop.load(std::memory_order_relaxed); });
      --running;
    });
  const double total = std::ldexp(1.0, low);
  bool finished = false;
  try {
    finished = countPart(0, [&](uint64_t i) { return pacer.Step(from + (to - from) * static_cast<double>(i) / total); });
    // The hooks stay on this thread while the helpers end their parts.
    while (finished && running > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      finished = pacer.Step(to);
    }
  } catch (...) {
    stop = true;
    for (std::thread& helper : helpers) helper.join();
    throw;
  }
  if (!finished) stop = true;
  for (std::thread& helper : helpers) helper.join();
  if (!finished) return false;
  counts.assign(static_cast<size_t>(rows.Columns) + 1, 0);
  for (const auto& part : partCounts)
    for (size_t w = 0; w < counts.size(); ++w) counts[w] += part[w];
  return true;
}

[[noreturn]] void RefuseDependentRows() {
  throw ECode(SDependentRows);
}

// A_w = 2^-(n-k) Σ_j B_j K_w(j) for w = 0 … n, the Krawtchouk values by their three-term
// recurrence (w + 1) K_(w+1)(j) = (n - 2j) K_w(j) - (n - w + 1) K_(w-1)(j).
std::optional<std::vector<std::string>> MacWilliams(const std::vector<uint64_t>& dualCounts, int32_t n, int32_t r,
                                                    TPacer& pacer) {
  struct TTerm {
    int32_t J;
    uint32_t Count;
    TBigInt Previous, Current;
  };
  std::vector<TTerm> terms;
  for (int32_t j = 0; j <= n; ++j)
    if (dualCounts[static_cast<size_t>(j)] != 0)
      terms.push_back({j, static_cast<uint32_t>(dualCounts[static_cast<size_t>(j)]), TBigInt(0), TBigInt(1)});

  std::vector<std::string> counts(static_cast<size_t>(n) + 1);
  for (int32_t w = 0; w <= n; ++w) {
    if (!pacer.Step(0.75 + 0.25 * w / (n + 1))) return std::nullopt;
    TBigInt sum;
    for (TTerm& term : terms) {
      if (w > 0) {
        // Current := K_w from K_(w-1) (Current) and K_(w-2) (Previous).
        TBigInt next = term.Current;
        next.Multiply(n - 2 * term.J);
        if (w > 1) {
          TBigInt older = std::move(term.Previous);
          older.Multiply(n - w + 2);
          next.Add(older, -1);
        }
        next.DivideExactly(static_cast<uint32_t>(w));
        term.Previous = std::move(term.Current);
        term.Current = std::move(next);
      }
      TBigInt product = term.Current;
      product.Multiply(term.Count);
      sum.Add(product);
    }
    sum.ShiftRightExactly(r);
    if (sum.IsNegative()) throw std::logic_error("negative weight count");
    counts[static_cast<size_t>(w)] = sum.ToString();
  }
  return counts;
}

}  // namespace

int WeightInstructions = 1;
int WeightThreads = 0;

std::optional<TWeightMethod> WeightMethodFor(int32_t n, int32_t k) {
  if (k <= n - k && k <= WeightEnumerationLimit) return TWeightMethod::CodeWords;
  if (n - k <= WeightEnumerationLimit) return TWeightMethod::DualCode;
  if (k <= WeightEnumerationLimit) return TWeightMethod::CodeWords;
  return std::nullopt;
}

bool ComputeWeightDistribution(TCode& code, TWeightMethod method, TWeightDistribution& result,
                               const TWeightHooks& hooks) {
  const int32_t n = code.GetCodeLength(), k = code.GetInfoLength();
  TPacer pacer(hooks);
  TBitMatrix rows = GeneratorMatrix(code);
  std::vector<std::string> counts;
  std::vector<uint64_t> plain;
  if (method == TWeightMethod::CodeWords) {
    if (k > WeightEnumerationLimit) throw std::invalid_argument("too many code words to enumerate");
    if (!CountSpanWeights(rows, plain, pacer, 0, 1)) return false;
    for (const uint64_t count : plain) counts.push_back(std::to_string(count));
    // Every word counted once: dependent rows would count some twice and leave others out.
    if (plain[0] != 1) RefuseDependentRows();
  } else {
    if (n - k > WeightEnumerationLimit) throw std::invalid_argument("too many dual words to enumerate");
    // Any pivots do: only the dual code's span is counted, and a systematic encoder's rows then
    // need no elimination.
    TDualOptions options;
    options.Echelon = false;
    options.Pace = [&](double done) { return pacer.Step(0.5 * done); };
    const std::optional<TBitMatrix> dual = DualMatrix(std::move(rows), options);
    if (!dual) return false;
    if (dual->Rows != n - k) RefuseDependentRows();
    if (!CountSpanWeights(*dual, plain, pacer, 0.5, 0.75)) return false;
    std::optional<std::vector<std::string>> fromDual = MacWilliams(plain, n, n - k, pacer);
    if (!fromDual) return false;
    counts = std::move(*fromDual);
  }
  result.Counts = std::move(counts);
  result.MinDistance = n + 1;
  for (int32_t w = 1; w <= n; ++w)
    if (result.Counts[static_cast<size_t>(w)] != "0") {
      result.MinDistance = w;
      break;
    }
  return true;
}
