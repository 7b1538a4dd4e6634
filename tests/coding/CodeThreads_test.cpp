#include "coding/CodeThreads.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "codes/BCH.h"
#include "codes/Interleaved.h"
#include "platform/Streams.h"
#include "TestSupport.h"

namespace {

// A codec thread on memory streams whose clock advances one millisecond per reading, so that
// progress reports fall on known runs of blocks.
class CodecThreadTest : public ::testing::Test {
protected:
  std::unique_ptr<TCustomCodecThread> MakeThread(bool encoding, TStream& input, TStream& output) {
    auto thread = std::make_unique<TCustomCodecThread>(encoding);
    thread->SetCode(&code);
    thread->SetInputStream(&input);
    thread->SetOutputStream(&output);
    thread->TickCounter = [this] { return clock++; };
    thread->OnProgress = [this](TCustomCodecThread&, int64_t processed) { progress.push_back(processed); };
    thread->OnError = [this](TCustomCodecThread&, const Exception& e) { errors.push_back(e.Message()); };
    thread->OnCodeRead = [this](TCustomCodecThread&, TCode& c) { codesRead.push_back(c.GetFullName()); };
    thread->OnTerminate = [this](TThread&) { ++ends; };
    return thread;
  }

  void Run(TCustomCodecThread& thread) {
    thread.Start();
    thread.WaitFor();
  }

  std::vector<uint8_t> Encode(const std::vector<uint8_t>& source) {
    TMemoryStream input(source), output;
    auto thread = MakeThread(true, input, output);
    Run(*thread);
    return output.Bytes();
  }

  TBCHCode code{nullptr};
  uint32_t clock = 0;
  std::vector<int64_t> progress;
  std::vector<std::string> errors, codesRead;
  int ends = 0;
};

}  // namespace

