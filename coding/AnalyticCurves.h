// Error-rate curves in closed form from a code's per-weight table, and the mapping between the
// binary symmetric channel and BPSK over a Gaussian channel.
//
// Through the binary symmetric channel a word of n bits receives an error pattern of weight w with
// probability C(n, w)·p^w·(1 − p)^(n − w), and every pattern of one weight is equally likely. So
// with f_w the share of weight-w patterns the decoder fails on and b_w the information bits it
// gets wrong per word sent with such a pattern, divided by k:
//   WER(p) = Σ f_w·C(n, w)·p^w·(1 − p)^(n − w),   BER(p) = Σ b_w·C(n, w)·p^w·(1 − p)^(n − w).
// Exact when the table counted every pattern; from a sampled table each f_w has its 95 % interval
// and the sums take the bounds term by term. The weights up to the code's guaranteed t fail never,
// which needs no counting.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "coding/CodeAnalysis.h"

struct TErrorRateCurve;

// A code's per-weight table with what the curves need to know about it.
struct TWeightTable {
  int32_t N = 0, K = 0;
  int32_t Corrects = 0;  // every pattern of up to this many errors is corrected
  bool Exact = false;    // every pattern counted, or else random samples of each weight
  uint64_t Seed = 0;     // the samples' seed
  int64_t Samples = 0;   // per weight
  std::vector<TAnalysisCounts> Rows;  // row w - 1 for weight w
};

// Word and bit error rates after decoding, each with its 95 % bounds (equal to it when exact).
struct TAnalyticRates {
  double Wer = 0, WerLow = 0, WerHigh = 0;
  double Ber = 0, BerLow = 0, BerHigh = 0;
};

// A point of a closed-form curve as drawn: the channel's p, its Eb/N0 when the curve is drawn
// against it, and the rates there.
struct TAnalyticLinePoint {
  double P = 0;
  double EbN0Db = std::numeric_limits<double>::quiet_NaN();
  TAnalyticRates Rates;
};

// The rates at channel error probability p (0 ≤ p ≤ 1).
TAnalyticRates AnalyticRates(const TWeightTable& table, double p);

// Puts the closed form on a curve: at each of its points' p (Analytic), and for drawing (Line) on
// a finer grid from `from` to `to`, channel error rates, or Eb/N0 in dB when ebn0 (then p is that
// of BPSK at the curve's rate).
void AddClosedForm(TErrorRateCurve& curve, const TWeightTable& table, bool ebn0, double from, double to);

// How the table of a code is made for its curves.
struct TWeightTableSettings {
  // The exhaustive run is taken up to this many decodings (2^k·(2^n − 1)); beyond, samples.
  double MaxExhaustive = 4.5e6;
  int64_t Samples = 20000;
  uint64_t Seed = 1;
  int32_t Threads = 1;
  // The largest channel error rate the curves will be drawn at: the weights a word reaches there
  // only with a chance below 10^-15 are not sampled (and count as unknown, failing at worst).
  double PMax = 0.5;
  // Processes sharing the samples, as TSampleSettings has them; the exhaustive run is not shared.
  int32_t Part = 0, Parts = 1;
};

// The heaviest weight worth sampling for words of n bits at error rates up to pMax: beyond it the
// binomial tail is below 10^-15.
int32_t HeaviestLikelyWeight(int32_t n, double pMax);

// Counts the table exhaustively or by samples as the settings say. corrects: the code's
// guaranteed t. An exception of the code reaches the caller.
TWeightTable MeasureWeightTable(TCode& code, int32_t corrects, const TWeightTableSettings& settings,
                                const TAnalysisHooks& hooks = {});

// Q(x): the probability that a standard normal variable exceeds x.
double QFunction(double x);
// The hard-decision bit error probability of BPSK over the Gaussian channel at Eb/N0 (in dB) per
// information bit, for a code of rate R: Q(√(2·R·Eb/N0)). R = 1 is uncoded BPSK.
double BpskErrorProbability(double ebn0Db, double rate);
// The Eb/N0 in dB at which a falling curve ber(dB) reaches target, by bisection between low and
// high; none when the curve does not cross it there.
std::optional<double> EbN0AtBer(const std::function<double(double)>& ber, double target, double low = -10,
                                double high = 40);
// The Eb/N0 at which measured (dB, BER) points, in increasing dB, fall through target: log BER
// interpolated linearly in Eb/N0 (as a ratio) between the two points around it; none when no two
// points straddle it.
std::optional<double> CrossingDb(const std::vector<std::pair<double, double>>& points, double target);
