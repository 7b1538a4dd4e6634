#include "codes/BCHEx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "algebra/Irreducible.h"
#include "coding/BlockPipeline.h"
#include "coding/CodeThreads.h"
#include "coding/Registry.h"

#include "platform/AppFiles.h"
#include "platform/IniFiles.h"
#include "platform/Streaming.h"
#include "platform/Streams.h"
#include "TestSupport.h"

namespace {

std::string CachePath(const char* name) { return AppFilePath(name); }

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Field polynomials known in advance: x^4 + x + 1 and, for degree 8, x^8 + x^7 + x^3 + x + 1, in
// which x has order 85 and the first primitive element is x^2 + x.
const std::string KnownFields = "[Poly]\n4=10011\n8=110001011\n";

// Every test starts from these field polynomials and no "BCH.cache", and leaves no cache behind.
class BCHExTest : public ::testing::Test {
protected:
  void SetUp() override {
    Remove();
    WriteFile(CachePath(SIrreducibleCacheName), KnownFields);
  }
  void TearDown() override { Remove(); }

  static void Remove() {
    std::filesystem::remove_all(CachePath(SBCHExCacheName));
    std::filesystem::remove_all(CachePath(SIrreducibleCacheName));
  }

  static std::unique_ptr<TBCHExCode> Make(uint32_t m, uint32_t t) {
    auto code = std::make_unique<TBCHExCode>(nullptr);
    code->Build(m, t);
    return code;
  }
};

uint32_t EncodeValue(TBCHExCode& code, uint32_t information) {
  TWord info(code.GetInfoLength()), word(code.GetCodeLength());
  info.Data()[0] = information;
  code.Encode(info, word);
  return word.Data()[0];
}

uint32_t DecodeValue(TBCHExCode& code, uint32_t received, bool literal = false) {
  TWord word(code.GetCodeLength()), info(code.GetInfoLength());
  word.Data()[0] = received;
  if (literal)
    code.DecodeLiteral(word, info);
  else
    code.Decode(word, info);
  return info.Data()[0];
}

std::vector<uint8_t> ComponentBytes(TCode& code) {
  TMemoryStream stream;
  WriteCode(stream, code);
  return stream.Bytes();
}

// A "Params" stream written by hand, for values no code would write.
std::vector<uint8_t> ParamsStream(const std::string& g, const std::string& prime, const std::string& alpha, int32_t m,
                                  int32_t t) {
  TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.WriteSignature();
    writer.WriteStr("TBCHExCode");
    writer.WriteStr("");
    writer.WriteStr("Params");
    writer.WriteString(g);
    writer.WriteString(prime);
    writer.WriteString(alpha);
    writer.WriteInteger(m);
    writer.WriteInteger(t);
    writer.WriteValue(TValueType::Null);
    writer.WriteValue(TValueType::Null);
    writer.FlushBuffer();
  }
  return stream.Bytes();
}

std::unique_ptr<TCode> ReadBack(const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes);
  return ReadCode(stream);
}

}  // namespace

// ---- construction ----

TEST_F(BCHExTest, NewCodeIsBCH15_5AndIsCached) {
  TBCHExCode code(nullptr);
  EXPECT_EQ(code.GetCodeLength(), 15);
  EXPECT_EQ(code.GetInfoLength(), 5);
  EXPECT_EQ(code.GeneratorPoly.ToString(), "10100110111");
  EXPECT_EQ(code.Alpha.ToString(), "10");
  EXPECT_EQ(code.ShiftPoly.ToString(), "10000000000");
  EXPECT_EQ(code.PowerTable->Count(), 16);
  EXPECT_EQ(code.PowerTable->Items(15).ToString(), "1");
  EXPECT_EQ(code.GetDescription(),
            "n = 15\r\nk = 5\r\nt = 3\r\nПорождающий многочлен = 10100110111\r\nНеприводимый многочлен = 10011\r\n"
            "Примитивный элемент = 10");
  EXPECT_EQ(code.GetFullName(), "Примитивный двоичный БЧХ-код с параметрами (m, t)");
  EXPECT_EQ(TBCHExCode::GetName(), "Примитивный двоичный БЧХ-код");
  EXPECT_TRUE(code.IsConfigurable());
  EXPECT_EQ(code.GetMinDistance(), 0);
  EXPECT_TRUE(code.HasFastDecoder());
  EXPECT_EQ(Contents(CachePath(SBCHExCacheName)), "[4_3]\nG=10100110111\nAlpha=10\nPrimePoly=10011\n");
}

TEST_F(BCHExTest, RegisteredThirdAndConfiguredByItsDialog) {
  TCodeListViewer viewer;
  EXPECT_EQ(viewer.IndexOfClassName("TBCHExCode"), 2);
  EXPECT_EQ(viewer.CodeNameAt(2), "Примитивный двоичный БЧХ-код");
  TBCHExCode code(nullptr);
  TCode* shown = nullptr;
  SetConfigDialog(TBCHExCode::Class(), [&shown](TCode& c, TWindowHandle) {
    shown = &c;
    return true;
  });
  EXPECT_TRUE(code.Configure(nullptr));
  SetConfigDialog(TBCHExCode::Class(), {});
  EXPECT_EQ(shown, &code);
}

TEST_F(BCHExTest, GeneratorsOfSmallCodes) {
  WriteFile(CachePath(SIrreducibleCacheName), KnownFields + "2=111\n3=1011\n");
  struct Case {
    uint32_t m, t;
    std::string g;
    int k;
  };
  const std::vector<Case> cases = {
      {4, 1, "10011", 11},      {4, 2, "111010001", 7},   {4, 3, "10100110111", 5}, {4, 7, "111111111111111", 1},
      {2, 1, "111", 1},         {3, 3, "1111111", 1},     {4, 0, "1", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.m) + "," + std::to_string(c.t));
    auto code = Make(c.m, c.t);
    EXPECT_EQ(code->GeneratorPoly.ToString(), c.g);
    EXPECT_EQ(code->GetInfoLength(), c.k);
    EXPECT_EQ(code->GetCodeLength(), (1 << c.m) - 1);
    EXPECT_EQ(code->ShiftPoly.Degree(), code->GetCodeLength() - c.k);
  }
  // t = 0: the code word is the information word.
  auto plain = Make(4, 0);
  EXPECT_EQ(EncodeValue(*plain, 0x5A3C), 0x5A3Cu);
  EXPECT_EQ(DecodeValue(*plain, 0x5A3C), 0x5A3Cu);
}

