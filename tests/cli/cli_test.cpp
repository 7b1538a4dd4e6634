// Runs tessarin-cli as a script would and checks its files, output and exit status.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"

namespace fs = std::filesystem;

namespace {

int DifferingBits(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int bits = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) bits += __builtin_popcount(a[i] ^ b[i]);
  return bits;
}

class CliTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tessarin-cli-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  TResult Run(const std::string& args) { return RunProgram(TESSARIN_CLI, args); }

  TResult RunProgram(const std::string& program, const std::string& args) {
    const std::string command = program + " " + args + " >" + (dir / "out").string() + " 2>" +
                                (dir / "err").string() + " </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(dir / "out"), ReadText(dir / "err")};
  }

  std::string File(const std::string& name) { return (dir / name).string(); }

  std::vector<uint8_t> WriteRandom(const std::string& name, size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    std::ofstream(File(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }

  std::vector<uint8_t> ReadBytes(const std::string& name) {
    const std::string text = ReadText(File(name));
    return {text.begin(), text.end()};
  }

  // Runs `ber args` with one thread (and the extra options) and with two, into one.csv and
  // two.csv: the same table and the same CSV both times. Returns the table; rows gets the CSV's
  // lines after its header, which is checked.
  std::string BerWithOneAndTwoThreads(const std::string& args, const std::string& extra, std::vector<std::string>& rows) {
    const auto one = Run("ber " + args + " --threads 1 --csv " + File("one.csv") + extra);
    EXPECT_EQ(one.Status, 0) << one.Err;
    const auto two = Run("ber " + args + " --threads 2 --csv " + File("two.csv"));
    EXPECT_EQ(two.Status, 0) << two.Err;
    EXPECT_EQ(ReadText(File("one.csv")), ReadText(File("two.csv")));
    EXPECT_EQ(one.Out, two.Out);
    std::istringstream csv(ReadText(File("one.csv")));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line.rfind("code,n,k,p,words,word_errors,bit_errors,", 0), 0u) << line;
    EXPECT_NE(line.find(",ber,"), std::string::npos);
    EXPECT_NE(line.find(",wer,"), std::string::npos);
    rows.clear();
    while (std::getline(csv, line)) rows.push_back(line);
    return one.Out;
  }

  // Sends source.enc through the channel of channelArgs with --keep-head into noisy.enc: more than
  // minFlips bits change, the head (header and the code's parameters) is untouched, and decode
  // restores `bytes`.
  void ExpectHeadKeptAndDamageRepaired(const std::string& channelArgs, const std::vector<uint8_t>& bytes, int minFlips) {
    const auto noisy = Run("channel --keep-head " + channelArgs + " " + File("source.enc") + " " + File("noisy.enc"));
    ASSERT_EQ(noisy.Status, 0) << noisy.Err;
    const auto encoded = ReadBytes("source.enc"), damaged = ReadBytes("noisy.enc");
    ASSERT_EQ(damaged.size(), encoded.size());
    EXPECT_GT(DifferingBits(damaged, encoded), minFlips);
    EXPECT_TRUE(std::equal(encoded.begin(), encoded.begin() + 64, damaged.begin()));
    const auto decode = Run("decode " + File("noisy.enc") + " " + File("restored"));
    ASSERT_EQ(decode.Status, 0) << decode.Err;
    EXPECT_EQ(ReadBytes("restored"), bytes);
  }

  fs::path dir;
};

// Where the block stream of an encoded BCH(m, t) file starts, and the code's G and m: after the
// 8-byte header come "TPF0", the class and component names, "Params" with its three texts and two
// integers, and two zero bytes.
struct TBCHExHead {
  size_t BlockStart = 0;
  std::string G;
  int M = 0;
};

TBCHExHead ParseBCHExHead(const std::vector<uint8_t>& file) {
  size_t p = 8 + 4;
  for (int name = 0; name < 3; ++name) p += 1 + size_t{file.at(p)};
  TBCHExHead head;
  for (int text = 0; text < 3; ++text) {
    size_t length = 0;
    if (file.at(p++) == 0x06) {
      length = file.at(p++);
    } else {
      for (size_t i = 0; i < 4; ++i) length |= size_t{file.at(p + i)} << (8 * i);
      p += 4;
    }
    if (text == 0) head.G.assign(file.begin() + static_cast<std::ptrdiff_t>(p), file.begin() + static_cast<std::ptrdiff_t>(p + length));
    p += length;
  }
  EXPECT_EQ(file.at(p), 0x02);  // m as an 8-bit integer
  head.M = file.at(p + 1);
  p += 2;
  p += file.at(p) == 0x02 ? 2u : 3u;  // t
  head.BlockStart = p + 2;
  return head;
}

}  // namespace

TEST_F(CliTest, ListsAndDescribesCodes) {
  const auto codes = Run("codes");
  EXPECT_EQ(codes.Status, 0);
  EXPECT_EQ(codes.Out.rfind("0\tTBCHCode\tБЧХ\n", 0), 0u) << codes.Out;

  const auto describe = Run("describe bch15");
  EXPECT_EQ(describe.Status, 0);
  EXPECT_EQ(describe.Out, "БЧХ(5, 15)\nn = 15\nk = 5\nt = 3\n");
}

// Code names, descriptions and the core's messages follow the windows' language rules; the tool's
// own messages stay English. The environment is set whole, so the caller's own never leaks in.
TEST_F(CliTest, CodeTextsFollowTheChosenLanguage) {
  fs::create_directories(dir / "config" / "Tessarin");
  std::ofstream(dir / "config" / "Tessarin" / "Tessarin.conf") << "[General]\nLanguage=en\n";
  const std::string clean = "env -u TESSARIN_LANG -u LC_ALL -u LC_MESSAGES -u LANG XDG_CONFIG_HOME=" + File("none") + " ";
  const std::string saved = "env -u TESSARIN_LANG -u LC_ALL -u LC_MESSAGES XDG_CONFIG_HOME=" + File("config") + " ";
  struct TCase {
    std::string Environment;
    bool English;
  };
  const TCase cases[] = {
      {clean, false},
      {clean + "LANG=en_US.UTF-8", true},
      {clean + "LANG=ru_RU.UTF-8", false},
      {clean + "LANG=de_DE.UTF-8", false},
      {clean + "LANG=en_US.UTF-8 LC_MESSAGES=ru_RU.UTF-8", false},
      {clean + "LANG=ru_RU.UTF-8 LC_ALL=en_GB.UTF-8", true},
      {clean + "LANG=en_US.UTF-8 TESSARIN_LANG=ru", false},
      {clean + "LANG=ru_RU.UTF-8 TESSARIN_LANG=en", true},
      {saved + "LANG=ru_RU.UTF-8", true},
      {saved + "LANG=en_US.UTF-8 TESSARIN_LANG=ru", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Environment);
    const auto describe = RunProgram(c.Environment + " " + TESSARIN_CLI, "describe rm --m 4 --r 1");
    EXPECT_EQ(describe.Status, 0);
    EXPECT_EQ(describe.Out, c.English ? "Reed-Muller code (1, 4)\nn = 16\nk = 5\nt = 3\nm = 4\nr = 1\n"
                                      : "Код Рида-Маллера (1, 4)\nn = 16\nk = 5\nt = 3\nm = 4\nr = 1\n");
    const auto refused = RunProgram(c.Environment + " " + TESSARIN_CLI, "describe bch --t 8");
    EXPECT_EQ(refused.Err, c.English ? "tessarin-cli: Invalid value of parameter t = 8 (2*t > 14)\n"
                                     : "tessarin-cli: Неверное значение параметра t = 8 (2*t > 14)\n");
  }
  const std::string english = clean + "TESSARIN_LANG=en " + TESSARIN_CLI;
  EXPECT_EQ(RunProgram(english, "codes").Out.rfind("0\tTBCHCode\tBCH\n", 0), 0u);
  const auto missing = RunProgram(english, "decode " + File("missing.enc") + " " + File("out.bin"));
  EXPECT_NE(missing.Err.find("Cannot open file"), std::string::npos) << missing.Err;
  // The interleaved code's description names its inner code in the same language.
  EXPECT_NE(RunProgram(english, "describe bch15 --interleave 4").Out.find("Inner code: BCH(5, 15)"), std::string::npos);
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
    EXPECT_EQ(decode.Err, "БЧХ(5, 15)\nrestored " + std::to_string(size) + (size == 1 ? " byte\n" : " bytes\n"));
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
      {"describe bch --r 2", "takes no parameter r"},
      {"describe bch --m 16", "Неверное значение параметра m = 16"},
      {"describe bch --t 8", "Неверное значение параметра t = 8 (2*t > 14)"},
      {"describe bch15 --interleave 0", "Неверная глубина перемежения 0: допустимо от 1 до 65536"},
      {"describe rm --m 15 --r 1 --interleave 1024", "Слишком длинное слово: глубина 1024 × длина внутреннего кода 32768"},
      {"describe il --interleave 2", "Код перемежения не может быть внутренним кодом перемежения"},
      {"decode " + File("garbage.enc") + " " + File("out.bin"), "Неизвестная версия кодека"},
      {"decode " + File("missing.enc") + " " + File("out.bin"), "Cannot open file"},
      {"encode bch15 " + File("source") + " " + File("source"), "Cannot create file"},
      {"trace bch15 --info 101 --errors 1", "--info must be k = 5 binary digits"},
      {"trace bch15 --info 10112 --errors 1", "--info must be k = 5 binary digits"},
      {"trace bch15 --info 10110 --errors 15", "error position 15 is outside 0 ... 14"},
      {"trace bch15 --info 10110 --errors 2,2", "error position 2 is given twice"},
      {"trace bch15 --info 10110 --random-errors 16", "--random-errors 16: must be 0 ... n = 15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto result = Run(c.args);
    EXPECT_NE(result.Status, 0);
    EXPECT_NE(result.Err.find(c.message), std::string::npos) << result.Err;
  }
  EXPECT_EQ(fs::file_size(File("source")), 100u);  // never emptied by being chosen as the output
}

