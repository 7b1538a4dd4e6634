// Runs tessarin-cli as a script would and checks its files, output and exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TResult {
  int Status;
  std::string Out, Err;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class CliTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tessarin-cli-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  TResult Run(const std::string& args) {
    const std::string command = std::string(TESSARIN_CLI) + " " + args + " >" + (dir / "out").string() + " 2>" +
                                (dir / "err").string() + " </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(dir / "out"), ReadText(dir / "err")};
  }

  std::string File(const std::string& name) { return (dir / name).string(); }

  std::vector<uint8_t> WriteRandom(const std::string& name, size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    std::ofstream(File(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return bytes;
  }

  std::vector<uint8_t> ReadBytes(const std::string& name) {
    const std::string text = ReadText(File(name));
    return {text.begin(), text.end()};
  }

  fs::path dir;
};

}  // namespace

TEST_F(CliTest, ListsAndDescribesCodes) {
  const auto codes = Run("codes");
  EXPECT_EQ(codes.Status, 0);
  EXPECT_EQ(codes.Out.rfind("0\tTBCHCode\tБЧХ\n", 0), 0u) << codes.Out;

  const auto describe = Run("describe bch15");
  EXPECT_EQ(describe.Status, 0);
  EXPECT_EQ(describe.Out, "БЧХ(5, 15)\nn = 15\nk = 5\nt = 3\n");
}

TEST_F(CliTest, EncodesAndDecodesFilesOfManySizes) {
  for (size_t size : {0u, 1u, 1000u, 123457u}) {
    SCOPED_TRACE(size);
    const auto bytes = WriteRandom("source", size, static_cast<unsigned>(size));
    const auto encode = Run("encode TBCHCode " + File("source") + " " + File("source.enc"));
    ASSERT_EQ(encode.Status, 0) << encode.Err;
    EXPECT_EQ(fs::file_size(File("source.enc")), 28 + 4 * ((15 * ((8 * size + 4) / 5) + 31) / 32) - (size ? 4 : 0));
    const auto decode = Run("decode " + File("source.enc") + " " + File("restored"));
    ASSERT_EQ(decode.Status, 0) << decode.Err;
    EXPECT_EQ(decode.Err, "БЧХ(5, 15)\n");
    EXPECT_EQ(ReadBytes("restored"), bytes);
  }
}

TEST_F(CliTest, RefusesBadInputWithAMessageAndAStatus) {
  WriteRandom("source", 100, 1);
  struct Case {
    std::string args, message;
  };
  std::ofstream(File("garbage.enc")) << "not an encoded file at all";
  const std::vector<Case> cases = {
      {"describe nosuchcode", "unknown code \"nosuchcode\""},
      {"describe bch15 --r 3", "takes no parameter R"},
      {"decode " + File("garbage.enc") + " " + File("out.bin"), "Неизвестная версия кодека"},
      {"decode " + File("missing.enc") + " " + File("out.bin"), "Cannot open file"},
      {"encode bch15 " + File("source") + " " + File("source"), "Cannot create file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto result = Run(c.args);
    EXPECT_NE(result.Status, 0);
    EXPECT_NE(result.Err.find(c.message), std::string::npos) << result.Err;
  }
  EXPECT_EQ(fs::file_size(File("source")), 100u);  // never emptied by being chosen as the output
}
