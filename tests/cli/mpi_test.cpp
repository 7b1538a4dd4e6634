// Runs tessarin-cli under mpirun with one to four ranks on this machine and compares what rank 0
// prints and writes with one process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The CSV's fields of one row.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class MpiTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tessarin-mpi-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // CI runs as root in a container: mpirun refuses root without these, and the container may
    // forbid the single-copy transfers between processes.
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
    setenv("OMPI_MCA_btl_vader_single_copy_mechanism", "none", 1);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string File(const std::string& name) const { return (dir / name).string(); }

  // The shell command of tessarin-cli with args, alone (ranks 0) or under mpirun.
  std::string Command(int ranks, const std::string& args) const {
    const std::string tool = std::string(TESSARIN_CLI) + " " + args;
    if (ranks == 0) return tool;
    return std::string(MPIEXEC) + " --oversubscribe " + MPIEXEC_NUMPROC_FLAG + " " + std::to_string(ranks) + " " + tool;
  }

  TResult Run(int ranks, const std::string& args) {
    const std::string command =
        Command(ranks, args) + " >" + File("out") + " 2>" + File("err") + " </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(File("out")), ReadText(File("err"))};
  }

  // Runs `args --csv FILE` alone with two threads and under mpirun with 1 … 4 ranks of one thread
  // (two threads for 2 ranks): the same table and the same CSV every time. Returns the CSV.
  std::string ExpectSameWithAnyRanks(const std::string& args) {
    const TResult alone = Run(0, args + " --threads 2 --csv " + File("alone.csv"));
    EXPECT_EQ(alone.Status, 0) << alone.Err;
    const std::string csv = ReadText(File("alone.csv"));
    EXPECT_FALSE(csv.empty());
    for (int ranks = 1; ranks <= 4; ++ranks) {
      SCOPED_TRACE(ranks);
      const std::string file = File("ranks" + std::to_string(ranks) + ".csv");
      const TResult shared = Run(ranks, args + (ranks == 2 ? " --threads 2" : " --threads 1") + " --csv " + file);
      EXPECT_EQ(shared.Status, 0) << shared.Err;
      EXPECT_EQ(ReadText(file), csv);
      EXPECT_EQ(shared.Out, alone.Out);
    }
    return csv;
  }

  fs::path dir;
};

// Three codes, each curve cut by the words or by the word errors: a limit reached inside a chunk
// of another rank than 0, in a later round, must end the point at the same word.
TEST_F(MpiTest, BerGivesTheSameFiguresWithAnyNumberOfRanks) {
  struct TCase {
    const char* Args;
    bool ByErrors;
  };
  const TCase cases[] = {
      {"ber bch15 bch:m=8,t=8 bch15:il=16 --p 0.03,0.06 --words 60000 --errors 0 --seed 5", false},
      {"ber bch15 bch:m=8,t=8 bch15:il=16 --p 0.03,0.06 --words 100000000 --errors 1500 --seed 9", true},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Args);
    const std::vector<std::string> rows = Lines(ExpectSameWithAnyRanks(test.Args));
    ASSERT_EQ(rows.size(), 7u);
    for (size_t i = 1; i < rows.size(); ++i) {
      const std::vector<std::string> row = Fields(rows[i]);
      ASSERT_GE(row.size(), 17u) << rows[i];
      // words, word_errors, stopped: the limit each point was meant to meet.
      EXPECT_EQ(row[test.ByErrors ? 5 : 4], test.ByErrors ? "1500" : "60000") << rows[i];
      if (test.ByErrors) {
        EXPECT_LT(std::stoll(row[4]), 100000000) << rows[i];
      }
      EXPECT_EQ(row[16], "0") << rows[i];
    }
  }
}

