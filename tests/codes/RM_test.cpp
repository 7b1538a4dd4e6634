#include "codes/RM.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "coding/Registry.h"
#include "platform/Streaming.h"
#include "platform/Streams.h"

namespace {

// Both forms of the code: the materialised tables and the transforms.
constexpr int64_t AlwaysTables = int64_t{1} << 40;
constexpr int64_t NeverTables = -1;

std::unique_ptr<TRMCode> MakeRM(int r, int m, int64_t budget = RMDefaultTableBudget) {
  auto code = std::make_unique<TRMCode>(nullptr);
  code->SetTableBudget(budget);
  code->SetM(m);
  code->SetR(r);
  return code;
}

int TValue(const TRMCode& code) { return ((1 << (code.GetM() - code.GetR())) - 1) / 2; }

// Stored properties of a code, in stream order, and what restoring them gives: the pair (r, m)
// or the error raised. One table for both layers: properties set by hand, and a whole stream.
struct RestoreCase {
  std::vector<std::pair<char, int8_t>> stored;
  int r, m;
  const char* error;
};
const RestoreCase RestoreCases[] = {
    {{{'R', 3}}, 3, 5, nullptr},
    {{{'M', 4}}, 2, 4, nullptr},
    {{{'M', 4}, {'R', 1}}, 1, 4, nullptr},
    {{{'M', 6}, {'R', 3}}, 3, 6, nullptr},
    {{}, 2, 5, nullptr},
    {{{'M', 2}}, 0, 0, "Неверное значение параметра M = 2"},
    {{{'R', 5}}, 0, 0, "Неверное значение параметра R = 5"},
    {{{'R', 9}}, 0, 0, "Неверное значение параметра R = 9"},
    {{{'M', 16}, {'R', 1}}, 0, 0, "Неверное значение параметра M = 16"},
    {{{'M', 40}, {'R', 3}}, 0, 0, "Неверное значение параметра M = 40"},
    {{{'M', 100}}, 0, 0, "Неверное значение параметра M = 100"},
    {{{'M', -3}}, 0, 0, "Неверное значение параметра M = -3"},
};

}  // namespace

TEST(RMCodeTest, NewCodeIsRM25) {
  TRMCode code(nullptr);
  EXPECT_EQ(code.GetCodeLength(), 32);
  EXPECT_EQ(code.GetInfoLength(), 16);
  EXPECT_EQ(code.GetMinDistance(), 8);
  EXPECT_EQ(code.GetFullName(), "Код Рида-Маллера (2, 5)");
  EXPECT_EQ(code.GetDescription(), "n = 32\r\nk = 16\r\nt = 3\r\nm = 5\r\nr = 2");
  EXPECT_EQ(TRMCode::GetName(), "Код Рида-Маллера");
  EXPECT_TRUE(code.IsConfigurable());
  EXPECT_EQ(code.PendingM, 0);
  EXPECT_EQ(code.PendingR, 0);
  // Registered second, after the fixed BCH code.
  TCodeListViewer viewer;
  EXPECT_EQ(viewer.ClassNameAt(1), "TRMCode");
  EXPECT_EQ(viewer.CodeNameAt(1), "Код Рида-Маллера");
  EXPECT_EQ(GetClass("TRMCode"), &TRMCode::Class());
}

TEST(RMCodeTest, PublishedPropertiesWithDefaults) {
  // The class's own, in declaration order; the component's Tag comes before them.
  std::vector<const TPropInfo*> props;
  for (const TPropInfo& p : TRMCode::Class().Properties) props.push_back(&p);
  ASSERT_EQ(props.size(), 2u);
  EXPECT_EQ(TRMCode::Class().AllProperties().back(), props[1]);
  EXPECT_EQ(props[0]->Name, "M");
  EXPECT_EQ(props[0]->Default, 5);
  EXPECT_EQ(props[1]->Name, "R");
  EXPECT_EQ(props[1]->Default, 2);
  TRMCode code(nullptr);
  props[0]->Set(code, 6);
  props[1]->Set(code, 3);
  EXPECT_EQ(props[0]->Get(code), 6);
  EXPECT_EQ(props[1]->Get(code), 3);
}

