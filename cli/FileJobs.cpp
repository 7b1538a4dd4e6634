#include "cli/FileJobs.h"

#include <algorithm>
#include <iostream>

#include "cli/CliSupport.h"
#include "coding/CodeThreads.h"
#include "platform/Threads.h"

namespace {

std::string Counted(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "restored N bytes", then the parts that are not zero: the words corrected with their bits, the
// words beyond correction, how far a file cut short could be restored, what the checksums found,
// and the bytes at risk.
std::string DecodeSummary(const TDecodeReport& report, const std::string& checksums) {
  const TDecodeStats& stats = report.Stats;
  std::string summary = "restored " + Counted(report.RestoredBytes(), "byte", "bytes");
  if (stats.CorrectedWords > 0)
    summary += "; " + Counted(stats.CorrectedWords, "word", "words") + " corrected (" +
               Counted(stats.CorrectedBits, "bit", "bits") + ")";
  if (stats.BeyondWords > 0) summary += "; " + Counted(stats.BeyondWords, "word", "words") + " beyond correction";
  if (report.Truncated())
    summary += Format(report.CutWord ? "; file truncated at %lld of %u bytes, the bytes of the cut last word may be "
                                       "wrong, the rest written as zero bytes"
                                     : "; file truncated at %lld of %u bytes, the rest written as zero bytes",
                      static_cast<long long>(report.Restorable), report.DataSize);
  summary += checksums;
  if (report.AtRiskBytes > 0)
    summary += Format("; %lld of %u bytes at risk", static_cast<long long>(report.AtRiskBytes), report.DataSize);
  return summary;
}

// How far a stopped job got and what became of its output.
std::string StopSummary(const TFileCodecThread& thread, bool keepPartial) {
  std::string summary = "stopped";
  if (!thread.Encoding && thread.Report.DataSize > 0)
    summary += Format(" at %lld of %u bytes", static_cast<long long>(thread.Report.ReachedBytes),
                      thread.Report.DataSize);
  if (keepPartial) return summary + "; the partial output is kept as " + thread.PartialFileName();
  return summary + (thread.Encoding ? "; no encoded file written" : "; no file written");
}


// What the checksums of a checked file found; for a check without output, also that a file of
// version 1.0 has none.
std::string ChecksumSummary(const TCustomCodecThread& thread, bool verifying) {
  if (!thread.Trailer)
    return verifying ? "; no checksums (format 1.0): a word the code miscorrected would go unnoticed" : "";
  if (!thread.Report.Verified) return "";
  const TVerification& found = thread.Report.Verification;
  if (!found.Damage()) return "; checksums verified";
  if (found.DamagedBlocks == 0)
    return "; SHA-256 of the output differs from the source's: damaged somewhere in bytes " + RangesText(found.Damaged);
  return "; " + Counted(found.DamagedBlocks, "block", "blocks") + " of 64 KiB damaged: bytes " + RangesText(found.Damaged);
}

// Decoded bytes that go nowhere: verify decodes and checks without writing a file.
class TDiscardingStream : public TStream {
public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    FPosition += count;
    FSize = std::max(FSize, FPosition);
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    FPosition = offset + (origin == TSeekOrigin::Current ? FPosition : origin == TSeekOrigin::End ? FSize : 0);
    return FPosition;
  }
  int64_t Size() override { return FSize; }
  void SetSize(int64_t size) override { FSize = size; }

private:
  int64_t FPosition = 0, FSize = 0;
};

}  // namespace

int RunFileJob(bool encoding, TCode* code, const std::string& input, const std::string& output,
               const TFileJobOptions& options) {
  const bool keepPartial = options.KeepPartial;
  // From here a signal only asks the job to stop, so it can remove what it has not finished.
  TInterruptGuard interrupt;
  TFileCodecThread thread(encoding);
  thread.SetCode(code);
  thread.SetChecksum(options.Checksum);
  // Every check of the input comes before the output is touched.
  thread.SetInputFile(input);
  const double totalBits = 8.0 * static_cast<double>(thread.InputStream->Size());
  TDiscardingStream discarded;
  const bool verifying = output.empty();
  if (verifying) {
    thread.SetOutputStream(&discarded);
  } else {
    thread.SetOutputFile(output);
    thread.SetKeepPartial(keepPartial);
  }

  const uint32_t started = GetTickCount();
  std::string failure;
  TProgressLine progress;

  thread.OnError = [&](TCustomCodecThread&, const Exception& error) { failure = error.Message(); };
  thread.OnCodeRead = [](TCustomCodecThread&, TCode& found) { std::cerr << found.GetFullName() << std::endl; };
  thread.OnProgress = [&](TCustomCodecThread&, int64_t processed) {
    const double seconds = std::max(1u, GetTickCount() - started) / 1000.0;
    const double doneBytes = static_cast<double>(processed) / 8, totalBytes = totalBits / 8;
    const double speed = doneBytes / seconds;
    const double left = speed > 0 ? (totalBytes - doneBytes) / speed : 0;
    progress.Show(Format("%s of %s, %s/s, %.0f s left", SizeText(doneBytes).c_str(),
                         SizeText(totalBytes).c_str(), SizeText(speed).c_str(), std::max(0.0, left)));
  };

  thread.Start();
  // The wait returns as soon as the worker ends, so a short job has no idle tail.
  while (!thread.WaitFor(20))
    if (TInterruptGuard::Interrupted() && !thread.Terminated()) thread.Terminate();
  thread.WaitFor();
  progress.Finish();

  if (!failure.empty()) {
    std::cerr << "tessarin-cli: " << failure;
    if (keepPartial) std::cerr << "; the partial output is kept as " << thread.PartialFileName();
    std::cerr << std::endl;
    return 1;
  }
  // A stop that came after the output was committed stopped nothing.
  if (!thread.Completed) {
    std::cerr << "tessarin-cli: " << StopSummary(thread, keepPartial) << std::endl;
    return TInterruptGuard::Interrupted() ? TInterruptGuard::ExitStatus() : 1;
  }
  if (encoding) return 0;
  std::cerr << DecodeSummary(thread.Report, ChecksumSummary(thread, verifying)) << std::endl;
  return thread.Report.NotFullyRestored() ? NotFullyRestoredStatus : 0;
}
