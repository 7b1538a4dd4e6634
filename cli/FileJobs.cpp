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

std::string ChecksumSummary(const TCustomCodecThread& thread, bool verifying = false);

// "restored N bytes", then the parts that are not zero: the words corrected with their bits, the
// words beyond correction, and how far a file cut short could be restored.
std::string DecodeSummary(const TCustomCodecThread& thread) {
  const TDecodeStats& stats = thread.DecodeStats;
  std::string summary = "restored " + Counted(thread.RestoredBytes(), "byte", "bytes");
  if (stats.CorrectedWords > 0)
    summary += "; " + Counted(stats.CorrectedWords, "word", "words") + " corrected (" +
               Counted(stats.CorrectedBits, "bit", "bits") + ")";
  if (stats.BeyondWords > 0) summary += "; " + Counted(stats.BeyondWords, "word", "words") + " beyond correction";
  if (thread.Truncated())
    summary += Format("; file truncated at %lld of %u bytes, the rest written as zero bytes",
                      static_cast<long long>(thread.Restorable), thread.Header.DataSize);
  return summary + ChecksumSummary(thread);
}

// What the checksums of a checked file found; for a check without output, also that a file of
// version 1.0 has none.
std::string ChecksumSummary(const TCustomCodecThread& thread, bool verifying) {
  if (!thread.Trailer)
    return verifying ? "; no checksums (format 1.0): a word the code miscorrected would go unnoticed" : "";
  if (!thread.Verified) return "";
  const TVerification& found = thread.Verification;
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

int RunFileJob(bool encoding, TCode* code, const std::string& input, const std::string& output, bool checksum) {
  // From here a signal only asks the job to stop, so it can remove what it has not finished.
  TInterruptGuard interrupt;
  TFileCodecThread thread(encoding);
  thread.SetCode(code);
  thread.SetChecksum(checksum);
  // Every check of the input comes before the output is touched.
  thread.SetInputFile(input);
  const double totalBits = 8.0 * static_cast<double>(thread.InputStream->Size());
  TDiscardingStream discarded;
  const bool verifying = output.empty();
  if (verifying)
    thread.SetOutputStream(&discarded);
  else
    thread.SetOutputFile(output);

  const uint32_t started = GetTickCount();
  std::string failure;
  TProgressLine progress;

  thread.OnError = [&](TCustomCodecThread&, const Exception& error) { failure = error.Message(); };
  thread.OnCodeRead = [](TCustomCodecThread&, TCode& found) { std::cerr << found.GetFullName() << std::endl; };
  thread.OnProgress = [&](TCustomCodecThread&, int64_t processed) {
    const double seconds = std::max(1u, GetTickCount() - started) / 1000.0;
    const double speed = processed / 8.0 / seconds;
    const double left = speed > 0 ? (totalBits - processed) / 8.0 / speed : 0;
    progress.Show(Format("%s of %s, %s/s, %.0f s left", SizeText(processed / 8.0).c_str(),
                         SizeText(totalBits / 8.0).c_str(), SizeText(speed).c_str(), std::max(0.0, left)));
  };

  thread.Start();
  // The wait returns as soon as the worker ends, so a short job has no idle tail.
  while (!thread.WaitFor(20))
    if (TInterruptGuard::Interrupted() && !thread.Terminated()) thread.Terminate();
  thread.WaitFor();
  progress.Finish();

  if (!failure.empty()) {
    std::cerr << "tessarin-cli: " << failure << std::endl;
    return 1;
  }
  if (TInterruptGuard::Interrupted()) {
    std::cerr << "tessarin-cli: stopped" << (encoding ? "; no encoded file written" : "") << std::endl;
    return TInterruptGuard::ExitStatus();
  }
  if (encoding) return 0;
  std::cerr << DecodeSummary(thread) << (verifying && !thread.Trailer ? ChecksumSummary(thread, true) : "")
            << std::endl;
  return thread.NotFullyRestored() ? NotFullyRestoredStatus : 0;
}
