#include "coding/ErrorRates.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>


namespace {
constexpr double Z95 = 1.959963984540054;
// A chunk is about this many channel bits: long enough that taking one costs nothing, short
// enough that a stop or a reached limit wastes little work.
constexpr int64_t ChunkChannelBits = int64_t{1} << 17;

TInterval Wilson(int64_t successes, int64_t trials) {
  if (trials <= 0) return {0, 1};
  const double n = static_cast<double>(trials), phat = static_cast<double>(successes) / n;
  const double z2 = Z95 * Z95, denominator = 1 + z2 / n;
  const double centre = (phat + z2 / (2 * n)) / denominator;
  const double half = Z95 * std::sqrt(phat * (1 - phat) / n + z2 / (4 * n * n)) / denominator;
  // The bounds at 0 and n are exactly 0 and 1; rounding would leave a trace.
  return {successes == 0 ? 0.0 : std::max(0.0, centre - half), successes == trials ? 1.0 : std::min(1.0, centre + half)};
}

std::string CsvText(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}
}  // namespace

// ---- figures ----

double TErrorRatePoint::Ber() const {
  return InfoBits > 0 ? static_cast<double>(BitErrors) / static_cast<double>(InfoBits) : 0;
}

double TErrorRatePoint::Wer() const {
  return Words > 0 ? static_cast<double>(WordErrors) / static_cast<double>(Words) : 0;
}

double TErrorRatePoint::ChannelRate() const {
  return ChannelBits > 0 ? static_cast<double>(ChannelFlips) / static_cast<double>(ChannelBits) : 0;
}

TInterval TErrorRatePoint::WerInterval() const { return Wilson(WordErrors, Words); }

TInterval TErrorRatePoint::BerInterval() const {
  if (Words <= 0 || InfoBits <= 0) return {0, 1};
  if (BitErrors == 0) return {0, WerInterval().High};
  const double n = static_cast<double>(Words), k = static_cast<double>(InfoBits) / n;
  const double mean = static_cast<double>(BitErrors) / n;
  const double variance =
      Words > 1 ? std::max(0.0, (static_cast<double>(BitErrorSquares) - n * mean * mean) / (n - 1)) : mean * mean;
  const double half = Z95 * std::sqrt(variance / n) / k;
  return {std::max(0.0, Ber() - half), std::min(1.0, Ber() + half)};
}

std::string CurveLabel(TCode& code) {
  std::string label = code.GetFullName();
  label += Format(" n = %d, k = %d", code.GetCodeLength(), code.GetInfoLength());
  // The descriptions give t on a line of its own, "t = 3".
  const std::string description = code.GetDescription();
  for (size_t at = description.find("t = "); at != std::string::npos; at = description.find("t = ", at + 1)) {
    if (at != 0 && description[at - 1] != '\n') continue;
    const size_t end = description.find_first_of("\r\n", at);
    label.append(", ").append(description, at, end == std::string::npos ? std::string::npos : end - at);
    break;
  }
  return label;
}

namespace {
struct TCsvColumns {
  bool EbN0 = false, Analytic = false, Bounds = false;
};

TCsvColumns ColumnsOf(const std::vector<TErrorRateCurve>& curves) {
  TCsvColumns columns;
  for (const TErrorRateCurve& curve : curves) {
    for (const TErrorRatePoint& point : curve.Points) columns.EbN0 |= std::isfinite(point.EbN0Db);
    columns.Analytic |= !curve.Analytic.empty();
    columns.Bounds |= !curve.Analytic.empty() && !curve.AnalyticExact;
  }
  return columns;
}

std::string SimulatedFields(const TErrorRatePoint& point) {
  if (point.Words <= 0) return std::string(13, ',');  // words … stopped
  const TInterval ber = point.BerInterval(), wer = point.WerInterval();
  return Format(",%lld,%lld,%lld,%lld,%lld,%lld,%.6e,%.6e,%.6e,%.6e,%.6e,%.6e,%d", static_cast<long long>(point.Words),
                static_cast<long long>(point.WordErrors), static_cast<long long>(point.BitErrors),
                static_cast<long long>(point.InfoBits), static_cast<long long>(point.ChannelBits),
                static_cast<long long>(point.ChannelFlips), point.Ber(), ber.Low, ber.High, point.Wer(), wer.Low,
                wer.High, point.Stopped ? 1 : 0);
}
}  // namespace