// The worked example of BCH(15, 7) over x^4 + x + 1 with errors at 3 and 10, step by step; a random
// pattern is the same for the same seed; JSON for scripts; the structure and the saved matrices.
TEST_F(CliTest, TracesAWordStepByStep) {
  const auto text = Run("trace bch --m 4 --t 2 --prime-poly 10011 --info 0000000 --errors 3,10");
  ASSERT_EQ(text.Status, 0) << text.Err;
  for (const char* line : {"S1 = a^12 (1111)\n", "S3 = a^7 (1011)\n", "  3: a^10; 1 + a^12 x + a^13 x^2; 2; a^5 + a^2 x\n",
                           "root: sigma(a^5) = 0, error at position 10\n", "locator degree 2, 2 distinct roots\n",
                           "verdict: corrected, 2 bits flipped\n"})
    EXPECT_NE(text.Out.find(line), std::string::npos) << line << text.Out;

  const std::string random = "trace rm --m 5 --r 2 --info 1011001110001111 --random-errors 6 --seed 7 --json";
  const auto json = Run(random);
  ASSERT_EQ(json.Status, 0) << json.Err;
  EXPECT_EQ(json.Out, Run(random).Out);
  EXPECT_EQ(json.Out.front(), '{');
  EXPECT_NE(json.Out.find("\"votes\":[{\"level\":2,\"bit\":15,\"check_sums\":\""), std::string::npos) << json.Out;
  EXPECT_NE(json.Out.find("\"beyond_correction\":"), std::string::npos);

  const auto structure = Run("describe bch --m 4 --t 2 --prime-poly 10011 --structure --matrices " + File("m.csv"));
  ASSERT_EQ(structure.Status, 0) << structure.Err;
  EXPECT_NE(structure.Out.find("  {3, 6, 12, 9}: 11111\n"), std::string::npos) << structure.Out;
  EXPECT_NE(structure.Out.find("check matrix H (8 x 15)"), std::string::npos);
  const std::string csv = ReadText(File("m.csv"));
  EXPECT_EQ(csv.rfind("c0,c1,c2,", 0), 0u);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 7 + 1 + 1 + 8);
}

// --interleave wraps the code: describe shows the nested code, an encoded file keeps it, and a
// burst of depth · t bits in the block stream is corrected where the plain code loses words.
TEST_F(CliTest, InterleavedCodesAreDescribedAndSurviveABurst) {
  const auto describe = Run("describe bch15 --interleave 64");
  ASSERT_EQ(describe.Status, 0) << describe.Err;
  EXPECT_EQ(describe.Out,
            "Перемежение 64 × БЧХ(5, 15)\nn = 960\nk = 320\nt = 3\nГлубина перемежения = 64\n"
            "Исправляемый пакет ошибок = 192 бит (24 байт)\nВнутренний код: БЧХ(5, 15)\n    n = 15\n    k = 5\n    t = 3\n");
  const auto rm = Run("describe rm --m 4 --r 1 --interleave 5");
  ASSERT_EQ(rm.Status, 0) << rm.Err;
  EXPECT_EQ(rm.Out.rfind("Перемежение 5 × Код Рида-Маллера (1, 4)\nn = 80\nk = 25\nt = 3\n", 0), 0u) << rm.Out;
  const auto ber = Run("ber bch15:il=4 --p 0.05 --words 200");
  ASSERT_EQ(ber.Status, 0) << ber.Err;
  EXPECT_EQ(ber.Out.rfind("Перемежение 4 × БЧХ(5, 15) n = 60, k = 20, t = 3\n", 0), 0u) << ber.Out;

  const auto bytes = WriteRandom("source", 50000, 64);
  for (const bool interleaved : {false, true}) {
    SCOPED_TRACE(interleaved);
    const auto encode = Run(std::string("encode bch15 ") + (interleaved ? "--interleave 64 " : "") + File("source") + " " +
                            File("source.enc"));
    ASSERT_EQ(encode.Status, 0) << encode.Err;
    // 24 bytes set to their complement in the last part of the file, inside the block stream.
    std::vector<uint8_t> encoded = ReadBytes("source.enc");
    for (size_t b = encoded.size() - 5000; b < encoded.size() - 5000 + 24; ++b) encoded[b] ^= 0xFF;
    std::ofstream(File("damaged.enc"), std::ios::binary)
        .write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    const auto decode = Run("decode " + File("damaged.enc") + " " + File("restored"));
    // The plain code sees words beyond its power and says so; the interleaved one corrects them all.
    ASSERT_EQ(decode.Status, interleaved ? 0 : 2) << decode.Err;
    const std::string name = interleaved ? "Перемежение 64 × БЧХ(5, 15)\n" : "БЧХ(5, 15)\n";
    EXPECT_EQ(decode.Err.rfind(name + "restored 50000 bytes; ", 0), 0u) << decode.Err;
    EXPECT_NE(decode.Err.find(" corrected ("), std::string::npos) << decode.Err;
    EXPECT_EQ(decode.Err.find("beyond correction") != std::string::npos, !interleaved) << decode.Err;
    EXPECT_EQ(ReadBytes("restored") == bytes, interleaved);
  }
}

TEST_F(CliTest, DescribesBCHmtWithEitherParameterAlone) {
  const auto t2 = Run("describe bch --t 2");
  EXPECT_EQ(t2.Status, 0) << t2.Err;
  EXPECT_EQ(t2.Out.rfind("Примитивный двоичный БЧХ-код с параметрами (m, t)\nn = 15\nk = 7\nt = 2\n", 0), 0u) << t2.Out;
  const auto m5 = Run("describe bch --m 5");
  EXPECT_EQ(m5.Status, 0) << m5.Err;
  EXPECT_NE(m5.Out.find("n = 31\nk = 16\nt = 3\n"), std::string::npos) << m5.Out;
}

// Up to t bits flipped in every code word of the file are all corrected.
TEST_F(CliTest, BCHmtFilesSurviveUpToTErrorsPerWord) {
  for (const auto& [m, t] : std::vector<std::pair<int, int>>{{15, 3}, {8, 8}}) {
    SCOPED_TRACE(std::to_string(m) + "," + std::to_string(t));
    const size_t size = 60000;
    const auto bytes = WriteRandom("source", size, static_cast<unsigned>(m));
    const auto encode = Run("encode bch --m " + std::to_string(m) + " --t " + std::to_string(t) + " " + File("source") +
                            " " + File("source.enc"));
    ASSERT_EQ(encode.Status, 0) << encode.Err;
    auto file = ReadBytes("source.enc");
    const TBCHExHead head = ParseBCHExHead(file);
    ASSERT_EQ(head.M, m);
    const size_t n = (size_t{1} << m) - 1, k = n - (head.G.size() - 1);
    const size_t blocks = (8 * size + k - 1) / k;
    ASSERT_EQ(file.size(), head.BlockStart + 4 * ((n * blocks + 31) / 32));

    const auto clean = Run("decode " + File("source.enc") + " " + File("restored"));
    ASSERT_EQ(clean.Status, 0) << clean.Err;
    EXPECT_EQ(clean.Err, "Примитивный двоичный БЧХ-код с параметрами (m, t)\nrestored 60000 bytes\n");
    EXPECT_EQ(ReadBytes("restored"), bytes);

    std::mt19937 random(static_cast<unsigned>(t));
    std::vector<size_t> positions(n);
    size_t words = 0, bits = 0;
    for (size_t b = 0; b < blocks; ++b) {
      for (size_t i = 0; i < n; ++i) positions[i] = i;
      std::shuffle(positions.begin(), positions.end(), random);
      const size_t errors = b % static_cast<size_t>(t + 1);
      words += errors > 0;
      bits += errors;
      for (size_t e = 0; e < errors; ++e) {
        const size_t bit = 8 * head.BlockStart + b * n + positions[e];
        file[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
      }
    }
    std::ofstream(File("noisy.enc"), std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    const auto noisy = Run("decode " + File("noisy.enc") + " " + File("corrected"));
    ASSERT_EQ(noisy.Status, 0) << noisy.Err;
    EXPECT_TRUE(noisy.Err.ends_with("\nrestored 60000 bytes; " + std::to_string(words) + " words corrected (" +
                                    std::to_string(bits) + " bits)\n"))
        << noisy.Err;
    EXPECT_EQ(ReadBytes("corrected"), bytes);
  }
}

namespace {

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    rows.push_back(fields);
  }
  return rows;
}

}  // namespace

// ---- jobs interrupted, inputs refused, caches shared ----

namespace {

// A child process of the command-line tool with its own standard output and error files.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const fs::path& out,
            const fs::path& err, const std::vector<std::string>& env = {}) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
  if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr) || !freopen("/dev/null", "r", stdin))
    _exit(127);
  execv(program.c_str(), argv.data());
  _exit(127);
}

int WaitStatus(pid_t pid) {
  int raw = 0;
  waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The lines of a description that name the code's polynomials.
std::string Polynomials(const std::string& description) {
  std::string lines;
  std::istringstream in(description);
  for (std::string line; std::getline(in, line);)
    if (line.find("многочлен") != std::string::npos || line.find("элемент") != std::string::npos) lines += line + "\n";
  return lines;
}

}  // namespace

