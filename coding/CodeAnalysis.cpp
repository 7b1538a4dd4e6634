#include "coding/CodeAnalysis.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <numeric>
#include <thread>

#include "coding/BlockPipeline.h"
#include "coding/Channel.h"
#include "coding/EncodedFile.h"

TAnalysisTable::TAnalysisTable(int32_t count) : FItems(static_cast<size_t>(std::max(count, 0))) {}

TAnalysisCounts& TAnalysisTable::Items(int32_t index) {
  if (index < 0 || index >= Count()) throw EListError(Format(SListIndexError, index));
  return FItems[static_cast<size_t>(index)];
}

const TAnalysisCounts& TAnalysisTable::Items(int32_t index) const {
  return const_cast<TAnalysisTable*>(this)->Items(index);
}

std::vector<TAnalysisCounts> TAnalysisTable::Snapshot() {
  std::lock_guard lock(*this);
  return FItems;
}

bool AdvanceWord(TBits& word, int32_t& weight) {
  if (weight == word.BitCount()) return false;
  // Below BitCount there is a zero bit, so the carry stops inside the word: the trailing ones
  // become zeros and the zero above them one.
  uint32_t* data = word.Data();
  int32_t q = 0;
  for (; data[q] == 0xFFFFFFFFu; ++q) {
    data[q] = 0;
    weight -= 32;
  }
  weight += 1 - std::countr_one(data[q]);
  ++data[q];
  return true;
}

namespace {

// The bits in which two words of one length differ; the padding above the last bit is clear in both.
int32_t WrongBits(const TWord& sent, const TWord& decoded) {
  const uint32_t* a = sent.Data();
  const uint32_t* b = decoded.Data();
  int32_t wrong = 0;
  for (int32_t q = 0; q < sent.WordCount(); ++q) wrong += std::popcount(a[q] ^ b[q]);
  return wrong;
}

void CheckRows(TCode& code, TAnalysisTable& results) {
  if (results.Count() != code.GetCodeLength()) throw EListError(Format(SListIndexError, code.GetCodeLength() - 1));
}

// Calls the report hook when Interval has passed since the last one.
class TReportPacer {
public:
  explicit TReportPacer(const TAnalysisHooks& hooks) : FHooks(hooks), FLast(Tick()) {}

  void Poll() {
    const uint32_t now = Tick();
    // Unsigned difference: a wrap of the 32-bit counter still yields the time elapsed.
    if (now - FLast >= FHooks.Interval) {
      FLast = now;
      Report();
    }
  }
  void Report() const {
    if (FHooks.Report) FHooks.Report();
  }
  bool Stopped() const { return FHooks.Stopped && FHooks.Stopped(); }

private:
  uint32_t Tick() const { return FHooks.TickCounter ? FHooks.TickCounter() : GetTickCount(); }

  const TAnalysisHooks& FHooks;
  uint32_t FLast;
};

}  // namespace

void AnalyseExhaustively(TCode& code, TAnalysisTable& results, const TAnalysisHooks& hooks) {
  CheckRows(code, results);
  const int32_t n = code.GetCodeLength();
  TWord info(code.GetInfoLength()), codeWord(n), error(n), received(n), decoded(code.GetInfoLength());
  const int32_t words = error.WordCount();
  TReportPacer pacer(hooks);
  int32_t infoWeight = 0;
  bool stopped = false;
  do {
    code.Encode(info, codeWord);
    error.Clear();
    int32_t weight = 0;
    while (AdvanceWord(error, weight)) {
      const uint32_t* c = codeWord.Data();
      const uint32_t* e = error.Data();
      uint32_t* r = received.Data();
      for (int32_t q = 0; q < words; ++q) r[q] = c[q] ^ e[q];
      code.Decode(received, decoded);
      const int32_t wrong = WrongBits(info, decoded);
      {
        std::lock_guard lock(results);
        TAnalysisCounts& row = results.Items(weight - 1);
        ++(wrong == 0 ? row.Corrected : row.Failed);
        row.InfoBitErrors += wrong;
      }
      pacer.Poll();
      if ((stopped = pacer.Stopped())) break;
    }
  } while (!stopped && !pacer.Stopped() && AdvanceWord(info, infoWeight));
  pacer.Report();
}

