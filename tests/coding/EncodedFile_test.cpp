#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "codes/BCH.h"
#include "coding/BlockPipeline.h"
#include "coding/EncodedFile.h"
#include "platform/Streaming.h"
#include "platform/Streams.h"

#include "TestSupport.h"

namespace {

// A memory stream that refuses to grow past a limit, as a machine with little memory would:
// decoding hostile files into memory must fail cleanly rather than take what a header asks for.
class TCappedStream : public TMemoryStream {
public:
  void SetSize(int64_t size) override {
    if (size > Cap) throw EOutOfMemory();
    TMemoryStream::SetSize(size);
  }
  int64_t Cap = 1 << 20;
};

// Even parity over k = K bits, with a streamed text "Label" (written when not empty). K is a
// published property with default 8; its setter accepts 1 … 64.
class TParityTest : public TCode {
public:
  using TCode::TCode;
  static const TCodeClassInfo& Class() {
    static const TCodeClassInfo info = MakeCodeClassInfo<TParityTest>(
        "TParityTest", TCode::Class(),
        {{"K", [](const TComponent& c) { return static_cast<const TParityTest&>(c).K; },
          [](TComponent& c, int32_t v) {
            if (v < 1 || v > 64) throw ECode("K out of range");
            static_cast<TParityTest&>(c).K = v;
          },
          8}});
    return info;
  }
  const TClassInfo& ClassType() const override { return Class(); }
  static std::string GetName() { return "Parity"; }
  int GetInfoLength() override { return K; }
  int GetCodeLength() override { return K + 1; }
  void Encode(const TWord& information, TWord& codeWord) override {
    codeWord.Clear();
    int parity = 0;
    for (int i = 0; i < K; ++i) {
      codeWord.SetBit(i, information.GetBit(i));
      parity ^= information.GetBit(i);
    }
    codeWord.SetBit(K, parity != 0);
  }
  void Decode(const TWord& received, TWord& information) override {
    for (int i = 0; i < K; ++i) information.SetBit(i, received.GetBit(i));
  }
  void DefineExtraProperties(TFiler& filer) override {
    TCode::DefineExtraProperties(filer);
    filer.DefineProperty(
        "Label", [this](TReader& r) { Label = r.ReadString(); },
        [this](TWriter& w) { w.WriteString(Label); }, !Label.empty());
  }

  int32_t K = 8;
  std::string Label;
};

// Refuses to encode the information word 3.
class TRefusingParity : public TParityTest {
public:
  using TParityTest::TParityTest;
  void Encode(const TWord& information, TWord& codeWord) override {
    if (information.Data()[0] == 3) throw EEncoder("refused");
    TParityTest::Encode(information, codeWord);
  }
};

// Fails every write once told to.
class TFailingStream : public TMemoryStream {
public:
  int64_t Write(const void* buffer, int64_t count) override {
    return Fail ? 0 : TMemoryStream::Write(buffer, count);
  }
  bool Fail = false;
};

class EncodedFileTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterClass(TParityTest::Class()); }
  void TearDown() override { UnRegisterClass(TParityTest::Class()); }

  static Bytes Encode(const Bytes& source, TCode& code) {
    TMemoryStream in(source), out;
    EncodeFile(&in, &out, &code);
    return out.Bytes();
  }
  static Bytes Decode(const Bytes& file) {
    TMemoryStream in(file), out;
    DecodeFile(&in, &out);
    return out.Bytes();
  }
  template <class E>
  static std::string DecodeError(const Bytes& file, Bytes* output = nullptr) {
    TMemoryStream in(file), out;
    std::string message = "<no error>";
    try {
      DecodeFile(&in, &out);
    } catch (const E& e) {
      message = e.Message();
    }
    if (output) *output = out.Bytes();
    return message;
  }

  TBCHCode BCH{nullptr};
  const Bytes BCHHead = Concat({{0x54, 0x50, 0x46, 0x30, 0x08}, Text("TBCHCode"), {0, 0, 0}});
};


}  // namespace

