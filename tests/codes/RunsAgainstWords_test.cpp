// Every code's runs, and the block loops on long inputs (two threads), against the literal
// word-by-word coding: random information words, random received words (errors beyond t and
// Reed–Muller ties included).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "algebra/Irreducible.h"
#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "coding/BlockPipeline.h"
#include "platform/AppFiles.h"
#include "platform/Streams.h"

#include "WordLoop.h"

namespace {

struct TCase {
  std::string Name;
  std::function<std::unique_ptr<TCode>()> Make;
};

std::unique_ptr<TCode> MakeRM(int r, int m, bool tables) {
  auto code = std::make_unique<TRMCode>(nullptr);
  if (!tables) code->SetTableBudget(-1);
  code->SetM(m);
  code->SetR(r);
  return code;
}

std::vector<TCase> Cases() {
  std::vector<TCase> cases = {{"BCH(15,5)", [] { return std::make_unique<TBCHCode>(nullptr); }}};
  for (const auto& [r, m] : std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {1, 4}, {2, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {1, 6}, {2, 6}, {3, 7}, {3, 8}, {2, 9}, {2, 10}, {1, 12}})
    for (const bool tables : {true, false})
      cases.push_back({"RM(" + std::to_string(r) + "," + std::to_string(m) + (tables ? ") tables" : ") transforms"),
                       [=] { return MakeRM(r, m, tables); }});
  for (const auto& [m, t] : std::vector<std::pair<uint32_t, uint32_t>>{{3, 1}, {4, 2}, {5, 2}, {6, 5}, {8, 8}, {10, 3}})
    cases.push_back({"BCH(" + std::to_string(m) + "," + std::to_string(t) + ")", [=] { return MakeBCHExCode(m, t); }});
  // Interleaved codes of every family, odd depths among them: their runs de-interleave packed
  // bits, their words go bit by bit.
  const std::vector<std::pair<int32_t, size_t>> interleaved = {{1, 0}, {3, 0}, {33, 0}, {5, 5}, {2, 8}, {7, 16}, {11, 9}, {3, 27}, {9, 25}};
  for (const auto& [depth, inner] : interleaved) {
    const TCase innerCase = cases[inner];
    cases.push_back({std::to_string(depth) + " x " + innerCase.Name, [=] {
                       auto code = std::make_unique<TInterleavedCode>(nullptr);
                       code->SetParts(depth, innerCase.Make());
                       return code;
                     }});
  }
  return cases;
}

class CodeRunsTest : public ::testing::Test {
protected:
  // The BCH(m, t) codes write their caches beside the test program; leave none behind.
  void TearDown() override {
    std::filesystem::remove(AppFilePath(SBCHExCacheName));
    std::filesystem::remove(AppFilePath(SIrreducibleCacheName));
  }
};

// Flips random bits of each of the count words of length n in a run: 0 … maxFlips of them.
void FlipBits(std::vector<uint32_t>& run, int32_t n, int32_t count, int maxFlips, std::mt19937& random) {
  for (int32_t j = 0; j < count; ++j)
    for (int e = static_cast<int>(random() % static_cast<uint32_t>(maxFlips + 1)); e > 0; --e) {
      const int64_t bit = int64_t{j} * n + static_cast<int64_t>(random() % static_cast<uint32_t>(n));
      run[static_cast<size_t>(bit / 32)] ^= uint32_t{1} << (bit % 32);
    }
}

// Runs of count words against the same words one by one (the base forms): random information
// words encoded; the code words, the code words with up to maxFlips flips each and words of
// random bits decoded, with their counts; the code words decoded back to the information.
void ExpectRunsEqualWords(TCode& code, int32_t count, int maxFlips, std::mt19937& random) {
  const int32_t k = code.GetInfoLength(), n = code.GetCodeLength();
  const std::vector<uint32_t> info = RandomRun(int64_t{count} * k, random);
  const std::vector<uint32_t> codeWords = ExpectEncodeRunAsWords(code, info, count);
  ASSERT_FALSE(::testing::Test::HasFailure());
  std::vector<uint32_t> noisy = codeWords;
  FlipBits(noisy, n, count, maxFlips, random);
  for (const std::vector<uint32_t>& received : {codeWords, noisy, RandomRun(int64_t{count} * n, random)}) {
    ExpectDecodeRunAsWords(code, received, count);
    ASSERT_FALSE(::testing::Test::HasFailure());
  }
  std::vector<uint32_t> decoded(info.size());
  code.DecodeRun(codeWords.data(), decoded.data(), count);
  ASSERT_EQ(decoded, info);
}

}  // namespace

TEST_F(CodeRunsTest, RunsOfEveryCodeEqualItsWordsOneByOne) {
  std::mt19937 random(21);
  for (const TCase& c : Cases()) {
    const std::unique_ptr<TCode> code = c.Make();
    for (const int32_t count : {1, 7, 8, 9, 31, 64, 203}) {
      SCOPED_TRACE(c.Name + ", " + std::to_string(count) + " words");
      ExpectRunsEqualWords(*code, count, 3, random);
    }
  }
}

