// The interleaved code: its words against the inner code's by the definition, bursts up to D·t
// corrected at every position, the decode counts in inner words, the checks of depth and inner
// code, and the encoded files: damaged sectors, the nested code streamed back, hostile streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "coding/EncodedFile.h"
#include "platform/Streaming.h"
#include "platform/Streams.h"

#include "FreshCachesTest.h"
#include "TestSupport.h"
#include "WordLoop.h"

namespace {

// The repetition code of length 3, counting what it corrects: not registered, and without a
// parallel copy.
class TRepetitionCode : public TCode {
public:
  using TCode::TCode;
  TEST_CODE_CLASS(TRepetitionCode, "TRepetitionTestCode")
  int GetInfoLength() override { return 1; }
  int GetCodeLength() override { return 3; }
  std::string GetDescription() override { return "n = 3\r\nk = 1\r\nt = 1"; }
  void Encode(const TWord& u, TWord& c) override { c.Data()[0] = u.GetBit(0) ? 7u : 0u; }
  void Decode(const TWord& y, TWord& u) override {
    const int ones = PopCount32(y.Data()[0] & 7u);
    u.Data()[0] = ones >= 2 ? 1u : 0u;
    if (ones == 1 || ones == 2) {
      ++DecodeStats.CorrectedWords;
      ++DecodeStats.CorrectedBits;
    }
  }
};

struct TInner {
  std::string Name;
  std::function<std::unique_ptr<TCode>()> Make;
};

// One or more of every family.
std::vector<TInner> Inners() {
  return {{"BCH(15,5)", [] { return std::make_unique<TBCHCode>(nullptr); }},
          {"RM(1,3)", [] { return MakeRMCode(3, 1); }},
          {"RM(2,5)", [] { return MakeRMCode(5, 2); }},
          {"BCH(4,2)", [] { return MakeBCHExCode(4, 2); }},
          {"BCH(5,3)", [] { return MakeBCHExCode(5, 3); }}};
}

std::unique_ptr<TInterleavedCode> MakeInterleaved(int32_t depth, std::unique_ptr<TCode> inner) {
  auto code = std::make_unique<TInterleavedCode>(nullptr);
  code->SetParts(depth, std::move(inner));
  return code;
}

bool RunBit(const std::vector<uint32_t>& run, int64_t bit) { return (run[static_cast<size_t>(bit / 32)] >> (bit % 32)) & 1u; }

class InterleavedCodeTest : public FreshCachesTest {};

}  // namespace

TEST_F(InterleavedCodeTest, WordsAreTheInnerWordsSentBitByBitInTurn) {
  std::mt19937 random(20);
  for (const TInner& c : Inners()) {
    const std::unique_ptr<TCode> inner = c.Make();
    const int32_t ki = inner->GetInfoLength(), ni = inner->GetCodeLength();
    for (const int32_t depth : {1, 2, 5, 8}) {
      SCOPED_TRACE(c.Name + ", depth " + std::to_string(depth));
      const auto code = MakeInterleaved(depth, c.Make());
      ASSERT_EQ(code->GetInfoLength(), depth * ki);
      ASSERT_EQ(code->GetCodeLength(), depth * ni);
      TWord info(depth * ki), codeWord(depth * ni), innerInfo(ki), innerCode(ni);
      TWord received(depth * ni), decoded(depth * ki), innerDecoded(ki);
      for (int trial = 0; trial < 20; ++trial) {
        RandomBits(info, random);
        code->Encode(info, codeWord);
        RandomBits(received, random);
        code->Decode(received, decoded);
        for (int32_t j = 0; j < depth; ++j) {
          // Inner information word j is bits j·k … j·k + k − 1; its code bit i is bit i·D + j.
          for (int32_t b = 0; b < ki; ++b) innerInfo.SetBit(b, info.GetBit(j * ki + b));
          inner->Encode(innerInfo, innerCode);
          for (int32_t i = 0; i < ni; ++i) ASSERT_EQ(codeWord.GetBit(i * depth + j), innerCode.GetBit(i)) << i << ", " << j;
          if (depth == 1) {
            ASSERT_TRUE(codeWord.IsEqual(innerCode));
          }
          for (int32_t i = 0; i < ni; ++i) innerCode.SetBit(i, received.GetBit(i * depth + j));
          inner->Decode(innerCode, innerDecoded);
          for (int32_t b = 0; b < ki; ++b) ASSERT_EQ(decoded.GetBit(j * ki + b), innerDecoded.GetBit(b));
        }
      }
    }
  }
}