TEST_F(CliTest, AnalysesBCH15Exhaustively) {
  const std::string table =
      "1,480,0,0\n2,3360,0,0\n3,14560,0,0\n4,13440,30240,77280\n5,896,95200,229024\n6,0,160160,399968\n"
      "7,0,205920,527520\n8,0,205920,529536\n9,0,160160,425728\n10,0,96096,258816\n11,0,43680,118272\n"
      "12,0,14560,43680\n13,0,3360,10080\n14,0,480,1440\n15,0,32,96\n";
  const auto plain = Run("analyse bch15");
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  EXPECT_EQ(plain.Out, table);
  const auto withCsv = Run("analyse TBCHCode --csv " + File("table.csv"));
  ASSERT_EQ(withCsv.Status, 0) << withCsv.Err;
  EXPECT_EQ(withCsv.Out, table);
  EXPECT_EQ(ReadText(File("table.csv")), "weight,corrected,failed,info_bit_errors\n" + table);
  // Nothing but the table is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

TEST_F(CliTest, SampledAnalysisIsRepeatableAndAgreesWithTheExhaustiveTable) {
  const auto once = Run("analyse bch15 --samples 20000 --seed 11 --threads 1 --csv " + File("s.csv"));
  ASSERT_EQ(once.Status, 0) << once.Err;
  const auto twice = Run("analyse bch15 --samples 20000 --seed 11 --threads 2");
  ASSERT_EQ(twice.Status, 0) << twice.Err;
  EXPECT_EQ(once.Out, twice.Out);
  EXPECT_EQ(ReadText(File("s.csv")), "weight,corrected,failed,info_bit_errors,rate,low,high\n" + once.Out);
  EXPECT_NE(Run("analyse bch15 --samples 20000 --seed 12").Out, once.Out);
  // Without a seed, the one drawn is printed so that the run can be repeated.
  const auto unseeded = Run("analyse bch15 --samples 300");
  const size_t at = unseeded.Err.find("seed ");
  ASSERT_NE(at, std::string::npos) << unseeded.Err;
  const std::string seed = unseeded.Err.substr(at + 5, unseeded.Err.find('\n', at) - at - 5);
  EXPECT_EQ(Run("analyse bch15 --samples 300 --seed " + seed).Out, unseeded.Out);

  const auto exact = CsvRows(Run("analyse bch15").Out);
  const auto sampled = CsvRows(once.Out);
  ASSERT_EQ(sampled.size(), 15u);
  for (size_t w = 0; w < 15; ++w) {
    SCOPED_TRACE(w + 1);
    ASSERT_EQ(sampled[w].size(), 7u);
    EXPECT_EQ(std::stoll(sampled[w][1]) + std::stoll(sampled[w][2]), 20000);
    const double rate = std::stod(exact[w][1]) / (std::stod(exact[w][1]) + std::stod(exact[w][2]));
    EXPECT_LE(std::stod(sampled[w][5]), rate);
    EXPECT_GE(std::stod(sampled[w][6]), rate);
    // Every failure gets between 1 and k = 5 information bits wrong.
    EXPECT_GE(std::stoll(sampled[w][3]), std::stoll(sampled[w][2]));
    EXPECT_LE(std::stoll(sampled[w][3]), 5 * std::stoll(sampled[w][2]));
  }
}

TEST_F(CliTest, AnalyseRefusesBadArgumentsBeforeWritingAnything) {
  const std::vector<std::string> cases = {
      "analyse bch15 --samples 0 --csv " + File("never.csv"),
      "analyse bch15 --samples 10 --threads 0 --csv " + File("never.csv"),
      "analyse nosuchcode --csv " + File("never.csv"),
      "analyse rm --t 2 --csv " + File("never.csv"),
      "analyse bch15 --seed 4 --csv " + File("never.csv"),
      "analyse bch15 --csv " + File("missing/table.csv"),
  };
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    const auto result = Run(args);
    EXPECT_NE(result.Status, 0);
    EXPECT_EQ(result.Out, "");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // out and err
}

TEST_F(CliTest, CtrlCStopsTheAnalysisAndPrintsTheCountsSoFar) {
  // BCH(31, 21): 2^21 × (2^31 - 1) decodings, far beyond the wait.
  const std::string command = std::string(TESSARIN_CLI) + " analyse bch --m 5 --t 2 --csv " + File("t.csv") + " >" +
                              File("out") + " 2>" + File("err") +
                              " & pid=$!; while [ ! -s " + File("err") + " ]; do sleep 0.1; done; sleep 1; kill -INT $pid; wait $pid";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 130);
  const auto rows = CsvRows(ReadText(File("out")));
  ASSERT_EQ(rows.size(), 31u);
  long long counted = 0;
  for (const auto& row : rows) counted += std::stoll(row[1]) + std::stoll(row[2]);
  EXPECT_GT(counted, 0);
  EXPECT_NE(ReadText(File("err")).find("stopped"), std::string::npos);
  EXPECT_FALSE(fs::exists(File("t.csv")));
}

TEST_F(CliTest, AnEncodeStoppedBySigintOrSigtermLeavesNoEncodedFile) {
  WriteRandom("source", 16000000, 3);
  std::ofstream(File("keep.enc")) << "precious";
  std::ofstream(File("out")), std::ofstream(File("err"));  // the child's standard output and error
  const std::set<std::string> before = Entries(dir);
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    for (const std::string target : {"keep.enc", "new.enc"}) {
      SCOPED_TRACE(target);
      // RM(7, 15) encodes the 16 MB in about a second, long enough to be stopped half way.
      const pid_t pid = Spawn(TESSARIN_CLI, {"encode", "rm", "--m", "15", "--r", "7", File("source"), File(target)},
                              dir / "out", dir / "err");
      // Once the job writes its hidden file it is running.
      bool running = false;
      for (int i = 0; i < 20000 && !running; ++i) {
        for (const auto& name : Entries(dir)) running = running || name.rfind("." + target + ".", 0) == 0;
        if (!running) usleep(1000);
      }
      kill(pid, signal);
      EXPECT_TRUE(running);
      EXPECT_EQ(WaitStatus(pid), 128 + signal);
      EXPECT_EQ(ReadText(dir / "err"), "tessarin-cli: stopped; no encoded file written\n");
      EXPECT_EQ(Entries(dir), before);
      EXPECT_EQ(ReadText(File("keep.enc")), "precious");
    }
  }
  // A complete encode replaces the file with the same bytes as an encode to a new name.
  ASSERT_EQ(Run("encode bch15 " + File("source") + " " + File("keep.enc")).Status, 0);
  ASSERT_EQ(Run("encode bch15 " + File("source") + " " + File("fresh.enc")).Status, 0);
  EXPECT_EQ(fs::file_size(File("keep.enc")), fs::file_size(File("fresh.enc")));
  EXPECT_TRUE(ReadBytes("keep.enc") == ReadBytes("fresh.enc"));
}

TEST_F(CliTest, InputsThatAreNoRegularFilesAreRefusedAndTheOutputKept) {
  ASSERT_EQ(mkfifo(File("fifo").c_str(), 0666), 0);
  fs::create_directory(File("folder"));
  std::ofstream(File("keep.txt")) << "precious\n";
  struct Case {
    std::string input, message;
  };
  for (const Case& c : std::vector<Case>{{"/dev/null", "Cannot open file \"/dev/null\". Not a regular file"},
                                         {File("fifo"), "Not a regular file"},
                                         {File("folder"), "Is a directory"}}) {
    for (const std::string command : {"encode bch15 ", "decode "}) {
      SCOPED_TRACE(command + c.input);
      const auto result = Run(command + c.input + " " + File("keep.txt"));
      EXPECT_EQ(result.Status, 1);
      EXPECT_NE(result.Err.find(c.message), std::string::npos) << result.Err;
      EXPECT_EQ(ReadText(File("keep.txt")), "precious\n");
    }
  }
}

// A stop that arrives while a finished output is renamed into place stops nothing: the job
// reports success, and the file is there. Without the preloaded library no stop comes at all.
TEST_F(CliTest, AStopDuringTheCommitIsNoStop) {
#ifdef TESSARIN_SANITIZED
  GTEST_SKIP() << "a preloaded library cannot come before the sanitiser's runtime";
#endif
  WriteRandom("source", 200000, 5);
  ASSERT_EQ(Run("encode bch15 " + File("source") + " " + File("fresh.enc")).Status, 0);
  const std::vector<uint8_t> fresh = ReadBytes("fresh.enc");
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    for (const std::string target : {"keep.enc", "new.enc"}) {
      SCOPED_TRACE(target);
      std::ofstream(File("keep.enc")) << "precious";
      fs::remove(File("new.enc"));
      const std::vector<std::string> env = {"LD_PRELOAD=" + std::string(SIGNAL_AT_RENAME),
                                            "TESSARIN_TEST_SIGNAL_AT_RENAME=" + std::to_string(signal)};
      const pid_t encode = Spawn(TESSARIN_CLI, {"encode", "bch15", File("source"), File(target)}, dir / "out", dir / "err", env);
      EXPECT_EQ(WaitStatus(encode), 0);
      EXPECT_EQ(ReadText(dir / "err"), "");
      EXPECT_TRUE(ReadBytes(target) == fresh);

      const pid_t decode = Spawn(TESSARIN_CLI, {"decode", File("fresh.enc"), File("restored")}, dir / "out", dir / "err", env);
      EXPECT_EQ(WaitStatus(decode), 0);
      EXPECT_EQ(ReadText(dir / "err"), "БЧХ(5, 15)\nrestored 200000 bytes\n");
      EXPECT_TRUE(ReadBytes("restored") == ReadBytes("source"));
      fs::remove(File("restored"));
    }
  }
}

// A decoding that is refused or stopped leaves the file at OUTPUT as it was; with --keep-partial
// a stopped one leaves what it wrote under the name it reports.
TEST_F(CliTest, ADecodingThatDoesNotFinishLeavesTheOutput) {
  WriteRandom("photo.jpg", 16000000, 6);
  ASSERT_EQ(Run("encode rm --m 15 --r 7 " + File("photo.jpg") + " " + File("photo.enc")).Status, 0);
  const std::vector<uint8_t> encoded = ReadBytes("photo.enc");
  // The arguments swapped: the encoded file is the output.
  const auto swapped = Run("decode " + File("photo.jpg") + " " + File("photo.enc"));
  EXPECT_EQ(swapped.Status, 1);
  EXPECT_NE(swapped.Err.find("Неизвестная версия кодека"), std::string::npos) << swapped.Err;
  EXPECT_TRUE(ReadBytes("photo.enc") == encoded);

  std::ofstream(File("keep.bin")) << "precious";
  std::ofstream(File("out")), std::ofstream(File("err"));
  const std::set<std::string> before = Entries(dir);
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    std::vector<std::string> args = {"decode", File("photo.enc"), File("keep.bin")};
    if (keep) args.push_back("--keep-partial");
    const pid_t pid = Spawn(TESSARIN_CLI, args, dir / "out", dir / "err");
    std::string hidden;
    for (int i = 0; i < 20000 && hidden.empty(); ++i) {
      for (const auto& name : Entries(dir))
        if (name.rfind(".keep.bin.", 0) == 0) hidden = name;
      if (hidden.empty()) usleep(1000);
    }
    kill(pid, SIGINT);
    EXPECT_EQ(WaitStatus(pid), 130);
    EXPECT_EQ(ReadText(File("keep.bin")), "precious");
    const std::string err = ReadText(dir / "err");
    EXPECT_NE(err.find("tessarin-cli: stopped at "), std::string::npos) << err;
    EXPECT_NE(err.find(" of 16000000 bytes; "), std::string::npos) << err;
    if (!keep) {
      EXPECT_TRUE(err.ends_with("; no file written\n")) << err;
      EXPECT_EQ(Entries(dir), before);
    } else {
      EXPECT_TRUE(err.ends_with("; the partial output is kept as " + File(hidden) + "\n")) << err;
      EXPECT_EQ(fs::file_size(File(hidden)), 16000000u);
      fs::remove(File(hidden));
    }
  }
}

