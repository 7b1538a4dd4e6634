#include "coding/EncodedFile.h"
#include "coding/ErrorRates.h"

#include <algorithm>
#include <bit>
#include <chrono>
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
      Words > 1 ? std::max(0.0, (BitErrorSquares - n * mean * mean) / (n - 1)) : mean * mean;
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
  // A chunk's words as runs: the information sent, the code words sent and received, and the
  // information decoded.
  std::vector<uint32_t> Info, Sent, Received, Decoded;
  TRandom Random;
};

// A word in error, with the chunk's counts up to and including it, so that a run can end exactly
// at the word that reaches the word error limit.
struct TErrorEvent {
  int64_t Word;
  int64_t BitErrors;
  double BitErrorSquares;
  int64_t ChannelFlips;
};

struct TErrorRateSimulator::TChunkResult {
  int64_t Words = 0;
  int64_t BitErrors = 0, ChannelFlips = 0;
  double BitErrorSquares = 0;
  std::vector<TErrorEvent> Events;
  // A chunk held for a round's exchange counts its word errors here and keeps only the events a
  // word error limit can end at: a round holds many chunks, and at a high p every word errs.
  int64_t HeldErrors = 0;
};

struct TErrorRateSimulator::TRunState {
  const TChannel* Channel;
  // The decoder's errors depend on the noise alone and the noise not on the bits sent: every
  // chunk sends the all-zero word, whose figures are those of the random words it would draw.
  bool ZeroWords = false;
  TErrorRateLimits Limits;
  uint64_t Seed, PBits;
  int64_t Chunks;
  std::mutex Lock;
  std::condition_variable Changed;
  int64_t NextChunk = 0;
  int64_t EndChunk;  // no chunk from here on is taken
  int64_t MergedChunks = 0;
  // The chunks this process takes: First + Offset + Stride * j for j from NextChunk up to
  // EndChunk. Hold keeps their results in Pending for the exchange at the end of a round.
  int64_t First = 0, Offset = 0, Stride = 1;
  bool Hold = false;
  std::map<int64_t, TChunkResult> Pending;
  TErrorRatePoint Point;
  bool Done = false;
  bool StopRequested = false;
  int Running = 0;
  std::exception_ptr Failure;
};

TErrorRateSimulator::TErrorRateSimulator(TCode& code, int threads, const std::function<bool()>& stop) {
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  N = code.GetCodeLength();
  K = code.GetInfoLength();
  BySyndrome = code.DecodesBySyndrome();
  ChunkSize = std::max<int64_t>(1, ChunkChannelBits / N);
  const TStopScope scope(stop);
  for (int i = 0; i < threads; ++i) {
    auto worker = std::make_unique<TWorker>();
    try {
      if (stop && stop()) break;
      worker->Code = CopyCode(code);
    } catch (const ECodingStopped&) {
      break;
    }
    worker->Info.resize(static_cast<size_t>((ChunkSize * K + 31) / 32));
    worker->Decoded.resize(worker->Info.size());
    worker->Sent.resize(static_cast<size_t>((ChunkSize * N + 31) / 32));
    worker->Received.resize(worker->Sent.size());
    Workers.push_back(std::move(worker));
  }
}

TErrorRateSimulator::~TErrorRateSimulator() = default;

void TErrorRateSimulator::StartState(TRunState& state, const TChannel& channel, const TErrorRateLimits& limits,
                                     uint64_t seed) const {
  state.Channel = &channel;
  state.ZeroWords = BySyndrome && channel.NoiseIgnoresTheBits();
  state.Limits = limits;
  state.Seed = seed;
  state.PBits = std::bit_cast<uint64_t>(channel.ErrorRate());
  state.Chunks = limits.MaxWords > 0 ? (limits.MaxWords + ChunkSize - 1) / ChunkSize : 0;
  state.EndChunk = state.Chunks;
  state.Point.P = channel.ErrorRate();
  state.Done = state.Chunks == 0;
}

// Starts a thread per worker on the state's chunks and serves the stop check and the progress
// reports until all have ended.
void TErrorRateSimulator::RunWorkers(TRunState& state, const TStopCheck& stop, const TProgress& progress,
                                     int progressMs) {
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
}

