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

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "platform/OsUtils.h"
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

}  // namespace

TEST_F(CodeRunsTest, RunsOfEveryCodeEqualItsWordsOneByOne) {
  std::mt19937 random(21);
  for (const TCase& c : Cases()) {
    const std::unique_ptr<TCode> code = c.Make();
    const int32_t k = code->GetInfoLength(), n = code->GetCodeLength();
    for (const int32_t count : {1, 7, 8, 9, 31, 64, 203}) {
      SCOPED_TRACE(c.Name + ", " + std::to_string(count) + " words");
      const std::vector<uint32_t> info = RandomRun(int64_t{count} * k, random);
      std::vector<uint32_t> fast((int64_t{count} * n + 31) / 32, 0xDEADBEEF), literal(fast.size());
      code->EncodeRun(info.data(), fast.data(), count);
      code->TCode::EncodeRun(info.data(), literal.data(), count);
      ASSERT_EQ(fast, literal);

      // Received words: the code words with a few flips each, and words of random bits.
      std::vector<uint32_t> noisy = literal;
      for (int32_t j = 0; j < count; ++j)
        for (int e = 0; e < 3; ++e) {
          const int64_t bit = int64_t{j} * n + random() % static_cast<uint32_t>(n);
          noisy[static_cast<size_t>(bit / 32)] ^= uint32_t{1} << (bit % 32);
        }
      for (const std::vector<uint32_t>& received : {literal, noisy, RandomRun(int64_t{count} * n, random)}) {
        std::vector<uint32_t> decoded((int64_t{count} * k + 31) / 32, 0xDEADBEEF), reference(decoded.size());
        code->DecodeStats = {};
        code->DecodeRun(received.data(), decoded.data(), count);
        const TDecodeStats counted = code->DecodeStats;
        code->DecodeStats = {};
        code->TCode::DecodeRun(received.data(), reference.data(), count);
        ASSERT_EQ(decoded, reference);
        ASSERT_EQ(counted, code->DecodeStats);
      }
      std::vector<uint32_t> decoded((int64_t{count} * k + 31) / 32);
      code->DecodeRun(literal.data(), decoded.data(), count);
      ASSERT_EQ(decoded, info);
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