TEST(RMCodeTest, SizesAndDescriptions) {
  struct Case { int r, m, n, k, d, t, checkSums; };
  const Case cases[] = {{1, 2, 4, 3, 2, 0, 4},       {1, 3, 8, 4, 4, 1, 12},
                        {2, 4, 16, 11, 4, 1, 56},     {1, 5, 32, 6, 16, 7, 80},
                        {2, 5, 32, 16, 8, 3, 160},    {3, 5, 32, 26, 4, 1, 200},
                        {4, 5, 32, 31, 2, 0, 210},    {3, 8, 256, 93, 32, 15, 4608},
                        {5, 10, 1024, 638, 32, 15, 53504}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "RM(" << c.r << "," << c.m << ")");
    auto code = MakeRM(c.r, c.m, AlwaysTables);
    EXPECT_EQ(code->GetCodeLength(), c.n);
    EXPECT_EQ(code->GetInfoLength(), c.k);
    EXPECT_EQ(code->GetMinDistance(), c.d);
    EXPECT_EQ(code->GetDescription(), Format("n = %d\r\nk = %d\r\nt = %d\r\nm = %d\r\nr = %d", c.n, c.k, c.t, c.m, c.r));
    ASSERT_TRUE(code->HasTables());
    EXPECT_EQ(code->GeneratorRows.size(), static_cast<size_t>(c.k));
    EXPECT_TRUE(code->CheckSums[0].empty());
    size_t sums = 0;
    for (const auto& row : code->CheckSums) sums += row.size();
    EXPECT_EQ(sums, static_cast<size_t>(c.checkSums));
    EXPECT_EQ(code->LevelSizes.size(), static_cast<size_t>(c.r) + 1);
  }
}

TEST(RMCodeTest, SetterRefusalsNameThePropertyAndChangeNothing) {
  TRMCode code(nullptr);
  const TWord* rows = code.GeneratorRows[0].get();
  EXPECT_EQ(RaisedMessage([&] { code.SetM(1); }), "Неверное значение параметра M = 1");
  EXPECT_EQ(RaisedMessage([&] { code.SetR(0); }), "Неверное значение параметра R = 0");
  // A stored M beyond the largest code is refused before anything is allocated.
  EXPECT_EQ(RaisedMessage([&] { code.SetM(16); }), "Неверное значение параметра M = 16");
  EXPECT_EQ(RaisedMessage([&] { code.SetM(2000000000); }), "Неверное значение параметра M = 2000000000");
  EXPECT_EQ(code.PendingM, 0);
  EXPECT_EQ(code.PendingR, 0);
  EXPECT_EQ(code.GetFullName(), "Код Рида-Маллера (2, 5)");
  EXPECT_EQ(code.GeneratorRows[0].get(), rows);
}

TEST(RMCodeTest, PairProtocol) {
  TRMCode code(nullptr);
  code.SetM(4);
  EXPECT_EQ(RaisedMessage([&] { code.SetR(4); }), "Неверное значение параметра R = 4");
  EXPECT_EQ(code.PendingM, 4);
  EXPECT_EQ(code.GetCodeLength(), 32);
  code.SetR(3);
  EXPECT_EQ(code.GetCodeLength(), 16);
  EXPECT_EQ(code.GetInfoLength(), 15);
  EXPECT_EQ(code.GetFullName(), "Код Рида-Маллера (3, 4)");
  EXPECT_EQ(code.PendingM, 0);

  // R first: M must lie above it.
  code.SetR(5);
  EXPECT_EQ(RaisedMessage([&] { code.SetM(5); }), "Неверное значение параметра M = 5");
  EXPECT_EQ(code.PendingR, 5);
  code.SetM(7);
  EXPECT_EQ(code.GetFullName(), "Код Рида-Маллера (5, 7)");
  EXPECT_EQ(code.GetMinDistance(), 4);

  // One value alone waits; a later one replaces it.
  code.SetM(9);
  code.SetM(6);
  EXPECT_EQ(code.GetCodeLength(), 128);
  EXPECT_EQ(code.PendingM, 6);
  code.SetR(1);
  EXPECT_EQ(code.GetFullName(), "Код Рида-Маллера (1, 6)");

  // The active pair again rebuilds nothing and leaves nothing pending.
  const TWord* rows = code.GeneratorRows[0].get();
  code.SetM(6);
  code.SetR(1);
  EXPECT_EQ(code.GeneratorRows[0].get(), rows);
  EXPECT_EQ(code.PendingM, 0);
  EXPECT_EQ(code.PendingR, 0);
}

