// One complete run of the image noise demonstration over a full 209 × 353 picture, per code and
// noise position: noise on the source rows, each row encoded, sent through the channel and
// decoded. The counter "of_1s" is the run's wall-clock time as a share of the one second a user
// may wait; on a busy machine the process CPU time (the worker's and this thread's) is the
// steadier figure, and "cpu_of_1s" gives it as the same share.

#include "BenchMain.h"

#include <chrono>
#include <ctime>
#include <memory>

#include <QImage>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/RM.h"
#include "demos/ImageDemoFrm.h"

namespace {

enum TCodeCase { BCH15, RM25, RM715, BCHExDefault, BCHEx88, BCHEx153 };
const char* const CaseNames[] = {"BCH(15,5)", "RM(2,5)", "RM(7,15)", "BCH(m,t) default", "BCH(8,8)", "BCH(15,3)"};

std::unique_ptr<TCode> MakeCode(int which) {
  switch (which) {
    case BCH15:
      return std::make_unique<TBCHCode>(nullptr);
    case RM25:
    case RM715: {
      auto code = std::make_unique<TRMCode>(nullptr);
      code->SetM(which == RM25 ? 5 : 15);
      code->SetR(which == RM25 ? 2 : 7);
      return code;
    }
    default: {
      auto code = std::make_unique<TBCHExCode>(nullptr);
      if (which == BCHEx88) code->SetParams(8, 8);
      if (which == BCHEx153) code->SetParams(15, 3);
      return code;
    }
  }
}

// Gradients and a checker board, as a photograph has both smooth and sharp parts.
QImage Picture() {
  QImage picture(209, 353, QImage::Format_RGB888);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb(x, y * 255 / 353, ((x / 16 + y / 16) % 2) * 200 + 20));
  return picture;
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_Run(benchmark::State& state) {
  const std::unique_ptr<TCode> code = MakeCode(static_cast<int>(state.range(0)));
  const int position = static_cast<int>(state.range(1));
  TBitmapCriticalSection source(new QImage(Picture()), true);
  TBitmapCriticalSection noisy(new QImage(source.Bitmap->copy()), true);
  TBitmapCriticalSection decoded(new QImage(source.Bitmap->copy()), true);
  double seconds = 0, cpuSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    TNoiseThread thread(code.get(), 101 - position, &decoded, &noisy, &source);
    thread.Start();
    thread.WaitFor();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpuSeconds += ProcessCpuSeconds() - cpuStart;
    if (thread.ComparedBits != int64_t{209} * 3 * 8 * 353) state.SkipWithError("the run did not finish");
  }
  state.SetLabel(std::string(CaseNames[state.range(0)]) + " at " + std::to_string(position));
  state.counters["of_1s"] = seconds / static_cast<double>(state.iterations());
  state.counters["cpu_of_1s"] = cpuSeconds / static_cast<double>(state.iterations());
}

void Cases(benchmark::internal::Benchmark* bench) {
  for (int code : {BCH15, RM25, RM715, BCHExDefault, BCHEx88, BCHEx153})
    for (int position : {1, 50, 99}) bench->Args({code, position});
}

}  // namespace

BENCHMARK(BM_Run)->Apply(Cases)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

TBenchSteps BenchSteps() { return {}; }
