#include "cli/FileJobs.h"

#include <algorithm>
#include <iostream>

#include "cli/CliSupport.h"
#include "coding/CodeThreads.h"
#include "platform/Threads.h"

int RunFileJob(bool encoding, TCode* code, const std::string& input, const std::string& output) {
  // From here a signal only asks the job to stop, so it can remove what it has not finished.
  TInterruptGuard interrupt;
  TFileCodecThread thread(encoding);
  thread.SetCode(code);
  // Every check of the input comes before the output is touched.
  thread.SetInputFile(input);
  const double totalBits = 8.0 * static_cast<double>(thread.InputStream->Size());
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
  while (!thread.WaitFor(100))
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
  if (!encoding && thread.Restorable >= 0 && thread.Restorable < thread.Header.DataSize) {
    std::cerr << Format("tessarin-cli: restored %lld of %u bytes; file truncated, the rest is written as zero bytes",
                        static_cast<long long>(thread.Restorable), thread.Header.DataSize)
              << std::endl;
    return NotFullyRestoredStatus;
  }
  return 0;
}