// Every burst of 1 … D·t bits at every position of a run of two words, all bits flipped or a
// random pattern, straddling the two words too: the information comes back, by runs and by words.
TEST_F(InterleavedCodeTest, EveryBurstUpToDepthTimesTIsCorrected) {
  std::mt19937 random(2020);
  for (const TInner& c : Inners()) {
    const int32_t depth = 2 + static_cast<int32_t>(random() % 6);
    SCOPED_TRACE(c.Name + ", depth " + std::to_string(depth));
    const auto code = MakeInterleaved(depth, c.Make());
    const int32_t k = code->GetInfoLength(), n = code->GetCodeLength();
    const int64_t burst = code->GuaranteedBurstBits();
    ASSERT_GT(burst, 0);
    const std::vector<uint32_t> info = RandomRun(2 * int64_t{k}, random);
    std::vector<uint32_t> sent(static_cast<size_t>((2 * n + 31) / 32));
    code->EncodeRun(info.data(), sent.data(), 2);
    std::vector<uint32_t> decoded(static_cast<size_t>((2 * k + 31) / 32));
    TWord word(n), wordInfo(k);
    for (int64_t length = 1; length <= burst; ++length)
      for (int64_t at = 0; at + length <= 2 * n; ++at)
        for (const bool allOnes : {true, false}) {
          std::vector<uint32_t> received = sent;
          for (int64_t b = at; b < at + length; ++b)
            if (allOnes || (random() & 1)) received[static_cast<size_t>(b / 32)] ^= uint32_t{1} << (b % 32);
          code->DecodeRun(received.data(), decoded.data(), 2);
          ASSERT_EQ(decoded, info) << "burst of " << length << " at " << at;
          // The second word by itself, through Decode.
          GetBits(received.data(), n, word.Data(), n);
          code->Decode(word, wordInfo);
          for (int32_t b = 0; b < k; ++b) ASSERT_EQ(wordInfo.GetBit(b), RunBit(info, k + b));
        }
  }
}

namespace {

// A run of `count` words through EncodeRun and DecodeRun against the words one by one (bit by
// bit): random information, code words with random errors (about one per inner word, so some
// inner words take several), the decode counts too.
void CheckRunsAgainstWords(TInterleavedCode& code, int32_t count, std::mt19937& random) {
  const int32_t k = code.GetInfoLength(), n = code.GetCodeLength();
  const std::vector<uint32_t> info = RandomRun(int64_t{count} * k, random);
  std::vector<uint32_t> received = ExpectEncodeRunAsWords(code, info, count);
  ASSERT_FALSE(::testing::Test::HasFailure());

  for (int64_t e = 0; e < int64_t{count} * code.GetDepth(); ++e) {
    const int64_t bit = RandomBelow(random, int64_t{count} * n);
    received[static_cast<size_t>(bit / 32)] ^= uint32_t{1} << (bit % 32);
  }
  const TDecodeStats counted = ExpectDecodeRunAsWords(code, received, count);
  EXPECT_GT(counted.CorrectedWords, 0);
}

}  // namespace

