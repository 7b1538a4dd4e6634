#include "coding/BlockPipeline.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "coding/Buffers.h"
#include "platform/Threads.h"

namespace {
thread_local const TStopCheck* RunningStopCheck = nullptr;
}  // namespace

TStopScope::TStopScope(const TStopCheck* stop) : FPrevious(RunningStopCheck) {
  if (stop != nullptr && *stop) RunningStopCheck = stop;
}

TStopScope::~TStopScope() { RunningStopCheck = FPrevious; }

namespace {

// The smallest count of words whose bits fill whole 32-bit words on both sides.
int32_t AlignedWords(int32_t inLength, int32_t outLength) {
  return std::max(32 / std::gcd(inLength, 32), 32 / std::gcd(outLength, 32));
}

// Most words per run: an even number of aligned counts, so that runs, and the halves of a run,
// follow each other without shifting.
int32_t RunWords(int32_t inLength, int32_t outLength, int64_t runBits) {
  const int32_t unit = 2 * AlignedWords(inLength, outLength);
  const int64_t words = std::max<int64_t>(1, runBits / std::max(inLength, outLength));
  return static_cast<int32_t>((words + unit - 1) / unit * unit);
}

class TRunCoder {
public:
  TRunCoder(TCode& code, bool encoding)
      : InLength(encoding ? code.GetInfoLength() : code.GetCodeLength()),
        OutLength(encoding ? code.GetCodeLength() : code.GetInfoLength()),
        FCode(code),
        FEncoding(encoding) {}

  const int32_t InLength, OutLength;

  // Takes a parallel copy of the code and a helper thread for a long input.
  void UseTwoThreads() {
    FCopy = FCode.CreateParallelCopy();
    if (FCopy) FHelper = std::make_unique<THelperThread>();
  }

  // Codes count words of the input run into the output run; on two threads when there are any.
  // meanwhile runs on this thread once its own words are coded, while the helper may still be
  // coding the rest (for a long input it reads the next run); a failed run skips it.
  void Code(const uint32_t* in, uint32_t* out, int32_t count, const std::function<void()>& meanwhile) {
    using TClock = std::chrono::steady_clock;
    // This thread's words end on whole 32-bit words on both sides.
    const int32_t unit = AlignedWords(InLength, OutLength);
    const auto own = static_cast<int32_t>(count * (1 - FHelperShare)) / unit * unit;
    if (!FHelper || own == 0 || own == count) {
      CodeOn(FCode, in, out, count);
      meanwhile();
      return;
    }
    double helperSeconds = 0;
    // The helper polls the loop's stop check too, so a stop does not wait for its long words.
    FHelper->Post([&, own, stop = RunningStopCheck] {
      const TStopScope scope(stop);
      const auto started = TClock::now();
      CodeOn(*FCopy, in + int64_t{own} * InLength / 32, out + int64_t{own} * OutLength / 32, count - own);
      helperSeconds = std::chrono::duration<double>(TClock::now() - started).count();
    });
    std::exception_ptr error;
    const auto started = TClock::now();
    double ownSeconds = 0, meanwhileSeconds = 0;
    try {
      CodeOn(FCode, in, out, own);
      const auto coded = TClock::now();
      meanwhile();
      ownSeconds = std::chrono::duration<double>(coded - started).count();
      meanwhileSeconds = std::chrono::duration<double>(TClock::now() - coded).count();
    } catch (...) {
      error = std::current_exception();
    }
    FHelper->Wait();
    // The copy's counts join the code's at once, so that a failed run can be counted again.
    FCode.DecodeStats += FCopy->DecodeStats;
    FCopy->DecodeStats = {};
    if (error) std::rethrow_exception(error);
    Balance(own, count - own, ownSeconds, helperSeconds, meanwhileSeconds);
  }