// Tables and plots are never written over a device, a pipe or a folder; a link is followed to the
// file it names, which is replaced while the link stays.
TEST_F(CliTest, OutputsThatAreNoRegularFilesAreRefused) {
  ASSERT_EQ(mkfifo(File("fifo.svg").c_str(), 0666), 0);
  fs::create_directory(File("folder.svg"));
  std::vector<std::string> commands = {"analyse bch15 --csv ", "ber bch15 --p 0.1 --words 100 --csv "};
#ifdef TESSARIN_PLOT
  commands.push_back("ber bch15 --p 0.1 --words 100 --plot ");
#endif
  for (const std::string& command : commands) {
    for (const auto& [target, cause] : {std::pair<std::string, std::string>{"fifo.svg", "Not a regular file"},
                                        {"folder.svg", "Is a directory"}}) {
      SCOPED_TRACE(command + target);
      const auto result = Run(command + File(target));
      EXPECT_EQ(result.Status, 1);
      EXPECT_EQ(result.Err, "tessarin-cli: Cannot create file \"" + File(target) + "\". " + cause + "\n");
      EXPECT_EQ(result.Out, "");
    }
    EXPECT_TRUE(fs::is_fifo(File("fifo.svg")));
    EXPECT_TRUE(fs::is_directory(File("folder.svg")));

    SCOPED_TRACE(command + "link.svg");
    std::ofstream(File("real.svg")) << "old";
    fs::remove(File("link.svg"));
    fs::create_symlink("real.svg", File("link.svg"));
    EXPECT_EQ(Run(command + File("link.svg")).Status, 0);
    EXPECT_TRUE(fs::is_symlink(File("link.svg")));
    EXPECT_NE(ReadText(File("real.svg")), "old");
  }
}

// Results that cannot be written to standard output are an error with its cause, for every
// command that prints them.
TEST_F(CliTest, FailedWritesToStandardOutputAreErrors) {
  for (const std::string args : {"codes", "describe bch15", "weights bch15", "analyse bch15",
                                 "ber bch15 --p 0.1 --words 100", "--help"}) {
    SCOPED_TRACE(args);
    const std::string command = std::string(TESSARIN_CLI) + " " + args + " >/dev/full 2>" + File("err");
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_TRUE(ReadText(File("err")).ends_with("tessarin-cli: cannot write standard output. No space left on device\n"))
        << ReadText(File("err"));
  }
}

// On a full disk a table or a plot fails with the file's name and the cause, and the file it
// would have replaced stays whole.
TEST_F(CliTest, TablesAndPlotsOnAFullDiskKeepThePreviousFile) {
  fs::create_directories(dir / "full");
  if (::mount("tmpfs", File("full").c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << std::strerror(errno);
  struct TUnmount {
    std::string Path;
    ~TUnmount() { ::umount2(Path.c_str(), MNT_DETACH); }
  } unmount{File("full")};
  std::vector<std::string> targets = {"table.csv"};
#ifdef TESSARIN_PLOT
  targets.push_back("plot.svg");
#endif
  for (const std::string& target : targets) std::ofstream(File("full/" + target)) << "previous";
  {
    std::ofstream filler(File("full/filler"), std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    const std::string option = target.ends_with(".csv") ? " --csv " : " --plot ";
    const auto result = Run("ber bch15 rm --p 0.01:0.5:8 --words 200" + option + File("full/" + target));
    EXPECT_EQ(result.Status, 1);
    EXPECT_TRUE(result.Err.ends_with("tessarin-cli: Cannot write file \"" + File("full/" + target) +
                                     "\". No space left on device\n"))
        << result.Err;
    EXPECT_EQ(ReadText(File("full/" + target)), "previous");
  }
  std::set<std::string> expected(targets.begin(), targets.end());
  expected.insert("filler");
  EXPECT_EQ(Entries(dir / "full"), expected);
}

// Four processes build codes at once from empty caches, two of them the same code: every
// section ends up in the caches, and every process got the code the caches keep.
TEST_F(CliTest, ConcurrentRunsLoseNoCacheEntry) {
  // A copy of the program of its own: its caches live beside it.
  fs::create_directory(dir / "bin");
  const std::string cli = (dir / "bin" / "tessarin-cli").string();
  fs::copy_file(TESSARIN_CLI, cli);
  const std::vector<std::pair<int, int>> pairs = {{6, 2}, {6, 2}, {7, 3}, {5, 2}};
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    for (const char* name : {"BCH.cache", "Irreducible.cache"}) fs::remove(dir / "bin" / name);
    std::vector<pid_t> pids;
    for (size_t p = 0; p < pairs.size(); ++p)
      pids.push_back(Spawn(cli, {"describe", "bch", "--m", std::to_string(pairs[p].first), "--t", std::to_string(pairs[p].second)},
                           dir / ("out" + std::to_string(p)), dir / ("err" + std::to_string(p))));
    for (const pid_t pid : pids) ASSERT_EQ(WaitStatus(pid), 0);
    std::vector<std::string> printed;
    for (size_t p = 0; p < pairs.size(); ++p) printed.push_back(Polynomials(ReadText(dir / ("out" + std::to_string(p)))));
    EXPECT_EQ(printed[0], printed[1]);
    // What the caches now give is what each process used.
    for (size_t p = 0; p < pairs.size(); ++p) {
      const pid_t pid = Spawn(cli, {"describe", "bch", "--m", std::to_string(pairs[p].first), "--t", std::to_string(pairs[p].second)},
                              dir / "again", dir / "err");
      ASSERT_EQ(WaitStatus(pid), 0);
      EXPECT_EQ(Polynomials(ReadText(dir / "again")), printed[p]);
    }
    const std::string cache = ReadText(dir / "bin" / "BCH.cache");
    for (const char* section : {"[6_2]", "[7_3]", "[5_2]"}) EXPECT_NE(cache.find(section), std::string::npos) << cache;
    const std::string fields = ReadText(dir / "bin" / "Irreducible.cache");
    for (const char* degree : {"\n5=", "\n6=", "\n7="}) EXPECT_NE(fields.find(degree), std::string::npos) << fields;
    if (HasFailure()) break;
  }
}

// An installed program's folder cannot be written: the caches go to the user's cache folder, and
// a cache beside the program is still read first.
TEST_F(CliTest, CachesOfAProgramInAReadOnlyFolderLiveInTheUsersCacheFolder) {
  const fs::path folder = dir / "installed";
  fs::create_directory(folder);
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1g") != 0)
    GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
  struct TUnmount {
    fs::path Folder;
    ~TUnmount() { umount2(Folder.c_str(), MNT_DETACH); }
  } unmount{folder};
  const std::string cli = (folder / "tessarin-cli").string();
  fs::copy_file(TESSARIN_CLI, cli);
  std::ofstream(folder / "BCH.cache") << "[4_3]\nG=11101100101\nAlpha=10\nPrimePoly=11001\n";
  ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);

  struct Case {
    std::vector<std::string> env;
    fs::path cacheFolder;
  };
  for (const Case& c : std::vector<Case>{{{"XDG_CACHE_HOME=" + (dir / "xdg").string()}, dir / "xdg" / "tessarin"},
                                         {{"XDG_CACHE_HOME=", "HOME=" + (dir / "home").string()}, dir / "home" / ".cache" / "tessarin"}}) {
    SCOPED_TRACE(c.cacheFolder.string());
    // The default code comes from the cache beside the program.
    pid_t pid = Spawn(cli, {"describe", "bch"}, dir / "out", dir / "err", c.env);
    ASSERT_EQ(WaitStatus(pid), 0) << ReadText(dir / "err");
    EXPECT_NE(ReadText(dir / "out").find("Неприводимый многочлен = 11001\n"), std::string::npos) << ReadText(dir / "out");
    // A new code is built once and kept in the user's folder, which is created for it.
    pid = Spawn(cli, {"describe", "bch", "--m", "5", "--t", "2"}, dir / "out", dir / "err", c.env);
    ASSERT_EQ(WaitStatus(pid), 0) << ReadText(dir / "err");
    const std::string built = ReadText(dir / "out");
    EXPECT_NE(ReadText(c.cacheFolder / "BCH.cache").find("[5_2]\n"), std::string::npos);
    EXPECT_NE(ReadText(c.cacheFolder / "Irreducible.cache").find("\n5="), std::string::npos);
    pid = Spawn(cli, {"describe", "bch", "--m", "5", "--t", "2"}, dir / "out", dir / "err", c.env);
    ASSERT_EQ(WaitStatus(pid), 0);
    EXPECT_EQ(ReadText(dir / "out"), built);
  }
  EXPECT_EQ(Entries(folder), (std::set<std::string>{"BCH.cache", "tessarin-cli"}));
}

namespace {

// A copy of tessarin-cli in a folder of its own, so that its caches start empty.
std::string FreshProgram(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path program = folder / "tessarin-cli";
  fs::copy_file(TESSARIN_CLI, program, fs::copy_options::overwrite_existing);
  return program.string();
}

bool HasSection(const std::string& cache, const std::string& section) {
  return cache.find("[" + section + "]") != std::string::npos;
}

}  // namespace

// Two installations with different caches build the same code on the same field polynomial, and
// neither cache learns of it.
TEST_F(CliTest, BCHmtOnAGivenFieldPolynomialIsTheSameEverywhere) {
  const std::string a = FreshProgram(dir / "a"), b = FreshProgram(dir / "b");
  // a already holds a code of its own choice for (8, 8).
  ASSERT_EQ(RunProgram(a, "describe bch --m 8 --t 8").Status, 0);
  const std::string cacheA = ReadText(dir / "a" / "BCH.cache");
  ASSERT_TRUE(HasSection(cacheA, "8_8"));

  const std::string args = "describe bch --prime-poly 100011101 --m 8 --t 8";
  const auto first = RunProgram(a, args), second = RunProgram(b, args);
  ASSERT_EQ(first.Status, 0) << first.Err;
  ASSERT_EQ(second.Status, 0) << second.Err;
  EXPECT_EQ(first.Out, second.Out);
  EXPECT_NE(first.Out.find("\nНеприводимый многочлен = 100011101\nПримитивный элемент = 10\n"), std::string::npos)
      << first.Out;
  EXPECT_EQ(ReadText(dir / "a" / "BCH.cache"), cacheA);
  EXPECT_FALSE(HasSection(ReadText(dir / "b" / "BCH.cache"), "8_8"));

  // The file carries the code: a third installation with no cache at all restores it.
  const auto bytes = WriteRandom("source", 5000, 8);
  const auto encode = RunProgram(a, "encode bch --prime-poly 100011101 --m 8 --t 8 " + File("source") + " " + File("s.enc"));
  ASSERT_EQ(encode.Status, 0) << encode.Err;
  EXPECT_EQ(ReadText(dir / "a" / "BCH.cache"), cacheA);
  const std::string c = FreshProgram(dir / "c");
  const auto decode = RunProgram(c, "decode " + File("s.enc") + " " + File("restored"));
  ASSERT_EQ(decode.Status, 0) << decode.Err;
  EXPECT_EQ(ReadBytes("restored"), bytes);
  EXPECT_FALSE(HasSection(ReadText(dir / "c" / "BCH.cache"), "8_8"));
  // G as described is G in the file.
  const size_t at = first.Out.find("Порождающий многочлен = ") + std::string("Порождающий многочлен = ").size();
  EXPECT_EQ(ParseBCHExHead(ReadBytes("s.enc")).G, first.Out.substr(at, first.Out.find('\n', at) - at));
}

TEST_F(CliTest, RefusesFieldPolynomialsThatMakeNoField) {
  const std::string program = FreshProgram(dir / "p");
  struct Case {
    std::string args, message;
  };
  const std::vector<Case> cases = {
      {"describe bch --m 8 --prime-poly 100000001", "Многочлен 100000001 приводим"},  // (x + 1)^8
      // (x^2 + x + 1)(x^6 + x + 1): no root, no repeated factor
      {"describe bch --m 8 --prime-poly 111001001", "Многочлен 111001001 приводим"},
      {"describe bch --m 8 --prime-poly 10011", "Степень многочлена 10011 (4) не равна m = 8"},
      {"describe bch --prime-poly 100101", "Степень многочлена 100101 (5) не равна m = 4"},
      {"describe bch --m 4 --prime-poly 10021", "--prime-poly takes a polynomial"},
      {"describe bch --m 4 --prime-poly 1x011", "--prime-poly takes a polynomial"},
      {"describe rm --prime-poly 10011", "takes no parameter prime-poly"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto result = RunProgram(program, c.args);
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find(c.message), std::string::npos) << result.Err;
  }
}

TEST_F(CliTest, WeightsGivesTheDistributionAndTheTrueMinimumDistance) {
  struct Case {
    std::string args, out;
  };
  const std::vector<Case> cases = {
      {"weights bch15", "0,1\n7,15\n8,15\n15,1\nminimum distance 7\n"},
      {"weights rm --m 4 --r 1", "0,1\n8,30\n16,1\nminimum distance 8\n"},
      {"weights rm --m 5 --r 2", "0,1\n8,620\n12,13888\n16,36518\n20,13888\n24,620\n32,1\nminimum distance 8\n"},
      {"weights bch", "0,1\n7,15\n8,15\n15,1\nminimum distance 7, designed 7\n"},
      // t = 4 takes the cosets of t = 5: designed 9, true 11.
      {"weights bch --m 5 --t 4 --prime-poly 100101",
       "0,1\n11,186\n12,310\n15,527\n16,527\n19,310\n20,186\n31,1\nminimum distance 11, designed 9\n"},
  };
  const std::string program = FreshProgram(dir / "w");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto result = RunProgram(program, c.args);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, c.out);
  }
  // Through the dual code: the Hamming code (63, 57) has 651 words of weight 3.
  const auto hamming = RunProgram(program, "weights bch --m 6 --t 1");
  EXPECT_EQ(hamming.Status, 0) << hamming.Err;
  EXPECT_EQ(hamming.Out.rfind("0,1\n3,651\n", 0), 0u);
  EXPECT_NE(hamming.Err.find("2^6 dual words"), std::string::npos) << hamming.Err;
  const std::string end = "\n63,1\nminimum distance 3, designed 3\n";
  EXPECT_TRUE(hamming.Out.ends_with(end)) << hamming.Out;

  const auto refused = RunProgram(program, "weights bch --m 8 --t 8");
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Out, "");
  EXPECT_NE(refused.Err.find("n = 255, k = 191"), std::string::npos) << refused.Err;
}