TErrorRatePoint TErrorRateSimulator::Finish(TRunState& state) const {
  if (state.Failure) std::rethrow_exception(state.Failure);
  state.Point.Stopped = !state.Done;
  state.Point.InfoBits = state.Point.Words * K;
  state.Point.ChannelBits = state.Point.Words * N;
  return state.Point;
}

TErrorRatePoint TErrorRateSimulator::Run(const TChannel& channel, const TErrorRateLimits& limits, uint64_t seed,
                                         const TStopCheck& stop, const TProgress& progress, int progressMs) {
  if (Group != nullptr && Group->Size() > 1) return RunShared(channel, limits, seed, stop, progress, progressMs);
  TRunState state;
  StartState(state, channel, limits, seed);
  RunWorkers(state, stop, progress, progressMs);
  return Finish(state);
}

namespace {
// A round of a shared run lasts at least this long once it has grown: the processes meet rarely,
// and a limit reached early in a round wastes little.
constexpr auto SharedRoundTime = std::chrono::milliseconds(250);
// The exchange carries four counts a chunk: this cap keeps it at 128 KB a thread of the job, while a
// round of the fastest code still holds about a tenth of a second of work.
constexpr int64_t MaxRoundChunksPerThread = 4096;
}  // namespace

// Rounds of chunks: each process simulates its share of a round on its threads, then all add up
// their counts and merge the round in chunk order, as one process would. Rounds start small and
// double (at rank 0's pace, so all agree) while they take less than SharedRoundTime.
TErrorRatePoint TErrorRateSimulator::RunShared(const TChannel& channel, const TErrorRateLimits& limits, uint64_t seed,
                                               const TStopCheck& stop, const TProgress& progress, int progressMs) {
  TRunState state;
  StartState(state, channel, limits, seed);
  const int64_t size = Group->Size(), rank = Group->Rank(), threads = Threads();
  state.Offset = rank;
  state.Stride = size;
  state.Hold = true;
  // Without a worker (stopped while copying the code) this process can add nothing: it stops all.
  state.StopRequested = Workers.empty();
  // Rank 0's thread count sets the pace; the ranks may have other numbers of processors.
  int64_t round = rank == 0 ? size * threads * 2 : 0;
  Group->SumAll(&round, 1);
  while (!state.Done) {
    const int64_t first = state.MergedChunks, last = std::min(first + round, state.Chunks);
    state.First = first;
    state.NextChunk = 0;
    state.EndChunk = last - first > rank ? (last - first - rank + size - 1) / size : 0;
    const auto started = std::chrono::steady_clock::now();
    RunWorkers(state, stop, progress, progressMs);
    if (state.Failure) std::rethrow_exception(state.Failure);
    if (stop && stop()) state.StopRequested = true;
    const bool fast = std::chrono::steady_clock::now() - started < SharedRoundTime;
    const int64_t wanted = rank == 0 && fast ? std::min(2 * round, size * threads * MaxRoundChunksPerThread) : round;
    if (MergeRound(state, first, last, wanted, round)) break;
  }
  return Finish(state);
}

namespace {
// What a chunk adds to a point.
struct TChunkCounts {
  int64_t Words = 0, WordErrors = 0, BitErrors = 0, ChannelFlips = 0;
  double BitErrorSquares = 0;
};

// Adds a chunk's counts to the point; when the word error limit falls inside the chunk, only the
// words up to the one that reaches it (eventAt gives that word's counts), and true.
bool AddChunk(TErrorRatePoint& point, int64_t limit, const TChunkCounts& chunk,
              const std::function<TErrorEvent(int64_t)>& eventAt) {
  if (limit > 0 && point.WordErrors + chunk.WordErrors >= limit) {
    const TErrorEvent last = eventAt(limit - point.WordErrors - 1);
    point.Words += last.Word + 1;
    point.WordErrors = limit;
    point.BitErrors += last.BitErrors;
    point.BitErrorSquares += last.BitErrorSquares;
    point.ChannelFlips += last.ChannelFlips;
    return true;
  }
  point.Words += chunk.Words;
  point.WordErrors += chunk.WordErrors;
  point.BitErrors += chunk.BitErrors;
  point.BitErrorSquares += chunk.BitErrorSquares;
  point.ChannelFlips += chunk.ChannelFlips;
  return false;
}

// Per chunk of a round in the exchange: words, word errors, bit errors, channel flips.
constexpr size_t CountsPerChunk = 4;
}  // namespace

