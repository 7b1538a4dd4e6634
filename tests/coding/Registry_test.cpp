/*
 * Tests the bit-count and inner-product helpers for words, the global code registry and the shared
 * behaviour of TCode. The registry tests share one CodeList across the run, so each one ends with
 * the count it found. TCountingCode counts its Encode calls, which shows how often GetMinDistance
 * enumerates and when it uses a stored value. DebugCapture swaps the debug sink for the length of
 * a test so its lines can be compared.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "TestSupport.h"
#include "codes/BCH.h"
#include "coding/Registry.h"

namespace {

// k = 2; the non-zero information words 01, 10, 11 encode to words of weights 3, 5 and 4.
class TCountingCode : public TCode {
public:
  using TCode::TCode;
  TEST_CODE_CLASS(TCountingCode, "TCountingCode")
  static std::string GetName() { return "Counting"; }
  int GetInfoLength() override { return 2; }
  int GetCodeLength() override { return 8; }
  void Encode(const TWord& information, TWord& codeWord) override {
    // Lets the tests see that GetMinDistance encodes the three nonzero information words once, and
    // not at all when a distance is already stored.
    ++EncodeCalls;
    static const uint32_t words[4] = {0x00, 0x07, 0x1F, 0x0F};
    // The index is the two information bits of the first element, so the zero word maps to the
    // zero code word.
    codeWord.Data()[0] = words[information.Data()[0] & 3];
  }
  int EncodeCalls = 0;
};

// A second class that claims a registered name.
class TImpostor : public TCode {
public:
  using TCode::TCode;
  // This class name clashes with the real TBCHCode in the registry, so registering it must fail.
  TEST_CODE_CLASS(TImpostor, "TBCHCode")
  static std::string GetName() { return "Impostor"; }
};

class TFailingCode : public TCountingCode {
public:
  using TCountingCode::TCountingCode;
  void Encode(const TWord& information, TWord&) override {
    // Only information word 2 (binary 10) fails; any other word leaves codeWord untouched.
    if (information.Data()[0] == 2) throw EEncoder("refused");
  }
};

// Captures the debug output channel for the life of a test.
class DebugCapture {
public:
  // SetDebugSink returns the sink it replaces. Keeping it in FOld lets the destructor restore it,
  // so later tests print to the usual channel.
  DebugCapture() { FOld = SetDebugSink([this](const std::string& s) { Lines.push_back(s); }); }
  ~DebugCapture() { SetDebugSink(FOld); }
  std::vector<std::string> Lines;

private:
  TDebugSink FOld;
};

}  // namespace

TEST(WordTest, WeightsAndInnerProducts) {
  EXPECT_EQ(PopCount32(0), 0);
  EXPECT_EQ(PopCount32(0xFFFFFFFFu), 32);
  EXPECT_EQ(PopCount32(0x80000001u), 2);

  const uint8_t bytes[] = {0xFF, 0x03, 0xFF};
  // Only the given number of bits is counted. For 9 bits that is all of 0xFF plus bit 0 of 0x03,
  // giving 9; for 16 bits it is 8 plus 2, giving 10.
  EXPECT_EQ(ByteArrayWeight(bytes, 9), 9);
  EXPECT_EQ(ByteArrayWeight(bytes, 8), 8);
  EXPECT_EQ(ByteArrayWeight(bytes, 0), 0);
  EXPECT_EQ(ByteArrayWeight(bytes, 16), 10);

  TWord a(4), b(4), c(4), d(5);
  a.FromString("1011");
  b.FromString("1101");
  c.FromString("0001");
  // The product is the parity of the AND. 1011 & 1101 = 1001 has two ones, so it is 0; 1011 & 0001
  // has one, so it is 1.
  EXPECT_EQ(ScalarProduct(a, b), 0);
  EXPECT_EQ(ScalarProduct(a, c), 1);
  try {
    ScalarProduct(a, d);
    FAIL();
  } catch (const EWord& e) {
    EXPECT_EQ(e.Message(), "Не совпадает число бит в двух словах");
  }

  TWord wide(100);
  wide.FromString(std::string(100, '1'));
  EXPECT_EQ(wide.Weight(), 100);
  // The 100 common ones span several 32-bit elements, and 100 is even, so the parity is 0.
  EXPECT_EQ(ScalarProduct(wide, wide), 0);
}

// The bit-count instruction's version, where the processor has it, against the portable one and
// a bit loop, over lengths that end on either half of a 64-bit step.
TEST(WordTest, OnesOfXorByEitherVersion) {
  std::mt19937 random(5);
  for (int64_t count : {0, 1, 2, 7, 64, 333}) {
    std::vector<uint32_t> a(static_cast<size_t>(count)), b(a.size());
    int64_t expected = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      a[i] = static_cast<uint32_t>(random());
      // Every third pair is equal, so those elements add no ones to the expected count.
      b[i] = i % 3 == 0 ? a[i] : static_cast<uint32_t>(random());
      for (int bit = 0; bit < 32; ++bit) expected += ((a[i] ^ b[i]) >> bit) & 1;
    }
    EXPECT_EQ(CountOnesOfXor(a.data(), b.data(), count), expected) << count;
    EXPECT_EQ(CountOnesOfXorPortable(a.data(), b.data(), count), expected) << count;
  }
}

TEST(RegistryTest, HoldsTheCodesInStartOrder) {
  TCodeListViewer viewer;
  ASSERT_GE(viewer.Count(), 1);
  EXPECT_EQ(viewer.ClassNameAt(0), "TBCHCode");
  EXPECT_EQ(viewer.CodeNameAt(0), "БЧХ");
  EXPECT_EQ(viewer.IndexOfClassName("TBCHCode"), 0);
  // Class-name lookup is case-sensitive, and an empty name finds nothing.
  EXPECT_EQ(viewer.IndexOfClassName("tbchcode"), -1);
  EXPECT_EQ(viewer.IndexOfClassName(""), -1);
  try {
    viewer.ClassNameAt(viewer.Count());
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), Format("List index out of bounds (%d)", viewer.Count()));
  }
  EXPECT_THROW(viewer.CodeNameAt(-1), EListError);
  // Registration entered the ancestors too, so files can name any of them.
  EXPECT_NE(GetClass("TCode"), nullptr);
  EXPECT_NE(GetClass("TComponent"), nullptr);
  // The ancestors entered reach up to TComponent, but TPersistent is not entered.
  EXPECT_EQ(GetClass("TPersistent"), nullptr);
}

TEST(RegistryTest, RefusesDuplicatesAndImpostors) {
  const int count = CodeList->Count();
  // Registering a class that is already listed is silently ignored.
  RegisterCode(&TBCHCode::Class());
  EXPECT_EQ(CodeList->Count(), count);

  try {
    // A different class under a taken name throws, and lookups still return the original class.
    RegisterCode(&TImpostor::Class());
    FAIL();
  } catch (const EFilerError& e) {
    EXPECT_EQ(e.Message(), "A class named TBCHCode already exists");
  }
  EXPECT_EQ(CodeList->Count(), count);
  EXPECT_EQ(GetClass("TBCHCode"), &TBCHCode::Class());
  EXPECT_EQ(TCodeListViewer().IndexOfClassName("TBCHCode"), 0);

  // Unregistering a class that is not listed leaves the list unchanged.
  UnregisterCode(&TCountingCode::Class());  // never registered
  EXPECT_EQ(CodeList->Count(), count);
}

TEST(RegistryTest, NewClassesAreAppendedAndRemoved) {
  const int count = CodeList->Count();
  RegisterCode(&TCountingCode::Class());
  EXPECT_EQ(CodeList->Count(), count + 1);
  // The new class is appended, so its index is the old count.
  EXPECT_EQ(CodeList->CodeNameAt(count), "Counting");
  EXPECT_EQ(&FindClass("TCountingCode"), &TCountingCode::Class());
  UnregisterCode(&TCountingCode::Class());
  EXPECT_EQ(CodeList->Count(), count);
  EXPECT_EQ(GetClass("TCountingCode"), nullptr);
  // After removal, GetClass returns null while FindClass throws.
  EXPECT_THROW(FindClass("TCountingCode"), EClassNotFound);
}

TEST(CodeTest, MinDistanceEnumeratesOnceAndCaches) {
  DebugCapture debug;
  TCountingCode code(nullptr);
  EXPECT_EQ(code.GetMinDistance(), 3);
  EXPECT_EQ(code.EncodeCalls, 3);
  EXPECT_EQ(code.GetMinDistance(), 3);
  EXPECT_EQ(code.EncodeCalls, 3);
  EXPECT_EQ(debug.Lines, std::vector<std::string>{"11"});

  TCountingCode preset(nullptr);
  // A nonzero MinDistance counts as already known, so no word is encoded; 0 means not yet
  // computed.
  preset.MinDistance = 4;
  EXPECT_EQ(preset.GetMinDistance(), 4);
  EXPECT_EQ(preset.EncodeCalls, 0);
}

TEST(CodeTest, MinDistanceLetsOtherErrorsThroughUncached) {
  DebugCapture debug;
  TFailingCode code(nullptr);
  // Encoder errors pass straight out of GetMinDistance. MinDistance stays 0, so a later call
  // enumerates again.
  EXPECT_THROW(code.GetMinDistance(), EEncoder);
  EXPECT_EQ(code.MinDistance, 0);
  EXPECT_EQ(debug.Lines, std::vector<std::string>{"10"});
}

TEST(CodeTest, BaseOperations) {
  TCountingCode code(nullptr);
  EXPECT_EQ(code.GetFullName(), "Counting");
  EXPECT_EQ(code.GetDescription(), "");
  EXPECT_FALSE(code.IsConfigurable());
  EXPECT_FALSE(code.Configure(nullptr));
  TWord w(2);
  // The base Decode is abstract and throws when called.
  EXPECT_THROW(code.Decode(w, w), EAbstractError);
  EXPECT_EQ(TCode::GetName(), "Code Name Sample");
}

TEST(CodeTest, OwnerDestroysItsCodes) {
  auto* owner = new TComponent(nullptr);
  auto* code = TBCHCode::Class().CreateCode(owner);
  EXPECT_EQ(code->Owner(), owner);
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(code->Name(), "");
  delete owner;  // destroys the code too; the leak checker of sanitised builds would see otherwise
}