namespace {

// Error patterns of one block are drawn this many at a time from one generator stream.
constexpr int64_t SampleBlock = 4096;

// The generator stream of one block: xoshiro256** (Blackman and Vigna), small and fast, its state
// filled by SplitMix64 from the seed, the weight and the block number.
class TSampleRandom {
public:
  TSampleRandom(uint64_t seed, int32_t weight, int64_t block) {
    uint64_t mix = SplitMix64(SplitMix64(SplitMix64(seed) ^ static_cast<uint32_t>(weight)) ^ static_cast<uint64_t>(block));
    uint64_t state[4];
    for (uint64_t& word : state) word = SplitMix64(mix++);
    FRandom.SetState(state);
  }

  uint32_t Next32() { return static_cast<uint32_t>(Next64() >> 32); }

  // Uniform in 0 … range - 1: the high half of the product of a random number and the range,
  // the few biased low halves rejected (Lemire), so no division in the common case. Ranges up to
  // 2^16 (every length of a BCH code) take 16 random bits a draw.
  uint32_t Below(uint32_t range) {
    if (range > 0x10000u) {
      uint64_t wide = uint64_t{Next32()} * range;
      if (static_cast<uint32_t>(wide) < range) {
        const uint32_t threshold = (0u - range) % range;
        while (static_cast<uint32_t>(wide) < threshold) wide = uint64_t{Next32()} * range;
      }
      return static_cast<uint32_t>(wide >> 32);
    }
    uint32_t product = Next16() * range;
    if ((product & 0xFFFFu) < range) {
      const uint32_t threshold = (0x10000u - range) % range;
      while ((product & 0xFFFFu) < threshold) product = Next16() * range;
    }
    return product >> 16;
  }

private:
  uint64_t Next64() { return FRandom.Next(); }

  // Four draws of 16 bits from each 64-bit output.
  uint32_t Next16() {
    if (FLeft == 0) {
      FBits = Next64();
      FLeft = 4;
    }
    --FLeft;
    const auto value = static_cast<uint32_t>(FBits >> 48);
    FBits <<= 16;
    return value;
  }

  TRandom FRandom;
  uint64_t FBits = 0;
  int FLeft = 0;
};

// What one thread works with: its code and its words, made once.
struct TSampleWorker {
  TSampleWorker(TCode& code, std::unique_ptr<TCode> copy)
      : Own(std::move(copy)), Code(Own ? *Own : code), K(code.GetInfoLength()), N(code.GetCodeLength()),
        Info(K), CodeWord(N), Received(N), Decoded(K), Positions(static_cast<size_t>(N)) {}

