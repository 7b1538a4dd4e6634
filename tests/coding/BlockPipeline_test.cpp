// The block loops code runs of words, on two threads for long inputs; whatever the word lengths,
// they must write the bytes, and fail with the errors, of the literal word-by-word loop.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "coding/BlockPipeline.h"
#include "coding/Buffers.h"
#include "platform/Streams.h"

#include "WordLoop.h"

namespace {

// k bits to n bits: the word, rotated by one, repeated to n bits (so every output bit depends
// on the input). Decoding reads the first k bits back. With FailAt set, coding a word whose low
// 8 bits equal it raises EDecoder.
class TShuffleCode : public TCode {
public:
  TShuffleCode(int32_t k, int32_t n) : TCode(nullptr), K(k), N(n) {}
  int GetInfoLength() override { return K; }
  int GetCodeLength() override { return N; }
  void Encode(const TWord& information, TWord& codeWord) override {
    Check(information);
    for (int32_t i = 0; i < N; ++i) codeWord.SetBit(i, information.GetBit((i + 1) % K));
  }
  void Decode(const TWord& received, TWord& information) override {
    Check(received);
    for (int32_t i = 0; i < K; ++i) information.SetBit((i + 1) % K, received.GetBit(i % N));
  }
  std::unique_ptr<TCode> CreateParallelCopy() override {
    auto copy = std::make_unique<TShuffleCode>(K, N);
    copy->FailAt = FailAt;
    return copy;
  }
  int FailAt = -1;

private:
  void Check(const TWord& word) const {
    if (static_cast<int>(word.Data()[0] & 0xFF) == FailAt) throw EDecoder("word " + std::to_string(FailAt));
  }
  int32_t K, N;
};

std::string ByRunsInto(const Bytes& source, TCode& code, bool encoding, TStream& out) {
  TMemoryStream in(source);
  try {
    if (encoding)
      EncodeBlocks(in, out, code);
    else
      DecodeBlocks(in, out, code);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

TCoded ByRuns(const Bytes& source, TCode& code, bool encoding) {
  TMemoryStream out;
  TCoded result;
  result.Error = ByRunsInto(source, code, encoding, out);
  result.Output = out.Bytes();
  return result;
}

}  // namespace

// Lengths below, at and across bytes and 32-bit words; inputs of 0 … 3 words, and of many runs
// (long enough for two threads).
TEST(CodeRunsTest, AnyWordLengthsGiveTheBytesOfTheWordLoop) {
  const std::pair<int32_t, int32_t> lengths[] = {{1, 3},   {3, 4},   {5, 15},  {7, 8},   {8, 8},   {9, 17},
                                                 {15, 5},  {16, 32}, {17, 31}, {31, 33}, {32, 64}, {33, 40},
                                                 {40, 33}, {63, 65}, {64, 96}, {65, 100}, {100, 37}};
  std::mt19937 random(11);
  for (const auto& [k, n] : lengths) {
    TShuffleCode code(k, n);
    const size_t wordBytes = static_cast<size_t>((std::max(k, n) + 7) / 8);
    const size_t longInput = static_cast<size_t>((ParallelRuns + 2) * CodeRunBits / 8 * k / std::max(k, n)) + 13;
    for (const size_t size : {size_t{0}, size_t{1}, wordBytes, 2 * wordBytes + 1, 3 * wordBytes, size_t{4099}, longInput}) {
      for (const bool encoding : {true, false}) {
        SCOPED_TRACE("k = " + std::to_string(k) + ", n = " + std::to_string(n) + ", " + std::to_string(size) +
                     (encoding ? " bytes encoded" : " bytes decoded"));
        const Bytes source = RandomBytes(size, random);
        const TCoded expected = CodeByWords(source, code, encoding);
        const TCoded got = ByRuns(source, code, encoding);
        ASSERT_EQ(got.Error, "");
        ASSERT_EQ(got.Output, expected.Output);
      }
    }
  }
}

// Odd lengths of a million bits would need runs of 64 words, hundreds of megabytes: such words
// go one at a time, with the bytes of the word loop.
TEST(CodeRunsTest, HugeOddWordsAreCodedOneAtATime) {
  class TRecordingCode : public TShuffleCode {
  public:
    using TShuffleCode::TShuffleCode;
    void EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count) override {
      Longest = std::max(Longest, count);
      TShuffleCode::EncodeRun(information, codeWords, count);
    }
    void DecodeRun(const uint32_t* received, uint32_t* information, int32_t count) override {
      Longest = std::max(Longest, count);
      TShuffleCode::DecodeRun(received, information, count);
    }
    int32_t Longest = 0;
  };
  std::mt19937 random(15);
  const int32_t huge = (1 << 20) + 1;
  for (const auto& [k, n] : {std::pair{3, huge}, std::pair{huge, huge + 2}}) {
    TRecordingCode code(k, n);
    for (const bool encoding : {true, false}) {
      const int32_t inLength = encoding ? k : n;
      for (const size_t size : {size_t{1}, static_cast<size_t>(2 * inLength / 8 + 5)}) {
        SCOPED_TRACE("k = " + std::to_string(k) + ", " + std::to_string(size) + (encoding ? " bytes encoded" : " bytes decoded"));
        const Bytes source = RandomBytes(size, random);
        code.Longest = 0;
        const TCoded got = ByRuns(source, code, encoding);
        EXPECT_EQ(code.Longest, 1);
        const TCoded expected = CodeByWords(source, code, encoding);
        ASSERT_EQ(got.Error, "");
        ASSERT_EQ(got.Output, expected.Output);
      }
    }
  }
}

// A word that fails in the middle of a long input (on either thread): the words before it are
// written, nothing after it, and the error is the word loop's.
TEST(CodeRunsTest, AFailingWordLeavesTheOutputOfTheWordLoop) {
  std::mt19937 random(12);
  for (const bool encoding : {true, false}) {
    for (const double where : {0.0001, 0.3, 0.75}) {
      SCOPED_TRACE(std::to_string(where) + (encoding ? " encoding" : " decoding"));
      TShuffleCode code(16, 24);
      Bytes source(400000, 0);
      for (auto& b : source) b = static_cast<uint8_t>(1 + random() % 255);
      // The only word whose low byte is zero sits this far into the input.
      const size_t at = static_cast<size_t>(where * static_cast<double>(source.size())) / 6 * 6;
      source[at] = 0;
      code.FailAt = 0;
      const TCoded expected = CodeByWords(source, code, encoding);
      const TCoded got = ByRuns(source, code, encoding);
      ASSERT_EQ(expected.Error, "word 0");
      EXPECT_EQ(got.Error, expected.Error);
      EXPECT_EQ(got.Output, expected.Output);
    }
  }
}

// The literal run of the base class equals its words one by one, for packed words anywhere.
TEST(CodeRunsTest, TheBaseRunCodesEachWordInPlace) {
  TShuffleCode code(13, 21);
  std::mt19937 random(13);
  std::vector<uint32_t> in(40), out(70, 0xFFFFFFFFu);
  for (auto& w : in) w = static_cast<uint32_t>(random());
  const int32_t count = static_cast<int32_t>(in.size() * 32 / 13);
  code.EncodeRun(in.data(), out.data(), count);
  TWord u(13), c(21), got(21);
  for (int32_t j = 0; j < count; ++j) {
    GetBits(in.data(), int64_t{j} * 13, u.Data(), 13);
    code.Encode(u, c);
    GetBits(out.data(), int64_t{j} * 21, got.Data(), 21);
    ASSERT_TRUE(got.IsEqual(c)) << j;
  }
  // Every bit after the last word is zero, up to the end of its 32-bit element.
  const int64_t end = int64_t{count} * 21;
  EXPECT_EQ(out[static_cast<size_t>(end / 32)] >> (end % 32), 0u);
}

TEST(CodeRunsTest, RunsAndWordsMixInTheBuffersAtWholeWords) {
  std::mt19937 random(14);
  const Bytes source = RandomBytes(100003, random);
  TMemoryStream in(source), out;
  {
    TInBuf inBuf(&in, 16);  // 64 bytes: runs cross refills
    TOutBuf outBuf(&out, 16);
    TWord word(32);
    std::vector<uint32_t> run(37);
    for (int round = 0;; ++round) {
      if (round % 3 == 0) {
        if (!inBuf.ReadWord(word)) break;
        outBuf.WriteWord(word);
      } else {
        const int64_t bits = inBuf.ReadRun(run.data(), round % 3 == 1 ? 5 : 37);
        if (bits == 0) break;
        outBuf.WriteRun(run.data(), bits);
      }
    }
  }
  Bytes expected = source;
  expected.resize((source.size() + 3) / 4 * 4, 0);
  EXPECT_EQ(out.Bytes(), expected);
}

// A long input is written on a thread of its own while the next run is coded. A stop asked for
// when a run is reported done still leaves exactly the runs reported done, and no run after it
// is reported.
TEST(CodeRunsTest, AStopOnALongInputLeavesExactlyTheRunsReportedDone) {
  std::mt19937 random(15);
  TShuffleCode code(16, 24);
  const Bytes source = RandomBytes(static_cast<size_t>((ParallelRuns + 8) * CodeRunBits / 8), random);
  for (const bool encoding : {true, false}) {
    const int32_t inLength = encoding ? 16 : 24, outLength = encoding ? 24 : 16;
    const TCoded whole = CodeByWords(source, code, encoding);
    for (const int stopAfter : {1, 4, 9}) {
      SCOPED_TRACE(std::to_string(stopAfter) + (encoding ? " runs encoded" : " runs decoded"));
      TMemoryStream in(source), out;
      int reports = 0;
      int64_t doneBits = 0;
      const auto stop = [&] { return reports >= stopAfter; };
      const auto done = [&](int64_t bits) {
        ++reports;
        doneBits += bits;
      };
      const bool finished =
          encoding ? EncodeBlocks(in, out, code, stop, done) : DecodeBlocks(in, out, code, stop, done);
      EXPECT_FALSE(finished);
      EXPECT_EQ(reports, stopAfter);
      ASSERT_EQ(doneBits % inLength, 0);
      const auto written = static_cast<size_t>(doneBits / inLength * outLength / 8);
      ASSERT_LT(written, whole.Output.size());
      EXPECT_EQ(out.Bytes(), Bytes(whole.Output.begin(), whole.Output.begin() + static_cast<ptrdiff_t>(written)));
    }
  }
}

// Writing fails part way through a long input (on the writing thread): the error and the bytes
// written before it are those of the word loop.
TEST(CodeRunsTest, AWriteErrorOnALongInputIsTheWordLoops) {
  class TShortStream : public TMemoryStream {
  public:
    explicit TShortStream(int64_t limit) : Limit(limit) {}
    int64_t Write(const void* buffer, int64_t count) override {
      return Size() + count > Limit ? 0 : TMemoryStream::Write(buffer, count);
    }
    const int64_t Limit;
  };
  // The block loop, or the word loop, into a stream that takes limit bytes: bytes and error.
  auto codeInto = [](const Bytes& source, bool encoding, bool byRuns, int64_t limit) {
    TShortStream out(limit);
    TShuffleCode code(16, 24);
    TCoded result;
    result.Error = byRuns ? ByRunsInto(source, code, encoding, out) : CodeByWordsInto(source, code, encoding, out);
    result.Output = out.Bytes();
    return result;
  };
  std::mt19937 random(16);
  const Bytes source = RandomBytes(static_cast<size_t>((ParallelRuns + 8) * CodeRunBits / 8), random);
  for (const bool encoding : {true, false}) {
    for (const int64_t limit : {int64_t{1000}, int64_t{150000}}) {
      SCOPED_TRACE(std::to_string(limit) + (encoding ? " bytes encoded" : " bytes decoded"));
      const TCoded expected = codeInto(source, encoding, false, limit);
      const TCoded got = codeInto(source, encoding, true, limit);
      ASSERT_NE(expected.Error, "");
      EXPECT_EQ(got.Error, expected.Error);
      EXPECT_EQ(got.Output, expected.Output);
    }
  }
}

// Reading fails part way through a long input, where the next run is read while the current one
// is still being coded: the read's error comes only after every run read before it is written and
// reported done, as in a loop that reads each run after writing the one before.
TEST(CodeRunsTest, AReadErrorOnALongInputComesAfterTheRunsReadBeforeIt) {
  class TFailingStream : public TMemoryStream {
  public:
    TFailingStream(const std::vector<uint8_t>& bytes, int64_t limit) : TMemoryStream(bytes), Limit(limit) {}
    int64_t Read(void* buffer, int64_t count) override {
      if (Position() + count > Limit) {
        FailedAt = Position();
        FailedCount = count;
        throw EReadError("read fails at " + std::to_string(Limit));
      }
      return TMemoryStream::Read(buffer, count);
    }
    const int64_t Limit;
    int64_t FailedAt = -1, FailedCount = 0;
  };
  std::mt19937 random(17);
  TShuffleCode code(16, 24);
  const Bytes source = RandomBytes(static_cast<size_t>((ParallelRuns + 8) * CodeRunBits / 8), random);
  for (const bool encoding : {true, false}) {
    const int32_t inLength = encoding ? 16 : 24, outLength = encoding ? 24 : 16;
    const TCoded whole = CodeByWords(source, code, encoding);
    for (const int64_t limit : {int64_t{40000}, int64_t{200000}, static_cast<int64_t>(source.size()) - 1}) {
      SCOPED_TRACE(std::to_string(limit) + (encoding ? " bytes encoded" : " bytes decoded"));
      TFailingStream in(source, limit);
      TMemoryStream out;
      int64_t doneBits = 0;
      const auto done = [&](int64_t bits) { doneBits += bits; };
      std::string error;
      try {
        encoding ? EncodeBlocks(in, out, code, {}, done) : DecodeBlocks(in, out, code, {}, done);
      } catch (const Exception& e) {
        error = e.Message();
      }
      EXPECT_EQ(error, "read fails at " + std::to_string(limit));
      // Every run that lies before the failing read is out, and nothing else is.
      ASSERT_EQ(doneBits % inLength, 0);
      const auto written = static_cast<size_t>(doneBits / inLength * outLength / 8);
      EXPECT_EQ(out.Bytes(), Bytes(whole.Output.begin(), whole.Output.begin() + static_cast<ptrdiff_t>(written)));
      EXPECT_LE(doneBits / 8, in.FailedAt);
      // A read of more than a buffer is a whole run read straight into its place: the runs
      // before it are all out.
      if (in.FailedCount > 4 * int64_t{CodecBufferSize}) {
        EXPECT_EQ(doneBits / 8, in.FailedAt);
      }
    }
  }
}