  bool HasHelper() const { return FHelper != nullptr; }
  int32_t RunWordsFor(int64_t runBits) const { return RunWords(InLength, OutLength, runBits); }
  int32_t FirstRunWords() const { return 2 * AlignedWords(InLength, OutLength); }

private:
  void CodeOn(TCode& code, const uint32_t* in, uint32_t* out, int32_t count) const {
    if (FEncoding)
      code.EncodeRun(in, out, count);
    else
      code.DecodeRun(in, out, count);
  }

  // Moves the helper's share of the next run towards the one at which both threads finish
  // together, this thread also doing the work of meanwhile. Which words go where never changes
  // the output, only how soon it is ready.
  void Balance(int32_t own, int32_t helped, double ownSeconds, double helperSeconds, double meanwhileSeconds) {
    constexpr double MinSeconds = 200e-6;  // shorter runs time too coarsely to steer by
    if (ownSeconds + helperSeconds < MinSeconds) return;
    const double ownPerWord = ownSeconds / own, helperPerWord = helperSeconds / helped;
    const double count = own + helped;
    const double share = (count * ownPerWord + meanwhileSeconds) / (count * (ownPerWord + helperPerWord));
    FHelperShare = std::clamp((FHelperShare + share) / 2, 0.25, 0.9);
  }

  TCode& FCode;
  const bool FEncoding;
  std::unique_ptr<TCode> FCopy;
  std::unique_ptr<THelperThread> FHelper;
  double FHelperShare = 0.5;  // of the words of a run, coded by the helper
};

// The array of a run, left uninitialised: runs are read and coded whole, and a long input's arrays
// are sized for its longest runs, so clearing them would cost more than coding a short input.
class TRunArray {
public:
  explicit TRunArray(size_t size) : FData(size == 0 ? nullptr : std::make_unique_for_overwrite<uint32_t[]>(size)) {}
  bool Empty() const { return FData == nullptr; }
  uint32_t* Data() { return FData.get(); }
  const uint32_t* Data() const { return FData.get(); }

private:
  std::unique_ptr<uint32_t[]> FData;
};

// Reads the input's runs. For a long input the next run is read while the helper still codes
// its part of the current one: the runs alternate between two arrays, and an error of reading
// ahead is raised when that run is asked for, where the single-threaded loop would meet it.
class TRunReader {
public:
  TRunReader(TInBuf& inBuf, int32_t wordBits, size_t runSize, bool ahead)
      : FInBuf(inBuf), FWordBits(wordBits), FRuns{TRunArray(runSize), TRunArray(ahead ? runSize : 0)} {}

  // Makes the next run of up to `words` 32-bit words current; returns its bits, 0 at the end.
  int64_t Next(int64_t words) {
    if (!FAhead) return Read(FRuns[FCurrent].Data(), words);
    FAhead = false;
    FCurrent ^= 1;
    if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
    return FAheadBits;
  }

  // Reads the run after the current one into the other array.
  void ReadAhead(int64_t words) {
    try {
      FAheadBits = Read(FRuns[FCurrent ^ 1].Data(), words);
    } catch (...) {
      FError = std::current_exception();
    }
    FAhead = true;
  }

  bool CanReadAhead() const { return !FRuns[1].Empty(); }
  const uint32_t* Current() const { return FRuns[FCurrent].Data(); }

private:
  // A run ends with the last code word the input begins, zero past the input: asking for more
  // would clear the rest of an array sized for a long input's runs, on every short input.
  int64_t Read(uint32_t* run, int64_t words) {
    return FInBuf.ReadRun(run, std::min(words, (FInBuf.WordsLeft(FWordBits) * FWordBits + 31) / 32));
  }