// A table of depths × inner codes, three words per run so that most words start inside a
// storage word; then a run longer than the runs' working storage, whose pieces start inside a
// storage word too.
TEST_F(InterleavedCodeTest, RunsEqualTheWordsOneByOneForEveryDepth) {
  std::mt19937 random(1024);
  const std::vector<TInner> inners = {{"BCH(15,5)", [] { return std::make_unique<TBCHCode>(nullptr); }},
                                      {"RM(1,3)", [] { return MakeRMCode(3, 1); }},
                                      {"RM(2,5)", [] { return MakeRMCode(5, 2); }},
                                      {"BCH(6,3)", [] { return MakeBCHExCode(6, 3); }},
                                      {"BCH(8,4)", [] { return MakeBCHExCode(8, 4); }}};
  for (const TInner& c : inners)
    for (const int32_t depth : {1, 2, 3, 31, 32, 33, 64, 100, 1024, 4096}) {
      SCOPED_TRACE(c.Name + ", depth " + std::to_string(depth));
      CheckRunsAgainstWords(*MakeInterleaved(depth, c.Make()), 3, random);
    }
  // 33 × RM(1,3): 264-bit words, 7943 of them to a piece of 2^21 bits.
  SCOPED_TRACE("8000 words of 33 x RM(1,3)");
  CheckRunsAgainstWords(*MakeInterleaved(33, MakeRMCode(3, 1)), 8000, random);
  // 64 × RM(1,3): information words of whole storage elements, 4096 code words to a piece.
  SCOPED_TRACE("5000 words of 64 x RM(1,3)");
  CheckRunsAgainstWords(*MakeInterleaved(64, MakeRMCode(3, 1)), 5000, random);
}

// The interleaved code counts what its inner code counted, in inner words, and leaves the inner
// code's counts at zero.
TEST_F(InterleavedCodeTest, DecodeCountsAreInnerWords) {
  const auto code = MakeInterleaved(4, std::make_unique<TRepetitionCode>(nullptr));
  TWord info(4), sent(12), received(12), decoded(4);
  info.Data()[0] = 0b0110;
  code->Encode(info, sent);
  received.Assign(sent);
  // Bits 0 and 4 are bits 0 and 1 of inner word 0 (two errors: beyond the repetition code, it
  // takes the word for the other one), bit 5 is bit 1 of inner word 1: two words, two bits.
  for (const int32_t bit : {0, 4, 5}) received.SetBit(bit, !received.GetBit(bit));
  code->Decode(received, decoded);
  EXPECT_EQ(decoded.Data()[0], 0b0111u);
  EXPECT_EQ(code->DecodeStats, (TDecodeStats{2, 2, 0}));
  EXPECT_EQ(code->GetInner().DecodeStats, TDecodeStats{});

  // A run of two such words, after counts a failed call left in the inner code.
  code->DecodeStats = {};
  code->GetInner().DecodeStats = {5, 5, 5};
  std::vector<uint32_t> run(1, 0), out(1, 0);
  PutBits(received.Data(), 12, run.data(), 0);
  PutBits(received.Data(), 12, run.data(), 12);
  code->DecodeRun(run.data(), out.data(), 2);
  EXPECT_EQ(out[0], 0b01110111u);
  EXPECT_EQ(code->DecodeStats, (TDecodeStats{4, 4, 0}));
  EXPECT_EQ(code->GetInner().DecodeStats, TDecodeStats{});
}

TEST_F(InterleavedCodeTest, RefusedParametersChangeNothing) {
  TInterleavedCode code(nullptr);
  EXPECT_EQ(code.GetDepth(), InterleaveDefaultDepth);
  EXPECT_EQ(code.GetInner().ClassName(), "TBCHCode");
  EXPECT_EQ(code.GetFullName(), "Перемежение 1024 × БЧХ(5, 15)");
  EXPECT_EQ(code.GuaranteedBurstBits(), 3072);

  EXPECT_EQ(RaisedMessage([&] { code.SetDepth(0); }), "Неверная глубина перемежения 0: допустимо от 1 до 65536");
  EXPECT_EQ(RaisedMessage([&] { code.SetDepth(InterleaveMaxDepth + 1); }),
            "Неверная глубина перемежения 65537: допустимо от 1 до 65536");
  EXPECT_THROW(code.SetInner(std::make_unique<TInterleavedCode>(nullptr)), EInterleavedCode);
  // RM(1, 15): 1024 · 32768 bits is over 2^24.
  EXPECT_EQ(RaisedMessage([&] { code.SetInner(MakeRMCode(15, 1)); }),
            "Слишком длинное слово: глубина 1024 × длина внутреннего кода 32768 = 33554432 бит, допустимо не больше "
            "16777216");
  EXPECT_THROW(code.SetInner(nullptr), EInterleavedCode);
  EXPECT_EQ(code.GetDepth(), InterleaveDefaultDepth);
  EXPECT_EQ(code.GetInner().ClassName(), "TBCHCode");
  EXPECT_EQ(code.GetCodeLength(), 15360);

  // The pair at once: a long inner code with a depth that keeps the word within the limit.
  code.SetParts(512, MakeRMCode(15, 1));
  EXPECT_EQ(code.GetCodeLength(), 512 * 32768);
  EXPECT_THROW(code.SetDepth(513), EInterleavedCode);
  EXPECT_EQ(code.GetDepth(), 512);
  code.SetDepth(1);
  EXPECT_EQ(code.GetCodeLength(), 32768);
}

