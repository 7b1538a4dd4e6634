// Which error patterns a code really corrects, counted per error weight: the exhaustive run over
// every information word and every nonzero error pattern, and, for codes too long for it, an
// estimate from random samples of each weight on several threads. Both see a code only through
// Encode and Decode; the analysis window and tessarin-cli share them.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "coding/BlockCode.h"
#include "platform/Threads.h"

// The counters of one error weight.
struct TAnalysisCounts {
  int64_t Failed = 0;     // decodings whose result differed from the information word
  int64_t Corrected = 0;  // decodings that gave the information word back
  int64_t InfoBitErrors = 0;  // information bits wrong after decoding, summed over the failures

  int64_t Total() const { return Failed + Corrected; }
  bool operator==(const TAnalysisCounts&) const = default;
};

// The counters of every error weight, row w - 1 for weight w, behind one lock: the worker
// changes them and the reader shows them, each holding the lock.
class TAnalysisTable {
public:
  // count rows, every counter 0.
  explicit TAnalysisTable(int32_t count);

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside 0 … Count - 1.
  TAnalysisCounts& Items(int32_t index);
  const TAnalysisCounts& Items(int32_t index) const;

  void Enter() { FLock.lock(); }
  void Leave() { FLock.unlock(); }
  // So that std::lock_guard takes the table itself.
  void lock() { Enter(); }
  void unlock() { Leave(); }

  // The rows as they are, read under the lock.
  std::vector<TAnalysisCounts> Snapshot();

private:
  std::mutex FLock;
  std::vector<TAnalysisCounts> FItems;
};

// How a run talks to whoever started it.
struct TAnalysisHooks {
  // Asked after every error pattern and every information word; true ends the run early.
  std::function<bool()> Stopped;
  // Shows the counts: at most once per Interval milliseconds, and once when the run ends
  // (complete or stopped, not after a failure).
  std::function<void()> Report;
  uint32_t Interval = 500;
  // The millisecond tick counter; tests put a clock of their own here.
  std::function<uint32_t()> TickCounter = GetTickCount;
};

// word := word + 1 read as an unsigned number, with weight (the number of one bits) kept in
// step; false, leaving both unchanged, when every bit of the word is one.
bool AdvanceWord(TBits& word, int32_t& weight);

// For every information word I from 0 up and every nonzero error pattern E in increasing order:
// decode Encode(I) + E and count it in row weight(E) - 1 of results (Count must be n) as corrected
// when the result equals I, adding the information bits it got wrong otherwise. 2^k × (2^n - 1) decodings; the words are made once per run, so the loop
// allocates nothing. An exception of the code ends the run at once and reaches the caller.
void AnalyseExhaustively(TCode& code, TAnalysisTable& results, const TAnalysisHooks& hooks);

// An estimate for codes too long for the exhaustive run.
struct TSampleSettings {
  int64_t Samples = 1000;  // per error weight
  uint64_t Seed = 0;
  int32_t Threads = 1;
  int32_t MaxWeight = 0;  // the weights above it are left at 0; 0: every weight
  // Processes sharing the estimate: this one runs the blocks b with b mod Parts == Part, and the
  // sum of every process's counts is the estimate of one process.
  int32_t Part = 0, Parts = 1;
};

// For every weight w = 1 … n (or MaxWeight): Samples random information words, each sent with a random error
// pattern of exactly w bits, counted into row w - 1 as above. The work is cut into fixed blocks of
// one weight, each drawing from its own generator stream seeded from (Seed, w, block), so the
// figures depend on the code, Samples and Seed only, whatever the number of threads. Each thread
// decodes with its own instance of the code (a copy made through its component stream). The
// hooks are called on the calling thread, which only waits meanwhile; an exception of any thread
// stops all and reaches the caller.
void AnalyseBySamples(TCode& code, TAnalysisTable& results, const TSampleSettings& settings,
                      const TAnalysisHooks& hooks);

// The share corrected and its 95 % confidence interval by Wilson's score method, which stays
// inside 0 … 1 and keeps a width when every sample (or none) was corrected.
struct TRateInterval {
  double Rate = 0, Low = 0, High = 0;
};
TRateInterval CorrectedRate(const TAnalysisCounts& counts);

// The number of decodings of the exhaustive run of a code, 2^k·(2^n − 1), as a double.
double ExhaustiveDecodings(int32_t n, int32_t k);
// Decodings per second of the code on this machine: random words with a few flipped bits decoded
// over about the given time, on the calling thread.
double MeasureDecodingSpeed(TCode& code, uint32_t milliseconds = 100);
// Whether the exhaustive run fits in the given time at the given speed on one thread.
bool ExhaustiveFits(int32_t n, int32_t k, double decodingsPerSecond, double seconds = 60);
// Samples per weight that keep an estimate on `threads` threads near the given time, rounded to
// two significant digits and kept within 1000 … 1 000 000.
int64_t SamplesForTime(int32_t n, double decodingsPerSecond, int32_t threads, double seconds);
