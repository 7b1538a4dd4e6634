#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/Streams.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder per test, removed afterwards.
class FileStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() /
          ("tessarin-streams-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Source = Dir / "source.bin";
    PutFile(Source, SourceBytes);
  }
  void TearDown() override {
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(Dir);
  }

  fs::path Dir, Source;
  const std::vector<uint8_t> SourceBytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
};

}  // namespace

TEST(MemoryStreamTest, ReadWriteSeekAndSize) {
  TMemoryStream s;
  const uint8_t data[5] = {10, 20, 30, 40, 50};
  EXPECT_EQ(s.Write(data, 5), 5);
  EXPECT_EQ(s.Position(), 5);
  EXPECT_EQ(s.Size(), 5);

  s.SetPosition(3);
  uint8_t back[8] = {};
  EXPECT_EQ(s.Read(back, 8), 2);  // short only at the end
  EXPECT_EQ(back[0], 40);
  EXPECT_EQ(back[1], 50);
  EXPECT_EQ(s.Read(back, 8), 0);

  // Writing past the end fills the gap with zeros.
  s.Seek(2, TSeekOrigin::End);
  s.Write(data, 1);
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{10, 20, 30, 40, 50, 0, 0, 10}));

  // Cutting keeps the position unless it lay beyond the new end; growing adds zeros.
  s.SetSize(4);
  EXPECT_EQ(s.Position(), 4);
  s.SetPosition(1);
  s.SetSize(6);
  EXPECT_EQ(s.Position(), 1);
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{10, 20, 30, 40, 0, 0}));

  s.SetPosition(5);
  EXPECT_THROW(s.ReadBuffer(back, 2), EReadError);
  try {
    s.ReadBuffer(back, 2);
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::Beginning), EStreamError);
}

TEST_F(FileStreamTest, ReadsAndWritesFiles) {
  {
    TFileStream in(Source.string(), TFileMode::OpenReadDenyWrite);
    EXPECT_EQ(in.Size(), 10);
    uint8_t buffer[4];
    in.Seek(-4, TSeekOrigin::End);
    in.ReadBuffer(buffer, 4);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(in.Read(buffer, 4), 0);
  }
  const fs::path out = Dir / "out.bin";
  PutFile(out, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  {
    TFileStream s(out.string(), TFileMode::CreateExclusive);
    EXPECT_EQ(s.Size(), 0);  // an existing file is emptied
    const uint8_t data[3] = {1, 2, 3};
    s.WriteBuffer(data, 3);
    s.SetSize(6);  // the file system fills the extension with zeros
    EXPECT_EQ(s.Position(), 3);
    s.SetSize(2);
    EXPECT_EQ(s.Position(), 2);
    s.SetSize(5);
  }
  EXPECT_EQ(FileBytes(out), (std::vector<uint8_t>{1, 2, 0, 0, 0}));
}

TEST_F(FileStreamTest, OpenAndCreateErrorsNameTheExpandedFileAndTheSystemError) {
  fs::current_path(Dir);
  try {
    TFileStream s("./missing/../nothing.bin", TFileMode::OpenReadDenyWrite);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"" + (Dir / "nothing.bin").string() + "\". " +
                               std::strerror(ENOENT));
  }
  try {
    TFileStream s("no-such-dir/x.enc", TFileMode::CreateExclusive);
    FAIL() << "created a file in a missing folder";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + (Dir / "no-such-dir" / "x.enc").string() +
                               "\". " + std::strerror(ENOENT));
  }
  // A folder is not a file to read or to write.
  EXPECT_THROW(TFileStream(Dir.string(), TFileMode::OpenReadDenyWrite), EFOpenError);
  EXPECT_THROW(TFileStream(Dir.string(), TFileMode::CreateExclusive), EFCreateError);
}

// The source must survive being chosen as the output, whatever name reaches it.
TEST_F(FileStreamTest, TheOpenInputIsRefusedAsOutputUntouched) {
  fs::create_hard_link(Source, Dir / "hard.bin");
  fs::create_symlink(Source, Dir / "soft.bin");
  const std::vector<std::string> names = {Source.string(), (Dir / "hard.bin").string(),
                                          (Dir / "soft.bin").string(),
                                          (Dir / "." / "real" / ".." / "source.bin").string()};
  fs::create_directory(Dir / "real");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TFileStream in(Source.string(), TFileMode::OpenReadDenyWrite);
    try {
      TFileStream out(name, TFileMode::CreateExclusive);
      FAIL() << "the input was opened as output";
    } catch (const EFCreateError& e) {
      // The cause in words, not the system's "Device or resource busy".
      EXPECT_EQ(e.Message(), "Cannot create file \"" + ExpandFileName(name) + "\". It is the file being read");
    }
    EXPECT_EQ(FileBytes(Source), SourceBytes);
    uint8_t first = 0;
    in.ReadBuffer(&first, 1);  // the input is still usable
    EXPECT_EQ(first, 1);
  }
  // Once the input is closed the file may be written again.
  { TFileStream out(Source.string(), TFileMode::CreateExclusive); }
  EXPECT_TRUE(FileBytes(Source).empty());
}

// Another holder's exclusive lock (an output being written) keeps readers out, and an open
// input keeps a second writer out; two readers share.
TEST_F(FileStreamTest, ExclusiveOutputAndSharedInputExcludeEachOther) {
  const fs::path target = Dir / "target.enc";
  {
    TFileStream out(target.string(), TFileMode::CreateExclusive);
    EXPECT_THROW(TFileStream(target.string(), TFileMode::OpenReadDenyWrite), EFOpenError);
    EXPECT_THROW(TFileStream(target.string(), TFileMode::CreateExclusive), EFCreateError);
  }
  TFileStream reader1(Source.string(), TFileMode::OpenReadDenyWrite);
  TFileStream reader2(Source.string(), TFileMode::OpenReadDenyWrite);
  EXPECT_EQ(reader2.Size(), 10);
}