  // Samples of one block of one weight, added to the results at the end (or at a stop).
  void RunBlock(const TSampleSettings& settings, int32_t weight, int64_t block, const std::atomic<bool>& stop,
                TAnalysisTable& results) {
    TSampleRandom random(settings.Seed, weight, block);
    // The permutation starts afresh in every block, so a block's draws do not depend on which
    // blocks this thread ran before.
    std::iota(Positions.begin(), Positions.end(), 0u);
    // Patterns of more than n/2 bits are drawn as the bits left clear.
    const bool complement = 2 * weight > N;
    const int32_t draws = complement ? N - weight : weight;
    const int64_t count = std::min(SampleBlock, settings.Samples - block * SampleBlock);
    TAnalysisCounts counts;
    uint32_t* info = Info.Data();
    uint32_t* r = Received.Data();
    for (int64_t s = 0; s < count && !stop.load(std::memory_order_relaxed); ++s) {
      for (int32_t q = 0; q < Info.WordCount(); ++q) info[q] = random.Next32();
      if (K % 32 != 0) info[Info.WordCount() - 1] &= (uint32_t{1} << (K % 32)) - 1;
      Code.Encode(Info, CodeWord);
      Received.CopyBits(CodeWord);
      if (complement) {
        for (int32_t q = 0; q < Received.WordCount(); ++q) r[q] = ~r[q];
        if (N % 32 != 0) r[Received.WordCount() - 1] &= (uint32_t{1} << (N % 32)) - 1;
      }
      // The first draws entries of a partial Fisher–Yates shuffle: a uniform set of positions.
      for (int32_t j = 0; j < draws; ++j) {
        const int32_t pick = j + static_cast<int32_t>(random.Below(static_cast<uint32_t>(N - j)));
        std::swap(Positions[static_cast<size_t>(j)], Positions[static_cast<size_t>(pick)]);
        const uint32_t p = Positions[static_cast<size_t>(j)];
        r[p / 32] ^= uint32_t{1} << (p % 32);
      }
      Code.Decode(Received, Decoded);
      const int32_t wrong = WrongBits(Info, Decoded);
      ++(wrong == 0 ? counts.Corrected : counts.Failed);
      counts.InfoBitErrors += wrong;
    }
    std::lock_guard lock(results);
    TAnalysisCounts& row = results.Items(weight - 1);
    row.Corrected += counts.Corrected;
    row.Failed += counts.Failed;
    row.InfoBitErrors += counts.InfoBitErrors;
  }

  std::unique_ptr<TCode> Own;
  TCode& Code;
  const int32_t K, N;
  TWord Info, CodeWord, Received, Decoded;
  std::vector<uint32_t> Positions;
};

// The threads of one estimate; whatever ends the caller's part, they are stopped and joined.
class TSampleThreads {
public:
  ~TSampleThreads() {
    Stop = true;
    for (std::thread& thread : FThreads) thread.join();
  }

  void Start(std::function<void()> body) {
    {
      std::lock_guard lock(FLock);
      ++FRunning;
    }
    FThreads.emplace_back([this, body = std::move(body)] {
      try {
        body();
      } catch (...) {
        std::lock_guard lock(FLock);
        if (!FError) FError = std::current_exception();
        Stop = true;
      }
      std::lock_guard lock(FLock);
      --FRunning;
      FChanged.notify_all();
    });
  }

  // Waits up to the given time for all to end; true when they have.
  bool WaitAll(std::chrono::milliseconds timeout) {
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, timeout, [this] { return FRunning == 0; });
  }

  void RethrowError() {
    std::lock_guard lock(FLock);
    if (FError) std::rethrow_exception(FError);
  }

  std::atomic<bool> Stop{false};

private:
  std::vector<std::thread> FThreads;
  std::mutex FLock;
  std::condition_variable FChanged;
  int FRunning = 0;
  std::exception_ptr FError;
};

}  // namespace

void AnalyseBySamples(TCode& code, TAnalysisTable& results, const TSampleSettings& settings,
                      const TAnalysisHooks& hooks) {
  CheckRows(code, results);
  const int32_t n = code.GetCodeLength();
  const int64_t blocksPerWeight = settings.Samples > 0 ? (settings.Samples + SampleBlock - 1) / SampleBlock : 0;
  const int32_t weights = settings.MaxWeight > 0 ? std::min(settings.MaxWeight, n) : n;
  const int64_t blocks = blocksPerWeight * weights;
  const int64_t part = settings.Part, parts = std::max(settings.Parts, 1);
  const int64_t mine = blocks > part ? (blocks - part + parts - 1) / parts : 0;
  const auto threadCount = static_cast<int32_t>(std::clamp<int64_t>(mine, 1, std::max(settings.Threads, 1)));

  TReportPacer pacer(hooks);
  // The copies are made here, before any thread decodes; a long code takes a while to copy, so a
  // stop is heeded between them and inside each.
  std::vector<std::unique_ptr<TSampleWorker>> workers;
  const TStopScope scope(hooks.Stopped);
  for (int32_t i = 0; i < threadCount; ++i) {
    try {
      if (pacer.Stopped()) throw ECodingStopped(SCodingStopped);
      workers.push_back(std::make_unique<TSampleWorker>(code, i == 0 ? nullptr : CopyCode(code)));
    } catch (const ECodingStopped&) {
      pacer.Report();
      return;
    }
  }

  std::atomic<int64_t> nextBlock{0};
  {
    TSampleThreads threads;
    for (auto& worker : workers) {
      threads.Start([&, w = worker.get()] {
        for (int64_t j; !threads.Stop && (j = nextBlock++) < mine;) {
          const int64_t b = part + parts * j;
          w->RunBlock(settings, static_cast<int32_t>(b / blocksPerWeight + 1), b % blocksPerWeight, threads.Stop,
                      results);
        }
      });
    }
    // A stop is noticed within this time.
    constexpr std::chrono::milliseconds poll(20);
    while (!threads.WaitAll(poll)) {
      if (pacer.Stopped()) threads.Stop = true;
      pacer.Poll();
    }
    threads.RethrowError();
  }
  pacer.Report();
}