// Every process holds its own chunks of [first, last); the sums give each all of them (each chunk
// is nonzero in one process only, and adding zeros is exact for doubles too). Returns true when a
// process asked to stop; the round is then merged up to its first chunk not simulated.
bool TErrorRateSimulator::MergeRound(TRunState& state, int64_t first, int64_t last, int64_t wanted, int64_t& round) {
  const auto count = static_cast<size_t>(last - first);
  std::vector<int64_t> counts(CountsPerChunk * count + 2, 0);
  std::vector<double> squares(count, 0);
  for (const auto& [chunk, result] : state.Pending) {
    const auto i = static_cast<size_t>(chunk - first);
    counts[CountsPerChunk * i] = result.Words;
    counts[CountsPerChunk * i + 1] = result.HeldErrors;
    counts[CountsPerChunk * i + 2] = result.BitErrors;
    counts[CountsPerChunk * i + 3] = result.ChannelFlips;
    squares[i] = result.BitErrorSquares;
  }
  counts[CountsPerChunk * count] = state.StopRequested ? 1 : 0;
  counts[CountsPerChunk * count + 1] = Group->Rank() == 0 ? wanted : 0;
  Group->SumAll(counts.data(), counts.size());
  Group->SumAll(squares.data(), squares.size());

  // The event that ends the point is known to the process of its chunk alone.
  const auto sharedEvent = [&](int64_t chunk, int64_t index) {
    int64_t values[3] = {0, 0, 0};
    double square = 0;
    if (const auto own = state.Pending.find(chunk); own != state.Pending.end()) {
      const TErrorEvent& event = own->second.Events[static_cast<size_t>(index)];
      values[0] = event.Word, values[1] = event.BitErrors, values[2] = event.ChannelFlips;
      square = event.BitErrorSquares;
    }
    Group->SumAll(values, 3);
    Group->SumAll(&square, 1);
    return TErrorEvent{values[0], values[1], square, values[2]};
  };
  for (size_t i = 0; i < count && !state.Done; ++i) {
    const int64_t* c = &counts[CountsPerChunk * i];
    if (c[0] == 0) break;  // a process stopped before this chunk
    const TChunkCounts chunk{c[0], c[1], c[2], c[3], squares[i]};
    const int64_t index = first + static_cast<int64_t>(i);
    state.Done = AddChunk(state.Point, state.Limits.MaxWordErrors, chunk,
                          [&](int64_t event) { return sharedEvent(index, event); });
    if (++state.MergedChunks == state.Chunks) state.Done = true;
  }
  state.Pending.clear();
  round = counts[CountsPerChunk * count + 1];
  return counts[CountsPerChunk * count] > 0;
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
        chunk = state.First + state.Offset + state.Stride * state.NextChunk++;
      }
      SimulateChunk(worker, state, chunk, result);
      if (state.Hold) {
        result.HeldErrors = static_cast<int64_t>(result.Events.size());
        result.Events.resize(std::min(result.Events.size(), static_cast<size_t>(state.Limits.MaxWordErrors)));
        result.Events.shrink_to_fit();
      }
      std::lock_guard<std::mutex> guard(state.Lock);
      state.Pending.emplace(chunk, std::move(result));
      result = TChunkResult();
      if (state.Hold) continue;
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

namespace {
// Information words at least this long are checked whole for bits in error: their errors, when
// there are any, are many, and a scan bit by bit would branch at random.
constexpr int32_t LongWordBits = 256;

// The bits in which two runs differ, from bit `from` up to bit `to` (exclusive).
int64_t OnesBetween(const uint32_t* a, const uint32_t* b, int64_t from, int64_t to) {
  if (to <= from) return 0;
  const int64_t first = from / 32, last = (to - 1) / 32;
  const uint32_t low = ~0u << (from % 32), high = ~0u >> (31 - (to - 1) % 32);
  if (first == last) return std::popcount((a[first] ^ b[first]) & low & high);
  const int64_t ends = std::popcount((a[first] ^ b[first]) & low) + std::popcount((a[last] ^ b[last]) & high);
  return ends + CountOnesOfXor(a + first + 1, b + first + 1, last - first - 1);
}

// A run of random bits, zero above its last one as every run is.
void DrawWords(TRandom& random, uint32_t* info, int64_t bits) {
  const int64_t words = (bits + 31) / 32;
  for (int64_t i = 0; i < words; i += 2) {
    const uint64_t value = random.Next();
    info[i] = static_cast<uint32_t>(value);
    if (i + 1 < words) info[i + 1] = static_cast<uint32_t>(value >> 32);
  }
  if (bits % 32 != 0) info[words - 1] &= (1u << (bits % 32)) - 1;
}
}  // namespace