// The inner code's own dialog changes it in place: the next coding takes its new lengths, or is
// refused when the word would be too long.
TEST_F(InterleavedCodeTest, AnInnerCodeChangedInPlaceIsTakenAtTheNextCoding) {
  const auto code = MakeInterleaved(3, MakeRMCode(5, 2));
  TWord info(48), sent(96);
  code->Encode(info, sent);
  auto& rm = dynamic_cast<TRMCode&>(code->GetInner());
  rm.SetM(4);
  rm.SetR(1);
  ASSERT_EQ(code->GetInfoLength(), 15);
  ASSERT_EQ(code->GetCodeLength(), 48);
  EXPECT_EQ(code->GuaranteedBurstBits(), 9);
  std::mt19937 random(3);
  const std::vector<uint32_t> information = RandomRun(15, random);
  std::vector<uint32_t> fast(2), literal(2);
  code->EncodeRun(information.data(), fast.data(), 1);
  code->TCode::EncodeRun(information.data(), literal.data(), 1);
  EXPECT_EQ(fast, literal);
  const auto reference = MakeInterleaved(3, MakeRMCode(4, 1));
  std::vector<uint32_t> expected(2);
  reference->EncodeRun(information.data(), expected.data(), 1);
  EXPECT_EQ(fast, expected);

  code->SetDepth(1024);
  rm.SetM(15);  // RM(1, 15): 1024 · 32768 bits
  rm.SetR(1);
  ASSERT_EQ(rm.GetCodeLength(), 32768);
  EXPECT_THROW(code->EncodeRun(information.data(), fast.data(), 1), EInterleavedCode);
}

TEST_F(InterleavedCodeTest, DescriptionSaysTAndTheBurstBesideTheInnerLines) {
  const auto code = MakeInterleaved(4096, MakeBCHExCode(8, 8));
  const std::string inner = code->GetInner().GetDescription();
  const std::string description = code->GetDescription();
  EXPECT_EQ(description.substr(0, description.find("\r\nВнутренний")),
            "n = 1044480\r\nk = " + std::to_string(4096 * code->GetInner().GetInfoLength()) +
                "\r\nt = 8\r\nГлубина перемежения = 4096\r\nИсправляемый пакет ошибок = 32768 бит (4096 байт)");
  EXPECT_NE(description.find("Внутренний код: Примитивный двоичный БЧХ-код"), std::string::npos);
  EXPECT_NE(description.find("\r\n    n = 255\r\n    k = "), std::string::npos);
  for (size_t start = 0, end; start < inner.size(); start = end + 2) {
    end = std::min(inner.find("\r\n", start), inner.size());
    EXPECT_NE(description.find("\r\n    " + inner.substr(start, end - start)), std::string::npos) << start;
  }
  // t of a code that gives it only by its distance.
  const auto repetition = MakeInterleaved(10, std::make_unique<TRepetitionCode>(nullptr));
  EXPECT_EQ(repetition->GuaranteedBurstBits(), 10);
}