TRateInterval CorrectedRate(const TAnalysisCounts& counts) {
  const int64_t total = counts.Total();
  if (total <= 0) return {0, 0, 1};
  constexpr double z = 1.959963984540054;  // the 97.5 % point of the normal distribution
  const double n = static_cast<double>(total);
  const double p = static_cast<double>(counts.Corrected) / n;
  const double z2 = z * z;
  const double denominator = 1 + z2 / n;
  const double centre = (p + z2 / (2 * n)) / denominator;
  const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / denominator;
  TRateInterval interval{p, std::max(0.0, centre - half), std::min(1.0, centre + half)};
  if (counts.Corrected == 0) interval.Low = 0;
  if (counts.Failed == 0) interval.High = 1;
  return interval;
}

double ExhaustiveDecodings(int32_t n, int32_t k) { return std::ldexp(std::ldexp(1.0, n) - 1, k); }

double MeasureDecodingSpeed(TCode& code, uint32_t milliseconds) {
  const int32_t k = code.GetInfoLength(), n = code.GetCodeLength();
  TWord info(k), codeWord(n), decoded(k);
  TRandom random(0x5EED);
  const auto start = std::chrono::steady_clock::now();
  const auto limit = std::chrono::milliseconds(milliseconds);
  int64_t done = 0;
  std::chrono::duration<double> elapsed{};
  do {
    for (int i = 0; i < 16; ++i, ++done) {
      for (int32_t q = 0; q < info.WordCount(); ++q) info.Data()[q] = static_cast<uint32_t>(random.Next());
      if (k % 32 != 0) info.Data()[info.WordCount() - 1] &= (uint32_t{1} << (k % 32)) - 1;
      code.Encode(info, codeWord);
      for (int flip = 0; flip < 3; ++flip) {
        const auto bit = static_cast<int32_t>(random.Below(static_cast<uint64_t>(n)));
        codeWord.Data()[bit / 32] ^= uint32_t{1} << (bit % 32);
      }
      code.Decode(codeWord, decoded);
    }
    elapsed = std::chrono::steady_clock::now() - start;
  } while (elapsed < limit);
  return static_cast<double>(done) / std::max(elapsed.count(), 1e-6);
}

bool ExhaustiveFits(int32_t n, int32_t k, double decodingsPerSecond, double seconds) {
  return ExhaustiveDecodings(n, k) <= decodingsPerSecond * seconds;
}

int64_t SamplesForTime(int32_t n, double decodingsPerSecond, int32_t threads, double seconds) {
  const double wanted = decodingsPerSecond * std::max(threads, 1) * seconds / std::max(n, 1);
  const double clamped = std::clamp(wanted, 1000.0, 1e6);
  const double scale = std::pow(10.0, std::floor(std::log10(clamped)) - 1);
  return static_cast<int64_t>(std::floor(clamped / scale) * scale);
}