TEST_F(CliTest, CtrlCStopsTheWeightsAndPrintsNothing) {
  // BCH(32767, 32752): 32768 counts of thousands of digits each, far beyond the wait.
  const std::string program = FreshProgram(dir / "s");
  const std::string command = program + " weights bch --m 15 --t 1 >" + File("out") + " 2>" + File("err") +
                              " & pid=$!; while [ ! -s " + File("err") + " ]; do sleep 0.1; done; sleep 1; kill -INT $pid; wait $pid";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 130);
  EXPECT_EQ(ReadText(File("out")), "");
  EXPECT_NE(ReadText(File("err")).find("stopped"), std::string::npos);
}

// A file cut short decodes as far as its whole code words go: the output keeps its full length,
// and the summary and the exit status say how much was restored.
TEST_F(CliTest, TruncatedFilesAreReportedWithTheBytesRestored) {
  const auto bytes = WriteRandom("source", 1000, 3);
  ASSERT_EQ(Run("encode bch15 " + File("source") + " " + File("s.enc")).Status, 0);
  const std::string encoded = ReadText(File("s.enc"));
  const size_t blockStart = 24;  // header and the code's component stream
  ASSERT_EQ(encoded.size(), blockStart + 4 * ((15 * 1600 + 31) / 32));
  for (const size_t cut : {blockStart, blockStart + 1, blockStart + 100, blockStart + 1001, encoded.size() - 4,
                           encoded.size() - 1}) {
    SCOPED_TRACE(cut);
    std::ofstream(File("cut.enc"), std::ios::binary).write(encoded.data(), static_cast<std::streamsize>(cut));
    const auto result = Run("decode " + File("cut.enc") + " " + File("restored"));
    // Each whole 15-bit word gives 5 bits of the source.
    const size_t restored = std::min<size_t>(1000, (cut - blockStart) * 8 / 15 * 5 / 8);
    EXPECT_EQ(result.Status, 2) << result.Err;
    const std::string count = std::to_string(restored);
    EXPECT_EQ(result.Err.rfind("БЧХ(5, 15)\nrestored " + count + " bytes; ", 0), 0u) << result.Err;
    // The zero-filled rest of a cut word is no corrected word; the bytes past the whole words are at risk.
    EXPECT_EQ(result.Err.find("corrected"), std::string::npos) << result.Err;
    const bool cutWord = (cut - blockStart) * 8 % 15 != 0;
    EXPECT_TRUE(result.Err.ends_with("; file truncated at " + count + " of 1000 bytes, " +
                                     (cutWord ? "the bytes of the cut last word may be wrong, " : "") +
                                     "the rest written as zero bytes; " + std::to_string(1000 - restored) +
                                     " of 1000 bytes at risk\n"))
        << result.Err;
    const auto output = ReadBytes("restored");
    ASSERT_EQ(output.size(), 1000u);
    EXPECT_TRUE(std::equal(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(restored), bytes.begin()));
  }
  const auto whole = Run("decode " + File("s.enc") + " " + File("restored"));
  EXPECT_EQ(whole.Status, 0);
  EXPECT_EQ(whole.Err, "БЧХ(5, 15)\nrestored 1000 bytes\n");
  EXPECT_EQ(ReadBytes("restored"), bytes);
}

