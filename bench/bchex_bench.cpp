// Throughput of BCH(m, t) in information Mbit/s: encoding, decoding of error-free words and of
// words with exactly t errors, beside the BCH class of IT++ on the same (n, t); a table of the
// ratios ours / IT++ follows the benchmark lines, with the pace of DecodeRun on the same words
// against Decode word by word.
//
// IT++ runs in non-systematic mode: its systematic mode misbehaves on all-zero information words
// and encodes in about n^2 steps per word. Both decoders get code words of random information
// words with t errors each: IT++'s decoding time depends on the word received, and the all-zero
// word alone flatters it by a factor of 4 to thousands.
//
// Run with --benchmark_repetitions=N for the means and the coefficient of variation (in %) of
// each rate in the table.

#include "BenchMain.h"

#include <itpp/comm/bch.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codes/BCHEx.h"


namespace {

struct TRow {
  int M, T;
};
const TRow Rows[] = {{4, 3}, {5, 2}, {6, 5}, {8, 8}, {10, 10}, {12, 4}, {13, 4}, {15, 3}};

constexpr const char* Rate = "info_Mbit/s";

std::string Name(const char* what, const TRow& row) {
  return std::string(what) + "/m:" + std::to_string(row.M) + "/t:" + std::to_string(row.T);
}

// Enough words per pool that one pass is not served from a single word in cache.
int PoolSize(int n) { return std::max(4, (1 << 19) / n); }

void FlipDistinct(std::vector<uint8_t>& flipped, int n, int count, std::mt19937& rng, const std::function<void(int)>& flip) {
  std::fill(flipped.begin(), flipped.end(), 0);
  for (int e = 0; e < count;) {
    const int x = static_cast<int>(rng() % static_cast<unsigned>(n));
    if (flipped[static_cast<size_t>(x)]) continue;
    flipped[static_cast<size_t>(x)] = 1;
    flip(x);
    ++e;
  }
}

struct TOurs {
  std::unique_ptr<TBCHExCode> Code;
  std::vector<std::unique_ptr<TWord>> Info, Clean, Noisy;
};

TOurs MakeOurs(const TRow& row) {
  TOurs f;
  f.Code = std::make_unique<TBCHExCode>(nullptr);
  f.Code->Build(static_cast<uint32_t>(row.M), static_cast<uint32_t>(row.T));
  const int n = f.Code->GetCodeLength(), k = f.Code->GetInfoLength();
  std::mt19937 rng(42);
  std::vector<uint8_t> flipped(static_cast<size_t>(n));
  for (int i = 0; i < PoolSize(n); ++i) {
    auto u = std::make_unique<TWord>(k);
    for (int b = 0; b < k; ++b) u->SetBit(b, rng() & 1);
    auto c = std::make_unique<TWord>(n);
    f.Code->Encode(*u, *c);
    auto y = std::make_unique<TWord>(n);
    y->Assign(*c);
    FlipDistinct(flipped, n, row.T, rng, [&](int x) { y->SetBit(x, !y->GetBit(x)); });
    f.Info.push_back(std::move(u));
    f.Clean.push_back(std::move(c));
    f.Noisy.push_back(std::move(y));
  }
  return f;
}

void OursEncode(benchmark::State& state, const TRow row) {
  TOurs f = MakeOurs(row);
  TWord out(f.Code->GetCodeLength());
  for (auto _ : state)
    for (auto& u : f.Info) {
      f.Code->Encode(*u, out);
      benchmark::DoNotOptimize(out.Data());
    }
  state.counters[Rate] = benchmark::Counter(static_cast<double>(f.Info.size()) * f.Code->GetInfoLength() / 1e6,
                                            benchmark::Counter::kIsIterationInvariantRate);
}

void OursDecode(benchmark::State& state, const TRow row, bool noisy) {
  TOurs f = MakeOurs(row);
  TWord out(f.Code->GetInfoLength());
  auto& words = noisy ? f.Noisy : f.Clean;
  for (auto _ : state)
    for (auto& y : words) {
      f.Code->Decode(*y, out);
      benchmark::DoNotOptimize(out.Data());
    }
  // The run checks itself: every word must come back.
  for (size_t i = 0; i < words.size(); ++i) {
    f.Code->Decode(*words[i], out);
    if (!out.IsEqual(*f.Info[i])) state.SkipWithError("a word was not corrected");
  }
  state.counters[Rate] = benchmark::Counter(static_cast<double>(words.size()) * f.Code->GetInfoLength() / 1e6,
                                            benchmark::Counter::kIsIterationInvariantRate);
}

// The same words as one packed run through DecodeRun, as the file jobs and the simulation
// decode them: the run should keep at least the pace of the words one by one.
void OursDecodeRun(benchmark::State& state, const TRow row, bool noisy) {
  TOurs f = MakeOurs(row);
  const int32_t n = f.Code->GetCodeLength(), k = f.Code->GetInfoLength();
  const auto& words = noisy ? f.Noisy : f.Clean;
  const auto count = static_cast<int32_t>(words.size());
  std::vector<uint32_t> run(static_cast<size_t>((int64_t{count} * n + 31) / 32));
  std::vector<uint32_t> out(static_cast<size_t>((int64_t{count} * k + 31) / 32));
  for (int32_t j = 0; j < count; ++j) PutBits(words[static_cast<size_t>(j)]->Data(), n, run.data(), int64_t{j} * n);
  for (auto _ : state) {
    f.Code->DecodeRun(run.data(), out.data(), count);
    benchmark::DoNotOptimize(out.data());
  }
  TWord decoded(k);
  for (int32_t j = 0; j < count; ++j) {
    decoded.Clear();
    GetBits(out.data(), int64_t{j} * k, decoded.Data(), k);
    if (!decoded.IsEqual(*f.Info[static_cast<size_t>(j)])) state.SkipWithError("a word of the run was not corrected");
  }
  state.counters[Rate] = benchmark::Counter(double(count) * k / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void ItppEncode(benchmark::State& state, const TRow row) {
  const int n = (1 << row.M) - 1;
  itpp::BCH bch(n, row.T, false);
  const int k = bch.get_k();
  const int words = std::max(1, PoolSize(n) / 16);
  std::mt19937 rng(42);
  itpp::bvec message(words * k);
  for (int i = 0; i < message.size(); ++i) message(i) = rng() & 1;
  itpp::bvec coded;
  for (auto _ : state) {
    bch.encode(message, coded);
    benchmark::DoNotOptimize(coded._data());
  }
  state.counters[Rate] = benchmark::Counter(double(words) * k / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void ItppDecode(benchmark::State& state, const TRow row) {
  const int n = (1 << row.M) - 1;
  itpp::BCH bch(n, row.T, false);
  const int k = bch.get_k();
  const int words = std::max(1, PoolSize(n) / 16);
  std::mt19937 rng(42);
  itpp::bvec message(words * k);
  for (int i = 0; i < message.size(); ++i) message(i) = rng() & 1;
  itpp::bvec received;
  bch.encode(message, received);
  std::vector<uint8_t> flipped(static_cast<size_t>(n));
  for (int w = 0; w < words; ++w)
    FlipDistinct(flipped, n, row.T, rng, [&](int x) { received(w * n + x) += itpp::bin(1); });
  itpp::bvec decoded, valid;
  for (auto _ : state) {
    bch.decode(received, decoded, valid);
    benchmark::DoNotOptimize(decoded._data());
  }
  if (decoded != message) state.SkipWithError("IT++ did not correct a word");
  state.counters[Rate] = benchmark::Counter(double(words) * k / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Keeps the rate of every run for the table at the end: the mean and the coefficient of
// variation when the runs are repeated, else the single run's rate.
class TTableReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto found = run.counters.find(Rate);
      if (found == run.counters.end() || run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      if (run.run_type != Run::RT_Aggregate) {
        if (!Means.count(name)) Rates[name] = found->second.value;
      } else if (run.aggregate_name == "mean") {
        Means[name] = Rates[name] = found->second.value;
      } else if (run.aggregate_name == "cv") {
        Cvs[name] = found->second.value;
      }
    }
  }
  double Get(const std::string& name) const { return Find(Rates, name); }
  // The text of a rate: "12.3" or, with repetitions, "12.3 ±4%".
  std::string Text(const std::string& name, const char* format) const {
    char text[64];
    std::snprintf(text, sizeof text, format, Get(name));
    std::string result = text;
    if (Cvs.count(name)) {
      std::snprintf(text, sizeof text, " ±%.0f%%", 100 * Find(Cvs, name));
      result += text;
    }
    return result;
  }

private:
  static double Find(const std::map<std::string, double>& map, const std::string& name) {
    const auto found = map.find(name);
    return found == map.end() ? 0 : found->second;
  }
  std::map<std::string, double> Rates, Means, Cvs;
};


void Prepare(int&, char**) {
  for (const TRow& row : Rows) {
    benchmark::RegisterBenchmark(Name("ours_encode", row).c_str(), OursEncode, row)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name("ours_decode_clean", row).c_str(), OursDecode, row, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name("ours_decode_t", row).c_str(), OursDecode, row, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name("ours_run_clean", row).c_str(), OursDecodeRun, row, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name("ours_run_t", row).c_str(), OursDecodeRun, row, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name("itpp_encode", row).c_str(), ItppEncode, row)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(Name("itpp_decode_t", row).c_str(), ItppDecode, row)->Unit(benchmark::kMillisecond);
  }
}

TTableReporter& Reporter() {
  static TTableReporter reporter;
  return reporter;
}

// The rates side by side, with the ratios of ours to IT++.
void Report() {
  const TTableReporter& reporter = Reporter();
  std::printf("\ninformation Mbit/s; ± the coefficient of variation over --benchmark_repetitions\n");
  std::printf("%2s %2s %6s %6s  %-16s %-16s %7s  %-16s %-16s %7s  %-16s %9s %9s\n", "m", "t", "n", "k", "encode ours",
              "encode IT++", "ratio", "decode t, ours", "decode t, IT++", "ratio", "decode clean", "run/word", "run/word");
  std::printf("%101s %9s %9s\n", "", "clean", "t errors");
  for (const TRow& row : Rows) {
    TBCHExCode code(nullptr);
    code.Build(static_cast<uint32_t>(row.M), static_cast<uint32_t>(row.T));
    const std::string oe = Name("ours_encode", row), ie = Name("itpp_encode", row);
    const std::string od = Name("ours_decode_t", row), id = Name("itpp_decode_t", row);
    const std::string oc = Name("ours_decode_clean", row);
    const std::string rc = Name("ours_run_clean", row), rt = Name("ours_run_t", row);
    auto ratio = [&](const std::string& a, const std::string& b) {
      return reporter.Get(b) > 0 ? reporter.Get(a) / reporter.Get(b) : 0.0;
    };
    std::printf("%2d %2d %6d %6d  %-16s %-16s %7.0f  %-16s %-16s %7.1f  %-16s %9.2f %9.2f\n", row.M, row.T,
                code.GetCodeLength(), code.GetInfoLength(), reporter.Text(oe, "%.1f").c_str(),
                reporter.Text(ie, "%.3f").c_str(), ratio(oe, ie), reporter.Text(od, "%.1f").c_str(),
                reporter.Text(id, "%.2f").c_str(), ratio(od, id), reporter.Text(oc, "%.1f").c_str(), ratio(rc, oc),
                ratio(rt, od));
  }
}

}  // namespace

TBenchSteps BenchSteps() { return {Prepare, &Reporter(), Report}; }
