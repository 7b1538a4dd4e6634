#include "coding/AnalyticCurves.h"

#include <algorithm>
#include <cmath>

#include "coding/ErrorRates.h"

namespace {

// The share failed and the information bits wrong per bit sent, with their bounds, of one weight.
struct TWeightShares {
  double Fail = 0, FailLow = 0, FailHigh = 0;
  double Bits = 0, BitsLow = 0, BitsHigh = 0;
};

TWeightShares SharesOf(const TWeightTable& table, int32_t weight) {
  TWeightShares s;
  if (weight <= table.Corrects) return s;
  const TAnalysisCounts& row = table.Rows[static_cast<size_t>(weight - 1)];
  if (row.Total() <= 0) return {1, 0, 1, 1, 0, 1};  // not counted: anything is possible
  const double total = static_cast<double>(row.Total());
  s.Fail = static_cast<double>(row.Failed) / total;
  s.Bits = static_cast<double>(row.InfoBitErrors) / (total * std::max(table.K, 1));
  if (table.Exact) return {s.Fail, s.Fail, s.Fail, s.Bits, s.Bits, s.Bits};
  const TRateInterval corrected = CorrectedRate(row);
  s.FailLow = 1 - corrected.High;
  s.FailHigh = 1 - corrected.Low;
  // The bits wrong per failure taken as measured; with no failure seen, a failure may cost all k.
  const double perFailure = s.Fail > 0 ? s.Bits / s.Fail : 1;
  s.BitsLow = s.FailLow * perFailure;
  s.BitsHigh = s.FailHigh * perFailure;
  return s;
}

}  // namespace

TAnalyticRates AnalyticRates(const TWeightTable& table, double p) {
  TAnalyticRates rates;
  const int32_t n = std::min<int32_t>(table.N, static_cast<int32_t>(table.Rows.size()));
  if (!(p > 0) || n <= 0) return rates;
  const bool all = p >= 1;
  const double logP = all ? 0 : std::log(p), logQ = all ? 0 : std::log1p(-p);
  for (int32_t w = table.Corrects + 1; w <= n; ++w) {
    // C(n, w)·p^w·(1 − p)^(n − w) in logarithms, so that 10^-15 and n = 255 stay in range.
    double weight;
    if (all)
      weight = w == n ? 1 : 0;
    else
      weight = std::exp(std::lgamma(n + 1.0) - std::lgamma(w + 1.0) - std::lgamma(n - w + 1.0) + w * logP +
                        (n - w) * logQ);
    if (weight == 0) continue;
    const TWeightShares s = SharesOf(table, w);
    rates.Wer += s.Fail * weight;
    rates.WerLow += s.FailLow * weight;
    rates.WerHigh += s.FailHigh * weight;
    rates.Ber += s.Bits * weight;
    rates.BerLow += s.BitsLow * weight;
    rates.BerHigh += s.BitsHigh * weight;
  }
  return rates;
}

void AddClosedForm(TErrorRateCurve& curve, const TWeightTable& table, bool ebn0, double from, double to) {
  curve.Analytic.clear();
  curve.Line.clear();
  curve.AnalyticExact = table.Exact;
  for (const TErrorRatePoint& point : curve.Points) curve.Analytic.push_back(AnalyticRates(table, point.P));
  const double rate = curve.N > 0 ? static_cast<double>(curve.K) / curve.N : 1;
  // Fine enough that the dashed line shows no corners.
  const std::vector<double> grid = ebn0 ? LinearGrid(from, to, 0.05) : LogGrid(from, to, 40);
  for (const double value : grid) {
    TAnalyticLinePoint point;
    point.P = ebn0 ? BpskErrorProbability(value, rate) : value;
    if (ebn0) point.EbN0Db = value;
    point.Rates = AnalyticRates(table, point.P);
    curve.Line.push_back(point);
  }
}

int32_t HeaviestLikelyWeight(int32_t n, double pMax) {
  if (!(pMax > 0) || pMax >= 1) return n;
  // The tail terms C(n, w) p^w (1 - p)^(n - w) from the mean up, summed until they no longer count.
  const double logP = std::log(pMax), logQ = std::log1p(-pMax);
  double tail = 0;
  for (int32_t w = n; w > static_cast<int32_t>(n * pMax); --w) {
    tail += std::exp(std::lgamma(n + 1.0) - std::lgamma(w + 1.0) - std::lgamma(n - w + 1.0) + w * logP + (n - w) * logQ);
    if (tail >= 1e-15) return std::min(n, w + 1);
  }
  return n;
}

TWeightTable MeasureWeightTable(TCode& code, int32_t corrects, const TWeightTableSettings& settings,
                                const TAnalysisHooks& hooks) {
  TWeightTable table;
  table.N = code.GetCodeLength();
  table.K = code.GetInfoLength();
  table.Corrects = std::clamp(corrects, 0, table.N);
  table.Exact = ExhaustiveDecodings(table.N, table.K) <= settings.MaxExhaustive;
  TAnalysisTable counts(table.N);
  if (table.Exact) {
    AnalyseExhaustively(code, counts, hooks);
  } else {
    table.Seed = settings.Seed;
    table.Samples = settings.Samples;
    AnalyseBySamples(code, counts,
                     {settings.Samples, settings.Seed, settings.Threads, HeaviestLikelyWeight(table.N, settings.PMax),
                      settings.Part, settings.Parts},
                     hooks);
  }
  table.Rows = counts.Snapshot();
  return table;
}

double QFunction(double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); }

double BpskErrorProbability(double ebn0Db, double rate) {
  return QFunction(std::sqrt(2 * rate * std::pow(10.0, ebn0Db / 10)));
}

std::optional<double> EbN0AtBer(const std::function<double(double)>& ber, double target, double low, double high) {
  if (!(ber(low) >= target) || !(ber(high) <= target)) return std::nullopt;
  for (int i = 0; i < 60 && high - low > 1e-9; ++i) {
    const double middle = (low + high) / 2;
    (ber(middle) > target ? low : high) = middle;
  }
  return (low + high) / 2;
}

std::optional<double> CrossingDb(const std::vector<std::pair<double, double>>& points, double target) {
  for (size_t i = 1; i < points.size(); ++i) {
    const auto [x0, y0] = points[i - 1];
    const auto [x1, y1] = points[i];
    if (!(y0 >= target && y1 <= target) || y1 <= 0 || y0 <= 0 || y0 == y1) continue;
    // Over BPSK log BER falls almost linearly in Eb/N0 itself (Q(x) ~ e^(-x²/2)), not in decibels:
    // a chord in decibels cuts the bend of the curve and moves the crossing by a tenth of a dB.
    const double g0 = std::pow(10.0, x0 / 10), g1 = std::pow(10.0, x1 / 10);
    const double l0 = std::log10(y0), l1 = std::log10(y1), lt = std::log10(target);
    return 10 * std::log10(g0 + (lt - l0) / (l1 - l0) * (g1 - g0));
  }
  return std::nullopt;
}