TEST_F(InterleavedCodeTest, ParallelCopyHasItsOwnInnerCopyOrThereIsNone) {
  const auto code = MakeInterleaved(7, MakeRMCode(5, 2));
  const std::unique_ptr<TCode> copy = code->CreateParallelCopy();
  ASSERT_NE(copy, nullptr);
  auto& interleaved = dynamic_cast<TInterleavedCode&>(*copy);
  EXPECT_EQ(interleaved.GetDepth(), 7);
  EXPECT_NE(&interleaved.GetInner(), &code->GetInner());
  std::mt19937 random(7);
  const std::vector<uint32_t> received = RandomRun(int64_t{5} * code->GetCodeLength(), random);
  std::vector<uint32_t> a((5 * 7 * 16 + 31) / 32), b(a.size());
  code->DecodeRun(received.data(), a.data(), 5);
  copy->DecodeRun(received.data(), b.data(), 5);
  EXPECT_EQ(a, b);
  EXPECT_EQ(MakeInterleaved(3, std::make_unique<TRepetitionCode>(nullptr))->CreateParallelCopy(), nullptr);
}

// ---- encoded files ----

namespace {

Bytes ComponentStream(TComponent& component) {
  TMemoryStream stream;
  WriteComponentToStream(stream, component);
  return stream.Bytes();
}

Bytes CodeStream(TCode& code) { return ComponentStream(code); }

Bytes EncodeBytes(const Bytes& source, TCode& code) {
  TMemoryStream in(source), out;
  EncodeFile(&in, &out, &code);
  return out.Bytes();
}

Bytes DecodeBytes(const Bytes& encoded) {
  TMemoryStream in(encoded), out;
  DecodeFile(&in, &out);
  return out.Bytes();
}

}  // namespace

// A bad sector: one aligned 4 KiB run of the block stream set to random bytes. Each code alone
// loses words to it; interleaved with a depth whose burst covers 4 KiB it restores the file.
TEST_F(InterleavedCodeTest, InterleavedFilesSurviveADestroyed4KiBRun) {
  const Bytes source = RandomBytes(10'000'000, 10u);
  struct TFileCase {
    std::string Name;
    std::function<std::unique_ptr<TCode>()> Make;
    int32_t Depth;
  };
  const std::vector<TFileCase> cases = {{"BCH(15,5)", [] { return std::make_unique<TBCHCode>(nullptr); }, 16384},
                                        {"BCH(8,8)", [] { return MakeBCHExCode(8, 8); }, 4096},
                                        {"RM(2,5)", [] { return MakeRMCode(5, 2); }, 10923}};
  std::mt19937 random(4096);
  for (const TFileCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TCode> plain = c.Make();
    const auto interleaved = MakeInterleaved(c.Depth, c.Make());
    ASSERT_GE(interleaved->GuaranteedBurstBits(), 4096 * 8);
    for (TCode* code : {plain.get(), static_cast<TCode*>(interleaved.get())}) {
      Bytes encoded = EncodeBytes(source, *code);
      const int64_t blocks = CodecHeaderSize + static_cast<int64_t>(CodeStream(*code).size());
      // The 4 KiB run in the middle of the block stream, aligned on 4 KiB of it.
      const int64_t at = blocks + (static_cast<int64_t>(encoded.size()) - blocks) / 2 / 4096 * 4096;
      for (int64_t b = at; b < at + 4096; ++b) encoded[static_cast<size_t>(b)] = static_cast<uint8_t>(random());
      const Bytes decoded = DecodeBytes(encoded);
      ASSERT_EQ(decoded.size(), source.size());
      if (code == plain.get())
        EXPECT_NE(decoded, source) << "plain";
      else
        EXPECT_TRUE(decoded == source) << "interleaved";
    }
  }
}