TEST_F(EncodedFileTest, EmptyInputAndTheByteA5) {
  const Bytes empty = Encode({}, BCH);
  EXPECT_EQ(empty, Concat({{0, 0, 1, 0, 0, 0, 0, 0}, BCHHead, {0, 0, 0, 0}}));
  EXPECT_EQ(empty.size(), 28u);
  EXPECT_TRUE(Decode(empty).empty());

  // Two information words 00101, each encoded to (1 + x^2)·g(x) = 0x11EB, packed into 30 bits.
  const Bytes a5 = Encode({0xA5}, BCH);
  EXPECT_EQ(a5, Concat({{0, 0, 1, 0, 1, 0, 0, 0}, BCHHead, {0xEB, 0x91, 0xF5, 0x08}}));
  EXPECT_EQ(Decode(a5), Bytes{0xA5});

  // The decoder reads three code words, the third from the two padding bits, and writes 4 bytes.
  TMemoryStream in(a5), out;
  TEncodedFileHead head = ReadEncodedFileHead(&in, &out);
  EXPECT_EQ(in.Position(), 24);  // right after the code
  EXPECT_EQ(head.Code->ClassName(), "TBCHCode");
  EXPECT_EQ(head.Header.DataSize, 1u);
  std::vector<int64_t> runs;
  DecodeBlocks(in, out, *head.Code, {}, [&](int64_t bits) { runs.push_back(bits); });
  EXPECT_EQ(runs, (std::vector<int64_t>{3 * 15}));  // one run of three words
  EXPECT_EQ(out.Size(), 4);
  FinishDecodedFile(out, head.Header);
  EXPECT_EQ(out.Bytes(), Bytes{0xA5});
}

TEST_F(EncodedFileTest, BareBlockStreamOfATenByteBlock) {
  const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  TMemoryStream in(source), encoded;
  EncodeStream(&in, &encoded, &BCH);
  EXPECT_EQ(encoded.Size(), 32);  // 16 blocks of 15 bits

  encoded.SetPosition(0);
  TMemoryStream decoded;
  int64_t bits = 0;
  DecodeBlocks(encoded, decoded, BCH, {}, [&](int64_t run) { bits += run; });
  EXPECT_EQ(bits, 18 * 15);  // 17 whole code words and one of the last bit and zero fill
  EXPECT_EQ(decoded.Size(), 12);
  EXPECT_EQ(Bytes(decoded.Bytes().begin(), decoded.Bytes().begin() + 10), source);

  encoded.SetPosition(0);
  TMemoryStream viaStream;
  DecodeStream(&encoded, &viaStream, &BCH);
  EXPECT_EQ(viaStream.Bytes(), decoded.Bytes());
}

TEST_F(EncodedFileTest, MissingArgumentsAreReportedInOrder) {
  TMemoryStream s;
  EXPECT_EQ(RaisedMessage([] { EncodeStream(nullptr, nullptr, nullptr); }), "Не указан код (ecc)");
  EXPECT_EQ(RaisedMessage([&] { EncodeStream(nullptr, nullptr, &BCH); }), "Не указан поток ввода");
  EXPECT_EQ(RaisedMessage([&] { EncodeStream(&s, nullptr, &BCH); }), "Не указан поток вывода");
  EXPECT_THROW(EncodeStream(&s, nullptr, &BCH), EEncoder);
  EXPECT_THROW(WriteEncodedFileHead(&s, &s, nullptr), EEncoder);
  EXPECT_EQ(RaisedMessage([] { DecodeStream(nullptr, nullptr, nullptr); }), "Не указан код (ecc)");
  EXPECT_EQ(RaisedMessage([] { DecodeFile(nullptr, nullptr); }), "Не указан поток ввода");
  EXPECT_EQ(RaisedMessage([&] { DecodeFile(&s, nullptr); }), "Не указан поток вывода");
  EXPECT_THROW(DecodeFile(&s, nullptr), EDecoder);
  EXPECT_TRUE(s.Bytes().empty());
}

// The blocks coded before an error are written out; the error that stopped the run is the one
// reported, even when writing them out fails too.
TEST_F(EncodedFileTest, AnErrorMidwayKeepsTheBlocksBeforeIt) {
  TRefusingParity code(nullptr);
  TMemoryStream in(Bytes{1, 2, 3, 4});
  TFailingStream out;
  EXPECT_EQ(RaisedMessage([&] { EncodeStream(&in, &out, &code); }), "refused");
  // 1 and 2 with their parity bits: 0x101 | 0x102 << 9.
  EXPECT_EQ(out.Bytes(), (Bytes{0x01, 0x05, 0x02, 0x00}));

  in.SetPosition(0);
  out.Fail = true;
  EXPECT_EQ(RaisedMessage([&] { EncodeStream(&in, &out, &code); }), "refused");
  TMemoryStream single(Bytes{1});
  TFailingStream failing;
  failing.Fail = true;
  EXPECT_EQ(RaisedMessage([&] { EncodeStream(&single, &failing, &BCH); }), "Stream write error");
}

TEST_F(EncodedFileTest, InputsOf4GiBOrMoreAreRefusedBeforeTheHeader) {
  class THugeStream : public TMemoryStream {
  public:
    int64_t Size() override { return int64_t{1} << 32; }
  } huge;
  TMemoryStream out;
  EXPECT_EQ(RaisedMessage([&] { WriteEncodedFileHead(&huge, &out, &BCH); }),
            "Источник слишком велик: 4294967296 байт; в закодированном файле помещается не больше 4294967295 байт "
            "(4 ГиБ без 1 байта)");
  EXPECT_THROW(WriteEncodedFileHead(&huge, &out, &BCH), EEncoder);
  EXPECT_TRUE(out.Bytes().empty());
}