// The reader sets the stored properties in stream order, then tells the code it is loaded.
TEST(RMCodeTest, RestoringAppliesSingleStoredValueWhenLoaded) {
  for (const RestoreCase& c : RestoreCases) {
    SCOPED_TRACE(testing::Message() << "case RM(" << c.r << "," << c.m << ") " << (c.error ? c.error : ""));
    TRMCode code(nullptr);
    const std::string message = RaisedMessage([&] {
      for (const auto& [name, value] : c.stored) TRMCode::Class().FindProperty(std::string(1, name))->Set(code, value);
      code.Loaded();
    });
    if (c.error) {
      EXPECT_EQ(message, c.error);
      continue;
    }
    EXPECT_EQ(message, "(nothing raised)");
    EXPECT_EQ(code.GetR(), c.r);
    EXPECT_EQ(code.GetM(), c.m);
    EXPECT_EQ(code.GetCodeLength(), 1 << c.m);
    EXPECT_EQ(code.PendingM, 0);
    EXPECT_EQ(code.PendingR, 0);
  }
}

TEST(RMCodeTest, GeneratorRowsInOrder) {
  auto rm12 = MakeRM(1, 2, AlwaysTables);
  EXPECT_EQ(rm12->GeneratorRows[0]->ToString(), "1111");
  EXPECT_EQ(rm12->GeneratorRows[1]->ToString(), "1100");
  EXPECT_EQ(rm12->GeneratorRows[2]->ToString(), "1010");

  TRMCode code(nullptr);
  ASSERT_TRUE(code.HasTables());
  const std::string ones(32, '1');
  EXPECT_EQ(code.GeneratorRows[0]->ToString(), ones);
  EXPECT_EQ(code.GeneratorRows[1]->ToString(), std::string(16, '1') + std::string(16, '0'));
  std::string v3, v5, v45;
  for (int i = 0; i < 4; ++i) v3 += "11110000";
  for (int i = 0; i < 16; ++i) v5 += "10";
  for (int i = 0; i < 8; ++i) v45 += "1000";
  EXPECT_EQ(code.GeneratorRows[3]->ToString(), v3);
  EXPECT_EQ(code.GeneratorRows[5]->ToString(), v5);
  EXPECT_EQ(code.GeneratorRows[6]->ToString(), std::string(8, '1') + std::string(24, '0'));
  EXPECT_EQ(code.GeneratorRows[15]->ToString(), v45);
  // Degree 2 in lexicographic order: (1,2), (1,3), …, (4,5); row (2,4) is V2·V4.
  TWord v24(32);
  v24.Assign(*code.GeneratorRows[2]);
  for (int x = 0; x < 32; ++x) v24.SetBit(x, v24.GetBit(x) && code.GeneratorRows[4]->GetBit(x));
  EXPECT_TRUE(code.GeneratorRows[11]->IsEqual(v24));

  for (int64_t budget : {AlwaysTables, NeverTables}) {
    SCOPED_TRACE(budget);
    auto rm25 = MakeRM(2, 5, budget);
    TWord u(16), c(32);
    u.SetBit(0, true);
    rm25->Encode(u, c);
    EXPECT_EQ(c.ToString(), ones);
    u.FromString("0000000000000010");
    rm25->Encode(u, c);
    EXPECT_EQ(c.ToString(), std::string(16, '1') + std::string(16, '0'));
  }
}