TEST_F(BCHExTest, DesignedDistanceBeyondTheCosetsGivesTheSameCode) {
  // Exponents 9 and 10 lie in cosets already taken for t = 4.
  auto four = Make(5, 4);
  auto five = Make(5, 5);
  EXPECT_EQ(four->GeneratorPoly.Degree(), 20);
  EXPECT_EQ(four->GetInfoLength(), 11);
  EXPECT_EQ(four->GeneratorPoly.ToString(), five->GeneratorPoly.ToString());
  EXPECT_EQ(five->GetInfoLength(), 11);
}

TEST_F(BCHExTest, RefusedParametersLeaveTheCodeAsItWas) {
  TBCHExCode code(nullptr);
  struct Case {
    uint32_t m, t;
    std::string message;
  };
  const std::vector<Case> cases = {
      {4, 8, "Неверное значение параметра t = 8 (2*t > 14)"},
      {16, 1, "Неверное значение параметра m = 16"},
      {1, 1, "Неверное значение параметра m = 1"},
      {0xFFFFFFFFu, 1, "Неверное значение параметра m = 4294967295"},
      {15, 0x80000000u, "Неверное значение параметра t = 2147483648 (2*t > 32766)"},
      {2, 2, "Неверное значение параметра t = 2 (2*t > 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(RaisedMessage([&] { code.Build(c.m, c.t); }), c.message);
    EXPECT_THROW(code.Build(c.m, c.t), EBCHExCode);
    EXPECT_EQ(code.GetCodeLength(), 15);
    EXPECT_EQ(code.GeneratorPoly.ToString(), "10100110111");
  }
}

TEST_F(BCHExTest, PrimitiveElementIsSoughtWhenXIsNot) {
  auto code = Make(8, 2);
  EXPECT_EQ(code->PrimePoly.ToString(), "110001011");
  EXPECT_EQ(code->Alpha.ToString(), "110");
  EXPECT_TRUE(code->HasFastDecoder());
  // Every element lives in the code's own field, none in the search's temporary table.
  EXPECT_EQ(code->Alpha.Modulus(), &code->PrimePoly);
  EXPECT_EQ(code->PowerTable->Items(7).Modulus(), &code->PrimePoly);
  EXPECT_EQ(code->PowerTable->Items(0).Modulus(), &code->PowerTable->Modulus());
  EXPECT_EQ(code->PowerTable->Modulus().ToString(), "110001011");
  // Its powers: alpha^255 = 1 and no earlier one.
  for (int32_t i = 1; i < 255; ++i) ASSERT_FALSE(code->PowerTable->Items(i).IsOne()) << i;
  EXPECT_TRUE(code->PowerTable->Items(255).IsOne());
}

TEST_F(BCHExTest, ARingWithoutPrimitiveElementIsRefused) {
  // (x^2 + x + 1)^2: its 12 units can have no element of order 15.
  TBinaryPolynom ring;
  ring.FromString("10101");
  TGF2ItemTable powers(15, ring);
  TGF2Item alpha;
  try {
    TBCHExCode::FindPrimitiveElement(ring, powers, alpha);
    FAIL() << "accepted " << alpha.ToString();
  } catch (const EBCHExCode& e) {
    EXPECT_EQ(e.Message(), "Примитивный элемент не найден: многочлен 10101 не является неприводимым");
  }
  TBinaryPolynom field;
  field.FromString("11001");
  TGF2ItemTable fieldPowers(15, field);
  TBCHExCode::FindPrimitiveElement(field, fieldPowers, alpha);
  EXPECT_EQ(alpha.ToString(), "10");
  EXPECT_EQ(fieldPowers.Items(3).ToString(), "1001");  // x^4 = x^3 + 1
}

// A code on a field polynomial of the user's choosing: built as Build builds (x^2 + x is the first
// primitive element over 110001011), refused unless the polynomial has degree m and is
// irreducible, and kept out of "BCH.cache" both ways.
TEST_F(BCHExTest, CodeOnAGivenFieldPolynomialLeavesTheCacheAlone) {
  auto code = Make(8, 8);  // the cache now holds (8, 8) on 110001011
  const std::string cache = Contents(CachePath(SBCHExCacheName));
  const std::string cachedG = code->GeneratorPoly.ToString();
  TBinaryPolynom primitive, other;
  primitive.FromString("100011101");
  code->BuildOnField(8, 8, primitive);
  EXPECT_EQ(code->PrimePoly.ToString(), "100011101");
  EXPECT_EQ(code->Alpha.ToString(), "10");
  EXPECT_NE(code->GeneratorPoly.ToString(), cachedG);
  EXPECT_EQ(code->GetInfoLength(), 191);
  EXPECT_EQ(Contents(CachePath(SBCHExCacheName)), cache);

  other.FromString("110001011");
  code->BuildOnField(8, 8, other);
  EXPECT_EQ(code->Alpha.ToString(), "110");
  EXPECT_EQ(code->GeneratorPoly.ToString(), cachedG);

  // Not in the cache, not read from it: a pair never built before stays unknown to it.
  code->BuildOnField(8, 2, primitive);
  EXPECT_EQ(Contents(CachePath(SBCHExCacheName)), cache);

  const std::string description = code->GetDescription();
  TBinaryPolynom reducible, wrongDegree, x;
  reducible.FromString("111001001");  // (x^2 + x + 1)(x^6 + x + 1)
  wrongDegree.FromString("10011");
  x.FromString("10");
  EXPECT_EQ(RaisedMessage([&] { code->BuildOnField(8, 2, reducible); }),
            "Многочлен 111001001 приводим: поле GF(2^m) на нём не строится");
  EXPECT_EQ(RaisedMessage([&] { code->BuildOnField(8, 2, wrongDegree); }), "Степень многочлена 10011 (4) не равна m = 8");
  EXPECT_EQ(RaisedMessage([&] { code->BuildOnField(2, 1, x); }), "Степень многочлена 10 (1) не равна m = 2");
  EXPECT_EQ(RaisedMessage([&] { code->BuildOnField(8, 200, primitive); }), "Неверное значение параметра t = 200 (2*t > 254)");
  EXPECT_EQ(code->GetDescription(), description);
}

TEST_F(BCHExTest, SecondBuildReadsTheCacheWhateverTheFieldSearchWouldGive) {
  auto first = Make(6, 2);
  const std::string g = first->GeneratorPoly.ToString(), f = first->PrimePoly.ToString();
  const std::string other = f == "1000011" ? "1100001" : "1000011";
  WriteFile(CachePath(SIrreducibleCacheName), "[Poly]\n4=10011\n6=" + other + "\n");
  auto second = Make(6, 2);
  EXPECT_EQ(second->GeneratorPoly.ToString(), g);
  EXPECT_EQ(second->PrimePoly.ToString(), f);
  EXPECT_EQ(second->Alpha.ToString(), first->Alpha.ToString());
  // Without its section the pair is constructed again, on the new field polynomial.
  std::filesystem::remove(CachePath(SBCHExCacheName));
  auto third = Make(6, 2);
  EXPECT_EQ(third->PrimePoly.ToString(), other);
  EXPECT_EQ(TIniFile(CachePath(SBCHExCacheName)).ReadString("6_2", "PrimePoly", ""), other);
}

TEST_F(BCHExTest, CacheSectionsThatDoNotFitTheirPairAreBuiltAgain) {
  struct Case {
    std::string why, g, alpha, prime;
  };
  const std::vector<Case> cases = {
      {"missing G", "", "10", "10011"},
      {"G does not divide x^15 + 1", "10100110101", "10", "10011"},
      {"G lacks the roots alpha^5, alpha^6", "111010001", "10", "10011"},
      {"G too long", "1000000000000001", "10", "10011"},
      {"G zero", "0", "10", "10011"},
      {"alpha zero", "10100110111", "0", "10011"},
      {"alpha of degree m", "10100110111", "10011", "10011"},
      {"alpha of order 5", "10100110111", "1000", "10011"},
      {"field polynomial of another degree", "10100110111", "10", "1011"},
      {"reducible field polynomial", "10100110111", "10", "10101"},
      {"not binary digits", "10100110111", "1x", "10011"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteFile(CachePath(SBCHExCacheName), "[4_3]\nG=" + c.g + "\nAlpha=" + c.alpha + "\nPrimePoly=" + c.prime + "\n");
    TBCHExCode code(nullptr);
    EXPECT_EQ(code.GeneratorPoly.ToString(), "10100110111");
    EXPECT_EQ(code.Alpha.ToString(), "10");
    EXPECT_EQ(Contents(CachePath(SBCHExCacheName)), "[4_3]\nG=10100110111\nAlpha=10\nPrimePoly=10011\n");
  }
  // A valid section on another field polynomial (x^4 + x^3 + 1) is taken as it is.
  WriteFile(CachePath(SBCHExCacheName), "[4_3]\nG=11101100101\nAlpha=10\nPrimePoly=11001\n");
  TBCHExCode cached(nullptr);
  EXPECT_EQ(cached.PrimePoly.ToString(), "11001");
  EXPECT_EQ(cached.GeneratorPoly.ToString(), "11101100101");
}

TEST_F(BCHExTest, UnwritableCacheLeavesAWorkingCode) {
  std::filesystem::create_directory(CachePath(SBCHExCacheName));
  std::string debug;
  TDebugSink old = SetDebugSink([&debug](const std::string& text) { debug += text; });
  std::unique_ptr<TBCHExCode> code;
  EXPECT_NO_THROW(code = Make(4, 2));
  SetDebugSink(old);
  EXPECT_EQ(debug, "Unable to write to " + CachePath(SBCHExCacheName) + "Unable to write to " + CachePath(SBCHExCacheName));
  EXPECT_EQ(code->GeneratorPoly.ToString(), "111010001");
  EXPECT_EQ(DecodeValue(*code, EncodeValue(*code, 0x55) ^ 0x4001), 0x55u);
}

// ---- encoding ----

TEST_F(BCHExTest, EncodingIsSystematic) {
  TBCHExCode code(nullptr);
  EXPECT_EQ(EncodeValue(code, 1), 0x0537u);
  EXPECT_EQ(EncodeValue(code, 2), 0x0A6Eu);
  EXPECT_EQ(EncodeValue(code, 16), 0x429Bu);
  EXPECT_EQ(EncodeValue(code, 31), 0x7FFFu);
  TWord info(5), word(15), literal(15);
  for (uint32_t i = 0; i < 32; ++i) {
    info.Data()[0] = i;
    code.Encode(info, word);
    code.EncodeLiteral(info, literal);
    EXPECT_EQ(word.Data()[0] >> 10, i);
    EXPECT_TRUE(word.IsEqual(literal)) << i;
  }
}

// ---- decoding ----

TEST_F(BCHExTest, EveryPatternOfUpToThreeErrorsIsCorrected) {
  TBCHExCode code(nullptr);
  for (uint32_t info = 0; info < 32; ++info) {
    const uint32_t sent = EncodeValue(code, info);
    for (uint32_t error = 0; error < 0x8000; ++error) {
      if (__builtin_popcount(error) > 3) continue;
      ASSERT_EQ(DecodeValue(code, sent ^ error), info) << info << " " << error;
    }
  }
  // The single error of the example, by both forms.
  EXPECT_EQ(DecodeValue(code, 0x0537 ^ 0x20), 1u);
  EXPECT_EQ(DecodeValue(code, 0x0537 ^ 0x20, true), 1u);
  // Bits 0, 7 and 14 of the code word of 16.
  EXPECT_EQ(DecodeValue(code, 0x021A), 16u);
  EXPECT_EQ(DecodeValue(code, 0x021A, true), 16u);
}

TEST_F(BCHExTest, BeyondTErrorsTheDecoderGivesWhatItsLocatorNames) {
  TBCHExCode code(nullptr);
  int zeros[16] = {}, patterns[16] = {};
  for (uint32_t error = 1; error < 0x8000; ++error) {
    const int w = __builtin_popcount(error);
    ++patterns[w];
    const uint32_t fast = DecodeValue(code, error), literal = DecodeValue(code, error, true);
    ASSERT_EQ(fast, literal) << error;
    if (fast == 0) ++zeros[w];
  }
  EXPECT_EQ(zeros[1] + zeros[2] + zeros[3], 15 + 105 + 455);
  EXPECT_EQ(patterns[4], 1365);
  EXPECT_EQ(zeros[4], 139);
  EXPECT_EQ(zeros[5], 153);
  for (int w = 12; w <= 15; ++w) EXPECT_EQ(zeros[w], 0) << w;
  EXPECT_EQ(DecodeValue(code, 0x000F), 0u);
  EXPECT_EQ(DecodeValue(code, 0x0017), 1u);
}

TEST_F(BCHExTest, WrongWordLengthIsRefused) {
  TBCHExCode code(nullptr);
  TWord received(16), info(5);
  info.Data()[0] = 0x15;
  EXPECT_EQ(RaisedMessage([&] { code.Decode(received, info); }), "Неверная длина слова");
  EXPECT_THROW(code.Decode(received, info), EBCHExCode);
  EXPECT_THROW(code.DecodeLiteral(received, info), EBCHExCode);
  EXPECT_EQ(info.Data()[0], 0x15u);
}

// The table-driven coding against the objects' step-by-step form, on random words with 0 … t + 3
// errors, for every m from 2 to 10 and samples of larger fields.
TEST_F(BCHExTest, FastCodingMatchesTheLiteralAlgorithm) {
  struct Case {
    uint32_t m;
    std::vector<uint32_t> ts;
    int words;
  };
  const std::vector<Case> cases = {
      {2, {0, 1}, 200},           {3, {1, 2, 3}, 200},         {4, {1, 2, 3, 5, 7}, 200},
      {5, {1, 2, 3, 6, 15}, 150}, {6, {1, 3, 5, 10, 31}, 120}, {7, {1, 4, 9, 20, 63}, 100},
      {8, {1, 2, 5, 8, 30}, 80},  {9, {2, 6, 11, 40}, 50},     {10, {3, 10, 30}, 40},
      {12, {4, 20}, 12},          {13, {4}, 10},               {15, {1, 3, 5}, 6},
  };
  std::mt19937 rng(20261215);
  for (const Case& c : cases) {
    for (const uint32_t t : c.ts) {
      SCOPED_TRACE("m = " + std::to_string(c.m) + ", t = " + std::to_string(t));
      auto code = Make(c.m, t);
      ASSERT_TRUE(code->HasFastDecoder());
      const int32_t n = code->GetCodeLength(), k = code->GetInfoLength();
      TWord info(k), word(n), literal(n), fastInfo(k), literalInfo(k);
      for (int w = 0; w < c.words; ++w) {
        RandomBits(info, rng);
        code->Encode(info, word);
        code->EncodeLiteral(info, literal);
        ASSERT_TRUE(word.IsEqual(literal));
        const int errors = static_cast<int>(static_cast<uint32_t>(w) % (t + 4));
        FlipRandom(word, errors, rng);
        code->Decode(word, fastInfo);
        code->DecodeLiteral(word, literalInfo);
        ASSERT_TRUE(fastInfo.IsEqual(literalInfo)) << "errors " << errors;
        if (errors <= static_cast<int>(t)) {
          ASSERT_TRUE(fastInfo.IsEqual(info)) << "errors " << errors;
        }
      }
    }
  }
}

// Words far from every code word give locators of every shape: no roots in the field, some, or
// repeated ones; the closed forms for degrees 3 and 4 and the Chien search must name the same
// positions as the literal search.
TEST_F(BCHExTest, RandomWordsDecodeAsTheLiteralAlgorithm) {
  std::mt19937 rng(4242);
  for (uint32_t m = 5; m <= 11; ++m) {
    for (const uint32_t t : {3u, 4u, 5u, 6u}) {
      SCOPED_TRACE("m = " + std::to_string(m) + ", t = " + std::to_string(t));
      auto code = Make(m, t);
      TWord word(code->GetCodeLength()), fast(code->GetInfoLength()), literal(code->GetInfoLength());
      for (int w = 0; w < 60; ++w) {
        RandomBits(word, rng);
        code->Decode(word, fast);
        code->DecodeLiteral(word, literal);
        ASSERT_TRUE(fast.IsEqual(literal)) << word.ToString();
      }
    }
  }
}

// The fast decoder's result depends on the received word only through its remainder by g; for
// n - k <= 16 it is a table by remainder. One received word of every remainder (a random code
// word plus each pattern of the n - k parity bits) must decode as the literal algorithm does.
TEST_F(BCHExTest, DecodeTableAgreesWithTheLiteralAlgorithmForEveryRemainder) {
  std::mt19937 rng(1612);
  for (uint32_t m = 2; m <= 6; ++m) {
    for (uint32_t t = 1; 2 * t <= (1u << m) - 2; ++t) {
      SCOPED_TRACE("m = " + std::to_string(m) + ", t = " + std::to_string(t));
      auto code = Make(m, t);
      const int32_t n = code->GetCodeLength(), k = code->GetInfoLength(), r = n - k;
      ASSERT_EQ(code->HasDecodeTable(), r >= 1 && r <= 16 && k <= 64);
      if (!code->HasDecodeTable()) continue;
      TWord info(k), received(n), fast(k), literal(k);
      for (uint32_t v = 0; v < (1u << r); ++v) {
        RandomBits(info, rng);
        code->Encode(info, received);
        received.Data()[0] ^= v;
        code->Decode(received, fast);
        code->DecodeLiteral(received, literal);
        ASSERT_TRUE(fast.IsEqual(literal)) << received.ToString();
      }
    }
  }
  // The codes of the benchmark rows with short remainders take the table.
  EXPECT_TRUE(Make(4, 3)->HasDecodeTable());
  EXPECT_TRUE(Make(5, 2)->HasDecodeTable());
}

// Locators of high degree: the Chien search divides each root out as it finds it and solves the
// last factor of degree 4 in closed form; words with t - 2 … t + 3 errors and random words.
// BCH(10, 50) has syndrome and Chien tables beyond their size bound and works without them.
TEST_F(BCHExTest, HighDegreeLocatorsDecodeAsTheLiteralAlgorithm) {
  struct Case {
    uint32_t m, t;
    int words;
  };
  const std::vector<Case> cases = {{5, 7, 60}, {6, 9, 60}, {7, 13, 40}, {8, 8, 40}, {8, 20, 30}, {10, 10, 20}, {10, 50, 8}};
  std::mt19937 rng(777);
  for (const Case& c : cases) {
    SCOPED_TRACE("m = " + std::to_string(c.m) + ", t = " + std::to_string(c.t));
    auto code = Make(c.m, c.t);
    const int32_t n = code->GetCodeLength(), k = code->GetInfoLength();
    TWord info(k), word(n), fast(k), literal(k);
    for (int w = 0; w < c.words; ++w) {
      const int errors = static_cast<int>(c.t) - 2 + w % 7;
      RandomBits(info, rng);
      code->Encode(info, word);
      if (errors > static_cast<int>(c.t) + 3)
        RandomBits(word, rng);
      else
        FlipRandom(word, errors, rng);
      code->Decode(word, fast);
      code->DecodeLiteral(word, literal);
      ASSERT_TRUE(fast.IsEqual(literal)) << "errors " << errors;
      if (errors <= static_cast<int>(c.t)) {
        ASSERT_TRUE(fast.IsEqual(info)) << "errors " << errors;
      }
    }
  }
}

// ---- the property "Params" ----

TEST_F(BCHExTest, ParamsOfTheDefaultCodeByteByByte) {
  TBCHExCode code(nullptr);
  const std::vector<uint8_t> params = {0x06, 'P', 'a', 'r', 'a', 'm', 's', 0x06, 0x0B, '1', '0', '1', '0', '0', '1',
                                       '1', '0', '1', '1', '1', 0x06, 0x05, '1', '0', '0', '1', '1', 0x06, 0x02,
                                       '1', '0', 0x02, 0x04, 0x02, 0x03};
  std::vector<uint8_t> expected = {'T', 'P', 'F', '0', 0x0A, 'T', 'B', 'C', 'H', 'E', 'x', 'C', 'o', 'd', 'e', 0x00};
  expected.insert(expected.end(), params.begin(), params.end());
  expected.insert(expected.end(), {0x00, 0x00});
  EXPECT_EQ(ComponentBytes(code), expected);
}

TEST_F(BCHExTest, EncodedFilesCarryTheirCode) {
  std::mt19937 rng(7);
  for (const auto& [m, t] : std::vector<std::pair<uint32_t, uint32_t>>{{10, 30}, {5, 2}, {8, 1}}) {
    SCOPED_TRACE(std::to_string(m) + "," + std::to_string(t));
    auto code = Make(m, t);
    if (m == 10) {
      ASSERT_GT(code->GeneratorPoly.ToString().size(), 255u);
    }
    const Bytes source = RandomBytes(3000, rng);
    TMemoryStream in(source), encoded, decoded;
    EncodeFile(&in, &encoded, code.get());
    // The decoding installation would build other codes: its caches are gone.
    std::filesystem::remove(CachePath(SBCHExCacheName));
    WriteFile(CachePath(SIrreducibleCacheName), "[Poly]\n4=11001\n");
    encoded.SetPosition(0);
    DecodeFile(&encoded, &decoded);
    EXPECT_EQ(decoded.Bytes(), source);

    encoded.SetPosition(8);
    auto back = ReadCode(encoded);
    auto* bch = dynamic_cast<TBCHExCode*>(back.get());
    ASSERT_NE(bch, nullptr);
    EXPECT_EQ(bch->GeneratorPoly.ToString(), code->GeneratorPoly.ToString());
    EXPECT_EQ(bch->PrimePoly.ToString(), code->PrimePoly.ToString());
    EXPECT_EQ(bch->Alpha.ToString(), code->Alpha.ToString());
    EXPECT_EQ(bch->GetInfoLength(), code->GetInfoLength());
    EXPECT_EQ(bch->ParamTValue(), static_cast<int32_t>(t));
    EXPECT_TRUE(bch->HasFastDecoder());
    WriteFile(CachePath(SIrreducibleCacheName), KnownFields);
  }
}

TEST_F(BCHExTest, HostileParamsAreRefusedWithAClearError) {
  const std::string g = "10100110111", f = "10011";
  struct Case {
    std::string why;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"m = 40", ParamsStream(g, f, "10", 40, 3), "Неверное значение параметра m = 40"},
      {"m = -1", ParamsStream(g, f, "10", -1, 3), "Неверное значение параметра m = 4294967295"},
      {"t too large", ParamsStream(g, f, "10", 4, 8), "Неверное значение параметра t = 8 (2*t > 14)"},
      {"t negative", ParamsStream(g, f, "10", 4, -1), "Неверное значение параметра t = 4294967295 (2*t > 14)"},
      {"field polynomial of degree 5", ParamsStream(g, "100101", "10", 4, 3),
       "Степень неприводимого многочлена (5) не равна m = 4"},
      {"alpha zero", ParamsStream(g, f, "0", 4, 3),
       "Примитивный элемент должен быть ненулевым многочленом степени меньше m = 4"},
      {"alpha of degree m", ParamsStream(g, f, "10000", 4, 3),
       "Примитивный элемент должен быть ненулевым многочленом степени меньше m = 4"},
      {"G not dividing", ParamsStream("10100110101", f, "10", 4, 3), "Порождающий многочлен не делит x^n + 1 (n = 15)"},
      {"G zero", ParamsStream("0", f, "10", 4, 3), "Порождающий многочлен не делит x^n + 1 (n = 15)"},
      {"G of degree n", ParamsStream("1000000000000001", f, "10", 4, 3),
       "Степень порождающего многочлена (15) должна быть меньше n = 15"},
      {"G far too long", ParamsStream(std::string(40000, '1'), f, "10", 4, 3),
       "Слишком длинная запись многочлена (40000 символов)"},
      {"empty text", ParamsStream("", f, "10", 4, 3), "Пустая строка"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(RaisedMessage([&] { ReadBack(c.bytes); }), c.message);
  }
  EXPECT_THROW(ReadBack(cases[0].bytes), EBCHExCode);
  // Within a whole encoded file: the decoding stops with the same error.
  std::vector<uint8_t> file = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00};
  file.insert(file.end(), cases[7].bytes.begin(), cases[7].bytes.end());
  file.insert(file.end(), 4, 0);
  TMemoryStream in(file), out;
  EXPECT_EQ(RaisedMessage([&] { DecodeFile(&in, &out); }), "Порождающий многочлен не делит x^n + 1 (n = 15)");
}

// The "Params" of a file must make the code they name: a G that is not zero at alpha^1 … alpha^2t
// would send every word to the literal decoder, which for t = 16383 never finishes a block.
TEST_F(BCHExTest, ParamsThatAreNotTheirCodeAreRefusedAtOnce) {
  const std::string f15 = "1000000000000011";  // x^15 + x + 1, primitive
  struct Case {
    std::string why;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"G = 1 with m = 15, t = 16383", ParamsStream("1", f15, "10", 15, 16383),
       "Многочлен G не обращается в нуль в α^1: это не порождающий многочлен БЧХ-кода с m = 15, t = 16383"},
      {"G of BCH(15, 5) claiming t = 4", ParamsStream("10100110111", "10011", "10", 4, 4),
       "Многочлен G не обращается в нуль в α^7: это не порождающий многочлен БЧХ-кода с m = 4, t = 4"},
      {"alpha of order 5", ParamsStream("10100110111", "10011", "1000", 4, 3),
       "Элемент 1000 не является примитивным по модулю многочлена 10011"},
      {"reducible field polynomial", ParamsStream("10100110111", "10001", "10", 4, 3),
       "Элемент 10 не является примитивным по модулю многочлена 10001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(RaisedMessage([&] { ReadBack(c.bytes); }), c.message);
  }
  // A multiple of the generator still vanishes there: a code of smaller k, accepted.
  // The generator of t = 3 is that of t = 2 times the minimal polynomial of alpha^5.
  auto read = ReadBack(ParamsStream("10100110111", "10011", "10", 4, 2));
  auto* bch = dynamic_cast<TBCHExCode*>(read.get());
  ASSERT_NE(bch, nullptr);
  EXPECT_EQ(bch->GetInfoLength(), 5);
  EXPECT_TRUE(bch->HasFastDecoder());
}

TEST_F(BCHExTest, AnHonestFileWithAThousandErrorsPerWordDecodes) {
  WriteFile(CachePath(SIrreducibleCacheName), "[Poly]\n15=1000000000000011\n");
  auto code = Make(15, 1000);
  const int32_t n = code->GetCodeLength(), k = code->GetInfoLength();
  ASSERT_GT(k, 8 * 1000);
  std::mt19937 rng(1000);
  std::vector<uint8_t> source(static_cast<size_t>(k / 8 * 2 + 1));  // two words and a bit
  for (auto& b : source) b = static_cast<uint8_t>(rng());
  TMemoryStream in(source), encoded;
  EncodeFile(&in, &encoded, code.get());
  // 1000 errors in every word of the block stream.
  const size_t words = (8 * source.size() + static_cast<size_t>(k) - 1) / static_cast<size_t>(k);
  ASSERT_EQ(words, 3u);
  const size_t blockStart = encoded.Bytes().size() - 4 * ((words * static_cast<size_t>(n) + 31) / 32);
  std::vector<uint8_t> noisy = encoded.Bytes();
  for (size_t word = 0; word < words; ++word) {
    std::vector<int32_t> positions(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) positions[static_cast<size_t>(i)] = i;
    std::shuffle(positions.begin(), positions.end(), rng);
    for (int e = 0; e < 1000; ++e) {
      const size_t bit = 8 * blockStart + word * static_cast<size_t>(n) + static_cast<size_t>(positions[static_cast<size_t>(e)]);
      noisy[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    }
  }
  TMemoryStream noisyIn(noisy), decoded;
  DecodeFile(&noisyIn, &decoded);
  EXPECT_EQ(decoded.Bytes(), source);
}

// A code that decodes through the literal algorithm of a BCH(m, t) code.
class TLiteralDecoder : public TCode {
public:
  explicit TLiteralDecoder(TBCHExCode& code) : TCode(nullptr), Code(code) {}
  int GetInfoLength() override { return Code.GetInfoLength(); }
  int GetCodeLength() override { return Code.GetCodeLength(); }
  void Decode(const TWord& received, TWord& information) override { Code.DecodeLiteral(received, information); }

private:
  TBCHExCode& Code;
};

// One word of BCH(15, 16383) full of errors takes seconds: the stop request is read inside it,
// by the table decoder and by the literal algorithm.
TEST_F(BCHExTest, AStopReachesIntoTheDecodingOfOneLongWord) {
  WriteFile(CachePath(SIrreducibleCacheName), "[Poly]\n15=1000000000000011\n");
  auto code = Make(15, 16383);
  ASSERT_EQ(code->GetInfoLength(), 1);
  ASSERT_TRUE(code->HasFastDecoder());
  TLiteralDecoder literal(*code);
  std::mt19937 rng(16383);
  std::vector<uint8_t> noise(4 * 4096 * 2);  // two words of random bits
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  for (TCode* decoder : std::vector<TCode*>{code.get(), &literal}) {
    SCOPED_TRACE(decoder == code.get() ? "tables" : "literal");
    // The check answers false at the block boundary and true from then on.
    int calls = 0;
    TMemoryStream in(noise), out;
    EXPECT_FALSE(DecodeBlocks(in, out, *decoder, [&] { return ++calls > 1; }));
    EXPECT_EQ(calls, 2);  // the first poll inside the first word
    // Nothing decoded: at most the zero word an empty block stream ends with.
    EXPECT_LE(out.Size(), 4);
    EXPECT_TRUE(std::all_of(out.Bytes().begin(), out.Bytes().end(), [](uint8_t b) { return b == 0; }));
  }
}

// The same through the codec thread: closing the progress window or Ctrl+C while one word of
// BCH(15, 16383) is being decoded ends the run within 0.2 s, not after the word.
TEST_F(BCHExTest, TheCodecThreadStopsInsideALongWordWithinAFifthOfASecond) {
  WriteFile(CachePath(SIrreducibleCacheName), "[Poly]\n15=1000000000000011\n");
  auto code = Make(15, 16383);
  TMemoryStream source(std::vector<uint8_t>{0x5A}), encoded;
  EncodeFile(&source, &encoded, code.get());
  // Eight words of random bits in place of the blocks.
  std::vector<uint8_t> noisy = encoded.Bytes();
  std::mt19937 rng(5);
  const size_t blockBytes = 4 * ((size_t{8} * 32767 + 31) / 32);
  for (size_t i = noisy.size() - blockBytes; i < noisy.size(); ++i) noisy[i] = static_cast<uint8_t>(rng());
  TMemoryStream in(noisy), out;
  TCustomCodecThread thread(false);
  thread.SetInputStream(&in);
  thread.SetOutputStream(&out);
  bool read = false;
  thread.OnCodeRead = [&](TCustomCodecThread&, TCode&) { read = true; };
  thread.Start();
  while (!read) CheckSynchronize(10);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // inside the first word by now
  const auto stop = std::chrono::steady_clock::now();
  thread.Terminate();
  while (!thread.Finished()) CheckSynchronize(1);
  const auto elapsed = std::chrono::steady_clock::now() - stop;
  thread.WaitFor();
  EXPECT_LT(elapsed, std::chrono::milliseconds(200));
  EXPECT_EQ(out.Size(), 1);  // stopped: the stored length, the part not decoded zero
}

// ---- decode counts ----

namespace {

// The counts that decoding one word adds, by the table decoder or by the literal algorithm.
TDecodeStats CountsOf(TBCHExCode& code, const TWord& received, TWord& information, bool literal) {
  const TDecodeStats before = code.DecodeStats;
  if (literal)
    code.DecodeLiteral(received, information);
  else
    code.Decode(received, information);
  TDecodeStats added = code.DecodeStats;
  added.CorrectedWords -= before.CorrectedWords;
  added.CorrectedBits -= before.CorrectedBits;
  added.BeyondWords -= before.BeyondWords;
  return added;
}

// The distinct roots of the locator that the literal algorithm left in the code, by trying every
// nonzero element of the field.
int32_t DistinctLocatorRoots(TBCHExCode& code) {
  TGF2Item value(&code.PrimePoly);
  int32_t roots = 0;
  for (int32_t i = 0; i < code.GetCodeLength(); ++i) {
    code.Locator.Evaluate(code.PowerTable->Items(i), value);
    if (value.IsZero()) ++roots;
  }
  return roots;
}

}  // namespace

// Up to t errors: every word is corrected, with as many bits as errors, and none is counted
// beyond. Sent as the zero word with four errors, a word is beyond correction exactly when the
// literal algorithm's locator has a degree above t or fewer distinct roots than its degree: all
// 1365 patterns of weight 4 of the default BCH(15, 5), both decoders.
TEST_F(BCHExTest, CountsOfTheDefaultCodeFollowItsLocator) {
  TBCHExCode code(nullptr);
  ASSERT_EQ(code.GetCodeLength(), 15);
  ASSERT_TRUE(code.HasDecodeTable());
  TWord sent(15), received(15), info(5);
  for (const uint32_t message : {0u, 1u, 16u, 31u}) {
    SCOPED_TRACE(message);
    sent.Data()[0] = EncodeValue(code, message);
    for (uint32_t error = 0; error < 0x8000; ++error) {
      const int w = __builtin_popcount(error);
      if (w > 3) continue;
      received.Data()[0] = sent.Data()[0] ^ error;
      const TDecodeStats expected{w > 0 ? 1 : 0, w, 0};
      for (const bool literal : {false, true}) {
        ASSERT_EQ(CountsOf(code, received, info, literal), expected) << error << (literal ? " literal" : "");
        ASSERT_EQ(info.Data()[0], message);
      }
    }
  }

  int beyond = 0, patterns = 0;
  for (uint32_t error = 0; error < 0x8000; ++error) {
    if (__builtin_popcount(error) != 4) continue;
    ++patterns;
    received.Data()[0] = error;
    const TDecodeStats literal = CountsOf(code, received, info, true);
    const int32_t degree = code.Locator.Degree(), roots = DistinctLocatorRoots(code);
    const bool isBeyond = degree > 3 || roots < degree;
    const TDecodeStats expected = isBeyond ? TDecodeStats{0, 0, 1} : TDecodeStats{1, degree, 0};
    ASSERT_EQ(literal, expected) << error << " degree " << degree << " roots " << roots;
    ASSERT_EQ(CountsOf(code, received, info, false), expected) << error;
    beyond += isBeyond;
  }
  EXPECT_EQ(patterns, 1365);
  // 0x000F: a locator of degree 3 without a root in the field.
  received.Data()[0] = 0x000F;
  EXPECT_EQ(CountsOf(code, received, info, false), (TDecodeStats{0, 0, 1}));
  // Some weight-4 words land within distance 3 of another code word and pass for corrected.
  EXPECT_GT(beyond, 0);
  EXPECT_LT(beyond, patterns);
}

// Table decoding, closed forms, the complete and the dividing Chien search: the fast decoder
// counts every word as the literal algorithm does, on code words with 0 … 2t + 2 errors and on
// random words.
TEST_F(BCHExTest, FastAndLiteralDecodersCountTheSame) {
  struct Case {
    uint32_t m, t;
    int words;
  };
  const std::vector<Case> cases = {{4, 3, 300}, {5, 2, 300}, {6, 5, 300}, {7, 4, 200}, {8, 8, 150},
                                   {9, 6, 100},  {10, 10, 60}, {11, 3, 60}, {12, 4, 30}};
  std::mt19937 rng(170);
  TDecodeStats all;
  for (const Case& c : cases) {
    SCOPED_TRACE("m = " + std::to_string(c.m) + ", t = " + std::to_string(c.t));
    auto code = Make(c.m, c.t);
    const int32_t n = code->GetCodeLength(), k = code->GetInfoLength();
    TWord info(k), word(n), fast(k), literal(k);
    for (int w = 0; w < c.words; ++w) {
      const int errors = w % static_cast<int>(2 * c.t + 4);
      RandomBits(info, rng);
      code->Encode(info, word);
      if (errors > static_cast<int>(2 * c.t + 2))
        RandomBits(word, rng);
      else
        FlipRandom(word, errors, rng);
      const TDecodeStats byTables = CountsOf(*code, word, fast, false);
      ASSERT_EQ(byTables, CountsOf(*code, word, literal, true)) << "errors " << errors;
      ASSERT_TRUE(fast.IsEqual(literal));
      if (errors <= static_cast<int>(c.t)) {
        ASSERT_EQ(byTables, (TDecodeStats{errors > 0 ? 1 : 0, errors, 0})) << "errors " << errors;
      }
      all += byTables;
    }
  }
  EXPECT_GT(all.CorrectedWords, 0);
  EXPECT_GT(all.BeyondWords, 0);
}

// The block loop on two threads: the counts of the parallel copy join those of the code, so a
// long stream counts what decoding its words one by one counts.
TEST_F(BCHExTest, BlockLoopsCountEveryWordOnBothThreads) {
  auto code = Make(8, 8);
  auto reference = Make(8, 8);
  const int32_t n = code->GetCodeLength(), k = code->GetInfoLength();
  std::mt19937 rng(2);
  std::vector<uint8_t> source(300000);
  for (auto& b : source) b = static_cast<uint8_t>(rng());
  TMemoryStream in(source), blocks;
  EncodeStream(&in, &blocks, code.get());
  // 0 … 11 errors in each whole word: corrected words, words beyond correction and clean ones.
  std::vector<uint8_t> noisy = blocks.Bytes();
  const size_t bits = 8 * noisy.size(), whole = bits / static_cast<size_t>(n);
  for (size_t j = 0; j < whole; ++j) {
    std::vector<size_t> positions(static_cast<size_t>(n));
    for (size_t b = 0; b < positions.size(); ++b) positions[b] = j * static_cast<size_t>(n) + b;
    std::shuffle(positions.begin(), positions.end(), rng);
    for (size_t e = 0; e < j % 12; ++e) noisy[positions[e] / 8] ^= static_cast<uint8_t>(1u << (positions[e] % 8));
  }
  // The loop also decodes the partial word at the end, its missing bits zero.
  std::vector<uint32_t> padded((bits + static_cast<size_t>(n) + 31) / 32, 0);
  std::memcpy(padded.data(), noisy.data(), noisy.size());
  TWord received(n), information(k);
  for (size_t j = 0; j * static_cast<size_t>(n) < bits; ++j) {
    GetBits(padded.data(), static_cast<int64_t>(j) * n, received.Data(), n);
    reference->Decode(received, information);
  }
  ASSERT_GT(reference->DecodeStats.BeyondWords, 0);
  ASSERT_GT(reference->DecodeStats.CorrectedWords, 0);
  TMemoryStream noisyIn(noisy), decoded;
  code->DecodeStats = {};
  EXPECT_TRUE(DecodeBlocks(noisyIn, decoded, *code));
  EXPECT_EQ(code->DecodeStats, reference->DecodeStats);
}

// The codec thread hands over the counts of its decoding run, and says whether the output is
// fully restored: not with a word beyond correction, not when the file was cut short.
TEST_F(BCHExTest, TheCodecThreadReportsTheCountsOfItsDecodingRun) {
  TBCHExCode code(nullptr);
  std::mt19937 rng(17);
  std::vector<uint8_t> source(1000);
  for (auto& b : source) b = static_cast<uint8_t>(rng());
  TMemoryStream in(source), encoded;
  EncodeFile(&in, &encoded, &code);
  const std::vector<uint8_t> clean = encoded.Bytes();
  const size_t words = (8 * source.size() + 4) / 5;
  const size_t blockStart = clean.size() - 4 * ((15 * words + 31) / 32);
  const auto flip = [&](std::vector<uint8_t>& bytes, size_t word, uint32_t error) {
    for (uint32_t b = 0; b < 15; ++b)
      if ((error >> b) & 1) {
        const size_t bit = 8 * blockStart + 15 * word + b;
        bytes[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
      }
  };
  struct Run {
    TDecodeStats Stats;
    bool Completed, NotFullyRestored;
    std::vector<uint8_t> Output;
  };
  const auto decode = [](const std::vector<uint8_t>& file) {
    TMemoryStream input(file), output;
    TCustomCodecThread thread(false);
    thread.SetInputStream(&input);
    thread.SetOutputStream(&output);
    thread.Start();
    thread.WaitFor();
    return Run{thread.Report.Stats, thread.Completed, thread.Report.NotFullyRestored(), output.Bytes()};
  };

  const Run whole = decode(clean);
  EXPECT_EQ(whole.Stats, TDecodeStats{});
  EXPECT_TRUE(whole.Completed);
  EXPECT_FALSE(whole.NotFullyRestored);
  EXPECT_EQ(whole.Output, source);

  // Words 3 and 700 with one and three errors are corrected; word 9 with four is beyond.
  std::vector<uint8_t> damaged = clean;
  flip(damaged, 3, 0x0100);
  flip(damaged, 700, 0x4802);
  const Run corrected = decode(damaged);
  EXPECT_EQ(corrected.Stats, (TDecodeStats{2, 4, 0}));
  EXPECT_FALSE(corrected.NotFullyRestored);
  EXPECT_EQ(corrected.Output, source);
  flip(damaged, 9, 0x000F);
  const Run beyond = decode(damaged);
  EXPECT_EQ(beyond.Stats, (TDecodeStats{2, 4, 1}));
  EXPECT_TRUE(beyond.Completed);
  EXPECT_TRUE(beyond.NotFullyRestored);

  // Cut on a word boundary (8 words fill 15 bytes), so no partial word is decoded.
  std::vector<uint8_t> cut(clean.begin(), clean.end() - 105);
  const Run truncated = decode(cut);
  EXPECT_EQ(truncated.Stats, TDecodeStats{});
  EXPECT_TRUE(truncated.Completed);
  EXPECT_TRUE(truncated.NotFullyRestored);
  EXPECT_EQ(truncated.Output.size(), source.size());
}