// BCH(m, t) codes its runs straight from the packed bits, by one path for words of up to 64 bits
// and one for longer words: every field, small and largest t, no errors to well beyond t.
TEST_F(CodeRunsTest, BCHRunsOfEveryFieldEqualTheirWords) {
  const std::vector<std::pair<uint32_t, std::vector<uint32_t>>> fields = {
      {2, {0, 1}},          {3, {1, 2, 3}},       {4, {0, 1, 2, 3, 4, 7}}, {5, {1, 2, 3, 5, 7, 15}},
      {6, {1, 2, 3, 5, 31}}, {7, {1, 4, 9, 63}}, {8, {1, 2, 8, 20, 127}}, {9, {2, 7}},
      {10, {1, 3, 30}},     {11, {2, 5}},         {12, {4}},               {13, {4}},
      {14, {2}},            {15, {3}}};
  std::mt19937 random(23);
  for (const auto& [m, ts] : fields)
    for (const uint32_t t : ts) {
      const std::unique_ptr<TBCHExCode> code = MakeBCHExCode(m, t);
      // Long words in fewer and shorter runs: their own words already fall at every offset.
      const std::vector<int32_t> counts = m <= 8 ? std::vector<int32_t>{1, 2, 3, 5, 32, 33, 100, 257}
                                                 : std::vector<int32_t>{1, 2, 3, 9};
      for (const int32_t count : counts) {
        SCOPED_TRACE("BCH(" + std::to_string(m) + "," + std::to_string(t) + "), " + std::to_string(count) + " words");
        ExpectRunsEqualWords(*code, count, static_cast<int>(t) + 3, random);
      }
    }
}

// A code that claims to decode by the syndrome gets the same bits wrong whatever code word the
// noise was added to: DecodeRun(c + e) is the information of c plus DecodeRun(e), for errors
// from none to far beyond t. The simulation of error rates sends the zero word on this claim.
TEST_F(CodeRunsTest, SyndromeDecodersErrByTheNoiseAlone) {
  std::mt19937 random(29);
  for (const TCase& c : Cases()) {
    const std::unique_ptr<TCode> code = c.Make();
    if (c.Name.rfind("BCH", 0) == 0) {
      EXPECT_TRUE(code->DecodesBySyndrome()) << c.Name;
    }
    if (!code->DecodesBySyndrome()) continue;
    const int32_t k = code->GetInfoLength(), n = code->GetCodeLength(), count = 64;
    for (const int maxFlips : {2, 9, n / 3}) {
      SCOPED_TRACE(c.Name + ", up to " + std::to_string(maxFlips) + " flips");
      const std::vector<uint32_t> info = RandomRun(int64_t{count} * k, random);
      std::vector<uint32_t> sent(static_cast<size_t>((int64_t{count} * n + 31) / 32)), noise(sent.size(), 0),
          received(sent.size());
      code->EncodeRun(info.data(), sent.data(), count);
      FlipBits(noise, n, count, maxFlips, random);
      for (size_t i = 0; i < sent.size(); ++i) received[i] = sent[i] ^ noise[i];
      std::vector<uint32_t> decoded(info.size()), fromNoise(info.size());
      code->DecodeRun(received.data(), decoded.data(), count);
      code->DecodeRun(noise.data(), fromNoise.data(), count);
      for (size_t i = 0; i < info.size(); ++i) ASSERT_EQ(decoded[i] ^ info[i], fromNoise[i]) << "element " << i;
    }
  }
}

// Long enough for runs on two threads: the parallel copy codes its half as the code would.
TEST_F(CodeRunsTest, LongInputsGiveTheBytesOfTheWordLoop) {
  std::mt19937 random(22);
  for (const TCase& c : Cases()) {
    const std::unique_ptr<TCode> code = c.Make();
    const int32_t k = code->GetInfoLength(), n = code->GetCodeLength();
    const auto size = static_cast<size_t>((ParallelRuns + 3) * CodeRunBits / 8 * k / std::max(k, n) + 7);
    SCOPED_TRACE(c.Name + ", " + std::to_string(size) + " bytes");
    Bytes source(size);
    for (auto& b : source) b = static_cast<uint8_t>(random());
    TMemoryStream in(source), encoded;
    EncodeBlocks(in, encoded, *code);
    ASSERT_EQ(encoded.Bytes(), CodeByWords(source, *code, true).Output);
    // Decoding random bytes: most words are far from any code word. The counts of both threads
    // add up to those of the words one by one.
    TMemoryStream noise(source), decoded;
    code->DecodeStats = {};
    DecodeBlocks(noise, decoded, *code);
    const std::unique_ptr<TCode> words = c.Make();
    ASSERT_EQ(decoded.Bytes(), CodeByWords(source, *words, false).Output);
    ASSERT_EQ(code->DecodeStats, words->DecodeStats);
  }
}