// The chunk's words are drawn as one run of random bits (or all zero, with ZeroWords), encoded and
// decoded as runs, and sent through the channel as one stream; the words in error are then found
// from the bits that differ.
void TErrorRateSimulator::SimulateChunk(TWorker& worker, TRunState& state, int64_t chunk, TChunkResult& result) {
  const int64_t words = std::min(ChunkSize, state.Limits.MaxWords - chunk * ChunkSize);
  worker.Random.Seed(MixSeed(state.Seed, state.PBits, 2 * static_cast<uint64_t>(chunk)));
  worker.Channel->Reset(MixSeed(state.Seed, state.PBits, 2 * static_cast<uint64_t>(chunk) + 1));
  const int64_t infoBits = words * K, codeBits = words * N;
  uint32_t* info = worker.Info.data();
  const int64_t infoWords = (infoBits + 31) / 32, codeWords = (codeBits + 31) / 32;
  TCode& code = *worker.Code;
  const auto count = static_cast<int32_t>(words);
  if (state.ZeroWords) {
    // The noise has its own generator, so skipping the draw of the words leaves it as it was.
    std::fill_n(info, infoWords, 0u);
    std::fill_n(worker.Sent.data(), codeWords, 0u);
    std::fill_n(worker.Received.data(), codeWords, 0u);
  } else {
    DrawWords(worker.Random, info, infoBits);
    code.EncodeRun(info, worker.Sent.data(), count);
    std::copy_n(worker.Sent.data(), codeWords, worker.Received.data());
  }
  result.ChannelFlips = worker.Channel->Transmit(reinterpret_cast<uint8_t*>(worker.Received.data()), codeBits);
  code.DecodeRun(worker.Received.data(), worker.Decoded.data(), count);

  // The words in error in increasing order, each event carrying the flips up to its word's end.
  const uint32_t *sent = worker.Sent.data(), *received = worker.Received.data(), *decoded = worker.Decoded.data();
  int64_t flips = 0, flipsCounted = 0;
  const auto addError = [&](int64_t w, int64_t wrong) {
    flips += OnesBetween(sent, received, flipsCounted, (w + 1) * N);
    flipsCounted = (w + 1) * N;
    result.BitErrors += wrong;
    result.BitErrorSquares += static_cast<double>(wrong) * static_cast<double>(wrong);
    result.Events.push_back({w, result.BitErrors, result.BitErrorSquares, flips});
  };
  if (K >= LongWordBits) {
    for (int64_t w = 0; w < words; ++w)
      if (const int64_t wrong = OnesBetween(info, decoded, w * K, (w + 1) * K); wrong != 0) addError(w, wrong);
    result.Words = words;
    return;
  }
  // Short words: the bits in error come in increasing order, and so do their words.
  int64_t errorWord = -1, errorWordEnd = 0, wrong = 0;
  for (int64_t i = 0; i < infoWords; ++i) {
    for (uint32_t differ = info[i] ^ decoded[i]; differ != 0; differ &= differ - 1) {
      const int64_t bit = 32 * i + std::countr_zero(differ);
      if (bit >= errorWordEnd) {
        if (wrong != 0) addError(errorWord, wrong);
        errorWord = bit / K;
        errorWordEnd = (errorWord + 1) * K;
        wrong = 0;
      }
      ++wrong;
    }
  }
  if (wrong != 0) addError(errorWord, wrong);
  result.Words = words;
}

bool TErrorRateSimulator::Merge(TRunState& state, const TChunkResult& result) {
  const TChunkCounts chunk{result.Words, static_cast<int64_t>(result.Events.size()), result.BitErrors,
                           result.ChannelFlips, result.BitErrorSquares};
  return AddChunk(state.Point, state.Limits.MaxWordErrors, chunk,
                  [&](int64_t event) { return result.Events[static_cast<size_t>(event)]; });
}
