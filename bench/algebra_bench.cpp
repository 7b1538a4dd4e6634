// Costs of the algebra's hot paths, beside the straightforward forms they replace
// (byte-table products, division by monomial multiples, field products as product + division).

#include "BenchMain.h"

#include <filesystem>
#include <random>

#include "algebra/GF2Item.h"
#include "algebra/Irreducible.h"
#include "algebra/PolynomReference.h"
#include "platform/AppFiles.h"
#include "platform/Random.h"


namespace {

constexpr const char* Field15 = "1000000000000011";  // x^15 + x + 1, primitive

// Returns the polynomial read from its text, owned by the caller; the field benchmarks hand its
// address to their elements, so it is made before them and outlives them.
std::unique_ptr<TBinaryPolynom> Make(const std::string& text) {
  auto p = std::make_unique<TBinaryPolynom>();
  p->FromString(text);
  return p;
}

void FieldProduct(benchmark::State& state) {
  auto f = Make(Field15);
  std::mt19937 random(1);
  // The count must stay a power of two: the loop below wraps the index with & 1023, so i = 1023
  // gives (1023 + 1) & 1023 = 0.
  TGF2ItemTable operands(1024, *f);
  // Operands of degree 14, below the field's degree 15, so each one is already reduced.
  for (int i = 0; i < operands.Count(); ++i) operands.Items(i).FromString(reference::RandomText(random, 14));
  TGF2Item acc(f.get());
  acc.FromString("101");
  int i = 0;
  for (auto _ : state) {
    // The product goes back into acc, so every iteration waits on the one before it.
    acc.MultiplyPolynom(operands.Items(i));
    i = (i + 1) & 1023;
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(FieldProduct);

void FieldProductStraightforward(benchmark::State& state) {
  const reference::TBytes f = reference::FromText(Field15);
  // The same seed and the same 1024 draws as FieldProduct, so both forms multiply the same operand
  // sequence.
  std::mt19937 random(1);
  std::vector<reference::TBytes> operands;
  for (int k = 0; k < 1024; ++k) operands.push_back(reference::FromText(reference::RandomText(random, 14)));
  reference::TBytes acc = reference::FromText("101");
  int i = 0;
  for (auto _ : state) {
    acc = reference::FieldMultiply(acc, operands[static_cast<size_t>(i)], f);
    i = (i + 1) & 1023;
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(FieldProductStraightforward);

// A code word's polynomial (degree 32,766) reduced modulo divisors of degree 4, 15 and 200.
void DivModPolynom(benchmark::State& state) {
  std::mt19937 random(2);
  auto dividend = Make(reference::RandomText(random, 32766));
  // range(0) is the divisor's degree: 4, 15 or 200, from the registration below.
  auto divisor = Make(reference::RandomText(random, static_cast<int>(state.range(0))));
  TBinaryPolynom n, r;
  for (auto _ : state) {
    // The copy sits inside the timed loop, so each measure includes restoring the
    // 32,767-coefficient dividend.
    n.CopyValue(*dividend);
    n.DivModPolynom(*divisor, &r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(DivModPolynom)->Arg(4)->Arg(15)->Arg(200)->Unit(benchmark::kMicrosecond);

void DivModStraightforward(benchmark::State& state) {
  // Seed 2 and the same draws as DivModPolynom give the same dividend and, at degree 15, the same
  // divisor.
  std::mt19937 random(2);
  const reference::TBytes dividend = reference::FromText(reference::RandomText(random, 32766));
  const reference::TBytes divisor =
      reference::FromText(reference::RandomText(random, static_cast<int>(state.range(0))));
  reference::TBytes q, r;
  for (auto _ : state) {
    reference::DivMod(dividend, divisor, q, r);
    benchmark::DoNotOptimize(r);
  }
}
// Only degree 15, with a fixed 3 iterations in milliseconds, which is enough to compare with the
// fast form at the same degree.
BENCHMARK(DivModStraightforward)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(3);

// The value of a received word of 32,767 bits at an element of GF(2^15): one syndrome.
void EvaluateAt(benchmark::State& state) {
  // Seed 3 draws the word first and then x, in the same order as EvaluateAtStraightforward, so
  // both evaluate the same word at the same point.
  std::mt19937 random(3);
  auto f = Make(Field15);
  auto word = Make(reference::RandomText(random, 32766));
  TGF2Item x(f.get()), result(f.get());
  x.FromString(reference::RandomText(random, 14));
  for (auto _ : state) {
    word->EvaluateAt(x, result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(EvaluateAt)->Unit(benchmark::kMicrosecond);

void EvaluateAtStraightforward(benchmark::State& state) {
  std::mt19937 random(3);
  const reference::TBytes f = reference::FromText(Field15);
  const reference::TBytes word = reference::FromText(reference::RandomText(random, 32766));
  const reference::TBytes x = reference::FromText(reference::RandomText(random, 14));
  for (auto _ : state) benchmark::DoNotOptimize(reference::EvaluateAt(word, x, f));
}
BENCHMARK(EvaluateAtStraightforward)->Unit(benchmark::kMillisecond)->Iterations(3);

// A search for an irreducible polynomial of degree 15 with no cache file, from varying seeds;
// the cache is the one in the benchmark's own folder (main).
void FindIrreducible15(benchmark::State& state) {
  const std::string cache = AppFilePath(SIrreducibleCacheName);
  uint64_t seed = 1;
  TBinaryPolynom p;
  for (auto _ : state) {
    // The cache file is removed and the seed advanced outside the timing, so each search starts
    // without a cache and from a new seed.
    state.PauseTiming();
    std::filesystem::remove(cache);
    RandSeed(seed++);
    state.ResumeTiming();
    p.FindIrreducible(15);
    benchmark::DoNotOptimize(p);
  }
  // Removed once more after the last search, so later benchmarks never find a cache this one left.
  std::filesystem::remove(cache);
}
BENCHMARK(FindIrreducible15)->Unit(benchmark::kMicrosecond);

void IsIrreducible15(benchmark::State& state) {
  std::mt19937 random(4);
  std::vector<std::unique_ptr<TBinaryPolynom>> candidates;
  // 256 random degree-15 candidates cycled with & 255, so the cost is averaged over many
  // polynomials rather than one.
  for (int k = 0; k < 256; ++k) candidates.push_back(Make(reference::RandomText(random, 15)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(candidates[i]->IsIrreducible());
    i = (i + 1) & 255;
  }
}
BENCHMARK(IsIrreducible15)->Unit(benchmark::kMicrosecond);

void FillPowers15(benchmark::State& state) {
  auto f = Make(Field15);
  TGF2Item alpha(f.get());
  alpha.FromString("10");
  // 32768 = 2^15 entries, filled with the powers of alpha, the element "10".
  TGF2ItemTable table(32768, *f);
  for (auto _ : state) table.FillPowers(alpha);
}
BENCHMARK(FillPowers15)->Unit(benchmark::kMicrosecond);

}  // namespace

// The program adds nothing to the shared main: no preparation, no reporter, no closing table.
TBenchSteps BenchSteps() { return {}; }