TEST_F(InterleavedCodeTest, EncodedFilesRestoreTheNestedCode) {
  const Bytes source = RandomBytes(100'000, 11u);
  for (const TInner& c : Inners()) {
    for (const int32_t depth : {1, 3, InterleaveDefaultDepth}) {
      SCOPED_TRACE(c.Name + ", depth " + std::to_string(depth));
      const auto code = MakeInterleaved(depth, c.Make());
      const Bytes encoded = EncodeBytes(source, *code);
      TMemoryStream in(encoded), out;
      const TEncodedFileHead head = ReadEncodedFileHead(&in, &out);
      auto& read = dynamic_cast<TInterleavedCode&>(*head.Code);
      EXPECT_EQ(read.GetDepth(), depth);
      EXPECT_EQ(read.GetInner().ClassName(), code->GetInner().ClassName());
      EXPECT_EQ(read.GetDescription(), code->GetDescription());
      EXPECT_EQ(DecodeBytes(encoded), source);
    }
  }
}

namespace {

// An interleaved code's component stream written by hand: the depth when given, and the inner
// stream's bytes.
Bytes InterleavedStream(std::optional<int32_t> depth, const Bytes& inner) {
  TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.WriteSignature();
    writer.WriteStr("TInterleavedCode");
    writer.WriteStr("");
    if (depth) {
      writer.WriteStr("Depth");
      writer.WriteInteger(*depth);
    }
    writer.WriteStr("Inner");
    writer.WriteBinary(inner.data(), static_cast<int32_t>(inner.size()));
    writer.WriteListEnd();
    writer.WriteListEnd();
    writer.FlushBuffer();
  }
  return stream.Bytes();
}

// The message with which an encoded file of that code stream is refused.
std::string DecodeMessage(const Bytes& codeStream) {
  Bytes file(CodecHeaderSize + codeStream.size() + 64, 0);
  StoreLE32(file.data(), CodecVersion);
  StoreLE32(file.data() + 4, 1);
  std::copy(codeStream.begin(), codeStream.end(), file.begin() + CodecHeaderSize);
  return RaisedMessage([&] { DecodeBytes(file); });
}

}  // namespace

TEST_F(InterleavedCodeTest, HostileStreamsGiveClearErrors) {
  TBCHCode bch(nullptr);
  const Bytes bchStream = CodeStream(bch);
  ASSERT_EQ(DecodeMessage(InterleavedStream(16, bchStream)), "(nothing raised)");

  const std::string badInner = "Неверный внутренний код перемежения (свойство Inner): ";
  const Bytes truncated(bchStream.begin(), bchStream.begin() + static_cast<std::ptrdiff_t>(bchStream.size() / 2));
  EXPECT_EQ(DecodeMessage(InterleavedStream(16, truncated)), badInner + "Stream read error");
  EXPECT_EQ(DecodeMessage(InterleavedStream(16, Bytes(40, 0xA5))), badInner + "Invalid stream format");
  EXPECT_EQ(DecodeMessage(InterleavedStream(16, {})), badInner + "Stream read error");

  // A class this build does not know, and a class that is no code.
  Bytes unknown = bchStream;
  std::copy_n("TFooCode", 8, unknown.begin() + 5);
  EXPECT_EQ(DecodeMessage(InterleavedStream(16, unknown)), badInner + "Class TFooCode not found");
  TComponent component(nullptr);
  EXPECT_EQ(DecodeMessage(InterleavedStream(16, ComponentStream(component))),
            badInner + "Класс \"TComponent\" не является кодом");

  // Nested, even many levels deep: refused at the first, before anything of it is made.
  Bytes nested = InterleavedStream(2, bchStream);
  EXPECT_EQ(DecodeMessage(InterleavedStream(16, nested)), badInner + SInterleavedNested);
  for (int level = 0; level < 2000; ++level) nested = InterleavedStream(2, nested);
  EXPECT_EQ(DecodeMessage(nested), badInner + SInterleavedNested);

  // Depth out of range, and a depth too large for the inner code's length.
  EXPECT_EQ(DecodeMessage(InterleavedStream(0, bchStream)), "Неверная глубина перемежения 0: допустимо от 1 до 65536");
  EXPECT_EQ(DecodeMessage(InterleavedStream(1 << 30, bchStream)),
            "Неверная глубина перемежения 1073741824: допустимо от 1 до 65536");
  const auto longInner = MakeRMCode(15, 1);
  EXPECT_EQ(DecodeMessage(InterleavedStream(1024, CodeStream(*longInner))),
            "Слишком длинное слово: глубина 1024 × длина внутреннего кода 32768 = 33554432 бит, допустимо не больше "
            "16777216");
}
