#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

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
                                          (Dir / "." / "x" / ".." / "source.bin").string()};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TFileStream in(Source.string(), TFileMode::OpenReadDenyWrite);
    try {
      TFileStream out(name, TFileMode::CreateExclusive);
      FAIL() << "the input was opened as output";
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.Message().rfind("Cannot create file \"" + ExpandFileName(name) + "\". ", 0), 0u)
          << e.Message();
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