void WriteErrorRateCsv(std::ostream& out, const std::vector<TErrorRateCurve>& curves) {
  const TCsvColumns columns = ColumnsOf(curves);
  out << "code,n,k,p,words,word_errors,bit_errors,info_bits,channel_bits,channel_flips,"
         "ber,ber_low,ber_high,wer,wer_low,wer_high,stopped";
  if (columns.EbN0) out << ",ebn0_db";
  if (columns.Analytic) out << ",wer_analytic,ber_analytic";
  if (columns.Bounds) out << ",wer_analytic_low,wer_analytic_high,ber_analytic_low,ber_analytic_high";
  out << '\n';
  for (const TErrorRateCurve& curve : curves) {
    for (size_t i = 0; i < curve.Points.size(); ++i) {
      const TErrorRatePoint& point = curve.Points[i];
      out << CsvText(curve.Label) << ',' << Format("%d,%d,%.10g", curve.N, curve.K, point.P) << SimulatedFields(point);
      if (columns.EbN0) out << (std::isfinite(point.EbN0Db) ? Format(",%.6g", point.EbN0Db) : std::string(","));
      const TAnalyticRates* rates = i < curve.Analytic.size() ? &curve.Analytic[i] : nullptr;
      if (columns.Analytic)
        out << (rates ? Format(",%.6e,%.6e", rates->Wer, rates->Ber) : std::string(",,"));
      if (columns.Bounds)
        out << (rates ? Format(",%.6e,%.6e,%.6e,%.6e", rates->WerLow, rates->WerHigh, rates->BerLow, rates->BerHigh)
                      : std::string(",,,,"));
      out << '\n';
    }
  }
}

std::vector<double> LogGrid(double from, double to, int perDecade) {
  std::vector<double> values;
  if (!(from > 0) || to < from || perDecade < 1) return values;
  const double low = std::log10(from), steps = (std::log10(to) - low) * perDecade;
  for (int i = 0; i <= static_cast<int>(std::floor(steps + 1e-9)); ++i)
    values.push_back(std::stod(Format("%.12g", std::pow(10.0, low + static_cast<double>(i) / perDecade))));
  return values;
}

std::vector<double> LinearGrid(double from, double to, double step) {
  std::vector<double> values;
  if (!(step > 0) || !(from <= to)) return values;
  for (int64_t i = 0; from + static_cast<double>(i) * step <= to + step * 1e-6; ++i)
    values.push_back(std::stod(Format("%.9g", from + static_cast<double>(i) * step)));
  return values;
}

double ProbabilityOfMoreThan(int32_t t, int32_t n, double p) {
  // 1 - sum_{w <= t} C(n, w) p^w (1 - p)^(n - w), the terms built by ratios in logarithms.
  if (p <= 0) return 0;
  if (p >= 1) return t < n ? 1 : 0;
  double atMost = 0;
  double logTerm = n * std::log1p(-p);  // w = 0
  for (int32_t w = 0; w <= std::min(t, n); ++w) {
    atMost += std::exp(logTerm);
    logTerm += std::log(static_cast<double>(n - w) / (w + 1)) + std::log(p) - std::log1p(-p);
  }
  return std::max(0.0, 1 - atMost);
}

// ---- simulation ----

struct TErrorRateSimulator::TWorker {
  std::unique_ptr<TCode> Code;
  std::unique_ptr<TChannel> Channel;
  std::unique_ptr<TWord> Info, CodeWord, Decoded;
  TRandom Random;
};