  TInBuf& FInBuf;
  const int32_t FWordBits;
  TRunArray FRuns[2];
  size_t FCurrent = 0;
  bool FAhead = false;
  int64_t FAheadBits = 0;
  std::exception_ptr FError;
};

// Writes the coded runs into the output buffer and reports each one done once it is written.
// For a long input it writes on a thread of its own, so that writing one run overlaps reading
// and coding the next: the runs alternate between two output arrays, and Finish waits for the
// run being written before the next is handed over.
class TRunWriter {
public:
  TRunWriter(TOutBuf& outBuf, const TBlockDone& done, size_t runSize, bool ownThread)
      : FOutBuf(outBuf), FDone(done), FRuns{TRunArray(runSize), TRunArray(ownThread ? runSize : 0)} {
    if (ownThread) FThread = std::make_unique<THelperThread>();
  }

  bool OwnThread() const { return FThread != nullptr; }
  // The array to code the next run into: never the one being written.
  uint32_t* Free() { return FRuns[FFree].Data(); }

  // The run in Free(): bits of output, inBits of input consumed (for the progress hook).
  void Write(int64_t bits, int64_t inBits) {
    const uint32_t* run = Free();
    if (!FThread) {
      FOutBuf.WriteRun(run, bits);
      if (FDone) FDone(inBits);
      return;
    }
    FThread->Post([this, run, bits] { FOutBuf.WriteRun(run, bits); });
    FPendingBits = inBits;
    FFree ^= 1;
  }

