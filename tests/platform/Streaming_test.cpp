/*
 * Tests component streaming: a writer turns a registered component into the binary form that opens
 * with "TPF0", and a reader rebuilds it. Two test classes describe integer properties with
 * defaults through a static TClassInfo, and one adds a defined property through
 * DefineExtraProperties. The fixture registers them before each test and unregisters them after,
 * checking that no TMRTest is left alive. The cases pin the exact bytes for properties, integers
 * and texts, the skipping of unknown values, and the errors from bad, oversized or truncated
 * streams.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Streaming.h"

#include "ByteUtils.h"

namespace {

// Records the size of every write it is given.
class TRecordingStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  // Logs each count before passing it on, so a test can see how the writer splits its output into
  // stream calls.
  int64_t Write(const void* buffer, int64_t count) override {
    Writes.push_back(count);
    return TMemoryStream::Write(buffer, count);
  }
  std::vector<int64_t> Writes;
};

// Two integer properties with defaults, in the manner of a code's parameters; the setter of M
// refuses values below 2.
class TMRTest : public TComponent {
public:
  // Alive counts live instances, TExtraTest included; tests use it to show a failed read leaves no
  // object behind.
  explicit TMRTest(TComponent* owner) : TComponent(owner) { ++Alive; }
  ~TMRTest() override { --Alive; }
  static const TClassInfo& Class() {
    // Name, parent info, factory, then properties as name, getter, setter and default; the
    // defaults 5 and 2 equal the members' initial values, so a fresh object writes no properties.
    static const TClassInfo info{
        "TMRTest",
        &TComponent::Class(),
        [](TComponent* owner) -> TComponent* { return new TMRTest(owner); },
        {{"M", [](const TComponent& c) { return static_cast<const TMRTest&>(c).M; },
          [](TComponent& c, int32_t v) {
            // A throw here is how a bad stream value reaches the reader's caller, checked with M =
            // 1 in the bad-streams test.
            if (v < 2) throw EFilerError("M refused");
            static_cast<TMRTest&>(c).M = v;
          },
          5},
         {"R", [](const TComponent& c) { return static_cast<const TMRTest&>(c).R; },
          [](TComponent& c, int32_t v) { static_cast<TMRTest&>(c).R = v; }, 2}}};
    return info;
  }
  const TClassInfo& ClassType() const override { return Class(); }
  void Loaded() override { ++LoadedCalls; }

  int32_t M = 5, R = 2;
  int LoadedCalls = 0;
  static inline int Alive = 0;
};

// Adds a property without default and a defined property "Note" (a text and a 64-bit number),
// written only when the text is not empty.
class TExtraTest : public TMRTest {
public:
  using TMRTest::TMRTest;
  static const TClassInfo& Class() {
    // Level's default is std::nullopt, so it is written even at 0, as the bytes 5, "Level", 2, 0
    // show.
    static const TClassInfo info{
        "TExtraTest",
        &TMRTest::Class(),
        [](TComponent* owner) -> TComponent* { return new TExtraTest(owner); },
        {{"Level", [](const TComponent& c) { return static_cast<const TExtraTest&>(c).Level; },
          [](TComponent& c, int32_t v) { static_cast<TExtraTest&>(c).Level = v; }, std::nullopt}}};
    return info;
  }
  const TClassInfo& ClassType() const override { return Class(); }
  void DefineExtraProperties(TFiler& filer) override {
    TMRTest::DefineExtraProperties(filer);
    // Reader and writer must take the same fields in the same order, text then 64-bit number; the
    // last argument, true only for a non-empty Note, decides whether Note is written at all.
    filer.DefineProperty(
        "Note",
        [this](TReader& r) {
          Note = r.ReadString();
          Big = r.ReadInt64();
        },
        [this](TWriter& w) {
          w.WriteString(Note);
          w.WriteInt64(Big);
        },
        !Note.empty());
  }

  int32_t Level = 0;
  std::string Note;
  int64_t Big = 0;
};

class TAbstractTest : public TComponent {
public:
  using TComponent::TComponent;
  static const TClassInfo& Class() {
    // The empty factory makes the class abstract, so the reader refuses to create it.
    static const TClassInfo info{"TAbstractTest", &TComponent::Class(), {}, {}};
    return info;
  }
};

class StreamingTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterClass(TExtraTest::Class());  // enters TMRTest too
    RegisterClass(TAbstractTest::Class());
  }
  void TearDown() override {
    UnRegisterClass(TExtraTest::Class());
    UnRegisterClass(TMRTest::Class());
    UnRegisterClass(TAbstractTest::Class());
    // Reads that threw midway must also have destroyed their half-made object.
    EXPECT_EQ(TMRTest::Alive, 0);
  }

  static Bytes Write(TComponent& c) {
    TMemoryStream s;
    WriteComponentToStream(s, c);
    return s.Bytes();
  }
  template <class T>
  static std::unique_ptr<T> Read(const Bytes& bytes) {
    TMemoryStream s(bytes);
    std::unique_ptr<TComponent> c = ReadComponentFromStream(s);
    EXPECT_EQ(s.Position(), static_cast<int64_t>(bytes.size()));
    return std::unique_ptr<T>(dynamic_cast<T*>(c.release()));
  }
  // The message of the exception of type E that reading the bytes raises.
  template <class E>
  static std::string ReadError(const Bytes& bytes) {
    TMemoryStream s(bytes);
    try {
      ReadComponentFromStream(s);
    } catch (const E& e) {
      return e.Message();
    }
    // Returned when nothing was thrown, so the comparison fails visibly; an exception of another
    // type passes through and fails the test.
    return "<no error>";
  }
};

// The 13 bytes that open a TMRTest: the signature, the class name after its length 7, and a zero
// byte before the property list.
const Bytes Header = Concat({Text("TPF0"), {7}, Text("TMRTest"), {0}});

}  // namespace

TEST_F(StreamingTest, DefaultsAreNotWrittenAndOtherValuesAreInDeclarationOrder) {
  TMRTest c(nullptr);
  // The first zero ends the empty property list, the second ends the component, where no children
  // may stand.
  EXPECT_EQ(Write(c), Concat({Header, {0, 0}}));  // 15 bytes

  c.M = 6;
  c.R = 3;
  // Each property is its name after a length byte, the value type 2 for a one-byte integer, then
  // the value: 1, 'M', 2, 6.
  const Bytes expected = Concat({Header, {1, 'M', 2, 6, 1, 'R', 2, 3, 0, 0}});
  ASSERT_EQ(expected.size(), 23u);
  EXPECT_EQ(Write(c), expected);

  const auto back = Read<TMRTest>(expected);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->M, 6);
  EXPECT_EQ(back->R, 3);
  EXPECT_EQ(back->LoadedCalls, 1);
  EXPECT_EQ(back->Owner(), nullptr);

  const auto defaults = Read<TMRTest>(Concat({Header, {0, 0}}));
  EXPECT_EQ(defaults->M, 5);
  EXPECT_EQ(defaults->R, 2);
}

TEST_F(StreamingTest, IntegersTakeTheShortestForm) {
  struct Case {
    int64_t value;
    Bytes bytes;
  };
  // Type 2 holds one byte, 3 two, 4 four and 0x13 eight, little-endian and signed; 300 is 0x012C,
  // too big for a byte, so 3, 0x2C, 0x01, while 40000 passes 32767 and needs four.
  const std::vector<Case> cases = {
      {300, {0x03, 0x2C, 0x01}},
      {-200, {0x03, 0x38, 0xFF}},
      {40000, {0x04, 0x40, 0x9C, 0x00, 0x00}},
      {127, {0x02, 0x7F}},
      {-128, {0x02, 0x80}},
      {128, {0x03, 0x80, 0x00}},
      {-32768, {0x03, 0x00, 0x80}},
      {32768, {0x04, 0x00, 0x80, 0x00, 0x00}},
      {INT32_MIN, {0x04, 0x00, 0x00, 0x00, 0x80}},
      {int64_t{1} << 32, {0x13, 0, 0, 0, 0, 1, 0, 0, 0}},
      {int64_t{INT32_MIN} - 1, {0x13, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TMemoryStream s;
    {
      TWriter w(s);
      // Values that fit 32 bits go through WriteInteger, the rest through WriteInt64, yet
      // ReadInt64 reads back every form.
      if (c.value >= INT32_MIN && c.value <= INT32_MAX)
        w.WriteInteger(static_cast<int32_t>(c.value));
      else
        w.WriteInt64(c.value);
      w.FlushBuffer();
    }
    EXPECT_EQ(s.Bytes(), c.bytes);
    s.SetPosition(0);
    TReader r(s);
    EXPECT_EQ(r.ReadInt64(), c.value);
  }
}

TEST_F(StreamingTest, TextsChooseTheirForm) {
  struct Case {
    std::string text;
    Bytes head;  // value type and length
  };
  // Type 6 holds up to 255 bytes after one length byte, 0x0C a longer text after four length
  // bytes, and 0x14 any text with non-ASCII bytes; 306 UTF-8 bytes give 0x32, 0x01.
  const std::vector<Case> cases = {
      {"", {0x06, 0}},
      {"abc", {0x06, 3}},
      {std::string(255, 'x'), {0x06, 255}},
      {std::string(256, 'x'), {0x0C, 0x00, 0x01, 0x00, 0x00}},
      {"Ж", {0x14, 2, 0, 0, 0}},  // UTF-8 bytes are counted
      {"код" + std::string(300, '1'), {0x14, 0x32, 0x01, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 10));
    TMemoryStream s;
    TWriter w(s);
    w.WriteString(c.text);
    w.FlushBuffer();
    EXPECT_EQ(s.Bytes(), Concat({c.head, Text(c.text)}));
    s.SetPosition(0);
    TReader r(s);
    EXPECT_EQ(r.ReadString(), c.text);
  }
  // A wide text (UTF-16, as foreign writers store it) reads as UTF-8.
  TMemoryStream wide(Bytes{0x12, 3, 0, 0, 0, 0x16, 0x04, 'a', 0, 0x3D, 0xD8});
  TReader r(wide);
  EXPECT_EQ(r.ReadString(), "Жa\xEF\xBF\xBD");  // the lone surrogate becomes U+FFFD
}

TEST_F(StreamingTest, DefinedPropertiesFollowPublishedOnesAndRoundTrip) {
  TExtraTest c(nullptr);
  c.R = 4;
  // M keeps its default and is left out, and the empty Note is not written.
  EXPECT_EQ(Write(c), Concat({{'T', 'P', 'F', '0', 10}, Text("TExtraTest"), {0},
                              {1, 'R', 2, 4, 5}, Text("Level"), {2, 0}, {0, 0}}));
  c.Note = "note";
  c.Big = -5'000'000'000;
  c.Level = 1000;
  const Bytes bytes = Write(c);
  const auto back = Read<TExtraTest>(bytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->R, 4);
  EXPECT_EQ(back->Level, 1000);
  EXPECT_EQ(back->Note, "note");
  EXPECT_EQ(back->Big, -5'000'000'000);
  EXPECT_EQ(back->LoadedCalls, 1);
}

// The writer hands the stream whole 4,096-byte buffers and the rest at the end; the reader,
// though it reads ahead, leaves the stream right after the component.
TEST_F(StreamingTest, LongComponentsAreBufferedAndTheReaderStopsAtTheirEnd) {
  TExtraTest c(nullptr);
  c.Note = std::string(9000, 'n');
  TRecordingStream s;
  WriteComponentToStream(s, c);
  const int64_t length = s.Size();
  ASSERT_GT(length, 8192);
  EXPECT_EQ(s.Writes, (std::vector<int64_t>{4096, 4096, length - 8192}));

  const Bytes tail = {0xDE, 0xAD, 0xBE, 0xEF};
  s.Write(tail.data(), 4);
  // Offsets 0 and 8 show the reader stops relative to where it began, leaving the four tail bytes
  // unread.
  for (int64_t start : {int64_t{0}, int64_t{8}}) {
    TMemoryStream in;
    const Bytes padding(static_cast<size_t>(start), 0x55);
    in.Write(padding.data(), start);
    in.Write(s.Bytes().data(), static_cast<int64_t>(s.Bytes().size()));
    in.SetPosition(start);
    const auto back = ReadComponentFromStream(in);
    EXPECT_EQ(static_cast<TExtraTest&>(*back).Note, c.Note);
    EXPECT_EQ(in.Position(), start + length);
  }
}

TEST_F(StreamingTest, BadStreamsGiveTheReaderErrors) {
  EXPECT_EQ(ReadError<EReadError>(Text("TPF1")), "Invalid stream format");
  EXPECT_EQ(ReadError<EReadError>({}), "Stream read error");
  EXPECT_EQ(ReadError<EClassNotFound>(Concat({Text("TPF0"), {7}, Text("TNoSuch"), {0, 0, 0}})),
            "Class TNoSuch not found");
  EXPECT_EQ(ReadError<EReadError>(Concat({Header, {3}, Text("Foo"), {2, 1, 0, 0}})),
            "Property Foo does not exist");
  // An integer property takes only the three integer forms.
  EXPECT_EQ(ReadError<EReadError>(Concat({Header, {1, 'M', 6, 1, '7', 0, 0}})),
            "Invalid property value");
  // The eight-byte form is refused for a 32-bit property even though its value, 7, would fit.
  EXPECT_EQ(ReadError<EReadError>(Concat({Header, {1, 'M', 0x13, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}})),
            "Invalid property value");
  // A setter's refusal reaches the caller; the half-made object is gone (checked in TearDown).
  EXPECT_EQ(ReadError<EFilerError>(Concat({Header, {1, 'M', 2, 1, 0, 0}})), "M refused");
  EXPECT_EQ(ReadError<EReadError>(Concat({Text("TPF0"), {13}, Text("TAbstractTest"), {0, 0, 0}})),
            "Cannot create an instance of abstract class TAbstractTest");
  // No class streams children.
  EXPECT_EQ(ReadError<EReadError>(Concat({Header, {0}, Header, {0, 0, 0}})), "Invalid stream format");
}

TEST_F(StreamingTest, UnknownPropertiesAreSkippedBeforeTheErrorWhateverTheirType) {
  // Each entry is a whole value of one type: a set is names until an empty one, a list holds
  // values until a zero byte, binary data starts with a four-byte length.
  const std::vector<Bytes> values = {
      {0x05, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},        // extended
      {0x07, 2, 'i', 'd'},                          // identifier
      {0x0B, 1, 'a', 1, 'b', 0},                    // set
      {0x01, 0x02, 1, 0x01, 0x09, 0, 0},            // nested lists
      {0x0E, 0x02, 3, 0x01, 1, 'X', 0x02, 1, 0, 0},  // collection
      {0x0A, 2, 0, 0, 0, 0xAB, 0xCD},               // binary
      {0x12, 1, 0, 0, 0, 'a', 0},                   // wide text
  };
  for (const Bytes& v : values) {
    SCOPED_TRACE(static_cast<int>(v[0]));
    const Bytes bytes = Concat({Header, {3}, Text("Foo"), v, {0, 0}});
    EXPECT_EQ(ReadError<EReadError>(bytes), "Property Foo does not exist");
    // The value is skipped exactly: what follows it is the end of the property list.
    TMemoryStream s(bytes);
    TReader skipper(s);
    // Adding 4 passes the length byte 3 and "Foo", leaving the stream at the value's type byte.
    s.SetPosition(static_cast<int64_t>(Header.size() + 4));
    skipper.SkipValue();
    EXPECT_TRUE(skipper.EndOfList());
  }
  // Values nested without end are refused rather than followed.
  EXPECT_EQ(ReadError<EReadError>(Concat({Header, {3}, Text("Foo"), Bytes(100000, 0x01)})),
            "Invalid stream format");
  // 0xFE is no type the reader knows, so it cannot be skipped.
  EXPECT_EQ(ReadError<EReadError>(Concat({Header, {3}, Text("Foo"), {0xFE}})), "Invalid property value");
}

// Lengths read from the stream are checked against what it still holds before anything is
// allocated for them.
TEST_F(StreamingTest, DeclaredLengthsBeyondTheStreamFail) {
  const Bytes note = Concat({{4}, Text("Note")});
  const Bytes named = Concat({Text("TPF0"), {10}, Text("TExtraTest"), {0}, note});
  // Through the defined property Note, each length-prefixed text type declares either 0xFFFFFFFF
  // or 4 with only three bytes left, and both must fail as a read error.
  for (const uint8_t type : std::initializer_list<uint8_t>{0x0C, 0x14, 0x12}) {
    SCOPED_TRACE(static_cast<int>(type));
    EXPECT_EQ(ReadError<EReadError>(Concat({named, {type, 0xFF, 0xFF, 0xFF, 0xFF}, Text("abc")})),
              "Stream read error");
    EXPECT_EQ(ReadError<EReadError>(Concat({named, {type, 4, 0, 0, 0}, Text("abc")})),
              "Stream read error");
  }
  // The binary length 0x7F000000, over two billion bytes, is refused against the few bytes that
  // follow.
  EXPECT_EQ(ReadError<EReadError>(Concat({Header, {3}, Text("Foo"), {0x0A, 0, 0, 0, 0x7F}})),
            "Stream read error");
}

TEST_F(StreamingTest, EveryTruncationIsAReadError) {
  TExtraTest c(nullptr);
  c.M = 300;
  c.Note = "x";
  c.Big = int64_t{1} << 40;
  const Bytes bytes = Write(c);
  // Every proper prefix, empty included, must give the same read error and no other exception.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(ReadError<EReadError>(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut))),
              "Stream read error");
  }
}

TEST_F(StreamingTest, ARefusedClassIsNeverConstructed) {
  TMRTest c(nullptr);
  const Bytes bytes = Write(c);
  const int alive = TMRTest::Alive;
  TMemoryStream s(bytes);
  int constructedDuringCheck = -1;
  // The check gets the class info before construction; throwing there stops the read, and Alive
  // shows nothing was created.
  EXPECT_THROW(ReadComponentFromStream(s,
                                       [&](const TClassInfo& cls) {
                                         EXPECT_EQ(cls.Name, "TMRTest");
                                         constructedDuringCheck = TMRTest::Alive - alive;
                                         throw EFilerError("refused");
                                       }),
               EFilerError);
  EXPECT_EQ(constructedDuringCheck, 0);
  EXPECT_EQ(TMRTest::Alive, alive);
}