namespace {

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

void Replace(const fs::path& target, const std::vector<uint8_t>& bytes) {
  SaveFileReplacing(target.string(), bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace

// Devices, pipes and folders are never replaced by a regular file; the message says why.
TEST_F(FileStreamTest, ReplacingRefusesTargetsThatAreNoRegularFiles) {
  ASSERT_EQ(::mkfifo((Dir / "fifo").c_str(), 0666), 0);
  fs::create_directory(Dir / "folder");
  fs::create_symlink(Dir / "fifo", Dir / "link-to-fifo");
  struct Case {
    fs::path Target;
    std::string Cause;
  };
  const std::vector<Case> cases = {
      {"/dev/null", "Not a regular file"},
      {Dir / "fifo", "Not a regular file"},
      {Dir / "link-to-fifo", "Not a regular file"},
      {Dir / "folder", std::strerror(EISDIR)},
  };
  const std::set<std::string> before = Entries(Dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Target.string());
    try {
      Replace(c.Target, {1, 2, 3});
      FAIL() << "replaced";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.Message(), "Cannot create file \"" + ExpandFileName(c.Target.string()) + "\". " + c.Cause);
    }
  }
  EXPECT_EQ(Entries(Dir), before);
  EXPECT_TRUE(fs::is_fifo(Dir / "fifo"));
  EXPECT_TRUE(fs::is_symlink(Dir / "link-to-fifo"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A link is followed: the file it names is replaced in its own folder, the link stays a link,
// and a link to a file not yet there creates that file.
TEST_F(FileStreamTest, ReplacingALinkReplacesTheFileItNames) {
  fs::create_directory(Dir / "real");
  PutFile(Dir / "real" / "data.csv", {9, 9});
  fs::create_symlink(Dir / "real" / "data.csv", Dir / "link.csv");
  fs::create_symlink("real/new.csv", Dir / "dangling.csv");
  fs::create_symlink("link.csv", Dir / "chain.csv");

  Replace(Dir / "link.csv", {1, 2, 3});
  EXPECT_TRUE(fs::is_symlink(Dir / "link.csv"));
  EXPECT_EQ(FileBytes(Dir / "real" / "data.csv"), (std::vector<uint8_t>{1, 2, 3}));
  Replace(Dir / "chain.csv", {4});
  EXPECT_TRUE(fs::is_symlink(Dir / "chain.csv"));
  EXPECT_EQ(FileBytes(Dir / "real" / "data.csv"), (std::vector<uint8_t>{4}));
  Replace(Dir / "dangling.csv", {5});
  EXPECT_TRUE(fs::is_symlink(Dir / "dangling.csv"));
  EXPECT_EQ(FileBytes(Dir / "real" / "new.csv"), (std::vector<uint8_t>{5}));
  // No temporary file is left in either folder.
  EXPECT_EQ(Entries(Dir / "real"), (std::set<std::string>{"data.csv", "new.csv"}));
  EXPECT_EQ(Entries(Dir), (std::set<std::string>{"chain.csv", "dangling.csv", "link.csv", "real", "source.bin"}));
}

// Two writers of one new file: the first to commit creates it, the second fails and takes
// nothing away from it. A writer of an existing file keeps a second one out from the start.
TEST_F(FileStreamTest, OnlyOneOfTwoWritersOfANewFileSucceeds) {
  const fs::path target = Dir / "new.out";
  TReplacingFileStream first(target.string()), second(target.string());
  const uint8_t a[] = {'a'}, b[] = {'b', 'b'};
  first.WriteBuffer(a, 1);
  second.WriteBuffer(b, 2);
  first.Commit();
  try {
    second.Commit();
    FAIL() << "both writers succeeded";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Cannot write file \"" + target.string() + "\". " + std::strerror(EEXIST));
  }
  EXPECT_EQ(FileBytes(target), (std::vector<uint8_t>{'a'}));

  TReplacingFileStream holder(target.string());
  EXPECT_THROW(TReplacingFileStream{target.string()}, EFCreateError);
}

// An uncommitted stream removes its temporary file, unless asked to keep it.
TEST_F(FileStreamTest, APartialFileIsKeptOnlyWhenAsked) {
  const fs::path target = Dir / "out.bin";
  PutFile(target, {7});
  const uint8_t data[] = {1, 2, 3};
  std::string kept;
  {
    TReplacingFileStream dropped(target.string());
    dropped.WriteBuffer(data, 3);
  }
  {
    TReplacingFileStream partial(target.string());
    partial.WriteBuffer(data, 2);
    partial.KeepPartial();
    kept = partial.TemporaryName();
  }
  EXPECT_EQ(FileBytes(target), (std::vector<uint8_t>{7}));
  EXPECT_EQ(fs::path(kept).parent_path(), Dir);
  EXPECT_EQ(FileBytes(kept), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(Entries(Dir), (std::set<std::string>{"out.bin", "source.bin", fs::path(kept).filename().string()}));
}

// A read error or a file that ends early is reported with the file's name.
TEST_F(FileStreamTest, ShortReadsNameTheFile) {
  TFileStream in(Source.string(), TFileMode::OpenReadDenyWrite);
  uint8_t buffer[16];
  try {
    in.ReadBuffer(buffer, 16);
    FAIL() << "read past the end";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Cannot read file \"" + Source.string() + "\". It ends before the size it had when opened");
  }
}
