// Throughput of the Reed–Muller code in information bits per second: encoding, and decoding of
// code words without errors and with t errors each. Small codes are also run in both forms
// (tables, transforms) to show where the table budget lies. The run decoder is timed beside the
// literal one (Decode word by word) on the same words in the same run, and their ratio printed.

#include "BenchMain.h"

#include <time.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "codes/RM.h"


namespace {

enum Form { DefaultForm, TableForm, TransformForm };

struct Fixture {
  std::unique_ptr<TRMCode> Code;
  std::vector<std::unique_ptr<TWord>> Info, Clean, Noisy;
};

// A pool of words per code, so the loop does not decode one word from the cache alone.
Fixture Make(int r, int m, int form) {
  Fixture f;
  f.Code = std::make_unique<TRMCode>(nullptr);
  if (form == TableForm) f.Code->SetTableBudget(int64_t{1} << 40);
  if (form == TransformForm) f.Code->SetTableBudget(-1);
  f.Code->SetM(m);
  f.Code->SetR(r);
  const int n = f.Code->GetCodeLength();
  const int k = f.Code->GetInfoLength();
  const int t = ((1 << (m - r)) - 1) / 2;
  std::mt19937 rng(42);
  // Enough words that the branch predictor cannot learn their bits, which it does for a pool of
  // a few hundred short words and so flatters a decoder that branches on them.
  const int pool = m >= 13 ? 64 : std::min(16384, (1 << 22) / n);
  for (int i = 0; i < pool; ++i) {
    auto u = std::make_unique<TWord>(k);
    for (int b = 0; b < k; ++b) u->SetBit(b, rng() & 1);
    auto c = std::make_unique<TWord>(n);
    f.Code->Encode(*u, *c);
    auto y = std::make_unique<TWord>(n);
    y->Assign(*c);
    for (int e = 0; e < t;) {
      const int x = static_cast<int>(rng() % static_cast<unsigned>(n));
      if (y->GetBit(x) == c->GetBit(x)) {
        y->SetBit(x, !y->GetBit(x));
        ++e;
      }
    }
    f.Info.push_back(std::move(u));
    f.Clean.push_back(std::move(c));
    f.Noisy.push_back(std::move(y));
  }
  return f;
}

void SetRate(benchmark::State& state, const TRMCode& code, int k) {
  state.counters["info_Mbit/s"] = benchmark::Counter(k / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(code.HasTables() ? "tables" : "transforms");
}

void BM_Encode(benchmark::State& state) {
  Fixture f = Make(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  TWord c(f.Code->GetCodeLength());
  size_t i = 0;
  for (auto _ : state) {
    f.Code->Encode(*f.Info[i], c);
    benchmark::DoNotOptimize(c.Data()[0]);
    i = (i + 1) % f.Info.size();
  }
  SetRate(state, *f.Code, f.Code->GetInfoLength());
}

void Decode(benchmark::State& state, bool noisy) {
  Fixture f = Make(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  TWord u(f.Code->GetInfoLength());
  const auto& words = noisy ? f.Noisy : f.Clean;
  size_t i = 0;
  for (auto _ : state) {
    f.Code->Decode(*words[i], u);
    benchmark::DoNotOptimize(u.Data()[0]);
    i = (i + 1) % words.size();
  }
  if (!u.IsEqual(*f.Info[(i + words.size() - 1) % words.size()])) state.SkipWithError("decoded a wrong word");
  SetRate(state, *f.Code, f.Code->GetInfoLength());
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The pool's noisy words packed into one run and decoded at once, as the file jobs do, and the
// same words decoded one at a time by Decode; each iteration times both on the processor time
// of this thread, so the ratio compares them under the same load.
void BM_DecodeRunTErrors(benchmark::State& state) {
  Fixture f = Make(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  const int32_t n = f.Code->GetCodeLength(), k = f.Code->GetInfoLength();
  const auto count = static_cast<int32_t>(f.Noisy.size());
  std::vector<uint32_t> run(static_cast<size_t>((int64_t{count} * n + 31) / 32)),
      out(static_cast<size_t>((int64_t{count} * k + 31) / 32));
  for (int32_t j = 0; j < count; ++j) PutBits(f.Noisy[static_cast<size_t>(j)]->Data(), n, run.data(), int64_t{j} * n);
  TWord u(k);
  double runSeconds = 0, literalSeconds = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    f.Code->DecodeRun(run.data(), out.data(), count);
    benchmark::DoNotOptimize(out.data());
    const double middle = ThreadSeconds();
    for (const auto& word : f.Noisy) {
      f.Code->Decode(*word, u);
      benchmark::DoNotOptimize(u.Data()[0]);
    }
    runSeconds += middle - start;
    literalSeconds += ThreadSeconds() - middle;
  }
  for (int32_t j = 0; j < count; ++j) {
    GetBits(out.data(), int64_t{j} * k, u.Data(), k);
    if (!u.IsEqual(*f.Info[static_cast<size_t>(j)])) state.SkipWithError("decoded a wrong word");
  }
  const double bits = double(count) * k * double(state.iterations());
  state.counters["run_Mbit/s"] = bits / runSeconds / 1e6;
  state.counters["literal_Mbit/s"] = bits / literalSeconds / 1e6;
  state.counters["run/literal"] = literalSeconds / runSeconds;
  state.SetLabel(f.Code->HasTables() ? "tables" : "transforms");
}

void BM_DecodeClean(benchmark::State& state) { Decode(state, false); }
void BM_DecodeTErrors(benchmark::State& state) { Decode(state, true); }

void Pairs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"r", "m", "form"});
  for (auto [r, m] : {std::pair{1, 5}, {2, 5}, {3, 8}, {5, 10}, {2, 15}, {7, 15}}) {
    b->Args({r, m, DefaultForm});
    // Both forms where the tables are affordable.
    if (m <= 10) {
      b->Args({r, m, TableForm});
      b->Args({r, m, TransformForm});
    }
  }
}

}  // namespace

BENCHMARK(BM_Encode)->Apply(Pairs);
BENCHMARK(BM_DecodeClean)->Apply(Pairs);
BENCHMARK(BM_DecodeTErrors)->Apply(Pairs);
BENCHMARK(BM_DecodeRunTErrors)->Apply(Pairs);

TBenchSteps BenchSteps() { return {}; }