TEST_F(CodecThreadTest, EmptyInputGivesHeaderCodeAndOneZeroWord) {
  const auto encoded = Encode({});
  ASSERT_EQ(encoded.size(), 28u);
  EXPECT_EQ(std::vector<uint8_t>(encoded.begin(), encoded.begin() + 8),
            (std::vector<uint8_t>{0x00, 0x00, 0x01, 0x00, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(encoded.end() - 4, encoded.end()), std::vector<uint8_t>(4, 0));
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ends, 1);
}

TEST_F(CodecThreadTest, RoundTripReportsTheCodeAndCountsWholeWords) {
  const auto source = RandomBytes(1001, 1);
  const auto encoded = Encode(source);
  TMemoryStream input(encoded), output;
  auto thread = MakeThread(false, input, output);
  Run(*thread);
  EXPECT_EQ(output.Bytes(), source);
  EXPECT_EQ(codesRead, std::vector<std::string>{"БЧХ(5, 15)"});
  EXPECT_EQ(thread->DecodedCode, nullptr);  // freed at the end of the run
  EXPECT_EQ(thread->Header.DataSize, 1001u);
  // 4 x ceil(15 x 1602 / 32) bytes of blocks hold 1602 whole words and one of padding.
  EXPECT_EQ(thread->Processed, 15 * 1603);
  EXPECT_TRUE(errors.empty());
}

TEST_F(CodecThreadTest, ProgressComesOncePerIntervalAndNeverBeforeTheFirstBlock) {
  // The clock moves 1 ms per reading, once at the start and once after each run of blocks.
  const size_t size = 200000;
  TMemoryStream input(RandomBytes(size, 2)), output;
  auto thread = MakeThread(true, input, output);
  thread->ProgressInterval = 3;
  Run(*thread);
  const int64_t blocks = (8 * static_cast<int64_t>(size) + 4) / 5;
  EXPECT_EQ(thread->Processed, 5 * blocks);
  // Every third run reports the bits of the blocks done so far, whole words, growing.
  ASSERT_GE(progress.size(), 2u);
  for (size_t i = 0; i < progress.size(); ++i) {
    EXPECT_EQ(progress[i] % 5, 0);
    EXPECT_GT(progress[i], i == 0 ? 0 : progress[i - 1]);
  }
  EXPECT_LE(progress.back(), thread->Processed);

  // A run shorter than the interval reports nothing; so does one whose clock jumped before the
  // run to the 32-bit counter's last value, which it then passes after the first run of blocks.
  for (const uint32_t before : {clock, 0xFFFFFFFFu}) {
    SCOPED_TRACE(before);
    progress.clear();
    clock = before;
    TMemoryStream shortInput(RandomBytes(5, 3)), shortOutput;
    auto shortRun = MakeThread(true, shortInput, shortOutput);
    shortRun->ProgressInterval = 1000;
    Run(*shortRun);
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(shortRun->Processed, 40);
  }
  EXPECT_LT(clock, 0xFFFFFFFFu);  // the counter wrapped
}

TEST_F(CodecThreadTest, SettersDoNothingWhileRunning) {
  TMemoryStream input(RandomBytes(50, 4)), output, other;
  auto thread = MakeThread(true, input, output);
  thread->ProgressInterval = 1;
  TBCHCode otherCode(nullptr);
  thread->OnProgress = [&](TCustomCodecThread& sender, int64_t) {
    sender.SetCode(&otherCode);
    sender.SetInputStream(&other);
    sender.SetEncoding(false);
  };
  Run(*thread);
  EXPECT_EQ(thread->CurrentCode, &code);
  EXPECT_EQ(thread->InputStream, &input);
  EXPECT_TRUE(thread->Encoding);
  EXPECT_FALSE(thread->Running);
  thread->SetEncoding(false);  // finished: setters apply again
  EXPECT_FALSE(thread->Encoding);
}

TEST_F(CodecThreadTest, WrongVersionFailsOnceWithoutReadingACode) {
  auto encoded = Encode(RandomBytes(10, 5));
  encoded[0] = 0x01;
  encoded[2] = 0x02;  // version 2.1
  ends = 0;
  TMemoryStream input(encoded), output;
  auto thread = MakeThread(false, input, output);
  Run(*thread);
  EXPECT_EQ(errors, std::vector<std::string>{"Неизвестная версия кодека (2.1) или поврежденный поток"});
  EXPECT_TRUE(codesRead.empty());
  EXPECT_EQ(output.Size(), 0);
  EXPECT_EQ(ends, 1);
}

TEST_F(CodecThreadTest, MissingCodeIsReportedThroughOnError) {
  TMemoryStream input, output;
  auto thread = MakeThread(true, input, output);
  thread->SetCode(nullptr);
  Run(*thread);
  EXPECT_EQ(errors, std::vector<std::string>{"Не указан код (ecc)"});
  EXPECT_EQ(output.Size(), 0);
}

TEST_F(CodecThreadTest, StoppedDecodeLeavesDataSizeBytesWithAZeroTail) {
  const auto source = RandomBytes(100000, 6);
  const auto encoded = Encode(source);
  TMemoryStream input(encoded), output;
  auto thread = MakeThread(false, input, output);
  thread->ProgressInterval = 2;  // after the second run, the first ones being short
  thread->OnProgress = [](TCustomCodecThread& sender, int64_t) { sender.Terminate(); };
  Run(*thread);
  ASSERT_EQ(output.Size(), 100000);
  // Blocks before the stop are restored; the block read when the stop was seen is dropped.
  const auto& restored = output.Bytes();
  const int64_t decodedBits = thread->Processed / 15 * 5;
  const size_t whole = static_cast<size_t>(decodedBits / 8);
  ASSERT_GT(whole, 0u);
  ASSERT_LT(whole + 40000, restored.size());  // the buffer's first 32 KiB of output at most
  const auto wholeEnd = restored.begin() + static_cast<std::ptrdiff_t>(whole);
  EXPECT_TRUE(std::equal(restored.begin(), wholeEnd, source.begin()));
  EXPECT_TRUE(std::all_of(wholeEnd + 8, restored.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(errors.empty());
}

TEST(FileCodecThreadTest, FilesRoundTripAndTheSourceIsNeverItsOwnOutput) {
  const auto dir = std::filesystem::temp_directory_path() / ("tessarin-threads-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto source = (dir / "source.bin").string(), encoded = (dir / "source.enc").string(),
             restored = (dir / "restored.bin").string();
  const auto bytes = RandomBytes(70000, 7);
  std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  TBCHCode code(nullptr);
  {
    TFileCodecThread thread(true);
    thread.SetCode(&code);
    thread.SetInputFile(source);
    EXPECT_THROW(thread.SetOutputFile(source), EFCreateError);
    thread.SetOutputFile(encoded);
    thread.Start();
    thread.WaitFor();
  }
  {
    TFileCodecThread never(false);  // destroyed unstarted: it writes no output
    never.SetInputFile(encoded);
    never.SetOutputFile(restored);
  }
  EXPECT_FALSE(std::filesystem::exists(restored));
  {
    TFileCodecThread thread(false);
    thread.SetInputFile(encoded);
    thread.SetOutputFile(restored);
    EXPECT_EQ(thread.InputFileName, encoded);
    EXPECT_EQ(thread.OutputFileName, restored);
    thread.Start();
    thread.WaitFor();
  }
  std::ifstream in(restored, std::ios::binary);
  const std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(back, bytes);
  std::ifstream src(source, std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>((std::istreambuf_iterator<char>(src)), {}), bytes);
  std::filesystem::remove_all(dir);
}

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, with a source file and an existing file at the target's name.
class FileJobTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tessarin-jobs-" + std::to_string(getpid()));
    fs::create_directories(dir);
    source = RandomBytes(300000, 11);
    Write("source.bin", source);
    Write("keep.enc", Precious);
  }
  void TearDown() override {
    if (mounted) ::umount2(Path("full").c_str(), MNT_DETACH);
    fs::remove_all(dir);
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::set<std::string> Entries(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  // Encodes source.bin into the target; returns the error reported, if any.
  std::string Encode(TCode& code, const std::string& target,
                     const std::function<void(TCustomCodecThread&)>& onProgress = {}) {
    std::string error;
    TFileCodecThread thread(true);
    thread.SetCode(&code);
    thread.SetInputFile(Path("source.bin"));
    thread.SetOutputFile(target);
    if (onProgress) thread.ProgressInterval = 0;  // after every block
    thread.OnProgress = [&](TCustomCodecThread& sender, int64_t) {
      if (onProgress) onProgress(sender);
    };
    thread.OnError = [&](TCustomCodecThread&, const Exception& e) { error = e.Message(); };
    thread.Start();
    thread.WaitFor();
    return error;
  }

  struct TDecodeRun {
    std::string Error, Partial;
    bool Completed = false;
    int64_t Reached = 0;
  };
  // Decodes the input into the target, the partial output kept when asked.
  TDecodeRun Decode(const std::string& input, const std::string& target,
                    const std::function<void(TCustomCodecThread&)>& onProgress = {}, bool keepPartial = false) {
    TDecodeRun run;
    TFileCodecThread thread(false);
    thread.SetInputFile(input);
    thread.SetOutputFile(target);
    thread.SetKeepPartial(keepPartial);
    if (onProgress) thread.ProgressInterval = 0;
    thread.OnProgress = [&](TCustomCodecThread& sender, int64_t) {
      if (onProgress) onProgress(sender);
    };
    thread.OnError = [&](TCustomCodecThread&, const Exception& e) { run.Error = e.Message(); };
    thread.Start();
    thread.WaitFor();
    run.Completed = thread.Completed;
    run.Reached = thread.Report.ReachedBytes;
    if (keepPartial) run.Partial = thread.PartialFileName();
    return run;
  }

  const std::vector<uint8_t> Precious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'};
  fs::path dir;
  std::vector<uint8_t> source;
  bool mounted = false;
};

// Encodes with BCH(15, 5) and fails after a number of words; its runs go word by word through
// Encode, on one thread.
class TFailingCode : public TBCHCode {
public:
  TFailingCode() : TBCHCode(nullptr) {}
  void Encode(const TWord& information, TWord& codeWord) override {
    if (++Words > 20000) throw EEncoder("refused");
    TBCHCode::Encode(information, codeWord);
  }
  void EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count) override {
    TCode::EncodeRun(information, codeWords, count);
  }
  std::unique_ptr<TCode> CreateParallelCopy() override { return nullptr; }
  int Words = 0;
};

}  // namespace

TEST_F(FileJobTest, AnEncodedFileReplacesItsTargetOnlyWhenComplete) {
  TBCHCode code(nullptr);
  const std::set<std::string> before = Entries(dir);
  // Stopped half way: meanwhile the data goes to a hidden file beside the target.
  bool sawTemporary = false;
  const std::string stopped = Encode(code, Path("keep.enc"), [&](TCustomCodecThread& sender) {
    if (sender.Processed < 8 * 1000 || sender.Terminated()) return;
    for (const std::string& name : Entries(dir))
      sawTemporary = sawTemporary || (name.rfind(".keep.enc.", 0) == 0 && name.size() > 15);
    EXPECT_EQ(Read("keep.enc"), Precious);
    sender.Terminate();
  });
  EXPECT_EQ(stopped, "");
  EXPECT_TRUE(sawTemporary);
  EXPECT_EQ(Read("keep.enc"), Precious);
  EXPECT_EQ(Entries(dir), before);

  TFailingCode failing;
  EXPECT_EQ(Encode(failing, Path("keep.enc")), "refused");
  EXPECT_EQ(Encode(failing, Path("new.enc")), "refused");
  EXPECT_EQ(Read("keep.enc"), Precious);
  EXPECT_EQ(Entries(dir), before);

  // Complete: the same bytes as an encoding in memory, with the replaced file's permissions.
  fs::permissions(Path("keep.enc"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Encode(code, Path("keep.enc")), "");
  TMemoryStream in(source), expected;
  EncodeFile(&in, &expected, &code);
  EXPECT_EQ(Read("keep.enc"), expected.Bytes());
  EXPECT_EQ(fs::status(Path("keep.enc")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Entries(dir), before);
}

TEST_F(FileJobTest, InputsThatCannotBeEncodedAreRefusedBeforeAnyOutput) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0666), 0);
  // A sparse file of 4 GiB: the header counts bytes in 32 bits.
  { std::ofstream(Path("huge.bin")); }
  fs::resize_file(Path("huge.bin"), uintmax_t{1} << 32);
  struct Case {
    std::string input, message;
  };
  const std::vector<Case> cases = {
      {"/dev/null", "Cannot open file \"/dev/null\". Not a regular file"},
      // Its size (0) says nothing of what it holds.
      {"/proc/self/status", "Файл \"/proc/self/status\" нельзя закодировать: его размер становится известен только "
                            "при чтении (/proc, /sys)"},
      {Path("fifo"), "Cannot open file \"" + Path("fifo") + "\". Not a regular file"},
      {dir.string(), "Cannot open file \"" + dir.string() + "\". Is a directory"},
      {Path("huge.bin"), "Файл \"" + Path("huge.bin") +
                             "\" слишком велик: 4294967296 байт; в закодированном файле помещается не больше "
                             "4294967295 байт (4 ГиБ без 1 байта)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TFileCodecThread thread(true);
    std::string message;
    try {
      thread.SetInputFile(c.input);
    } catch (const Exception& e) {
      message = e.Message();
    }
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(thread.InputStream, nullptr);
  }
  // Within the limit the input is taken.
  fs::resize_file(Path("huge.bin"), 0xFFFFFFFFu);
  TFileCodecThread thread(true);
  thread.SetInputFile(Path("huge.bin"));
  EXPECT_NE(thread.InputStream, nullptr);
}

TEST_F(FileJobTest, AFullDiskNamesTheFileAndTheCause) {
  fs::create_directories(dir / "full");
  if (::mount("tmpfs", Path("full").c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << std::strerror(errno);
  mounted = true;
  TBCHCode code(nullptr);
  EXPECT_EQ(Encode(code, Path("full/source.enc")),
            "Cannot write file \"" + Path("full/source.enc") + "\". No space left on device");
  EXPECT_TRUE(Entries(dir / "full").empty());
  // A decoding that fills the disk leaves the file it would have replaced as it was.
  ASSERT_EQ(Encode(code, Path("source.enc")), "");
  Write("full/keep.out", Precious);
  EXPECT_EQ(Decode(Path("source.enc"), Path("full/keep.out")).Error,
            "Cannot write file \"" + Path("full/keep.out") + "\". No space left on device");
  EXPECT_EQ(Read("full/keep.out"), Precious);
  EXPECT_EQ(Entries(dir / "full"), std::set<std::string>{"keep.out"});
}

// Whatever ends a decoding early (an input that is no encoded file, a stop), the file at the
// target stays as it was; the partial output is kept, full length with a zero tail, only when
// asked for.
TEST_F(FileJobTest, ADecodedFileReplacesItsTargetOnlyWhenComplete) {
  TBCHCode code(nullptr);
  ASSERT_EQ(Encode(code, Path("source.enc")), "");
  const std::set<std::string> before = Entries(dir);
  const auto stopHalfWay = [](TCustomCodecThread& sender) {
    if (sender.Processed > 8 * 30000) sender.Terminate();
  };

  // The arguments swapped: the protected file is the output.
  const TDecodeRun swapped = Decode(Path("source.bin"), Path("keep.enc"));
  EXPECT_EQ(swapped.Error.rfind("Неизвестная версия кодека", 0), 0u) << swapped.Error;
  EXPECT_EQ(Read("keep.enc"), Precious);

  const TDecodeRun stopped = Decode(Path("source.enc"), Path("keep.enc"), stopHalfWay);
  EXPECT_EQ(stopped.Error, "");
  EXPECT_FALSE(stopped.Completed);
  EXPECT_GT(stopped.Reached, 30000 * 5 / 15 / 8);
  EXPECT_LT(stopped.Reached, int64_t{300000});
  EXPECT_EQ(Read("keep.enc"), Precious);
  EXPECT_EQ(Entries(dir), before);

  const TDecodeRun kept = Decode(Path("source.enc"), Path("keep.enc"), stopHalfWay, true);
  EXPECT_EQ(Read("keep.enc"), Precious);
  ASSERT_TRUE(fs::exists(kept.Partial));
  EXPECT_EQ(fs::path(kept.Partial).parent_path(), dir);
  const std::vector<uint8_t> partial = Read(fs::path(kept.Partial).filename().string());
  ASSERT_EQ(partial.size(), source.size());
  const auto reached = static_cast<std::ptrdiff_t>(kept.Reached);
  EXPECT_TRUE(std::equal(partial.begin(), partial.begin() + reached, source.begin()));
  EXPECT_TRUE(std::all_of(partial.begin() + reached + 8, partial.end(), [](uint8_t b) { return b == 0; }));
  fs::remove(kept.Partial);

  const TDecodeRun done = Decode(Path("source.enc"), Path("keep.enc"));
  EXPECT_TRUE(done.Completed);
  EXPECT_EQ(done.Error, "");
  EXPECT_EQ(Read("keep.enc"), source);
  EXPECT_EQ(Entries(dir), before);
}

// Messages of files damaged in their head name the file and the fault.
TEST_F(FileJobTest, AnEncodedFileCutInItsHeadIsNamed) {
  TBCHCode code(nullptr);
  ASSERT_EQ(Encode(code, Path("source.enc")), "");
  std::vector<uint8_t> cut = Read("source.enc");
  cut.resize(20);
  Write("cut.enc", cut);
  EXPECT_EQ(Decode(Path("cut.enc"), Path("out.bin")).Error,
            "Cannot read file \"" + Path("cut.enc") + "\". It ends inside its header or code");
  // "TPF0" and a class name of length 0.
  Write("noname.enc", {0, 0, 1, 0, 5, 0, 0, 0, 'T', 'P', 'F', '0', 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Decode(Path("noname.enc"), Path("out.bin")).Error, "Class name is empty");
  EXPECT_FALSE(fs::exists(Path("out.bin")));
}

namespace {

struct TFamily {
  const char* Name;
  std::function<std::unique_ptr<TCode>()> Make;
};

// One code of every family, none of them read from or stored in a cache.
std::vector<TFamily> Families() {
  return {
      {"BCH(15, 5)", [] { return std::unique_ptr<TCode>(new TBCHCode(nullptr)); }},
      {"RM(2, 5)", [] { return std::unique_ptr<TCode>(MakeRMCode(5, 2)); }},
      {"BCH(5, 2)",
       [] {
         auto code = std::make_unique<TBCHExCode>(nullptr);
         TBinaryPolynom field;
         field.FromString("100101");
         code->BuildOnField(5, 2, field);
         return std::unique_ptr<TCode>(std::move(code));
       }},
      {"BCH(15, 5) interleaved 3",
       [] {
         auto code = std::make_unique<TInterleavedCode>(nullptr);
         code->SetParts(3, std::make_unique<TBCHCode>(nullptr));
         return std::unique_ptr<TCode>(std::move(code));
       }},
  };
}

std::vector<uint8_t> EncodeInMemory(TCode& code, const std::vector<uint8_t>& data) {
  TMemoryStream input(data), output;
  EncodeFile(&input, &output, &code);
  return output.Bytes();
}

// The size of the header and code that precede the blocks.
size_t BlockStart(const std::vector<uint8_t>& file, int64_t dataSize, int32_t n, int32_t k) {
  return file.size() - static_cast<size_t>(4 * ((CodeWordsFor(dataSize, k) * n + 31) / 32));
}

// Decodes the file on a codec thread in memory; returns the thread for its report.
std::unique_ptr<TCustomCodecThread> DecodeOnThread(const std::vector<uint8_t>& file, std::vector<uint8_t>& output) {
  TMemoryStream input(file), out;
  auto thread = std::make_unique<TCustomCodecThread>(false);
  thread->SetInputStream(&input);
  thread->SetOutputStream(&out);
  thread->Start();
  thread->WaitFor();
  output = out.Bytes();
  return thread;
}

void FlipBit(std::vector<uint8_t>& file, size_t start, int64_t bit) {
  file[start + static_cast<size_t>(bit / 8)] ^= static_cast<uint8_t>(1u << (bit % 8));
}

}  // namespace

// A file cut inside its blocks: the zero-filled rest of its last word is neither a corrected word
// nor one beyond correction, the bytes written are those DecodeFile writes, and the bytes past the
// last whole word are the ones at risk. Cuts on a word's last bit, a few bits past it and in the
// middle of a word.
TEST(DecodeReportTest, ACutLastWordIsNotJudged) {
  const std::vector<uint8_t> data = RandomBytes(600, 21);
  for (const TFamily& family : Families()) {
    SCOPED_TRACE(family.Name);
    const std::unique_ptr<TCode> code = family.Make();
    const int32_t n = code->GetCodeLength(), k = code->GetInfoLength();
    const std::vector<uint8_t> file = EncodeInMemory(*code, data);
    const size_t start = BlockStart(file, 600, n, k);
    const int64_t half = CodeWordsFor(600, k) / 2;
    const int64_t edge = half / 8 * 8;  // edge · n bits end on a byte
    for (const int64_t cutBits : {edge * n, half * n + 3, half * n + n / 2}) {
      SCOPED_TRACE(cutBits);
      const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(start) + cutBits / 8);
      std::vector<uint8_t> output;
      const auto thread = DecodeOnThread(cut, output);
      const TDecodeReport& report = thread->Report;
      EXPECT_TRUE(thread->Completed);
      EXPECT_EQ(report.Stats, TDecodeStats{});
      TMemoryStream in(cut), expected;
      DecodeFile(&in, &expected);
      EXPECT_EQ(output, expected.Bytes());
      const int64_t whole = cutBits / 8 * 8 / n;
      EXPECT_EQ(report.Restorable, whole * k / 8);
      EXPECT_TRUE(report.Truncated());
      EXPECT_EQ(report.AtRiskBytes, 600 - whole * k / 8);
      EXPECT_TRUE(std::equal(output.begin(), output.begin() + whole * k / 8, data.begin()));
    }
  }
}

// The bits after the last code word only fill the last 32-bit word: damage there is no damage.
TEST(DecodeReportTest, PaddingAfterTheLastWordIsNotJudged) {
  const std::vector<uint8_t> data = RandomBytes(10, 22);  // 16 words of BCH(15, 5): 16 bits of padding
  TBCHCode code(nullptr);
  const std::vector<uint8_t> file = EncodeInMemory(code, data);
  const size_t start = BlockStart(file, 10, 15, 5);
  for (const std::vector<int64_t>& bits : {std::vector<int64_t>{241}, {240, 241, 242, 243, 244, 245, 246}}) {
    std::vector<uint8_t> damaged = file;
    for (const int64_t bit : bits) FlipBit(damaged, start, bit);
    std::vector<uint8_t> output;
    const auto thread = DecodeOnThread(damaged, output);
    EXPECT_EQ(thread->Report.Stats, TDecodeStats{});
    EXPECT_FALSE(thread->Report.NotFullyRestored());
    EXPECT_EQ(thread->Report.AtRiskBytes, 0);
    EXPECT_EQ(output, data);
  }
}

// The bytes at risk are those that the words beyond correction carry, a byte shared by two of
// them counted once, with the bytes past the cut of a file cut short.
TEST(DecodeReportTest, BytesAtRiskAreThoseOfWordsBeyondCorrection) {
  const std::vector<uint8_t> data = RandomBytes(400, 23);
  std::mt19937 rng(24);
  for (const TFamily& family : Families()) {
    SCOPED_TRACE(family.Name);
    const std::unique_ptr<TCode> code = family.Make();
    const int32_t n = code->GetCodeLength(), k = code->GetInfoLength();
    // An error pattern the decoder sees is beyond it.
    TWord pattern(n), zero(n), information(k);
    for (;;) {
      pattern.Assign(zero);
      FlipRandom(pattern, 6, rng);
      code->DecodeStats = {};
      code->Decode(pattern, information);
      if (code->DecodeStats.BeyondWords == 1) break;
    }
    std::vector<uint8_t> file = EncodeInMemory(*code, data);
    const size_t start = BlockStart(file, 400, n, k);
    const std::vector<int64_t> words = {5, 6, CodeWordsFor(400, k) - 3};
    std::set<int64_t> bytes;
    for (const int64_t word : words) {
      for (int32_t b = 0; b < n; ++b)
        if (pattern.GetBit(b)) FlipBit(file, start, word * n + b);
      for (int64_t bit = word * k; bit < (word + 1) * k && bit < 8 * 400; ++bit) bytes.insert(bit / 8);
    }
    std::vector<uint8_t> output;
    const auto thread = DecodeOnThread(file, output);
    EXPECT_EQ(thread->Report.Stats.BeyondWords, 3);
    EXPECT_EQ(thread->Report.AtRiskBytes, static_cast<int64_t>(bytes.size()));

    // Cut after word 20: the bytes from there on are at risk too, with those of words 5 and 6.
    const int64_t whole = 21;
    file.resize(start + static_cast<size_t>((whole * n + 7) / 8));
    const auto cut = DecodeOnThread(file, output);
    std::set<int64_t> cutBytes;
    for (int64_t bit = 5 * k; bit < 7 * k; ++bit) cutBytes.insert(bit / 8);
    for (int64_t byte = whole * k / 8; byte < 400; ++byte) cutBytes.insert(byte);
    EXPECT_EQ(cut->Report.Stats.BeyondWords, 2);
    EXPECT_EQ(cut->Report.AtRiskBytes, static_cast<int64_t>(cutBytes.size()));
  }
}