// A word in error, with the chunk's counts up to and including it, so that a run can end exactly
// at the word that reaches the word error limit.
struct TErrorEvent {
  int64_t Word;
  int64_t BitErrors, BitErrorSquares, ChannelFlips;
};

struct TErrorRateSimulator::TChunkResult {
  int64_t Words = 0;
  int64_t BitErrors = 0, BitErrorSquares = 0, ChannelFlips = 0;
  std::vector<TErrorEvent> Events;
};

struct TErrorRateSimulator::TRunState {
  const TChannel* Channel;
  TErrorRateLimits Limits;
  uint64_t Seed, PBits;
  int64_t Chunks;
  std::mutex Lock;
  std::condition_variable Changed;
  int64_t NextChunk = 0;
  int64_t EndChunk;  // no chunk from here on is taken
  int64_t MergedChunks = 0;
  std::map<int64_t, TChunkResult> Pending;
  TErrorRatePoint Point;
  bool Done = false;
  bool StopRequested = false;
  int Running = 0;
  std::exception_ptr Failure;
};

TErrorRateSimulator::TErrorRateSimulator(TCode& code, int threads) {
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  N = code.GetCodeLength();
  K = code.GetInfoLength();
  ChunkSize = std::max<int64_t>(1, ChunkChannelBits / N);
  for (int i = 0; i < threads; ++i) {
    auto worker = std::make_unique<TWorker>();
    worker->Code = CopyCode(code);
    worker->Info = std::make_unique<TWord>(K);
    worker->CodeWord = std::make_unique<TWord>(N);
    worker->Decoded = std::make_unique<TWord>(K);
    Workers.push_back(std::move(worker));
  }
}

TErrorRateSimulator::~TErrorRateSimulator() = default;

TErrorRatePoint TErrorRateSimulator::Run(const TChannel& channel, const TErrorRateLimits& limits, uint64_t seed,
                                         const TStopCheck& stop, const TProgress& progress, int progressMs) {
  TRunState state;
  state.Channel = &channel;
  state.Limits = limits;
  state.Seed = seed;
  state.PBits = std::bit_cast<uint64_t>(channel.ErrorRate());
  state.Chunks = limits.MaxWords > 0 ? (limits.MaxWords + ChunkSize - 1) / ChunkSize : 0;
  state.EndChunk = state.Chunks;
  state.Point.P = channel.ErrorRate();
  state.Done = state.Chunks == 0;

  std::vector<std::thread> threads;
  {
    std::unique_lock<std::mutex> guard(state.Lock);
    state.Running = static_cast<int>(Workers.size());
  }
  for (auto& worker : Workers) threads.emplace_back([this, &worker, &state] { Work(*worker, state); });

  std::unique_lock<std::mutex> guard(state.Lock);
  while (state.Running > 0) {
    state.Changed.wait_for(guard, std::chrono::milliseconds(progressMs));
    if (state.Running == 0) break;
    TErrorRatePoint sofar = state.Point;
    guard.unlock();
    sofar.InfoBits = sofar.Words * K;
    sofar.ChannelBits = sofar.Words * N;
    const bool stopping = stop && stop();
    if (progress) progress(sofar);
    guard.lock();
    if (stopping) state.StopRequested = true;
  }
  guard.unlock();
  for (std::thread& thread : threads) thread.join();

  if (state.Failure) std::rethrow_exception(state.Failure);
  state.Point.Stopped = !state.Done;
  state.Point.InfoBits = state.Point.Words * K;
  state.Point.ChannelBits = state.Point.Words * N;
  return state.Point;
}