TEST_F(EncodedFileTest, RandomFilesRoundTripAndSurviveUpToThreeErrorsPerWord) {
  std::mt19937 random(7);
  for (const size_t size : std::initializer_list<size_t>{0, 1, 2, 3, 4, 5, 15, 16, 17, 100, 1000, 4095, 4096, 4097,
                                                        32767, 32768, 32769, 65539, 100000}) {
    SCOPED_TRACE(size);
    const Bytes source = RandomBytes(size, random);
    Bytes file = Encode(source, BCH);
    ASSERT_EQ(file.size(), 24 + (size == 0 ? 4 : 4 * ((15 * ((8 * size + 4) / 5) + 31) / 32)));
    ASSERT_EQ(Decode(file), source);

    // Flip 0 … 3 distinct bits inside each 15-bit code word of the block stream.
    const size_t codeBits = 15 * ((8 * size + 4) / 5);
    for (size_t start = 0; start < codeBits; start += 15) {
      std::set<size_t> flips;
      const size_t count = random() % 4;
      while (flips.size() < count) flips.insert(start + random() % 15);
      for (size_t bit : flips) file[24 + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    }
    EXPECT_EQ(Decode(file), source);
  }
}

TEST_F(EncodedFileTest, ParametersTravelWithTheFile) {
  TParityTest code(nullptr);
  code.K = 13;
  code.Label = "метка";
  std::mt19937 random(11);
  const Bytes source = RandomBytes(777, random);
  const Bytes file = Encode(source, code);
  TMemoryStream in(file), out;
  TEncodedFileHead head = ReadEncodedFileHead(&in, &out);
  auto& read = dynamic_cast<TParityTest&>(*head.Code);
  EXPECT_EQ(read.K, 13);
  EXPECT_EQ(read.Label, "метка");
  EXPECT_EQ(Decode(file), source);

  // With its defaults the code writes no property and reads back with them.
  TParityTest plain(nullptr);
  const Bytes plainFile = Encode(source, plain);
  EXPECT_EQ(Bytes(plainFile.begin() + 8, plainFile.begin() + 27),
            Concat({Text("TPF0"), {11}, Text("TParityTest"), {0, 0, 0}}));
  EXPECT_EQ(Decode(plainFile), source);
}

TEST_F(EncodedFileTest, AFileCutInsideItsBlocksDecodesToItsLengthWithAZeroTail) {
  std::mt19937 random(3);
  const Bytes source = RandomBytes(5000, random);
  const Bytes file = Encode(source, BCH);
  for (const size_t blockBytes : std::initializer_list<size_t>{0, 1, 4, 100, 1001, 3000}) {
    SCOPED_TRACE(blockBytes);
    const Bytes cut(file.begin(), file.begin() + 24 + static_cast<long>(blockBytes));
    const Bytes decoded = Decode(cut);
    ASSERT_EQ(decoded.size(), source.size());
    // Whole 15-bit words present give 5 source bits each; everything after is zero.
    const size_t good = 5 * (8 * blockBytes / 15) / 8;
    EXPECT_TRUE(std::equal(source.begin(), source.begin() + static_cast<long>(good), decoded.begin()));
    const size_t zeroFrom = (8 * blockBytes / 15 + 1) * 5 / 8 + 1;
    for (size_t i = zeroFrom; i < decoded.size(); ++i) ASSERT_EQ(decoded[i], 0) << i;
  }
}

TEST_F(EncodedFileTest, AStoppedDecodingStillHasItsFullLength) {
  std::mt19937 random(5);
  const Bytes source = RandomBytes(40000, random);  // several runs of blocks
  const Bytes file = Encode(source, BCH);
  TMemoryStream in(file), out;
  TEncodedFileHead head = ReadEncodedFileHead(&in, &out);
  int runs = 0;
  int64_t bits = 0;
  DecodeBlocks(in, out, *head.Code, [&] { return runs == 1; }, [&](int64_t run) {
    ++runs;
    bits += run;
  });
  EXPECT_EQ(runs, 1);  // the second run was read and dropped
  const int64_t written = bits / 15 * 5 / 8;
  ASSERT_GT(written, 0);
  ASSERT_LT(written, 40000);
  EXPECT_EQ(out.Size(), (bits / 15 * 5 + 31) / 32 * 4);  // the first run, flushed
  FinishDecodedFile(out, head.Header);
  ASSERT_EQ(out.Size(), 40000);
  EXPECT_TRUE(std::equal(source.begin(), source.begin() + written, out.Bytes().begin()));
  for (size_t i = static_cast<size_t>(written) + 4; i < 40000; ++i) ASSERT_EQ(out.Bytes()[i], 0) << i;
}

TEST_F(EncodedFileTest, WrongVersionsAndForeignClassesAreRefused) {
  Bytes output{1};
  EXPECT_EQ(DecodeError<EDecoder>(Concat({{1, 0, 2, 0, 0, 0, 0, 0}, BCHHead}), &output),
            "Неизвестная версия кодека (2.1) или поврежденный поток");
  EXPECT_TRUE(output.empty());
  EXPECT_EQ(DecodeError<EDecoder>({}), "Неизвестная версия кодека (0.0) или поврежденный поток");
  // A short header that still holds the version: the missing code is the error.
  EXPECT_EQ(DecodeError<EReadError>({0, 0, 1}), "Stream read error");

  const Bytes version = {0, 0, 1, 0, 9, 0, 0, 0};
  auto file = [&](const std::string& cls) {
    return Concat({version, Text("TPF0"), {static_cast<uint8_t>(cls.size())}, Text(cls), {0, 0, 0}});
  };
  output = {1};
  EXPECT_EQ(DecodeError<EClassNotFound>(file("TNoSuchCode"), &output), "Class TNoSuchCode not found");
  EXPECT_TRUE(output.empty());
  // Registered, but not codes: the component base, and the abstract code.
  EXPECT_EQ(DecodeError<EDecoder>(file("TComponent")), "Класс \"TComponent\" не является кодом");
  EXPECT_EQ(DecodeError<EDecoder>(file("TCode")), "Класс \"TCode\" не является кодом");
  // A parameter the code refuses reaches the caller with the code's own error.
  EXPECT_EQ(DecodeError<ECode>(Concat({version, Text("TPF0"), {11}, Text("TParityTest"), {0, 1, 'K',
                                                                                          2, 0, 0, 0}})),
            "K out of range");
}

TEST_F(EncodedFileTest, EncodesAndDecodesFilesOnDisk) {
  const auto dir = std::filesystem::temp_directory_path() / ("tessarin-enc-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::mt19937 random(9);
  const Bytes source = RandomBytes(70000, random);
  {
    TFileStream f((dir / "src.bin").string(), TFileMode::CreateExclusive);
    f.WriteBuffer(source.data(), static_cast<int64_t>(source.size()));
  }
  {
    TFileStream in((dir / "src.bin").string(), TFileMode::OpenReadDenyWrite);
    TFileStream out((dir / "src.enc").string(), TFileMode::CreateExclusive);
    EncodeFile(&in, &out, &BCH);
  }
  {
    TFileStream in((dir / "src.enc").string(), TFileMode::OpenReadDenyWrite);
    TFileStream out((dir / "back.bin").string(), TFileMode::CreateExclusive);
    DecodeFile(&in, &out);
  }
  TFileStream back((dir / "back.bin").string(), TFileMode::OpenReadDenyWrite);
  Bytes bytes(static_cast<size_t>(back.Size()));
  back.ReadBuffer(bytes.data(), back.Size());
  EXPECT_EQ(bytes, source);
  std::filesystem::remove_all(dir);
}

// Damaged files end in one of the program's errors or decode to something; they never crash,
// hang or take memory a number in the file asks for.
TEST_F(EncodedFileTest, MutatedAndTruncatedFilesFailCleanly) {
  std::mt19937 random(13);
  TParityTest code(nullptr);
  code.K = 44;
  code.Label = std::string(20, 'L');
  std::vector<Bytes> files = {Encode(RandomBytes(40, random), code),
                              Encode(RandomBytes(40, random), BCH)};
  auto tryDecode = [](const Bytes& file) {
    TMemoryStream in(file);
    TCappedStream out;
    try {
      DecodeFile(&in, &out);
    } catch (const Exception&) {
    }
  };
  for (const Bytes& valid : files) {
    for (size_t i = 0; i < valid.size(); ++i) {
      SCOPED_TRACE(i);
      for (uint8_t value : {uint8_t(valid[i] ^ 0xFF), uint8_t(valid[i] ^ 1), uint8_t(0), uint8_t(0x7F),
                            uint8_t(0x80), uint8_t(0xFF), uint8_t(random())}) {
        Bytes mutated = valid;
        mutated[i] = value;
        tryDecode(mutated);
      }
    }
    for (int n = 0; n < 300; ++n) {
      Bytes cut = valid;
      cut.resize(random() % valid.size());
      if (!cut.empty()) cut[random() % cut.size()] = static_cast<uint8_t>(random());
      tryDecode(cut);
    }
  }
  // A declared size beyond what the output may take fails as such.
  Bytes big = files[1];
  big[7] = 0x7F;
  TMemoryStream in(big);
  TCappedStream out;
  EXPECT_THROW(DecodeFile(&in, &out), EOutOfMemory);
}