// Four errors at bits 0 … 3 of a word of the BCH(15, 5) of m = 4, t = 3 give a locator of degree 3
// without roots: the decoder sees the word is beyond correction (and, touching only parity bits,
// leaves its information as sent). The summary counts such words and the status says the output
// may be wrong; a cut adds its part to the same line.
TEST_F(CliTest, WordsBeyondCorrectionAreCountedAndGiveStatus2) {
  const auto bytes = WriteRandom("source", 1000, 4);
  // On x^4 + x + 1, whatever field the cache beside the program holds for m = 4.
  ASSERT_EQ(Run("encode bch --m 4 --t 3 --prime-poly 10011 " + File("source") + " " + File("s.enc")).Status, 0);
  auto file = ReadBytes("s.enc");
  const TBCHExHead head = ParseBCHExHead(file);
  ASSERT_EQ(head.M, 4);
  const auto flip = [&](size_t word, uint32_t error) {
    for (size_t b = 0; b < 15; ++b)
      if ((error >> b) & 1) {
        const size_t bit = 8 * head.BlockStart + 15 * word + b;
        file[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
      }
  };
  const auto write = [&](const std::string& name, size_t size) {
    std::ofstream(File(name), std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(size));
  };
  for (const size_t word : {5u, 6u, 1000u}) flip(word, 0x000F);
  flip(7, 0x0400);
  write("damaged.enc", file.size());
  const auto damaged = Run("decode " + File("damaged.enc") + " " + File("restored"));
  EXPECT_EQ(damaged.Status, 2);
  // Words 5 and 6 share byte 3: bytes 3, 4 and 625 may be wrong.
  EXPECT_TRUE(damaged.Err.ends_with("\nrestored 1000 bytes; 1 word corrected (1 bit); 3 words beyond correction; "
                                    "3 of 1000 bytes at risk\n"))
      << damaged.Err;
  EXPECT_EQ(ReadBytes("restored"), bytes);

  // Cut after word 103 (13 × 8 words of 15 bits fill 195 bytes): word 1000 is not read.
  write("cut.enc", head.BlockStart + 195);
  const auto cut = Run("decode " + File("cut.enc") + " " + File("cut"));
  EXPECT_EQ(cut.Status, 2);
  EXPECT_TRUE(cut.Err.ends_with("\nrestored 65 bytes; 1 word corrected (1 bit); 2 words beyond correction; "
                                "file truncated at 65 of 1000 bytes, the rest written as zero bytes; "
                                "937 of 1000 bytes at risk\n"))
      << cut.Err;
  const auto output = ReadBytes("cut");
  ASSERT_EQ(output.size(), 1000u);
  EXPECT_TRUE(std::equal(output.begin(), output.begin() + 65, bytes.begin()));
}

// ---- channel and ber ----

TEST_F(CliTest, ChannelDamagesFilesReproduciblyAndDecodeRestoresThem) {
  const auto bytes = WriteRandom("source", 20000, 8);
  ASSERT_EQ(Run("channel --p 0 " + File("source") + " " + File("clean")).Status, 0);
  EXPECT_EQ(ReadBytes("clean"), bytes);

  // Level 2 is p = 1/2: about half of the 160,000 bits flip; the same seed flips the same ones.
  const auto half = Run("channel --level 2 --seed 5 " + File("source") + " " + File("half1"));
  ASSERT_EQ(half.Status, 0) << half.Err;
  ASSERT_EQ(Run("channel --level 2 --seed 5 " + File("source") + " " + File("half2")).Status, 0);
  EXPECT_EQ(ReadBytes("half1"), ReadBytes("half2"));
  EXPECT_NEAR(DifferingBits(ReadBytes("half1"), bytes), 80000, 3 * 200);
  EXPECT_NE(half.Out.find(std::to_string(DifferingBits(ReadBytes("half1"), bytes)) + " of 160000 bits flipped"),
            std::string::npos) << half.Out;
  // Without a seed one is chosen and printed, so the run can be repeated.
  const auto fresh = Run("channel --p 0.01 " + File("source") + " " + File("fresh"));
  ASSERT_EQ(fresh.Status, 0);
  EXPECT_EQ(fresh.Err.rfind("seed ", 0), 0u) << fresh.Err;

  // An encoded file through a light channel, its head kept, comes back whole.
  ASSERT_EQ(Run("encode bch --m 8 --t 8 " + File("source") + " " + File("source.enc")).Status, 0);
  ExpectHeadKeptAndDamageRepaired("--p 0.002 --seed 3", bytes, 100);
}

TEST_F(CliTest, ChannelRefusesBadArguments) {
  const auto bytes = WriteRandom("source", 1000, 9);
  fs::create_symlink(File("source"), File("link"));
  struct Case {
    std::string args;
    int status;
  };
  const std::vector<Case> cases = {
      {"channel --p 0.1 " + File("source") + " " + File("source"), 1},  // OUT = IN
      {"channel --p 0.1 " + File("source") + " " + File("link"), 1},    // OUT = IN by another name
      {"channel " + File("source") + " " + File("damaged"), 1},             // neither --p nor --level
      {"channel --p 1.5 " + File("source") + " " + File("damaged"), 1},
      {"channel --level -2 " + File("source") + " " + File("damaged"), 1},
      {"channel --p 0.1 --level 3 " + File("source") + " " + File("damaged"), -1},  // both: a usage error
      {"channel --keep-head --p 0.1 " + File("source") + " " + File("damaged"), 1},  // not an encoded file
      {"channel --p 0.1 " + File("missing") + " " + File("damaged"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto result = Run(c.args);
    if (c.status < 0)
      EXPECT_NE(result.Status, 0);
    else
      EXPECT_EQ(result.Status, c.status) << result.Err;
    EXPECT_FALSE(result.Err.empty());
    EXPECT_EQ(ReadBytes("source"), bytes);
    EXPECT_FALSE(fs::exists(File("damaged")));
  }
  // A run that fails once its output is open leaves an existing file of that name as it was.
  std::ofstream(File("kept")) << "precious";
  const std::set<std::string> before = Entries(dir);
  EXPECT_EQ(Run("channel --keep-head --p 0.1 " + File("source") + " " + File("kept")).Status, 1);
  EXPECT_EQ(ReadText(File("kept")), "precious");
  EXPECT_EQ(Entries(dir), before);
}

// Positions of the bits that differ between two files of the same size.
static std::vector<int64_t> DifferingPositions(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<int64_t> positions;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    for (int bit = 0; bit < 8; ++bit)
      if (((a[i] ^ b[i]) >> bit) & 1) positions.push_back(static_cast<int64_t>(8 * i) + bit);
  return positions;
}

TEST_F(CliTest, ChannelWithBurstsIsRepeatableAndKeepsTheHead) {
  const auto bytes = WriteRandom("source", 200000, 10);
  // Two-state bursts: the same seed, the same damage; another seed, other damage.
  const std::string markov = "channel --burst mean=64,rate=0.002,bad=0.5 ";
  const auto first = Run(markov + "--seed 4 " + File("source") + " " + File("m1"));
  ASSERT_EQ(first.Status, 0) << first.Err;
  ASSERT_EQ(Run(markov + "--seed 4 " + File("source") + " " + File("m2")).Status, 0);
  ASSERT_EQ(Run(markov + "--seed 5 " + File("source") + " " + File("m3")).Status, 0);
  EXPECT_EQ(ReadBytes("m1"), ReadBytes("m2"));
  EXPECT_NE(ReadBytes("m1"), ReadBytes("m3"));
  const std::vector<int64_t> flipped = DifferingPositions(ReadBytes("m1"), bytes);
  EXPECT_NE(first.Out.find(std::to_string(flipped.size()) + " of 1600000 bits flipped"), std::string::npos) << first.Out;
  // About 3,200 flips in about 50 bursts: most flips have another within a few bits.
  ASSERT_GT(flipped.size(), 1000u);
  size_t close = 0;
  for (size_t i = 1; i < flipped.size(); ++i) close += flipped[i] - flipped[i - 1] <= 8;
  EXPECT_GT(close, flipped.size() / 2);

  // Fixed bursts: every differing bit lies in one window of 1024 bits out of each 8192.
  ASSERT_EQ(Run("channel --burst every=8192,length=1024 --seed 1 " + File("source") + " " + File("f")).Status, 0);
  std::vector<int64_t> residues;
  for (int64_t bit : DifferingPositions(ReadBytes("f"), bytes)) residues.push_back(bit % 8192);
  ASSERT_GT(residues.size(), 50000u);  // half of 1024 bits in each of 195 periods
  std::sort(residues.begin(), residues.end());
  int64_t widestGap = residues.front() + 8192 - residues.back();
  for (size_t i = 1; i < residues.size(); ++i) widestGap = std::max(widestGap, residues[i] - residues[i - 1]);
  EXPECT_GE(widestGap, 8192 - 1024 + 1);

  // With --keep-head only the code words are hit: the head stays, and a light Markov channel
  // leaves a file that BCH(8, 8) restores.
  ASSERT_EQ(Run("encode bch --m 8 --t 8 " + File("source") + " " + File("source.enc")).Status, 0);
  for (const char* settings : {"mean=4,rate=1e-4,bad=0.25", "every=100000,length=6"}) {
    SCOPED_TRACE(settings);
    ExpectHeadKeptAndDamageRepaired(std::string("--burst ") + settings + " --seed 2", bytes, 20);
  }
}

TEST_F(CliTest, ChannelRefusesBadBurstSettingsNamingTheField) {
  WriteRandom("source", 1000, 11);
  struct Case {
    std::string settings, field;
  };
  const std::vector<Case> cases = {
      {"mean=0.5,rate=1e-3", "mean"},          {"mean=64,rate=0.6", "rate"},
      {"mean=64,rate=0", "rate"},              {"mean=64,rate=1e-3,bad=1.5", "bad"},
      {"mean=64,rate=1e-3,good=-1", "good"},   {"mean=64,rate=0.2,bad=0.1,good=0.3", "bad"},
      {"mean=64", "rate"},                     {"rate=1e-3", "mean"},
      {"mean=64,rate=1e-3,start=0.1", "start"}, {"mean=64,rate=x", "rate"},
      {"every=100,length=101", "length"},      {"every=100", "length"},
      {"every=0,length=1", "every"},           {"every=100,length=10,mean=3", "mean"},
      {"mean=64,rate=1e-3,rate=1e-3", "rate"}, {"depth=3", "depth"},
      {"mean", "KEY=VALUE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    const auto result = Run("channel --burst " + c.settings + " " + File("source") + " " + File("damaged"));
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_EQ(result.Err.rfind("tessarin-cli: --burst", 0), 0u) << result.Err;
    EXPECT_NE(result.Err.find(c.field), std::string::npos) << result.Err;
    EXPECT_FALSE(fs::exists(File("damaged")));
  }
  // --burst is a channel of its own: not with --p or --level.
  EXPECT_NE(Run("channel --burst mean=4,rate=0.01 --p 0.1 " + File("source") + " " + File("damaged")).Status, 0);
  EXPECT_NE(Run("channel --burst mean=4,rate=0.01 --level 3 " + File("source") + " " + File("damaged")).Status, 0);
  EXPECT_FALSE(fs::exists(File("damaged")));
}

TEST_F(CliTest, BerSweepsTheAverageRateOfABurstChannel) {
  std::vector<std::string> rows;
  BerWithOneAndTwoThreads("bch15 rm:r=1,m=4 --channel burst:mean=16,bad=0.4 --p 0.002,0.01 --words 4000 --errors 50 --seed 6",
                          "", rows);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_NE(rows[0].find(",15,5,0.002,"), std::string::npos) << rows[0];
  EXPECT_NE(rows[3].find(",16,5,0.01,"), std::string::npos) << rows[3];
  // The symmetric channel at the same seed gives other figures.
  ASSERT_EQ(Run("ber bch15 rm:r=1,m=4 --p 0.002,0.01 --words 4000 --errors 50 --seed 6 --csv " + File("bsc.csv")).Status, 0);
  EXPECT_NE(ReadText(File("bsc.csv")), ReadText(File("one.csv")));

  // Fixed one-bit bursts at p <= 1/30 come at least 15 bits apart: never two in a word of
  // BCH(15, 5), so no word is wrong; the channel's own rate is p.
  const auto single = Run("ber bch15 --channel burst:length=1 --p 0.01,0.03 --words 20000 --csv " + File("single.csv"));
  ASSERT_EQ(single.Status, 0) << single.Err;
  std::istringstream singleCsv(ReadText(File("single.csv")));
  std::string line;
  std::getline(singleCsv, line);
  for (const double p : {0.01, 0.03}) {
    ASSERT_TRUE(std::getline(singleCsv, line));
    std::vector<std::string> fields;
    std::istringstream row(line.substr(line.rfind('"') + 2));
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    // n, k, p, words, word_errors, bit_errors, info_bits, channel_bits, channel_flips, ...
    ASSERT_GE(fields.size(), 9u) << line;
    EXPECT_EQ(fields[4], "0") << line;
    EXPECT_NEAR(std::stod(fields[8]) / std::stod(fields[7]), p, 0.1 * p) << line;
  }

  // Bad channels are refused before anything runs or is written.
  const std::vector<std::string> refused = {
      "--channel burst:mean=64,rate=1e-3 --p 0.01",  // rate comes from --p
      "--channel burst:mean=64,start=1e-3 --p 0.01",
      "--channel burst:every=100,length=10 --p 0.01",  // every comes from --p
      "--channel burst:length=10 --p 0.6",             // fixed bursts reach 0.5 at most
      "--channel burst:mean=4 --p 0.45",               // beyond 0.5·4/5
      "--channel burst:mean=0 --p 0.01",
      "--channel burst:mean=4,bad=0.1,good=0.2 --p 0.15",
      "--channel burst:frequency=3 --p 0.01",
      "--channel symmetric --p 0.01",
  };
  for (const std::string& args : refused) {
    SCOPED_TRACE(args);
    const auto result = Run("ber bch15 " + args + " --csv " + File("x.csv"));
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_EQ(result.Err.rfind("tessarin-cli: --channel", 0), 0u) << result.Err;
    EXPECT_TRUE(result.Out.empty()) << result.Out;
    EXPECT_FALSE(fs::exists(File("x.csv")));
  }
}

TEST_F(CliTest, BerWritesTableCsvAndPlot) {
  const std::string codes = "bch15 rm:r=1,m=4 bch:m=5,t=2 --p 0.01,0.05:0.5:2 --words 3000 --errors 40 --seed 4";
#ifdef TESSARIN_PLOT
  const std::string plot = " --plot " + File("plot.png");
#else
  const std::string plot;
#endif
  // Header, then 3 codes × p = 0.01, 0.05, 0.158…, 0.5 (two points a decade from 0.05).
  std::vector<std::string> rows;
  const std::string table = BerWithOneAndTwoThreads(codes, plot, rows);
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_NE(rows[0].find(",15,5,0.01,3000,"), std::string::npos) << rows[0];
  EXPECT_NE(rows[2].find(",0.158113883,"), std::string::npos) << rows[2];
  EXPECT_NE(rows[11].find(",31,21,0.5,"), std::string::npos) << rows[11];
  EXPECT_NE(table.find("Код Рида-Маллера (1, 4) n = 16, k = 5, t = 3"), std::string::npos) << table;

#ifdef TESSARIN_PLOT
  const std::string png = ReadText(File("plot.png"));
  ASSERT_GT(png.size(), 1000u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  const auto svg = Run("ber bch15 --p 0.1 --words 100 --plot " + File("plot.svg"));
  ASSERT_EQ(svg.Status, 0) << svg.Err;
  EXPECT_NE(ReadText(File("plot.svg")).find("<svg"), std::string::npos);
#else
  // Without Qt the plot is refused before anything runs.
  const auto refused = Run("ber bch15 --p 0.1 --words 100 --plot " + File("plot.png"));
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("not available"), std::string::npos) << refused.Err;
  EXPECT_TRUE(refused.Out.empty());
#endif
}

// The closed form needs no simulation: the figures columns stay empty, the analytic ones reach
// far below what a simulation could, and long codes get bounds from their samples.
TEST_F(CliTest, BerAnalyticOnlyGivesTheClosedFormWithBounds) {
  const auto result =
      Run("ber bch15 rm:r=2,m=5 --p 1e-15,1e-6:1e-1:1 --analytic-only --analytic-samples 5000 --csv " + File("a.csv"));
  ASSERT_EQ(result.Status, 0) << result.Err;
  const auto rows = CsvRows(ReadText(File("a.csv")));
  ASSERT_EQ(rows.size(), 1u + 2 * 7);
  EXPECT_EQ(rows[0].back(), "ber_analytic_high");
  // Counted from the end of the row: the codes' names hold commas.
  const auto cell = [&](size_t row, const char* name) {
    const auto from = rows[0].end() - std::find(rows[0].begin(), rows[0].end(), name);
    return rows[row][rows[row].size() - static_cast<size_t>(from)];
  };
  for (size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cell(i, "words"), "");
    const double wer = std::stod(cell(i, "wer_analytic")), ber = std::stod(cell(i, "ber_analytic"));
    EXPECT_GT(wer, 0);
    EXPECT_LE(ber, wer);
    EXPECT_LE(std::stod(cell(i, "wer_analytic_low")), wer);
    EXPECT_GE(std::stod(cell(i, "wer_analytic_high")), wer);
  }
  // BCH(15, 5) at p = 1e-15 fails almost only on weight 4: 1365 · 30240 / 43680 · 1e-60.
  EXPECT_NEAR(std::stod(cell(1, "wer_analytic")) / 945e-60, 1, 1e-3);
  // Counted exactly: no width; sampled: a width.
  EXPECT_EQ(cell(3, "wer_analytic_low"), cell(3, "wer_analytic_high"));
  EXPECT_NE(cell(10, "wer_analytic_low"), cell(10, "wer_analytic_high"));
}

// Eb/N0 through the Gaussian channel, the same figures with any number of threads, and the
// coding gain from the points and from the closed form.
TEST_F(CliTest, BerOverEbN0PrintsTheCodingGain) {
  std::vector<std::string> rows;
  const std::string out =
      BerWithOneAndTwoThreads("bch15 --ebn0 8.5:9:0.5 --words 3000000 --errors 0 --seed 2 --analytic --gain 1e-5", "", rows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].find(",8.5,"), std::string::npos) << rows[0];
  const size_t at = out.find("coding gain at BER 1e-05: ");
  ASSERT_NE(at, std::string::npos) << out;
  double measured = 0, calculated = 0, uncoded = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "coding gain at BER 1e-05: %lf dB measured, %lf dB calculated (uncoded BPSK reaches it at %lf dB)",
                        &measured, &calculated, &uncoded),
            3)
      << out.substr(at);
  EXPECT_NEAR(uncoded, 9.59, 0.01);
  // The two points around 10^-5 (8.8 dB) hold a few hundred bit errors each: a few hundredths of a
  // dB of sampling error.
  EXPECT_NEAR(measured, calculated, 0.1);
}

