// Error rates of a code over a noisy channel, measured by simulation: random information words
// are encoded, sent through the channel and decoded, counting information bits in error, words in
// error and channel bits flipped, until a number of words or of word errors is reached.
//
// The words are cut into chunks of a fixed size that depends on the code alone; chunk c draws its
// words (one run of random bits) and its noise (one channel stream) from generators seeded by
// (seed, p, c), and codes its words by the code's runs. Worker threads take chunks in any
// order, but their results are merged in chunk order and the run ends exactly at the word that
// reaches a limit, so the same seed gives the same figures whatever the number of threads.
// Several processes can share a run through a TProcessGroup: they take the chunks of a round in
// turn, add up their counts and merge them in the same order, so the figures stay the same.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "coding/AnalyticCurves.h"
#include "coding/BlockPipeline.h"
#include "coding/Channel.h"

struct TInterval {
  double Low = 0, High = 0;
};

// The figures of one code at one channel error rate.
struct TErrorRatePoint {
  double P = 0;                 // the channel's error rate
  int64_t Words = 0;            // information words sent
  int64_t WordErrors = 0;       // decoded words that differ from the word sent
  int64_t BitErrors = 0;        // decoded information bits that differ
  // Sum over the words of their bit errors squared; a double, since k² per word over 10^12 words
  // would overflow any integer counter.
  double BitErrorSquares = 0;
  int64_t InfoBits = 0;         // Words · k
  int64_t ChannelBits = 0;      // Words · n
  int64_t ChannelFlips = 0;     // bits the channel flipped
  bool Stopped = false;         // ended by a stop request before either limit
  // Eb/N0 in dB of a point of the Gaussian channel; not a number for the other channels.
  double EbN0Db = std::numeric_limits<double>::quiet_NaN();

  double Ber() const;
  double Wer() const;
  double ChannelRate() const;
  // 95 % intervals. Words are independent, so the word error rate gets the Wilson score
  // interval; the bit errors of one word are not, so the bit error rate gets a normal interval
  // from the spread of the per-word counts (and at most the word error rate's bound when no
  // bit was wrong, since BER <= WER).
  TInterval WerInterval() const;
  TInterval BerInterval() const;
};

struct TErrorRateLimits {
  int64_t MaxWords = 100000;
  int64_t MaxWordErrors = 100;  // 0: no limit
};

// The processes that share a run (the ranks of a job on a cluster), seen only through a sum.
// Process Rank() of Size() simulates chunk c of a round when c mod Size() == Rank().
class TProcessGroup {
public:
  virtual ~TProcessGroup() = default;
  virtual int Rank() const = 0;
  virtual int Size() const = 0;
  // Replaces each element by its sum over every process. Collective: every process calls it
  // with as many values, in the same order of calls. Errors end the whole job, never one process.
  virtual void SumAll(int64_t* values, size_t count) = 0;
  virtual void SumAll(double* values, size_t count) = 0;
};

// The measured curve of one code.
struct TErrorRateCurve {
  std::string Label;
  int32_t N = 0, K = 0;
  std::vector<TErrorRatePoint> Points;
  // The closed-form rates at each point's p (empty, or one per point; a point that was not
  // simulated has Words 0), from an exhaustive table or from samples with their bounds.
  std::vector<TAnalyticRates> Analytic;
  bool AnalyticExact = true;
  // The closed form on a finer grid, for drawing.
  std::vector<TAnalyticLinePoint> Line;
};

// A name that tells the codes of a run apart: the full name, then n, k and t (the t of the
// description, where it gives one). Full names alone do not always carry the parameters.
std::string CurveLabel(TCode& code);

// The CSV of a set of curves: a header line, then one row per code and channel error rate. The
// column ebn0_db comes when a point has Eb/N0, wer_analytic and ber_analytic when a curve has its
// closed form (with their _low and _high bounds when one is sampled); a point that was not
// simulated leaves the simulated columns empty.
void WriteErrorRateCsv(std::ostream& out, const std::vector<TErrorRateCurve>& curves);

class TErrorRateSimulator {
public:
  // Makes one copy of the code per thread (through its component stream, so every parameter
  // comes along); the code given is not used afterwards. threads 0: one per processor. Once stop
  // answers true no more copies are made (a long code takes a while to copy), and a run without
  // any reports itself stopped.
  explicit TErrorRateSimulator(TCode& code, int threads = 0, const std::function<bool()>& stop = {});
  ~TErrorRateSimulator();
  TErrorRateSimulator(const TErrorRateSimulator&) = delete;
  TErrorRateSimulator& operator=(const TErrorRateSimulator&) = delete;

  int Threads() const { return static_cast<int>(Workers.size()); }
  int64_t ChunkWords() const { return ChunkSize; }
  int32_t InfoLength() const { return K; }
  int32_t CodeLength() const { return N; }
  // From now on every Run is shared with the other processes of the group, which make the same
  // calls with the same arguments; nullptr, or a group of one, runs alone.
  void ShareWith(TProcessGroup* group) { Group = group; }

  // Both run on the calling thread: the stop check and the progress report (with the figures
  // merged so far) about every progressMs while the workers run.
  using TStopCheck = std::function<bool()>;
  using TProgress = std::function<void(const TErrorRatePoint& sofar)>;

  // One point: the channel is copied per thread. An error of the code in a worker stops the
  // others and is raised here.
  TErrorRatePoint Run(const TChannel& channel, const TErrorRateLimits& limits, uint64_t seed,
                      const TStopCheck& stop = {}, const TProgress& progress = {}, int progressMs = 250);

private:
  struct TWorker;
  struct TChunkResult;
  struct TRunState;
  void StartState(TRunState& state, const TChannel& channel, const TErrorRateLimits& limits, uint64_t seed) const;
  void RunWorkers(TRunState& state, const TStopCheck& stop, const TProgress& progress, int progressMs);
  TErrorRatePoint Finish(TRunState& state) const;
  TErrorRatePoint RunShared(const TChannel& channel, const TErrorRateLimits& limits, uint64_t seed,
                            const TStopCheck& stop, const TProgress& progress, int progressMs);
  bool MergeRound(TRunState& state, int64_t first, int64_t last, int64_t wanted, int64_t& round);
  void Work(TWorker& worker, TRunState& state);
  void SimulateChunk(TWorker& worker, TRunState& state, int64_t chunk, TChunkResult& result);
  static bool Merge(TRunState& state, const TChunkResult& result);

  std::vector<std::unique_ptr<TWorker>> Workers;
  TProcessGroup* Group = nullptr;
  int32_t N = 0, K = 0;
  int64_t ChunkSize = 1;
  bool BySyndrome = false;  // the code's DecodesBySyndrome
};

// Channel error rates from `from` up to `to`, perDecade of them a decade on a logarithmic grid
// starting at `from` (`to` itself when it falls on the grid), each rounded to 12 significant digits
// so that 10^(-4 + 12/4) is 0.1 and not 0.10000000000000002.
std::vector<double> LogGrid(double from, double to, int perDecade);

// from, from + step, … up to `to` (with it when it falls on the grid), each rounded to 9
// significant digits so that steps of 0.1 give 1.3 and not 1.3000000000000003. Empty unless
// step > 0 and from <= to.
std::vector<double> LinearGrid(double from, double to, double step);

// The probability that a word of n bits through the binary symmetric channel receives more than
// t flips: the word error rate of a decoder that corrects exactly the patterns of up to t errors.
double ProbabilityOfMoreThan(int32_t t, int32_t n, double p);