  // Waits for the run being written and reports it done; its write error, if any, is raised.
  void Finish() {
    if (FPendingBits < 0) return;
    const int64_t bits = std::exchange(FPendingBits, -1);
    FThread->Wait();
    if (FDone) FDone(bits);
  }

private:
  TOutBuf& FOutBuf;
  const TBlockDone& FDone;
  TRunArray FRuns[2];
  size_t FFree = 0;
  int64_t FPendingBits = -1;
  std::unique_ptr<THelperThread> FThread;
};

// After a decoded run of `count` words, the first of them word `first` of the stream: leaves in
// the code's counts only the words the watch counts (a run past its limit is counted again over
// its counted words alone), and names each counted word beyond correction, found by decoding the
// run's words one at a time again when the run had any. The words written are not touched.
void WatchRun(TCode& code, const TWordWatch& watch, const TDecodeStats& before, const uint32_t* in,
              int64_t first, int32_t count) {
  const int32_t n = code.GetCodeLength(), k = code.GetInfoLength();
  const auto counted = static_cast<int32_t>(std::clamp<int64_t>(watch.CountedWords - first, 0, count));
  if (counted < count) {
    code.DecodeStats = before;
    if (counted > 0) {
      std::vector<uint32_t> scratch(static_cast<size_t>((int64_t{counted} * k + 31) / 32));
      code.DecodeRun(in, scratch.data(), counted);
    }
  }
  if (!watch.Beyond || code.DecodeStats.BeyondWords == before.BeyondWords) return;
  const TDecodeStats after = code.DecodeStats;
  TWord source(n), target(k);
  for (int32_t j = 0; j < counted; ++j) {
    GetBits(in, int64_t{j} * n, source.Data(), n);
    const int64_t beyond = code.DecodeStats.BeyondWords;
    code.Decode(source, target);
    if (code.DecodeStats.BeyondWords != beyond) watch.Beyond(first + j);
  }
  code.DecodeStats = after;
}

// WatchRun, false when a stop request reached into it: the run is then dropped with its counts.
bool WatchedRun(TCode& code, const TWordWatch& watch, const TDecodeStats& before, const uint32_t* in, int64_t first,
                int32_t count) {
  try {
    WatchRun(code, watch, before, in, first, count);
  } catch (const ECodingStopped&) {
    code.DecodeStats = before;
    return false;
  }
  return true;
}

// Codes words one at a time, each as a run of one (a word is a run aligned on its own); a word
// whose run fails is coded again by Encode / Decode as in CodeBlocks.
bool CodeLongWords(TInBuf& inBuf, TOutBuf& outBuf, TCode& code, bool encoding, const TStopCheck& stop,
                   const TBlockDone& done, const TWordWatch* watch) {
  const int32_t inLength = encoding ? code.GetInfoLength() : code.GetCodeLength();
  const int32_t outLength = encoding ? code.GetCodeLength() : code.GetInfoLength();
  TWord source(inLength), target(outLength);
  const TStopScope scope(stop);
  for (int64_t index = 0; inBuf.ReadWord(source); ++index) {
    if (stop && stop()) return false;
    const TDecodeStats counted = code.DecodeStats;
    try {
      if (encoding)
        code.EncodeRun(source.Data(), target.Data(), 1);
      else
        code.DecodeRun(source.Data(), target.Data(), 1);
    } catch (const ECodingStopped&) {
      code.DecodeStats = counted;
      return false;
    } catch (...) {
      code.DecodeStats = counted;
      try {
        if (encoding)
          code.Encode(source, target);
        else
          code.Decode(source, target);
      } catch (const ECodingStopped&) {
        return false;
      }
      outBuf.WriteWord(target);
      throw;
    }
    if (watch && !WatchedRun(code, *watch, counted, source.Data(), index, 1)) return false;
    outBuf.WriteWord(target);
    if (done) done(inLength);
  }
  return true;
}

// After a run failed: its words are coded again one at a time and written up to the failing one,
// whose error is then raised as the word loop raises it; false when a stop reached into them.
bool RecodeFailedRun(TCode& code, bool encoding, const uint32_t* in, int32_t count, TOutBuf& outBuf,
                     const std::exception_ptr& failure) {
  const int32_t inLength = encoding ? code.GetInfoLength() : code.GetCodeLength();
  TWord source(inLength), target(encoding ? code.GetCodeLength() : code.GetInfoLength());
  try {
    for (int32_t j = 0; j < count; ++j) {
      GetBits(in, int64_t{j} * inLength, source.Data(), inLength);
      if (encoding)
        code.Encode(source, target);
      else
        code.Decode(source, target);
      outBuf.WriteWord(target);
    }
  } catch (const ECodingStopped&) {
    return false;
  }
  std::rethrow_exception(failure);
}

// The next run of `words` 32-bit words; its bits, 0 at the end. A read error is raised after the
// run before is written, as the single-threaded loop, which wrote it before this read, raises it.
int64_t ReadNextRun(TRunReader& reader, TRunWriter& writer, int64_t words) {
  try {
    return reader.Next(words);
  } catch (...) {
    writer.Finish();
    throw;
  }
}

// Reads runs of words, codes them and writes them. Runs start short and double while they take
// little time, so a slow code still sees the stop request and reports progress often. When a
// run fails, it is coded again word by word, so the words before the failing one are written and
// the error is the one the word loop gives. The output buffer is declared before the writer, so
// that the writer's thread ends first and the buffer's last words are written after it.
//
// A long input is written on the writer's thread: run i is coded while run i − 1 is being
// written, and only then are run i − 1 reported done and the stop check asked about run i, in the
// order of the single-threaded loop. A stop, or a failure, drops run i as that loop would. Run
// i + 1 is read while the helper thread codes its part of run i; a read error is raised only after
// run i is written, as that loop would raise it.
bool CodeRuns(TInBuf& inBuf, TStream& output, TCode& code, TRunCoder& coder, bool encoding, bool longInput,
              const TStopCheck& stop, const TBlockDone& done, const TWordWatch* watch) {
  constexpr auto ShortRun = std::chrono::milliseconds(5);
  const int32_t inLength = coder.InLength, outLength = coder.OutLength;
  // Threads hand over fewer, longer runs of a long input; no run array is longer than the input.
  const int32_t maxWords = coder.RunWordsFor(
      std::min(longInput ? LongInputRunBits : CodeRunBits, inBuf.WordsLeft(inLength) * std::max(inLength, outLength)));
  TRunReader reader(inBuf, inLength, static_cast<size_t>(int64_t{maxWords} * inLength / 32), coder.HasHelper());
  TOutBuf outBuf(&output, CodecBufferSize);
  TRunWriter writer(outBuf, done, static_cast<size_t>(int64_t{maxWords} * outLength / 32), longInput);
  int32_t words = std::min(maxWords, coder.FirstRunWords());
  for (int64_t first = 0;; ) {
    const int64_t bits = ReadNextRun(reader, writer, int64_t{words} * inLength / 32);
    if (bits == 0) break;
    if (!writer.OwnThread() && stop && stop()) return false;
    const uint32_t* in = reader.Current();
    const auto count = static_cast<int32_t>((bits + inLength - 1) / inLength);
    const auto started = std::chrono::steady_clock::now();
    const TDecodeStats counted = code.DecodeStats;
    bool stopped = false;
    std::exception_ptr failure;
    try {
      // A run read ahead has the length of this one: a run that proves quick doubles the one
      // after that.
      coder.Code(in, writer.Free(), count, [&] {
        if (reader.CanReadAhead()) reader.ReadAhead(int64_t{words} * inLength / 32);
      });
    } catch (const ECodingStopped&) {
      stopped = true;
    } catch (...) {
      failure = std::current_exception();
    }
    if (writer.OwnThread()) {
      writer.Finish();
      if (!stopped && stop) stopped = stop();
    }
    // A dropped run leaves no counts; the words before a failing one are decoded again, and
    // counted once.
    if (stopped || failure) code.DecodeStats = counted;
    if (stopped || (failure && !RecodeFailedRun(code, encoding, in, count, outBuf, failure))) return false;
    if (words < maxWords && std::chrono::steady_clock::now() - started < ShortRun)
      words = std::min(maxWords, 2 * words);
    if (watch && !WatchedRun(code, *watch, counted, in, first, count)) return false;
    first += count;
    writer.Write(int64_t{count} * outLength, int64_t{count} * inLength);
  }
  writer.Finish();
  return true;
}

// The block loops: words too long for runs one at a time, other words in runs (CodeRuns).
bool CodeBlocks(TStream& input, TStream& output, TCode& code, bool encoding, const TStopCheck& stop,
                const TBlockDone& done, const TWordWatch* watch = nullptr) {
  // From here PollStop answers to the loop's stop check, also while the parallel copy is built.
  const TStopScope scope(stop);
  TRunCoder coder(code, encoding);
  const int32_t inLength = coder.InLength, outLength = coder.OutLength;
  TInBuf inBuf(&input, CodecBufferSize);
  if (int64_t{coder.FirstRunWords()} * std::max(inLength, outLength) > MaxAlignedRunBits) {
    TOutBuf outBuf(&output, CodecBufferSize);
    return CodeLongWords(inBuf, outBuf, code, encoding, stop, done, watch);
  }
  const bool longInput = inBuf.Remaining * 8 > ParallelRuns * int64_t{coder.RunWordsFor(CodeRunBits)} * inLength;
  if (longInput) {
    // Copying a long code builds it anew, which can take a second.
    try {
      coder.UseTwoThreads();
    } catch (const ECodingStopped&) {
      return false;
    }
  }
  return CodeRuns(inBuf, output, code, coder, encoding, longInput, stop, done, watch);
}
}  // namespace

void PollStop() {
  const TStopCheck* stop = RunningStopCheck;
  if (stop != nullptr && (*stop)()) throw ECodingStopped(SCodingStopped);
}

bool EncodeBlocks(TStream& input, TStream& output, TCode& code, const TStopCheck& stop,
                  const TBlockDone& done) {
  return CodeBlocks(input, output, code, true, stop, done);
}

bool DecodeBlocks(TStream& input, TStream& output, TCode& code, const TStopCheck& stop,
                  const TBlockDone& done) {
  return CodeBlocks(input, output, code, false, stop, done);
}

bool DecodeBlocks(TStream& input, TStream& output, TCode& code, const TWordWatch& watch, const TStopCheck& stop,
                  const TBlockDone& done) {
  return CodeBlocks(input, output, code, false, stop, done, &watch);
}
