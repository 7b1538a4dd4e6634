/*
 * Tests TInBuf and TOutBuf, which move words of any bit length between a stream and a buffer of
 * 32-bit words, with bit i of the stream in bit i % 8 of byte i / 8. TCountingStream logs the size
 * of every read and write, and can make writes fail, so the tests can check when the buffers
 * refill and flush. A TOutBuf writes its last, zero-padded 4-byte word only when it is destroyed,
 * so each writing block closes before its bytes are compared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "TestSupport.h"
#include "coding/Buffers.h"
#include "platform/Streams.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Records every read and write it is asked for.
class TCountingStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  // Logs the requested count before forwarding, so a test sees the sizes the buffer asks for, not
  // the bytes it got.
  int64_t Read(void* buffer, int64_t count) override {
    Reads.push_back(count);
    return TMemoryStream::Read(buffer, count);
  }
  int64_t Write(const void* buffer, int64_t count) override {
    Writes.push_back(count);
    // A write that takes zero bytes is what the error test below expects TOutBuf to raise as
    // EWriteError; the request is still logged.
    if (FailWrites) return 0;
    return TMemoryStream::Write(buffer, count);
  }
  std::vector<int64_t> Reads, Writes;
  bool FailWrites = false;
};

// Fills only the low one or two storage words, so bits above the word's length may be set, e.g.
// 0xFFFF in a 15-bit word, to show that the writer ignores them.
std::unique_ptr<TWord> MakeWord(int32_t bits, uint64_t value) {
  auto w = std::make_unique<TWord>(bits);
  w->Data()[0] = static_cast<uint32_t>(value);
  if (w->WordCount() > 1) w->Data()[1] = static_cast<uint32_t>(value >> 32);
  return w;
}

// Straightforward bit packing: bit i of the stream is bit i % 8 of byte i / 8.
Bytes PackSlowly(const std::vector<std::vector<bool>>& words) {
  Bytes out;
  size_t bit = 0;
  for (const auto& w : words)
    for (bool b : w) {
      // A new zero byte is opened at every multiple of 8 bits; the bytes are then padded to whole
      // 4-byte words, and an empty list still gives one zero word, as TOutBuf does.
      if (bit % 8 == 0) out.push_back(0);
      if (b) out.back() |= static_cast<uint8_t>(1u << (bit % 8));
      ++bit;
    }
  while (out.size() % 4 != 0 || out.empty()) out.push_back(0);
  return out;
}

}  // namespace

TEST(InBufTest, ReadsWordsLowestBitFirst) {
  // 0xA5 is 10100101: the first 5-bit word takes bits 0..4 (1,0,1,0,0), value 5; the second takes
  // bits 5..7 (1,0,1), also 5, printed most significant bit first.
  TMemoryStream a5(Bytes{0xA5});
  TInBuf in(&a5, CodecBufferSize);
  TWord w(5);
  ASSERT_TRUE(in.ReadWord(w));
  EXPECT_EQ(w.ToString(), "00101");
  w.FromString("11111");
  ASSERT_TRUE(in.ReadWord(w));
  EXPECT_EQ(w.ToString(), "00101");  // bits 5..7 and two zero bits above them
  w.FromString("11011");
  EXPECT_FALSE(in.ReadWord(w));
  EXPECT_EQ(w.ToString(), "11011");  // unchanged after the end

  TMemoryStream empty;
  TInBuf none(&empty, CodecBufferSize);
  EXPECT_FALSE(none.ReadWord(w));
  EXPECT_EQ(w.ToString(), "11011");

  TMemoryStream three(Bytes{0x12, 0x34, 0x56});
  TInBuf bytes(&three, 1);
  TWord b(8);
  for (uint32_t expected : {0x12u, 0x34u, 0x56u}) {
    ASSERT_TRUE(bytes.ReadWord(b));
    EXPECT_EQ(b.Data()[0], expected);
  }
  EXPECT_FALSE(bytes.ReadWord(b));
  // A new TInBuf on the rewound stream starts again from byte 0; the three bytes fill the low 24
  // bits and the top byte reads as zero.
  three.SetPosition(0);
  TInBuf whole(&three, 1);
  TWord w32(32);
  ASSERT_TRUE(whole.ReadWord(w32));
  EXPECT_EQ(w32.Data()[0], 0x563412u);
}

TEST(InBufTest, AShortLastWordIsZeroFilledWhateverItHeld) {
  TMemoryStream four(Bytes{0x01, 0x02, 0x03, 0x04});
  TInBuf in(&four, CodecBufferSize);
  TWord w(40);
  w.Data()[0] = 0xFFFFFFFF;
  w.Data()[1] = 0xFF;
  ASSERT_TRUE(in.ReadWord(w));
  EXPECT_EQ(w.Data()[0], 0x04030201u);
  EXPECT_EQ(w.Data()[1], 0u);

  // A word wider than what is left, spanning three storage words.
  TMemoryStream five(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x81});
  TInBuf in5(&five, 1);
  TWord wide(70);
  // A 70-bit word spans three storage words, the last holding 6 bits (mask 0x3F); all are set to
  // one, and through a one-word buffer the fifth byte needs a second refill.
  for (int i = 0; i < 3; ++i) wide.Data()[i] = 0xFFFFFFFF & (i == 2 ? 0x3F : ~0u);
  ASSERT_TRUE(in5.ReadWord(wide));
  EXPECT_EQ(wide.Data()[0], 0xFFFFFFFFu);
  EXPECT_EQ(wide.Data()[1], 0x81u);
  EXPECT_EQ(wide.Data()[2], 0u);
}

TEST(InBufTest, ReadsFromThePositionAtConstructionInWholeBufferRefills) {
  Bytes data(32768);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  TCountingStream s(data);
  TInBuf in(&s, CodecBufferSize);
  TWord w(8);
  for (size_t i = 0; i < data.size(); ++i) {
    ASSERT_TRUE(in.ReadWord(w));
    ASSERT_EQ(w.Data()[0], data[i]) << i;
  }
  EXPECT_FALSE(in.ReadWord(w));
  EXPECT_EQ(s.Reads, (std::vector<int64_t>{32768}));  // the second refill finds nothing left

  TCountingStream twelve(Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  // From position 10 of 12 bytes, the refill asks for only the 2 bytes left.
  twelve.SetPosition(10);
  TInBuf tail(&twelve, CodecBufferSize);
  TWord w16(16);
  ASSERT_TRUE(tail.ReadWord(w16));
  EXPECT_EQ(w16.Data()[0], 0x0B0Au);
  EXPECT_FALSE(tail.ReadWord(w16));
  EXPECT_EQ(twelve.Reads, (std::vector<int64_t>{2}));

  // Bytes added after construction are not read.
  TMemoryStream growing(Bytes{0xAA});
  // The stream holds one byte when the TInBuf is built; growing it to 8 afterwards still yields
  // only that byte, as one short 64-bit word.
  TInBuf fixed(&growing, 1);
  growing.SetSize(8);
  TWord w64(64);
  ASSERT_TRUE(fixed.ReadWord(w64));
  EXPECT_FALSE(fixed.ReadWord(w64));
}

TEST(OutBufTest, PacksWordsIntoWholeZeroPaddedWords) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, uint64_t>> words;  // bit count, value
    Bytes bytes;
  };
  // E.g. 15-bit words 0x7FFF and 1 set bits 0..14, then bit 15 from the second word: bytes FF FF,
  // then two padding bytes.
  std::vector<Case> cases = {
      {"nothing", {}, {0, 0, 0, 0}},
      {"15-bit words", {{15, 0x7FFF}, {15, 1}}, {0xFF, 0xFF, 0x00, 0x00}},
      {"bits above BitCount are never read", {{15, 0xFFFF}, {15, 0xFFFF0001}}, {0xFF, 0xFF, 0, 0}},
      {"40-bit word", {{40, 0x0504030201}}, {1, 2, 3, 4, 5, 0, 0, 0}},
  };
  // 32 one-bit words fill the first 4 bytes; the 33rd starts a second word, padded to 8 bytes.
  Case ones{"33 one-bit words", {}, {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0}};
  for (int i = 0; i < 33; ++i) ones.words.push_back({1, 1});
  cases.push_back(ones);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream s;
    {
      TOutBuf out(&s, CodecBufferSize);
      for (const auto& [bits, value] : c.words) out.WriteWord(*MakeWord(bits, value));
    }
    EXPECT_EQ(s.Bytes(), c.bytes);
  }
}

TEST(OutBufTest, WritesAFullBufferOnlyWhenTheNextBitArrives) {
  TWord full(32);
  full.Data()[0] = 0xFFFFFFFF;
  TWord one(1);
  one.Data()[0] = 1;
  {
    TCountingStream s;
    {
      TOutBuf out(&s, CodecBufferSize);
      // 8192 words of 32 bits exactly fill a CodecBufferSize buffer of 32768 bytes, which is kept
      // until more bits arrive or the buffer is destroyed.
      for (int i = 0; i < 8192; ++i) out.WriteWord(full);
      EXPECT_TRUE(s.Writes.empty());
    }
    EXPECT_EQ(s.Writes, (std::vector<int64_t>{32768}));
  }
  TCountingStream s;
  {
    TOutBuf out(&s, CodecBufferSize);
    for (int i = 0; i < 8192; ++i) out.WriteWord(full);
    // One more bit forces the full buffer out; the bit itself leaves on destruction as a padded
    // 4-byte word holding 1.
    out.WriteWord(one);
    EXPECT_EQ(s.Writes, (std::vector<int64_t>{32768}));
  }
  EXPECT_EQ(s.Writes, (std::vector<int64_t>{32768, 4}));
  EXPECT_EQ(s.Bytes().size(), 32772u);
  EXPECT_EQ(s.Bytes()[32768], 1);
}

// Any mixture of lengths written and read back in the same sequence comes back bit for bit, and
// the bytes are those of the plain bit-by-bit packing.
TEST(BufferTest, MixedLengthsRoundTripAndMatchBitByBitPacking) {
  std::mt19937 random(20261215);
  // Sizes are in 32-bit words: one to three words put refills and flushes inside the random
  // 1..100-bit words.
  for (uint32_t size : {1u, 2u, 3u, 8192u}) {
    SCOPED_TRACE(size);
    std::vector<std::vector<bool>> words;
    for (int i = 0; i < 3000; ++i) {
      std::vector<bool> w(1 + random() % 100);
      for (size_t j = 0; j < w.size(); ++j) w[j] = random() & 1;
      words.push_back(w);
    }
    TCountingStream s;
    {
      TOutBuf out(&s, size);
      for (const auto& bits : words) {
        TWord w(static_cast<int32_t>(bits.size()));
        for (size_t j = 0; j < bits.size(); ++j) w.SetBit(static_cast<int32_t>(j), bits[j]);
        out.WriteWord(w);
      }
    }
    ASSERT_EQ(s.Bytes(), PackSlowly(words));
    for (size_t i = 0; i + 1 < s.Writes.size(); ++i) EXPECT_EQ(s.Writes[i], 4 * size);

    s.SetPosition(0);
    TInBuf in(&s, size);
    for (size_t i = 0; i < words.size(); ++i) {
      TWord w(static_cast<int32_t>(words[i].size()));
      ASSERT_TRUE(in.ReadWord(w));
      for (size_t j = 0; j < words[i].size(); ++j)
        ASSERT_EQ(w.GetBit(static_cast<int32_t>(j)), words[i][j]) << "word " << i << " bit " << j;
    }
  }
}

TEST(BufferTest, ConstructionChecksStreamThenSize) {
  TMemoryStream s;
  const auto message = &RaisedMessage;
  // With both a null stream and a zero size, the stream error is the one raised.
  EXPECT_THROW(TInBuf(nullptr, 0), EInBuf);
  EXPECT_EQ(message([] { TInBuf(nullptr, 0); }), "Не указан поток ввода");
  EXPECT_EQ(message([&] { TInBuf(&s, 0); }), "Неверный размер буфера (0)");
  EXPECT_THROW(TOutBuf(nullptr, 0), EOutBuf);
  EXPECT_EQ(message([] { TOutBuf(nullptr, 0); }), "Не указан поток вывода");
  EXPECT_EQ(message([&] { TOutBuf(&s, 0); }), "Неверный размер буфера (0)");
  EXPECT_THROW(TOutBuf(&s, 67108864), EIntOverflow);
  EXPECT_TRUE(s.Bytes().empty());  // a failed construction writes nothing
}

TEST(BufferTest, StreamErrorsPropagateAndLeaveTheOutputBufferEmpty) {
  TCountingStream s;
  s.FailWrites = true;
  // Built with new so that an error thrown by its destruction can be checked.
  auto* out = new TOutBuf(&s, 1);
  TWord w(32);
  out->WriteWord(w);
  // With a one-word buffer, the first word fills it and the second forces a 4-byte write, which
  // fails.
  EXPECT_THROW(out->WriteWord(w), EWriteError);  // the full buffer's write fails
  EXPECT_EQ(s.Writes, (std::vector<int64_t>{4}));
  s.FailWrites = false;
  w.Data()[0] = 0x12345678;
  out->WriteWord(w);  // the failed write emptied the buffer
  out->Flush();
  EXPECT_EQ(s.Bytes(), (Bytes{0x78, 0x56, 0x34, 0x12}));
  s.FailWrites = true;
  EXPECT_THROW(delete out, EWriteError);  // the last flush's error reaches the owner

  TMemoryStream shrinking(Bytes(100, 1));
  // Built while the stream held 100 bytes; after the cut to 10 the first refill raises EReadError
  // rather than returning fewer bytes.
  TInBuf in(&shrinking, 8192);
  shrinking.SetSize(10);  // another writer cut the file: no stale bytes are made up
  TWord byte(8);
  EXPECT_THROW(in.ReadWord(byte), EReadError);
}

// Runs long enough to skip the buffers (straight from and into the run's own words) give the
// bytes, and make the very writes, of moving the same bits 32 at a time through the buffers;
// reads straight into a run leave a short last word zero above the input's bytes.
TEST(BufferTest, LongRunsBypassTheBuffersWithTheSameBytesAndWrites) {
  constexpr int64_t BufferWords = CodecBufferSize;
  std::mt19937 random(20261216);
  // Run lengths in 32-bit words: below, at and above a buffer, and several buffers at once.
  const std::vector<std::vector<int64_t>> cases = {{BufferWords + 1},
                                                   {3, BufferWords, BufferWords + 1, 1},
                                                   {4 * BufferWords + 5, 7, 2 * BufferWords},
                                                   {BufferWords - 1, 1, 3 * BufferWords}};
  for (const auto& runs : cases) {
    int64_t total = 0;
    for (const int64_t words : runs) total += words;
    for (const int64_t cut : {0, 1, 3}) {  // input bytes short of whole words
      SCOPED_TRACE(std::to_string(runs.size()) + " runs, " + std::to_string(cut) + " bytes short");
      // E.g. one run of BufferWords + 1 words with cut 3 gives 4 * (BufferWords + 1) - 3 bytes, so
      // the last word holds one byte.
      const Bytes source = RandomBytes(static_cast<size_t>(4 * total - cut), random);
      TCountingStream byRuns, byWords;
      {
        TMemoryStream in(source);
        TInBuf inBuf(&in, CodecBufferSize);
        TOutBuf outBuf(&byRuns, CodecBufferSize);
        int64_t bits = 0;
        for (const int64_t words : runs) {
          std::vector<uint32_t> run(static_cast<size_t>(words), 0xDEADBEEF);
          const int64_t got = inBuf.ReadRun(run.data(), words);
          // Every bit from got to the end of the run must be zero, including the fill pattern
          // above a short last word.
          for (int64_t i = got; i < 32 * words; ++i) ASSERT_EQ(run[static_cast<size_t>(i / 32)] >> (i % 32) & 1, 0u) << "bit " << i;
          bits += got;
          outBuf.WriteRun(run.data(), got);
        }
        EXPECT_EQ(bits, 8 * static_cast<int64_t>(source.size()));
        std::vector<uint32_t> after(1, 0xDEADBEEF);
        // Once the input is spent, ReadRun returns 0 bits and still clears the word it was given.
        EXPECT_EQ(inBuf.ReadRun(after.data(), 1), 0);
        EXPECT_EQ(after[0], 0u);
      }
      {
        TMemoryStream in(source);
        TInBuf inBuf(&in, CodecBufferSize);
        TOutBuf outBuf(&byWords, CodecBufferSize);
        TWord word(32);
        // The same bits 32 at a time; the last word is as wide as what is left, e.g. 8 bits when
        // cut is 3.
        for (int64_t left = 8 * static_cast<int64_t>(source.size()); left > 0; left -= 32) {
          TWord last(static_cast<int32_t>(std::min<int64_t>(32, left)));
          TWord& w = left >= 32 ? word : last;
          ASSERT_TRUE(inBuf.ReadWord(w));
          outBuf.WriteWord(w);
        }
      }
      EXPECT_EQ(byRuns.Bytes(), byWords.Bytes());
      // Equal write logs show the run path flushes at the same points and in the same sizes as
      // writing word by word.
      EXPECT_EQ(byRuns.Writes, byWords.Writes);
    }
  }
}