// The closed form of a code too long to count every pattern comes from samples, shared too.
TEST_F(MpiTest, BerWithSampledClosedFormGivesTheSameFiguresWithAnyNumberOfRanks) {
  const std::vector<std::string> rows = Lines(
      ExpectSameWithAnyRanks("ber bch:m=8,t=8 --p 0.01,0.03 --words 20000 --analytic --analytic-samples 3000 --seed 4"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[0].find(",wer_analytic_low,"), std::string::npos) << rows[0];
}

TEST_F(MpiTest, SampledAnalysisGivesTheSameCountsWithAnyNumberOfRanks) {
  const std::vector<std::string> rows =
      Lines(ExpectSameWithAnyRanks("analyse bch --m 6 --t 3 --samples 5000 --seed 3"));
  ASSERT_EQ(rows.size(), 64u);
  EXPECT_EQ(Fields(rows[3])[1], "5000");  // weight 3: every pattern corrected
  EXPECT_EQ(Fields(rows[3])[2], "0");
}

// What would run whole on every rank, or write the same file from each, is refused on all.
TEST_F(MpiTest, CommandsThatCannotShareTheirWorkAreRefused) {
  std::ofstream(File("plain")) << "text";
  for (const std::string& args : {"encode bch15 " + File("plain") + " " + File("plain.enc"), std::string("analyse bch15")}) {
    SCOPED_TRACE(args);
    const TResult result = Run(2, args);
    EXPECT_NE(result.Status, 0);
    EXPECT_NE(result.Err.find("one process"), std::string::npos) << result.Err;
  }
  EXPECT_FALSE(fs::exists(File("plain.enc")));
}

// A run meant to last for hours, with the CSV asked for.
constexpr const char* LongRun = "ber bch15 --p 0.001,0.01 --words 1000000000000 --errors 0 --threads 1 --csv ";

// Ctrl+C or SIGTERM to mpirun (which sends SIGTERM to every rank) stops every rank; rank 0 prints
// the counts so far and no CSV is written. mpirun itself, signalled, exits nonzero (Open MPI: 1).
TEST_F(MpiTest, CtrlCOrSigtermToMpirunStopsEveryRankAndRankZeroPrintsTheCountsSoFar) {
  for (const char* signal : {"INT", "TERM"}) {
    SCOPED_TRACE(signal);
    const std::string command = Command(2, std::string(LongRun) + File("x.csv")) + " >" + File("out") + " 2>" +
                                File("err") + " </dev/null & sleep 2; kill -" + signal + " $!; wait $!";
    const int raw = std::system(command.c_str());
    const std::string out = ReadText(File("out")), err = ReadText(File("err"));
    EXPECT_NE(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << err;
    EXPECT_NE(out.find("(stopped)"), std::string::npos) << out;
    // The label, the header, one stopped point: rank 0 alone.
    EXPECT_EQ(Lines(out).size(), 3u) << out;
    EXPECT_NE(err.find("stopped; no file written"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(File("x.csv")));
  }
}

// Rank 1 is killed after a second: the job ends with an error, prints no figure and writes no CSV.
TEST_F(MpiTest, ALostRankEndsTheJobWithAnErrorAndNoFigures) {
  // Rank 1 is killed a second after it catches SIGINT, which the tool does once MPI has started:
  // killed while still starting, on a busy machine, it could leave the others waiting in MPI_Init.
  const std::string rankCommand = "sh -c 'if [ \"$OMPI_COMM_WORLD_RANK\" = 1 ]; then (i=0; while [ $i -lt 600 ]; do "
                                  "c=$(grep SigCgt /proc/$$/status | cut -f2); [ $((0x${c:-0} & 2)) -ne 0 ] && break; "
                                  "sleep 0.05; i=$((i+1)); done; sleep 1; kill -KILL $$) & fi; exec " +
                                  std::string(TESSARIN_CLI) + " " + LongRun + File("x.csv") + "'";
  const std::string command = std::string(MPIEXEC) + " --oversubscribe " + MPIEXEC_NUMPROC_FLAG + " 2 " + rankCommand +
                              " >" + File("out") + " 2>" + File("err") + " </dev/null";
  const int raw = std::system(command.c_str());
  EXPECT_NE(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << ReadText(File("err"));
  EXPECT_EQ(ReadText(File("out")), "");
  EXPECT_FALSE(fs::exists(File("x.csv")));
}

}  // namespace