void TErrorRateSimulator::Work(TWorker& worker, TRunState& state) {
  try {
    worker.Channel = state.Channel->Clone();
    TChunkResult result;
    for (;;) {
      int64_t chunk;
      {
        std::lock_guard<std::mutex> guard(state.Lock);
        if (state.Done || state.StopRequested || state.Failure || state.NextChunk >= state.EndChunk) break;
        chunk = state.NextChunk++;
      }
      SimulateChunk(worker, state, chunk, result);
      std::lock_guard<std::mutex> guard(state.Lock);
      state.Pending.emplace(chunk, std::move(result));
      result = TChunkResult();
      // Merge every chunk that now continues the merged prefix, in chunk order.
      for (auto next = state.Pending.find(state.MergedChunks); next != state.Pending.end() && !state.Done;
           next = state.Pending.find(state.MergedChunks)) {
        state.Done = Merge(state, next->second);
        state.Pending.erase(next);
        ++state.MergedChunks;
        if (state.MergedChunks == state.Chunks) state.Done = true;
      }
      if (state.Done) state.EndChunk = state.NextChunk;
    }
  } catch (...) {
    std::lock_guard<std::mutex> guard(state.Lock);
    if (!state.Failure) state.Failure = std::current_exception();
  }
  std::lock_guard<std::mutex> guard(state.Lock);
  --state.Running;
  state.Changed.notify_all();
}

void TErrorRateSimulator::SimulateChunk(TWorker& worker, TRunState& state, int64_t chunk, TChunkResult& result) {
  const int64_t words = std::min(ChunkSize, state.Limits.MaxWords - chunk * ChunkSize);
  worker.Random.Seed(MixSeed(state.Seed, state.PBits, 2 * static_cast<uint64_t>(chunk)));
  worker.Channel->Reset(MixSeed(state.Seed, state.PBits, 2 * static_cast<uint64_t>(chunk) + 1));
  TCode& code = *worker.Code;
  TWord &info = *worker.Info, &codeWord = *worker.CodeWord, &decoded = *worker.Decoded;
  uint32_t* infoData = info.Data();
  const int32_t infoWords = info.WordCount();
  // The padding above bit k of the last storage word stays zero, as every word keeps it.
  const uint32_t lastMask = K % 32 == 0 ? ~0u : (1u << (K % 32)) - 1;

  for (int64_t w = 0; w < words; ++w) {
    for (int32_t i = 0; i < infoWords; i += 2) {
      const uint64_t bits = worker.Random.Next();
      infoData[i] = static_cast<uint32_t>(bits);
      if (i + 1 < infoWords) infoData[i + 1] = static_cast<uint32_t>(bits >> 32);
    }
    infoData[infoWords - 1] &= lastMask;
    code.Encode(info, codeWord);
    result.ChannelFlips += worker.Channel->Transmit(codeWord.Bytes(), N);
    code.Decode(codeWord, decoded);
    int64_t wrong = 0;
    const uint32_t* decodedData = decoded.Data();
    for (int32_t i = 0; i < infoWords; ++i) wrong += std::popcount(infoData[i] ^ decodedData[i]);
    if (wrong != 0) {
      result.BitErrors += wrong;
      result.BitErrorSquares += wrong * wrong;
      result.Events.push_back({w, result.BitErrors, result.BitErrorSquares, result.ChannelFlips});
    }
  }
  result.Words = words;
}

bool TErrorRateSimulator::Merge(TRunState& state, const TChunkResult& result) {
  TErrorRatePoint& point = state.Point;
  const int64_t limit = state.Limits.MaxWordErrors;
  const auto events = static_cast<int64_t>(result.Events.size());
  if (limit > 0 && point.WordErrors + events >= limit) {
    const TErrorEvent& last = result.Events[static_cast<size_t>(limit - point.WordErrors - 1)];
    point.Words += last.Word + 1;
    point.WordErrors = limit;
    point.BitErrors += last.BitErrors;
    point.BitErrorSquares += last.BitErrorSquares;
    point.ChannelFlips += last.ChannelFlips;
    return true;
  }
  point.Words += result.Words;
  point.WordErrors += events;
  point.BitErrors += result.BitErrors;
  point.BitErrorSquares += result.BitErrorSquares;
  point.ChannelFlips += result.ChannelFlips;
  return false;
}