// --bits gives codes of every length the same channel bits: ⌈bits / n⌉ words each.
TEST_F(CliTest, BerBitsSendTheSameChannelBitsThroughEveryCode) {
  const auto result = Run("ber bch15 bch15:il=4 rm:r=1,m=4 --p 0.01 --bits 6001 --errors 0 --csv " + File("x.csv"));
  ASSERT_EQ(result.Status, 0) << result.Err;
  const std::string csv = ReadText(File("x.csv"));
  for (const char* row : {",15,5,0.01,401,", ",60,20,0.01,101,", ",16,5,0.01,376,"})
    EXPECT_NE(csv.find(row), std::string::npos) << row << "\n" << csv;
  const auto both = Run("ber bch15 --p 0.01 --bits 6000 --words 10");
  EXPECT_NE(both.Status, 0);
  EXPECT_TRUE(both.Out.empty()) << both.Out;
}

TEST_F(CliTest, BerChecksEverythingBeforeSimulating) {
  const std::vector<std::string> cases = {
      "ber bch15 --p 0.1 --plot " + File("plot.txt"),                // not PNG or SVG
      "ber bch15 --p 0.1 --csv " + File("missing/x.csv"),            // no such folder
      "ber bch15 rm:r=2,q=5 --p 0.1 --csv " + File("x.csv"),          // unknown parameter
      "ber bch15 rm:r=2,m --p 0.1 --csv " + File("x.csv"),            // no value
      "ber bch:m=99 --p 0.1 --csv " + File("x.csv"),                  // refused by the code
      "ber bch15:il=70000 --p 0.1 --csv " + File("x.csv"),            // depth refused
      "ber nosuchcode --p 0.1 --csv " + File("x.csv"),
      "ber bch15 --p 0 --csv " + File("x.csv"),                      // p outside (0, 1]
      "ber bch15 --p 1e-1:1e-3:2 --csv " + File("x.csv"),            // backwards range
      "ber bch15 --p abc --csv " + File("x.csv"),
      "ber bch15 --csv " + File("x.csv"),                             // neither --p nor --ebn0
      "ber bch15 --p 0.1 --ebn0 3 --csv " + File("x.csv"),            // both
      "ber bch15 --ebn0 5:1:1 --csv " + File("x.csv"),                // backwards
      "ber bch15 --ebn0 1:5:0 --csv " + File("x.csv"),                // no step
      "ber bch15 --ebn0 3 --channel burst:mean=8 --csv " + File("x.csv"),
      "ber bch15 --p 0.01 --channel burst:mean=8 --analytic --csv " + File("x.csv"),
      "ber bch15 --p 0.01 --gain 1e-5 --csv " + File("x.csv"),        // the gain needs Eb/N0
      "ber bch15 --ebn0 3 --gain 2 --csv " + File("x.csv"),
  };
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    const auto result = Run(args);
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_EQ(result.Err.rfind("tessarin-cli: ", 0), 0u) << result.Err;
    EXPECT_TRUE(result.Out.empty()) << result.Out;
    EXPECT_FALSE(fs::exists(File("x.csv")));
  }
}

TEST_F(CliTest, BerStopsOnCtrlCWithoutWritingFiles) {
  // Ctrl+C half a second into a run that would last for hours. A background job of a shell
  // without job control starts with SIGINT ignored, so the signal waits until the program catches
  // it (its bit in SigCgt): sent earlier, it would be lost on a slow machine and the run go on.
#ifdef TESSARIN_PLOT
  const std::string plot = " --plot " + File("x.png");
#else
  const std::string plot;
#endif
  const std::string command = std::string(TESSARIN_CLI) + " ber bch15 --p 0.001,0.01 --words 1000000000000 --errors 0 --csv " +
                              File("x.csv") + plot + " >" + File("ber.out") + " 2>" +
                              File("ber.err") + " </dev/null & pid=$!; i=0; while [ $i -lt 600 ]; do "
                              "c=$(awk '/^SigCgt/{print $2}' /proc/$pid/status 2>/dev/null); "
                              "[ $((0x${c:-0} & 2)) -ne 0 ] && break; sleep 0.05; i=$((i+1)); done; "
                              "sleep 0.5; kill -INT $pid; wait $pid";
  const int raw = std::system(command.c_str());
  const TResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(File("ber.out")), ReadText(File("ber.err"))};
  EXPECT_EQ(result.Status, 130) << result.Err;
  EXPECT_NE(result.Err.find("stopped"), std::string::npos) << result.Err;
  EXPECT_NE(result.Out.find("(stopped)"), std::string::npos) << result.Out;
  EXPECT_FALSE(fs::exists(File("x.csv")));
  EXPECT_FALSE(fs::exists(File("x.png")));
}

