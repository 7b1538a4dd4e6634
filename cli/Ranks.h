// The ranks of an MPI job: ber and analyse --samples share their seeded blocks out over them and
// add up the counts, so that a job on a cluster prints what one process prints. Started alone
// (no launcher in the environment) or built without MPI, the tool is a group of one and never
// touches MPI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coding/Code.h"
#include "coding/CodeAnalysis.h"
#include "coding/ErrorRates.h"

// The rank and the number of ranks the launcher (mpirun, mpiexec) put in the environment:
// 0 and 1 for a process started alone.
int LauncherRank();
int LauncherSize();

// For a rank other than 0, from the start of main: its standard output and standard error go
// nowhere, so that rank 0 alone speaks. Its own failures still reach the terminal through
// TRanks::ReportError.
void QuietOtherRanks();

class TRanks final : public TProcessGroup {
public:
  // Joins the job when the launcher started several processes; std::runtime_error when the tool
  // was built without MPI then (each process would run the whole job and write the same files).
  TRanks();
  ~TRanks() override;
  TRanks(const TRanks&) = delete;
  TRanks& operator=(const TRanks&) = delete;

  int Rank() const override { return FRank; }
  int Size() const override { return FSize; }
  bool Shared() const { return FSize > 1; }
  void SumAll(int64_t* values, size_t count) override;
  void SumAll(double* values, size_t count) override;

  // Each row's counts summed over the ranks (collective).
  void SumRows(std::vector<TAnalysisCounts>& rows);
  // Whether any rank's flag is set (collective).
  bool Any(bool flag);
  // Rank 0's value on every rank (collective).
  uint64_t FromRankZero(uint64_t value);
  // std::runtime_error on every rank when some rank made another code than rank 0 (collective):
  // nodes whose caches differ build different BCH(m, t) codes, and the figures would mix them.
  void CheckSameCode(TCode& code, const std::string& name);
  // Returns once every rank has come here (collective): rank 0 commits its files only after it,
  // so a rank lost on the way leaves no file.
  void Barrier();

  // An error of a shared job: said on standard error (by rank 0, or by another rank once the
  // ranks have started working together; before that every rank meets the same arguments), then
  // the whole job is ended with status 1.
  [[noreturn]] void AbortWithError(const std::string& message);

private:
  int FRank = 0, FSize = 1;
  bool FJoined = false;
  bool FWorking = false;  // a collective call has been made
};