TEST(RMCodeTest, NextCombinationIsLexicographic) {
  std::vector<int32_t> a{0, 5};
  std::vector<std::vector<int32_t>> seen;
  for (int i = 0; i < 10; ++i) {
    NextCombination(a, 5);
    seen.push_back(a);
  }
  EXPECT_EQ(seen.front(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(seen[4], (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(seen.back(), (std::vector<int32_t>{4, 5}));
  std::vector<int32_t> single{0};
  NextCombination(single, 3);
  EXPECT_EQ(single, (std::vector<int32_t>{1}));
}

TEST(RMCodeTest, RM12TiesGoToOne) {
  struct Case { const char* received; const char* decoded; };
  for (int64_t budget : {AlwaysTables, NeverTables}) {
    auto code = MakeRM(1, 2, budget);
    for (const Case c : {Case{"0001", "111"}, {"1111", "001"}, {"0011", "011"}}) {
      SCOPED_TRACE(testing::Message() << budget << " " << c.received);
      TWord y(4), u(3);
      y.FromString(c.received);
      code->Decode(y, u);
      EXPECT_EQ(u.ToString(), c.decoded);
    }
  }
}

// With at most t errors every vote has a strict majority. Decoding is the same for every code
// word plus a given error (the votes see the coefficients plus the check sums of the error),
// so all error patterns are tried where they are few, and random ones otherwise.
TEST(RMCodeTest, CorrectsUpToTErrors) {
  struct Case { int r, m; };
  std::mt19937 rng(1234);
  for (const Case c : {Case{2, 5}, {1, 5}, {2, 4}, {3, 5}, {1, 3}, {2, 8}}) {
    for (int64_t budget : {AlwaysTables, NeverTables}) {
      SCOPED_TRACE(testing::Message() << "RM(" << c.r << "," << c.m << ") budget " << budget);
      auto code = MakeRM(c.r, c.m, budget);
      const int n = code->GetCodeLength();
      const int t = TValue(*code);
      TWord u(code->GetInfoLength()), x(n), y(n), back(code->GetInfoLength());
      int failures = 0;
      auto check = [&] {
        code->Decode(y, back);
        if (!back.IsEqual(u) && ++failures < 5) ADD_FAILURE() << u.ToString() << " from " << y.ToString();
      };
      if (c.m <= 5) {
        // Every pattern of at most t errors: positions p[0] < … < p[e-1].
        for (int e = 0; e <= t; ++e) {
          std::vector<int> p(static_cast<size_t>(e));
          for (int i = 0; i < e; ++i) p[static_cast<size_t>(i)] = i;
          for (;;) {
            RandomBits(u, rng);
            code->Encode(u, x);
            y.Assign(x);
            for (int q : p) y.SetBit(q, !y.GetBit(q));
            check();
            int i = e - 1;
            while (i >= 0 && p[static_cast<size_t>(i)] == n - e + i) --i;
            if (i < 0) break;
            ++p[static_cast<size_t>(i)];
            for (int j = i + 1; j < e; ++j) p[static_cast<size_t>(j)] = p[static_cast<size_t>(j - 1)] + 1;
          }
        }
      } else {
        for (int trial = 0; trial < 3000; ++trial) {
          RandomBits(u, rng);
          code->Encode(u, x);
          y.Assign(x);
          FlipRandom(y, trial % 2 == 0 ? t : static_cast<int>(RandomBelow(rng, t + 1)), rng);
          check();
        }
      }
      EXPECT_EQ(failures, 0);
    }
  }
  // The all-zero word with errors at positions 0, 1 and 2.
  TRMCode code(nullptr);
  TWord y(32), u(16);
  y.FromString("00000000000000000000000000000111");
  code.Decode(y, u);
  EXPECT_EQ(u.Weight(), 0);
}

// The transform form must give the tables' words everywhere: code words, decodes within t,
// beyond t (ties included) and of arbitrary words.
TEST(RMCodeTest, TransformsMatchTables) {
  std::vector<std::pair<int, int>> pairs;
  for (int m = 2; m <= 8; ++m)
    for (int r = 1; r < m; ++r) pairs.emplace_back(r, m);
  for (auto p : {std::pair{1, 9}, {4, 9}, {8, 9}, {3, 10}, {8, 10}, {5, 11}, {1, 12}}) pairs.push_back(p);
  std::mt19937 rng(77);
  for (const auto& [r, m] : pairs) {
    SCOPED_TRACE(testing::Message() << "RM(" << r << "," << m << ")");
    auto tables = MakeRM(r, m, AlwaysTables);
    auto transforms = MakeRM(r, m, NeverTables);
    ASSERT_TRUE(tables->HasTables());
    ASSERT_FALSE(transforms->HasTables());
    const int n = tables->GetCodeLength();
    const int k = tables->GetInfoLength();
    const int t = TValue(*tables);
    TWord u(k), x1(n), x2(n), y(n), u1(k), u2(k);
    const int trials = m <= 8 ? 200 : 40;
    int mismatches = 0;
    for (int trial = 0; trial < trials && mismatches < 3; ++trial) {
      RandomBits(u, rng);
      tables->Encode(u, x1);
      transforms->Encode(u, x2);
      if (!x1.IsEqual(x2)) ++mismatches, ADD_FAILURE() << "encode " << u.ToString();
      y.Assign(x1);
      const int errors = trial % 4 == 0 ? t : trial % 4 == 1 ? static_cast<int>(RandomBelow(rng, t + 1))
                       : trial % 4 == 2 ? t + 1 + static_cast<int>(RandomBelow(rng, n / 2)) : -1;
      if (errors < 0)
        RandomBits(y, rng);
      else
        FlipRandom(y, std::min(errors, n), rng);
      tables->Decode(y, u1);
      transforms->Decode(y, u2);
      if (!u1.IsEqual(u2)) ++mismatches, ADD_FAILURE() << "decode " << y.ToString();
      if (errors >= 0 && errors <= t) {
        EXPECT_TRUE(u1.IsEqual(u));
      }
    }
  }
}

TEST(RMCodeTest, WordSizeErrorsAreTheSameInBothForms) {
  for (int64_t budget : {AlwaysTables, NeverTables}) {
    SCOPED_TRACE(budget);
    auto code = MakeRM(2, 5, budget);
    TWord y(33), u(16), shortU(15), longU(20), x(32), shortX(31);
    try {
      code->Decode(y, u);
      ADD_FAILURE() << "decoded a 33-bit word";
    } catch (const EWord& e) {
      EXPECT_EQ(e.Message(), "Не совпадает число бит в двух словах");
    }
    TWord good(32);
    try {
      code->Decode(good, shortU);
      ADD_FAILURE() << "wrote into a 15-bit word";
    } catch (const EBits& e) {
      EXPECT_EQ(e.Message(), "Индекс 15 выходит за допустимые пределы");
    }
    EXPECT_EQ(shortU.Weight(), 0);
    // Bits beyond k are left alone.
    longU.FromString("11110000000000000000");
    code->Decode(good, longU);
    EXPECT_EQ(longU.ToString(), "11110000000000000000");
    EXPECT_THROW(code->Encode(shortU, x), EBits);
    EXPECT_THROW(code->Encode(u, shortX), EWord);
  }
}

// The largest pairs build without tables and still code correctly.
TEST(RMCodeTest, LargestCodesRoundTrip) {
  struct Case { int r, m; };
  std::mt19937 rng(5);
  for (const Case c : {Case{7, 15}, {14, 15}, {1, 15}, {6, 13}}) {
    SCOPED_TRACE(testing::Message() << "RM(" << c.r << "," << c.m << ")");
    auto code = MakeRM(c.r, c.m);
    EXPECT_FALSE(code->HasTables());
    TWord u(code->GetInfoLength()), x(code->GetCodeLength()), back(code->GetInfoLength());
    for (int trial = 0; trial < 2; ++trial) {
      RandomBits(u, rng);
      code->Encode(u, x);
      FlipRandom(x, TValue(*code), rng);
      code->Decode(x, back);
      EXPECT_TRUE(back.IsEqual(u));
    }
  }
}

namespace {

// A component stream of TRMCode holding the given 8-bit integer properties in this order.
std::vector<uint8_t> RMStream(const std::vector<std::pair<char, int8_t>>& stored) {
  std::vector<uint8_t> bytes{'T', 'P', 'F', '0', 7, 'T', 'R', 'M', 'C', 'o', 'd', 'e', 0};
  for (const auto& [name, value] : stored) {
    bytes.insert(bytes.end(), {1, static_cast<uint8_t>(name), 0x02, static_cast<uint8_t>(value)});
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

std::unique_ptr<TRMCode> ReadRM(const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes);
  auto component = ReadComponentFromStream(stream);
  EXPECT_EQ(stream.Position(), static_cast<int64_t>(bytes.size()));
  return std::unique_ptr<TRMCode>(dynamic_cast<TRMCode*>(component.release()));
}

}  // namespace

TEST(RMCodeStreamTest, WritesNonDefaultParametersOnly) {
  struct Case { int r, m; std::vector<std::pair<char, int8_t>> stored; };
  const Case cases[] = {{3, 6, {{'M', 6}, {'R', 3}}}, {2, 5, {}}, {1, 5, {{'R', 1}}}, {2, 15, {{'M', 15}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "RM(" << c.r << "," << c.m << ")");
    auto code = MakeRM(c.r, c.m);
    TMemoryStream stream;
    WriteComponentToStream(stream, *code);
    EXPECT_EQ(stream.Bytes(), RMStream(c.stored));
    stream.SetPosition(0);
    auto back = ReadRM(stream.Bytes());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetR(), c.r);
    EXPECT_EQ(back->GetM(), c.m);
    EXPECT_EQ(back->GetInfoLength(), code->GetInfoLength());
  }
  // The example of the file format, byte for byte: 23 bytes.
  const std::vector<uint8_t> rm36{0x54, 0x50, 0x46, 0x30, 0x07, 0x54, 0x52, 0x4D, 0x43, 0x6F, 0x64, 0x65,
                                  0x00, 0x01, 0x4D, 0x02, 0x06, 0x01, 0x52, 0x02, 0x03, 0x00, 0x00};
  EXPECT_EQ(RMStream({{'M', 6}, {'R', 3}}), rm36);
}

TEST(RMCodeStreamTest, RestoresFromStoredProperties) {
  for (const RestoreCase& c : RestoreCases) {
    SCOPED_TRACE(testing::Message() << "RM(" << c.r << "," << c.m << ") " << (c.error ? c.error : ""));
    if (c.error) {
      TMemoryStream stream(RMStream(c.stored));
      EXPECT_EQ(RaisedMessage([&] { ReadComponentFromStream(stream); }), c.error);
      continue;
    }
    auto code = ReadRM(RMStream(c.stored));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->GetR(), c.r);
    EXPECT_EQ(code->GetM(), c.m);
    EXPECT_EQ(code->GetCodeLength(), 1 << c.m);
  }
}

namespace {

// Sets the instructions the run decoders may use for the life of the object.
class TInstructionsScope {
public:
  explicit TInstructionsScope(int level) : FSaved(RMInstructions) { RMInstructions = level; }
  ~TInstructionsScope() { RMInstructions = FSaved; }

private:
  int FSaved;
};

// Received words of every kind: code words with 0 … t errors, with more (up to n/2, where
// votes tie), and random words.
std::vector<uint32_t> ReceivedRun(TRMCode& code, int32_t count, std::mt19937& rng) {
  const int32_t n = code.GetCodeLength(), k = code.GetInfoLength(), t = TValue(code);
  std::vector<uint32_t> run(static_cast<size_t>((int64_t{count} * n + 31) / 32));
  TWord u(k), x(n);
  for (int32_t j = 0; j < count; ++j) {
    RandomBits(u, rng);
    code.Encode(u, x);
    switch (j % 4) {
      case 0: FlipRandom(x, static_cast<int>(rng() % static_cast<unsigned>(t + 1)), rng); break;
      case 1: FlipRandom(x, t + 1 + static_cast<int>(rng() % static_cast<unsigned>(n / 2 - t)), rng); break;
      case 2: RandomBits(x, rng); break;
      default: FlipRandom(x, n / 2 - static_cast<int>(rng() % 2), rng); break;
    }
    PutBits(x.Data(), n, run.data(), int64_t{j} * n);
  }
  return run;
}

struct TDecoded {
  std::vector<uint32_t> Bits;
  TDecodeStats Stats;
};

TDecoded DecodeRunWith(TRMCode& code, const std::vector<uint32_t>& run, int32_t count, bool literal) {
  TDecoded result;
  result.Bits.assign(static_cast<size_t>((int64_t{count} * code.GetInfoLength() + 31) / 32), 0xDEADBEEF);
  code.DecodeStats = {};
  if (literal)
    code.TCode::DecodeRun(run.data(), result.Bits.data(), count);
  else
    code.DecodeRun(run.data(), result.Bits.data(), count);
  result.Stats = code.DecodeStats;
  return result;
}

}  // namespace

// The run decoders (sliced 64, 128 or 256 words at a time, or word by word from 64-bit folds,
// in each version the processor allows) give the bits and counts of Decode word by word.
TEST(RMCodeTest, RunsDecodeAsDecodeDoesInEveryVersion) {
  std::vector<std::tuple<int, int, int64_t>> codes;
  for (int m = 2; m <= 8; ++m)
    for (int r = 1; r < m; ++r)
      for (const int64_t budget : {RMDefaultTableBudget, AlwaysTables, NeverTables}) codes.emplace_back(r, m, budget);
  for (const auto& [r, m] : {std::pair{1, 9}, {4, 9}, {5, 10}, {3, 12}, {6, 12}, {2, 13}, {7, 15}, {13, 14}})
    codes.emplace_back(r, m, RMDefaultTableBudget);
  std::mt19937 rng(15);
  for (const auto& [r, m, budget] : codes) {
    auto code = MakeRM(r, m, budget);
    const std::vector<int32_t> counts = m <= 10 ? std::vector<int32_t>{1, 65, 300} : std::vector<int32_t>{3, 70};
    for (const int32_t count : counts) {
      const std::vector<uint32_t> run = ReceivedRun(*code, count, rng);
      const TDecoded literal = DecodeRunWith(*code, run, count, true);
      for (int level = 0; level <= 3; ++level) {
        SCOPED_TRACE(testing::Message() << "RM(" << r << "," << m << ") budget " << budget << ", " << count
                                        << " words, instructions " << level);
        const TInstructionsScope scope(level);
        const TDecoded fast = DecodeRunWith(*code, run, count, false);
        ASSERT_EQ(fast.Bits, literal.Bits);
        ASSERT_EQ(fast.Stats, literal.Stats);
      }
      if (count > 1 && m <= 8) {
        EXPECT_GT(literal.Stats.BeyondWords, 0);
      }
    }
  }
}

// Long codes decode runs word by word from folds of 64-bit words, with a fold and a count for
// each table size and each bit: these codes take their check sums from tables of the whole
// word down to two positions. Each word is a random code word with 0, t, t + 1 or many errors,
// a random word, or one whose vote on the last row ties: half of that row's ones added.
TEST(RMCodeTest, LongCodeRunsDecodeAsDecodeDoesInEveryVersion) {
  std::mt19937 rng(21);
  for (const auto& [r, m] : {std::pair{1, 13}, {6, 13}, {12, 13}, {4, 14}, {13, 14}, {1, 15}, {9, 15}, {14, 15}}) {
    auto code = MakeRM(r, m);
    const int32_t n = code->GetCodeLength(), k = code->GetInfoLength(), t = TValue(*code);
    constexpr int RandomWord = -1, TiedRow = -2;
    const std::vector<int> kinds = {0, t, t + 1, n / 4, n / 2, RandomWord, TiedRow};
    const auto count = static_cast<int32_t>(kinds.size());
    // Each check sum of the last row holds exactly one of the row's positions.
    TWord lastRow(n), half(n), u(k), x(n);
    u.Clear();
    u.SetBit(k - 1, true);
    code->Encode(u, lastRow);
    half.Clear();
    for (int32_t i = 0, kept = 0; i < n && kept < lastRow.Weight() / 2; ++i)
      if (lastRow.GetBit(i)) half.SetBit(i, true), ++kept;
    std::vector<uint32_t> run(static_cast<size_t>((int64_t{count} * n + 31) / 32));
    for (int32_t j = 0; j < count; ++j) {
      RandomBits(u, rng);
      code->Encode(u, x);
      const int kind = kinds[static_cast<size_t>(j)];
      if (kind == RandomWord)
        RandomBits(x, rng);
      else if (kind == TiedRow)
        x.XorWith(half);
      else
        FlipRandom(x, kind, rng);
      PutBits(x.Data(), n, run.data(), int64_t{j} * n);
    }
    const TDecoded literal = DecodeRunWith(*code, run, count, true);
    SCOPED_TRACE(testing::Message() << "RM(" << r << "," << m << ")");
    // The word with t errors is corrected; the tied one is beyond correction.
    EXPECT_GE(literal.Stats.CorrectedWords, t > 0 ? 1 : 0);
    EXPECT_GE(literal.Stats.BeyondWords, 1);
    for (int level = 0; level <= 3; ++level) {
      SCOPED_TRACE(testing::Message() << "instructions " << level);
      const TInstructionsScope scope(level);
      const TDecoded fast = DecodeRunWith(*code, run, count, false);
      EXPECT_EQ(fast.Bits, literal.Bits);
      EXPECT_EQ(fast.Stats, literal.Stats);
    }
  }
}

// Up to t errors a word is corrected and its errors counted, never beyond; a tied vote makes
// it beyond correction. Word and run decoders count alike.
TEST(RMCodeTest, CountsCorrectedWordsBitsAndTies) {
  std::mt19937 rng(17);
  for (const auto& [r, m] : {std::pair{1, 3}, {2, 5}, {1, 5}, {3, 5}, {2, 6}, {3, 8}, {5, 10}, {2, 13}, {7, 15}}) {
    auto code = MakeRM(r, m);
    const int32_t n = code->GetCodeLength(), k = code->GetInfoLength(), t = TValue(*code);
    const int32_t count = m <= 10 ? 200 : 6;
    std::vector<uint32_t> run(static_cast<size_t>((int64_t{count} * n + 31) / 32)),
        info(static_cast<size_t>((int64_t{count} * k + 31) / 32));
    TWord u(k), x(n);
    int64_t words = 0, bits = 0;
    for (int32_t j = 0; j < count; ++j) {
      RandomBits(u, rng);
      code->Encode(u, x);
      const int errors = j % 3 == 0 ? t : static_cast<int>(rng() % static_cast<unsigned>(t + 1));
      FlipRandom(x, errors, rng);
      words += errors > 0;
      bits += errors;
      PutBits(x.Data(), n, run.data(), int64_t{j} * n);
      PutBits(u.Data(), k, info.data(), int64_t{j} * k);
    }
    for (const bool literal : {true, false}) {
      SCOPED_TRACE(testing::Message() << "RM(" << r << "," << m << ")" << (literal ? " word by word" : " run"));
      const TDecoded decoded = DecodeRunWith(*code, run, count, literal);
      EXPECT_EQ(decoded.Bits, info);
      EXPECT_EQ(decoded.Stats, (TDecodeStats{words, bits, 0}));
    }
  }

  // RM(1, 2): 0001 lies as near to 0000 as to 0011, 0101 and 1111; its votes tie.
  auto rm12 = MakeRM(1, 2);
  TWord y(4), u(3);
  y.FromString("0001");
  rm12->Decode(y, u);
  EXPECT_EQ(rm12->DecodeStats, (TDecodeStats{0, 0, 1}));
  // RM(2, 5): half of a code word of weight 8 is as near to it as to zero.
  auto rm25 = MakeRM(2, 5);
  TWord v(16), c(32);
  v.SetBit(15, true);  // the row V4·V5: ones at 8 positions
  rm25->Encode(v, c);
  ASSERT_EQ(c.Weight(), 8);
  for (int32_t x = 0, kept = 0; x < 32; ++x)
    if (c.GetBit(x) && ++kept > 4) c.SetBit(x, false);
  std::vector<uint32_t> one(1, c.Data()[0]), decoded(1);
  for (const bool literal : {true, false}) {
    rm25->DecodeStats = {};
    if (literal)
      rm25->TCode::DecodeRun(one.data(), decoded.data(), 1);
    else
      rm25->DecodeRun(one.data(), decoded.data(), 1);
    EXPECT_EQ(rm25->DecodeStats, (TDecodeStats{0, 0, 1}));
  }
}
