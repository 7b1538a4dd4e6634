#include "cli/Ranks.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "platform/Streams.h"

#ifdef TESSARIN_MPI
#include <mpi.h>
#endif

namespace {
// Standard error of a quiet rank, kept for its own failures; -1 for rank 0 and lone processes.
int RankErrorFd = -1;

int EnvironmentNumber(const char* first, const char* second, int fallback) {
  for (const char* name : {first, second})
    if (const char* text = std::getenv(name); text != nullptr && *text != '\0') return std::atoi(text);
  return fallback;
}
}  // namespace

// Open MPI sets OMPI_COMM_WORLD_*, the MPICH family and Slurm's PMI set PMI_*.
int LauncherRank() { return EnvironmentNumber("OMPI_COMM_WORLD_RANK", "PMI_RANK", 0); }
int LauncherSize() { return EnvironmentNumber("OMPI_COMM_WORLD_SIZE", "PMI_SIZE", 1); }

void QuietOtherRanks() {
  if (LauncherRank() == 0) return;
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) return;
  RankErrorFd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  dup2(nowhere, STDOUT_FILENO);
  dup2(nowhere, STDERR_FILENO);
  close(nowhere);
}

#ifdef TESSARIN_MPI

TRanks::TRanks() {
  if (LauncherSize() <= 1) return;
  int provided = 0;
  // Only the calling thread talks to MPI; the workers never do.
  MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided);
  FJoined = true;
  MPI_Comm_rank(MPI_COMM_WORLD, &FRank);
  MPI_Comm_size(MPI_COMM_WORLD, &FSize);
}

TRanks::~TRanks() {
  if (FJoined) MPI_Finalize();
}

namespace {
// A rank that reaches a sum first waits for the others, which may take a whole round: a blocking
// call would spin on a processor that the other ranks of the node need, so it sleeps between tests.
void WaitFor(MPI_Request& request) {
  for (int done = 0;;) {
    MPI_Test(&request, &done, MPI_STATUS_IGNORE);
    if (done) return;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}
}  // namespace

void TRanks::SumAll(int64_t* values, size_t count) {
  if (!Shared() || count == 0) return;
  FWorking = true;
  MPI_Request request;
  MPI_Iallreduce(MPI_IN_PLACE, values, static_cast<int>(count), MPI_INT64_T, MPI_SUM, MPI_COMM_WORLD, &request);
  WaitFor(request);
}

void TRanks::SumAll(double* values, size_t count) {
  if (!Shared() || count == 0) return;
  FWorking = true;
  MPI_Request request;
  MPI_Iallreduce(MPI_IN_PLACE, values, static_cast<int>(count), MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD, &request);
  WaitFor(request);
}

void TRanks::Barrier() {
  if (!Shared()) return;
  FWorking = true;
  MPI_Request request;
  MPI_Ibarrier(MPI_COMM_WORLD, &request);
  WaitFor(request);
}

void TRanks::AbortWithError(const std::string& message) {
  const std::string line = FRank == 0 ? "tessarin-cli: " + message + "\n"
                                      : "tessarin-cli: rank " + std::to_string(FRank) + ": " + message + "\n";
  if (FRank == 0) {
    std::cerr << line << std::flush;
  } else if (FWorking && RankErrorFd >= 0) {
    [[maybe_unused]] const auto written = write(RankErrorFd, line.data(), line.size());
  }
  if (Shared()) MPI_Abort(MPI_COMM_WORLD, 1);
  std::exit(1);
}

#else

TRanks::TRanks() {
  if (LauncherSize() > 1)
    throw std::runtime_error("started as one of several ranks, but this tessarin-cli was built without MPI "
                             "(configure with -DTESSARIN_MPI=ON)");
}

TRanks::~TRanks() = default;
void TRanks::SumAll(int64_t*, size_t) {}
void TRanks::SumAll(double*, size_t) {}
void TRanks::Barrier() {}

void TRanks::AbortWithError(const std::string& message) {
  std::cerr << "tessarin-cli: " << message << std::endl;
  std::exit(1);
}

#endif

bool TRanks::Any(bool flag) {
  int64_t value = flag ? 1 : 0;
  SumAll(&value, 1);
  return value > 0;
}

uint64_t TRanks::FromRankZero(uint64_t value) {
  // Two halves, each below 2^32, so that the sum of one value and zeros cannot overflow.
  int64_t halves[2] = {FRank == 0 ? static_cast<int64_t>(value >> 32) : 0,
                       FRank == 0 ? static_cast<int64_t>(value & 0xFFFFFFFFu) : 0};
  SumAll(halves, 2);
  return (static_cast<uint64_t>(halves[0]) << 32) | static_cast<uint64_t>(halves[1]);
}

void TRanks::CheckSameCode(TCode& code, const std::string& name) {
  if (!Shared()) return;
  // FNV-1a of the code's component stream: its class and every parameter, the field and generator
  // polynomials of BCH(m, t) included.
  TMemoryStream stream;
  WriteCode(stream, code);
  uint64_t hash = 0xcbf29ce484222325u;
  for (uint8_t byte : stream.Bytes()) hash = (hash ^ byte) * 0x100000001b3u;
  if (Any(hash != FromRankZero(hash)))
    throw std::runtime_error("the ranks made different codes of " + name + ": give every node the same BCH.cache "
                             "and Irreducible.cache beside tessarin-cli (or a --prime-poly)");
}

void TRanks::SumRows(std::vector<TAnalysisCounts>& rows) {
  std::vector<int64_t> values;
  for (const TAnalysisCounts& row : rows) values.insert(values.end(), {row.Corrected, row.Failed, row.InfoBitErrors});
  SumAll(values.data(), values.size());
  for (size_t i = 0; i < rows.size(); ++i)
    rows[i] = {.Failed = values[3 * i + 1], .Corrected = values[3 * i], .InfoBitErrors = values[3 * i + 2]};
}
