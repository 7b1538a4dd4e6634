// The block loops that code a whole stream: information words of k bits to code words of n bits
// and back, read, coded and written in runs, a long input on two threads; and the stop check
// that a long word's own loops poll.
#pragma once

#include <cstdint>
#include <functional>

#include "coding/BlockCode.h"
#include "platform/Translation.h"

class TStream;

inline constexpr const char* SCodingStopped = TRANSLATABLE_TEXT("CoreMessages", "Кодирование остановлено");

// About this many bits of the longer side of a run of blocks.
inline constexpr int64_t CodeRunBits = int64_t{1} << 18;
// The same for an input coded on two threads: each hand-over between them costs a wake-up.
inline constexpr int64_t LongInputRunBits = int64_t{1} << 23;
// Inputs longer than this many runs are coded on two threads.
inline constexpr int64_t ParallelRuns = 4;
// Words whose shortest run of whole 32-bit words would exceed this many bits (an odd length of
// millions of bits needs 64 of them) are coded one at a time, so a file cannot make the loops
// allocate gigabytes.
inline constexpr int64_t MaxAlignedRunBits = int64_t{1} << 26;

// Called before each run of blocks, after its words were read; true stops the loop (the run is
// dropped, the runs before it are all written).
using TStopCheck = std::function<bool()>;
// Called after each run of blocks with the input bits its words consumed.
using TBlockDone = std::function<void(int64_t bits)>;

// Raised by PollStop; the block loops take it as a stop request.
TESSARIN_EXCEPTION(ECodingStopped, EECC);
// For codes whose one word can take long (a BCH(m, t) code with a large t): called now and then
// inside the word's loops, it raises ECodingStopped once the stop check of the block loop running
// on this thread answers true, so a stop does not wait for the word to end. Outside a block loop
// with a stop check it does nothing.
void PollStop();

// While alive, PollStop on this thread answers to the given stop check: the block loops hold one,
// and so may another long step of a job (building the code read from a file). A scope without a
// check leaves the one in force.
class TStopScope {
public:
  explicit TStopScope(const TStopCheck& stop) : TStopScope(&stop) {}
  explicit TStopScope(const TStopCheck* stop);
  ~TStopScope();
  TStopScope(const TStopScope&) = delete;
  TStopScope& operator=(const TStopScope&) = delete;

private:
  const TStopCheck* FPrevious;
};

// The block loops: information words of k bits to code words of n bits and back, from the
// input's position to its end, through buffers of CodecBufferSize words; the output buffer's
// last words are written on every exit. Words are read, coded and written in runs of a few tens
// of kilobytes (CodeRunBits); a long input is coded on two threads, the second with the code's
// parallel copy, in runs of up to LongInputRunBits: while a run is coded, the next one is read and
// the one before is written on a third thread. The bytes written and every error are those of coding word by word. Without
// hooks they run to the end of the input. True when the input was coded to its end, false when a
// stop ended the loop (the run it met dropped).
bool EncodeBlocks(TStream& input, TStream& output, TCode& code, const TStopCheck& stop = {},
                  const TBlockDone& done = {});
bool DecodeBlocks(TStream& input, TStream& output, TCode& code, const TStopCheck& stop = {},
                  const TBlockDone& done = {});

// What a decoding learns about single words beside the code's counts.
struct TWordWatch {
  // Words from this index on are decoded as any other but left out of the code's counts: the
  // zero-filled rest of a cut last word, and the padding bits after the last code word.
  int64_t CountedWords = INT64_MAX;
  // Called in increasing order with the index of each counted word beyond correction.
  std::function<void(int64_t word)> Beyond;
};
// DecodeBlocks that keeps the counts to the watch's words and names the words beyond correction;
// the bytes written are the same.
bool DecodeBlocks(TStream& input, TStream& output, TCode& code, const TWordWatch& watch,
                  const TStopCheck& stop = {}, const TBlockDone& done = {});
