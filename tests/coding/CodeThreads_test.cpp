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
  EXPECT_TRUE(std::equal(restored.begin(), restored.begin() + whole, source.begin()));
  EXPECT_TRUE(std::all_of(restored.begin() + whole + 8, restored.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(errors.empty());
}

TEST(FileCodecThreadTest, FilesRoundTripAndTheSourceIsNeverItsOwnOutput) {
  const auto dir = std::filesystem::temp_directory_path() / ("tessarin-threads-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto source = (dir / "source.bin").string(), encoded = (dir / "source.enc").string(),
             restored = (dir / "restored.bin").string();
  const auto bytes = RandomBytes(70000, 7);
  std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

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
    TFileCodecThread never(false);  // destroyed unstarted: its output stays empty
    never.SetInputFile(encoded);
    never.SetOutputFile(restored);
  }
  EXPECT_EQ(std::filesystem::file_size(restored), 0u);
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
    std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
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
}