// ---- checked files, numbers as they enter, stops within long words ----

// Over 200 noisy copies of a 1 KB file, BCH(15, 5) at p = 0.03 meets more errors than it corrects
// in some words and decodes some of them to other code words without noticing. With the file's
// checksums every decode whose output differs exits 2 and names a damaged range; no clean one does.
TEST_F(CliTest, ChecksumsCatchEveryWrongDecodeOfNoisyCopies) {
  const auto bytes = WriteRandom("source", 1024, 21);
  ASSERT_EQ(Run("encode --checksum bch15 " + File("source") + " " + File("source.enc")).Status, 0);
  int wrong = 0, silentWithoutChecksum = 0;
  for (int copy = 0; copy < 200; ++copy) {
    SCOPED_TRACE(copy);
    const auto noisy = Run("channel --keep-head --p 0.03 --seed " + std::to_string(copy) + " " + File("source.enc") +
                           " " + File("noisy.enc"));
    ASSERT_EQ(noisy.Status, 0) << noisy.Err;
    const auto decode = Run("decode " + File("noisy.enc") + " " + File("restored"));
    const bool differs = ReadBytes("restored") != bytes;
    const bool named = decode.Err.find("damaged: bytes ") != std::string::npos;
    if (differs) {
      ++wrong;
      EXPECT_EQ(decode.Status, 2) << decode.Err;
      EXPECT_TRUE(named) << decode.Err;
      // The summary line without the checksums' part: what a file of version 1.0 would have said.
      if (decode.Err.find("beyond correction") == std::string::npos) ++silentWithoutChecksum;
    } else {
      EXPECT_FALSE(named) << decode.Err;
      EXPECT_NE(decode.Err.find("checksums verified"), std::string::npos) << decode.Err;
    }
  }
  // The run must contain the case that matters: wrong data the code did not see.
  EXPECT_GT(wrong, 0);
  EXPECT_GT(silentWithoutChecksum, 0);
}

// verify decodes without writing anything and reports as decode does; a file of version 1.0 is
// read as before and said to carry no checksums; a bad trailer is an error.
TEST_F(CliTest, VerifyChecksAFileWithoutWritingAnything) {
  const auto bytes = WriteRandom("source", 150000, 22);
  ASSERT_EQ(Run("encode --checksum bch15 " + File("source") + " " + File("checked.enc")).Status, 0);
  ASSERT_EQ(Run("encode bch15 " + File("source") + " " + File("plain.enc")).Status, 0);
  const auto checked = ReadBytes("checked.enc"), plain = ReadBytes("plain.enc");
  EXPECT_EQ(checked[2], 1);
  EXPECT_EQ(checked[0], 1);  // version 0x00010001
  EXPECT_EQ(plain[0], 0);    // the default stays 1.0
  EXPECT_TRUE(std::equal(plain.begin() + 4, plain.end(), checked.begin() + 4));
  const std::set<std::string> before = Entries(dir);

  const auto clean = Run("verify " + File("checked.enc"));
  EXPECT_EQ(clean.Status, 0) << clean.Err;
  EXPECT_NE(clean.Err.find("restored 150000 bytes; checksums verified"), std::string::npos) << clean.Err;
  const auto old = Run("verify " + File("plain.enc"));
  EXPECT_EQ(old.Status, 0) << old.Err;
  EXPECT_NE(old.Err.find("no checksums (format 1.0)"), std::string::npos) << old.Err;

  // g(x) = 0x537, the code word of 00001, added to word 230000 (bytes 143750 …, in the third
  // block of 64 KiB): a code word again, so the decoder sees nothing.
  auto damaged = checked;
  const int64_t wordStart = 8 * (8 + 16) + 15 * int64_t{230000};
  for (int bit = 0; bit < 15; ++bit)
    if ((0x537 >> bit) & 1) damaged[static_cast<size_t>((wordStart + bit) / 8)] ^= static_cast<uint8_t>(1u << ((wordStart + bit) % 8));
  std::ofstream(File("damaged.enc"), std::ios::binary)
      .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
  const std::set<std::string> withDamaged = Entries(dir);
  const auto found = Run("verify " + File("damaged.enc"));
  EXPECT_EQ(found.Status, 2) << found.Err;
  EXPECT_NE(found.Err.find("restored 150000 bytes; 1 block of 64 KiB damaged: bytes 131072–149999"), std::string::npos)
      << found.Err;
  EXPECT_EQ(found.Err.find("corrected"), std::string::npos) << found.Err;
  const auto decoded = Run("decode " + File("damaged.enc") + " " + File("restored"));
  EXPECT_EQ(decoded.Status, 2);
  EXPECT_EQ(decoded.Err, found.Err);
  fs::remove(File("restored"));
  EXPECT_EQ(Entries(dir), withDamaged);
  fs::remove(File("damaged.enc"));
  EXPECT_EQ(Entries(dir), before);

  auto cut = checked;
  cut.pop_back();
  std::ofstream(File("cut.enc"), std::ios::binary).write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
  const auto refused = Run("verify " + File("cut.enc"));
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("Блок контрольных сумм"), std::string::npos) << refused.Err;
}

// Counts are bounded where they enter and refused with a message, never wrapped: a negative value
// is refused as negative, one beyond the bound or the type as too large, and a seed outside
// 0 … 2^64 − 1 as no seed. Each is an error, status 1, before any work.
TEST_F(CliTest, NumbersAreBoundedWhereTheyEnter) {
  WriteRandom("source", 100, 23);
  struct Case {
    std::string args, message;
  };
  const std::string io = " " + File("source") + " " + File("out.bin");
  const std::vector<Case> cases = {
      {"analyse bch15 --samples 9223372036854775807", "too large; the most is 1000000000000"},
      {"analyse bch15 --samples -5", "-5 is negative"},
      {"analyse bch15 --samples 10 --seed -1", "is not a seed"},
      {"analyse bch15 --samples 10 --threads 0", "too small"},
      {"ber bch15 --p 0.01 --bits 9223372036854775807", "too large"},
      {"ber bch15 --p 0.01 --words 9223372036854775000", "too large"},
      {"ber bch15 --p 0.01 --words 99999999999999999999", "too large"},
      {"ber bch15 --p 0.01 --errors -1", "-1 is negative"},
      {"ber bch15 --p 0.01 --seed 12345678901234567890123", "is not a seed"},
      {"ber bch:m=-3 --p 0.01", "m must not be negative: -3"},
      {"ber bch:m=15,t=1,il=512 --p 0.01 --words 1000000000000", "more than 10^18 channel bits"},
      {"describe bch --m -3", "m must not be negative: -3"},
      {"describe rm --r -1", "r must not be negative: -1"},
      {"describe bch15 --interleave -2", "interleave must not be negative: -2"},
      {"channel --p 0.1 --seed -1" + io, "is not a seed"},
      {"channel --p 0.1 --seed 12345678901234567890123" + io, "is not a seed"},
      {"channel --p 0.1 --seed 1x" + io, "is not a seed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto result = Run(c.args);
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_NE(result.Err.find(c.message), std::string::npos) << result.Err;
    EXPECT_EQ(result.Err.find("4294967293"), std::string::npos);
    EXPECT_TRUE(result.Out.empty()) << result.Out;
    EXPECT_FALSE(fs::exists(File("out.bin")));
  }
  // The ends of the ranges are accepted, and two seeds give two noises.
  ASSERT_EQ(Run("channel --p 0.5 --seed 18446744073709551615" + io).Status, 0);
  const auto highest = ReadBytes("out.bin");
  ASSERT_EQ(Run("channel --p 0.5 --seed 0" + io).Status, 0);
  EXPECT_NE(ReadBytes("out.bin"), highest);
}

namespace {

// Runs tessarin-cli with args in the background, sends SIGINT `settle` microseconds after `ready`
// holds (or after 30 s), and returns the seconds from the signal to the process's end, with its
// exit status.
std::pair<double, int> SecondsToStop(const std::vector<std::string>& args, const fs::path& out, const fs::path& err,
                                     const std::function<bool()>& ready, useconds_t settle = 0) {
  const pid_t pid = Spawn(TESSARIN_CLI, args, out, err);
  for (int i = 0; i < 3000 && !ready(); ++i) usleep(10000);
  usleep(settle);
  const auto signalled = std::chrono::steady_clock::now();
  kill(pid, SIGINT);
  const int status = WaitStatus(pid);
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count(), status};
}

}  // namespace

// A decode of words full of errors with a large t spends long in each word, on two threads: the
// stop reaches both inside the word. The bound is generous for a busy machine; the fault took
// seconds.
TEST_F(CliTest, DecodesOfLongWordsStopPromptly) {
  // k = 5164: 310 words, over a megabyte of code words, decoded on two threads.
  WriteRandom("source", 200000, 24);
  ASSERT_EQ(Run("encode bch --m 15 --t 3000 " + File("source") + " " + File("s.enc")).Status, 0);
  ASSERT_EQ(Run("channel --keep-head --p 0.3 --seed 1 " + File("s.enc") + " " + File("noisy.enc")).Status, 0);
  // The code's name is printed once the file's head is read; then the words are decoded.
  const auto [seconds, status] = SecondsToStop(
      {"decode", File("noisy.enc"), File("restored")}, dir / "out", dir / "err",
      [&] { return ReadText(dir / "err").find("БЧХ") != std::string::npos; }, 300000);
  EXPECT_EQ(status, 130) << ReadText(dir / "err");
  EXPECT_LT(seconds, 1.0);
}

// Threads beyond four per processor are capped with a message, and a stop while the copies of a
// long code are made, or while they decode, ends the analysis at once.
TEST_F(CliTest, AnAnalysisWithManyThreadsIsCappedAndStopsPromptly) {
  const auto [seconds, status] =
      SecondsToStop({"analyse", "bch", "--m", "15", "--t", "20", "--samples", "1", "--seed", "1", "--threads", "256"},
                    dir / "out", dir / "err", [&] { return ReadText(dir / "err").find("using") != std::string::npos; });
  EXPECT_EQ(status, 130) << ReadText(dir / "err");
  EXPECT_LT(seconds, 1.0);
  EXPECT_NE(ReadText(dir / "err").find("--threads 256 is more than 4 per processor; using"), std::string::npos)
      << ReadText(dir / "err");
}
