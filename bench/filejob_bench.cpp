// File jobs through the codec thread, as the progress window and tessarin-cli run them: each
// code encodes a file of random bytes and decodes the result, beside a byte-table loop over the
// same cached file (each byte mapped through a 256-entry table into a buffer that is written
// out; once more flushing the output to disk at the end, as an encoded file is flushed) and
// beside the code's own speed in memory, word by word, all in the same run. The table at the end
// gives MB/s of source by wall and by processor time, the ratios, the processor time over wall
// time of each job and its peak memory, then the encodes against the flushed loop; a second
// table sets the runs that the block loops code against the same words coded one by one, for
// these codes and a few short BCH(m, t) codes that are timed in memory only; a third sets the
// interleaved runs of BCH(15,5) against their parts (inner runs, transposes, a plain copy).
//
//   filejob_bench [--file_mb=100] [--slow_mb=10] [benchmark flags]
// --slow_mb sizes the file of the slow codes (Reed–Muller with m >= 10).
#include "BenchMain.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "coding/BitTranspose.h"
#include "coding/BlockPipeline.h"
#include "coding/CodeThreads.h"
#include "platform/Streams.h"

namespace {

struct TJobCode {
  std::string Name;
  std::function<std::unique_ptr<TCode>()> Make;
  bool Slow = false;
  // Timed in memory only, word by word and in runs: no file job.
  bool RunsOnly = false;
};

std::vector<TJobCode> Codes() {
  auto rm = [](int r, int m) {
    return [=] {
      auto code = std::make_unique<TRMCode>(nullptr);
      code->SetM(m);
      code->SetR(r);
      return std::unique_ptr<TCode>(std::move(code));
    };
  };
  auto bch = [](uint32_t m, uint32_t t) {
    return [=] {
      auto code = std::make_unique<TBCHExCode>(nullptr);
      code->Build(m, t);
      return std::unique_ptr<TCode>(std::move(code));
    };
  };
  // Interleaved with the depths that carry a file over a lost 4 KiB sector, beside their inner codes.
  auto interleaved = [](int32_t depth, std::function<std::unique_ptr<TCode>()> inner) {
    return [=] {
      auto code = std::make_unique<TInterleavedCode>(nullptr);
      code->SetParts(depth, inner());
      return std::unique_ptr<TCode>(std::move(code));
    };
  };
  auto bch15 = [] { return std::unique_ptr<TCode>(std::make_unique<TBCHCode>(nullptr)); };
  return {{"BCH(15,5)", bch15},
          {"RM(2,5)", rm(2, 5)},
          {"RM(3,8)", rm(3, 8)},
          {"RM(7,15)", rm(7, 15), true},
          {"BCH(8,8)", bch(8, 8)},
          {"BCH(15,3)", bch(15, 3)},
          {"16384 x BCH(15,5)", interleaved(16384, bch15)},
          {"10923 x RM(2,5)", interleaved(10923, rm(2, 5))},
          {"4096 x BCH(8,8)", interleaved(4096, bch(8, 8))},
          {"BCH(4,1)", bch(4, 1), false, true},
          {"BCH(4,3)", bch(4, 3), false, true},
          {"BCH(5,2)", bch(5, 2), false, true},
          {"BCH(5,5)", bch(5, 5), false, true},
          {"BCH(8,2)", bch(8, 2), false, true},
          {"BCH(8,20)", bch(8, 20), false, true},
          {"BCH(6,5)", bch(6, 5), false, true},
          {"BCH(10,10)", bch(10, 10), false, true},
          {"BCH(12,4)", bch(12, 4), false, true},
          {"BCH(13,4)", bch(13, 4), false, true}};
}

// MB/s of source per second of wall time and per second of processor time: on a machine that
// others share, the second stays comparable when the first does not.
struct TFigures {
  double MBps = 0, CpuMBps = 0, CpuRatio = 0, PeakMiB = 0;
};

std::map<std::string, TFigures> Results;
std::string SourceFile, SlowFile;
int64_t FileBytes = 0, SlowBytes = 0;

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The peak resident size since the last reset, in MiB.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Runs fn once per iteration; the figures of the last iteration are kept under the name.
void Measure(benchmark::State& state, const std::string& name, int64_t bytes, const std::function<void()>& fn) {
  TFigures figures;
  for (auto _ : state) {
    ResetPeakMemory();
    const double cpu = ProcessSeconds();
    const auto start = std::chrono::steady_clock::now();
    fn();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(wall);
    const double used = ProcessSeconds() - cpu;
    const double megabytes = static_cast<double>(bytes) / 1e6;
    figures = {megabytes / wall, megabytes / used, used / wall, PeakMiB()};
  }
  state.counters["MB/s"] = figures.MBps;
  state.counters["MB/cpu_s"] = figures.CpuMBps;
  state.counters["cpu/wall"] = figures.CpuRatio;
  state.counters["peak_MiB"] = figures.PeakMiB;
  Results[name] = figures;
}

// flushed: the output is flushed to disk before it is closed, as an encoded file is before it
// replaces its target.
void ByteTable(benchmark::State& state, bool flushed) {
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i * 167 + 13);
  const std::string target = SourceFile + ".table";
  Measure(state, flushed ? "byte table flushed" : "byte table", FileBytes, [&] {
    std::vector<uint8_t> in(1 << 16), out(1 << 16);
    FILE* src = std::fopen(SourceFile.c_str(), "rb");
    FILE* dst = std::fopen(target.c_str(), "wb");
    for (;;) {
      const size_t got = std::fread(in.data(), 1, in.size(), src);
      if (got == 0) break;
      // Without the promise that the buffers do not alias, each store forces reloads.
      const uint8_t* __restrict s = in.data();
      uint8_t* __restrict d = out.data();
      for (size_t i = 0; i < got; ++i) d[i] = table[s[i]];
      std::fwrite(out.data(), 1, got, dst);
    }
    if (flushed) {
      std::fflush(dst);
      fsync(fileno(dst));
    }
    std::fclose(src);
    std::fclose(dst);
  });
  std::remove(target.c_str());
}

// One job through TFileCodecThread, served from this thread as the tool serves it.
void RunJob(bool encoding, TCode* code, const std::string& input, const std::string& output) {
  TFileCodecThread thread(encoding);
  std::string failure;
  thread.OnError = [&](TCustomCodecThread&, const Exception& e) { failure = e.Message(); };
  thread.SetCode(code);
  thread.SetInputFile(input);
  thread.SetOutputFile(output);
  thread.Start();
  thread.WaitFor();
  if (!failure.empty()) throw EECC(failure);
}

void FileJob(benchmark::State& state, const TJobCode& c, bool encoding) {
  const std::unique_ptr<TCode> code = c.Make();
  const std::string& source = c.Slow ? SlowFile : SourceFile;
  const int64_t bytes = c.Slow ? SlowBytes : FileBytes;
  const std::string encoded = source + ".enc", decoded = source + ".out";
  if (!encoding) RunJob(true, code.get(), source, encoded);
  try {
    Measure(state, c.Name + (encoding ? " encode" : " decode"), bytes, [&] {
      if (encoding)
        RunJob(true, code.get(), source, encoded);
      else
        RunJob(false, nullptr, encoded, decoded);
    });
  } catch (const Exception& e) {
    state.SkipWithError(e.Message().c_str());
  }
  std::remove(encoded.c_str());
  std::remove(decoded.c_str());
}

// The code's own speed: words of a few megabytes of source coded one by one, no file. Decoding
// takes the code words of random information words, as a file job does.
void InMemory(benchmark::State& state, const TJobCode& c, bool encoding) {
  const std::unique_ptr<TCode> code = c.Make();
  const int32_t k = code->GetInfoLength(), n = code->GetCodeLength();
  const int words = static_cast<int>(std::max<int64_t>(4, (int64_t{4} << 23) / k));
  std::mt19937 random(1);
  std::vector<std::unique_ptr<TWord>> in;
  for (int j = 0; j < std::min(words, 4096); ++j) {
    TWord information(k);
    for (int32_t i = 0; i < information.WordCount(); ++i) information.Data()[i] = static_cast<uint32_t>(random());
    if (k % 32 != 0) information.Data()[information.WordCount() - 1] &= (1u << (k % 32)) - 1;
    auto w = std::make_unique<TWord>(encoding ? k : n);
    if (encoding)
      w->Assign(information);
    else
      code->Encode(information, *w);
    in.push_back(std::move(w));
  }
  TWord out(encoding ? n : k);
  Measure(state, c.Name + (encoding ? " encode" : " decode") + " in memory", int64_t{words} * k / 8, [&] {
    for (int j = 0; j < words; ++j) {
      if (encoding)
        code->Encode(*in[static_cast<size_t>(j) % in.size()], out);
      else
        code->Decode(*in[static_cast<size_t>(j) % in.size()], out);
      benchmark::DoNotOptimize(out.Data());
    }
  });
}

// The code's runs in memory, on one thread: what the block loops call, without the file.
void InMemoryRuns(benchmark::State& state, const TJobCode& c, bool encoding) {
  const std::unique_ptr<TCode> code = c.Make();
  const int32_t k = code->GetInfoLength(), n = code->GetCodeLength();
  const auto count = static_cast<int32_t>((int64_t{8} << 23) / k);
  std::mt19937 random(2);
  std::vector<uint32_t> information(static_cast<size_t>((int64_t{count} * k + 31) / 32));
  for (auto& w : information) w = static_cast<uint32_t>(random());
  std::vector<uint32_t> codeWords(static_cast<size_t>((int64_t{count} * n + 31) / 32));
  code->EncodeRun(information.data(), codeWords.data(), count);
  Measure(state, c.Name + (encoding ? " encode" : " decode") + " runs", int64_t{count} * k / 8, [&] {
    if (encoding)
      code->EncodeRun(information.data(), codeWords.data(), count);
    else
      code->DecodeRun(codeWords.data(), information.data(), count);
    benchmark::DoNotOptimize(encoding ? codeWords.data() : information.data());
  });
}

// Where the interleaved runs of BCH(15,5) spend their time, on as many code words as the runs
// above: part 0 the inner code's runs on the same inner words, part 1 the transposes alone (one
// bit matrix per code word, in the shape the interleaved runs use, into zeros), part 2 a copy of the code bits, the least any pass over them costs.
void InterleavedParts(benchmark::State& state, int32_t depth, bool encoding, int part) {
  TBCHCode inner(nullptr);
  const int32_t k = inner.GetInfoLength(), n = inner.GetCodeLength();
  const int64_t codeBits = int64_t{depth} * n;
  const auto count = static_cast<int32_t>((int64_t{8} << 23) / (int64_t{depth} * k));
  const auto innerWords = static_cast<int32_t>(int64_t{count} * depth);
  std::mt19937 random(4);
  std::vector<uint32_t> info(static_cast<size_t>((int64_t{innerWords} * k + 31) / 32));
  for (auto& w : info) w = static_cast<uint32_t>(random());
  std::vector<uint32_t> innerCode(static_cast<size_t>((int64_t{innerWords} * n + 31) / 32));
  std::vector<uint32_t> other(innerCode.size());
  inner.EncodeRun(info.data(), innerCode.data(), innerWords);
  static const char* const parts[] = {"inner runs", "transposes", "copy"};
  const std::string name = std::to_string(depth) + " x BCH(15,5) " + (encoding ? "encode " : "decode ") + parts[part];
  // Zeroed, its pages touched, before the one timed iteration: the transposes OR into zeros.
  std::fill(other.begin(), other.end(), 0u);
  Measure(state, name, int64_t{innerWords} * k / 8, [&] {
    if (part == 0) {
      if (encoding)
        inner.EncodeRun(info.data(), innerCode.data(), innerWords);
      else
        inner.DecodeRun(innerCode.data(), info.data(), innerWords);
    } else if (part == 1) {
      for (int32_t w = 0; w < count; ++w)
        if (encoding)
          TransposeBits(innerCode.data(), w * codeBits, n, depth, n, other.data(), w * codeBits, depth);
        else
          TransposeBits(innerCode.data(), w * codeBits, depth, n, depth, other.data(), w * codeBits, n);
    } else {
      std::copy(innerCode.begin(), innerCode.end(), other.begin());
    }
    benchmark::DoNotOptimize(other.data());
    benchmark::DoNotOptimize(info.data());
  });
}

// The block loops on streams in memory, decoding BCH(15,5): a short input on one thread, an input
// of more than four runs on two, with the run arrays of a long input. The processor time per
// byte should stay alike; bytes per second of the process's time.
void BM_DecodeBlocksInMemory(benchmark::State& state) {
  TBCHCode code(nullptr);
  std::mt19937 random(3);
  std::vector<uint8_t> bytes(static_cast<size_t>(state.range(0)));
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  TMemoryStream source(std::move(bytes)), encoded;
  EncodeBlocks(source, encoded, code);
  for (auto _ : state) {
    encoded.SetPosition(0);
    TMemoryStream decoded;
    DecodeBlocks(encoded, decoded, code);
    benchmark::DoNotOptimize(decoded.Memory());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void WriteRandomFile(const std::string& name, int64_t bytes) {
  std::mt19937_64 random(7);
  std::vector<uint64_t> block(1 << 14);
  std::ofstream file(name, std::ios::binary);
  for (int64_t left = bytes; left > 0;) {
    for (auto& w : block) w = random();
    const auto chunk = static_cast<std::streamsize>(std::min<int64_t>(left, 8 * static_cast<int64_t>(block.size())));
    file.write(reinterpret_cast<const char*>(block.data()), chunk);
    left -= chunk;
  }
}

int64_t TakeMegabytes(int& argc, char** argv, const char* flag, int64_t fallback) {
  const size_t length = std::strlen(flag);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], flag, length) == 0) {
      const int64_t value = std::stoll(argv[i] + length);
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      return value;
    }
  return fallback;
}


void Prepare(int& argc, char** argv) {
  FileBytes = TakeMegabytes(argc, argv, "--file_mb=", 100) * 1000000;
  SlowBytes = TakeMegabytes(argc, argv, "--slow_mb=", 10) * 1000000;
  SourceFile = BenchFile("source.bin");
  SlowFile = BenchFile("slow.bin");
  WriteRandomFile(SourceFile, FileBytes);
  WriteRandomFile(SlowFile, SlowBytes);

  for (const bool flushed : {false, true})
    benchmark::RegisterBenchmark(flushed ? "byte_table_flushed" : "byte_table", ByteTable, flushed)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
  for (const TJobCode& c : Codes())
    for (const bool encoding : {true, false}) {
      const std::string what = c.Name + (encoding ? "/encode" : "/decode");
      if (!c.RunsOnly)
        benchmark::RegisterBenchmark(("file/" + what).c_str(), FileJob, c, encoding)
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("memory/" + what).c_str(), InMemory, c, encoding)
          ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("runs/" + what).c_str(), InMemoryRuns, c, encoding)
          ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
  for (const bool encoding : {true, false})
    for (int part = 0; part < 3; ++part)
      benchmark::RegisterBenchmark(("parts/16384 x BCH(15,5)/" + std::string(encoding ? "encode/" : "decode/") +
                                    std::to_string(part)).c_str(),
                                   InterleavedParts, 16384, encoding, part)
          ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("blocks/BCH(15,5)/decode", BM_DecodeBlocksInMemory)
      ->Arg(100000)->Arg(1000000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
}

// The tables of the figures the benchmarks left in Results.
void Report() {
  const std::vector<TJobCode> codes = Codes();
  const TFigures table = Results["byte table"];
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("\nMB/s of source, per second of wall time (wall) and of processor time (cpu); %lld MB files\n",
              static_cast<long long>(FileBytes / 1000000));
  std::printf("byte-table loop: %.0f wall, %.0f cpu\n", table.MBps, table.CpuMBps);
  std::printf("%-10s %-6s %8s %8s %8s %8s %11s %11s %12s %12s %8s %8s\n", "code", "job", "file", "file", "memory",
              "memory", "file/table", "file/table", "file/memory", "file/memory", "cpu/wall", "peak");
  std::printf("%-10s %-6s %8s %8s %8s %8s %11s %11s %12s %12s %8s %8s\n", "", "", "wall", "cpu", "wall", "cpu", "wall",
              "cpu", "wall", "cpu", "", "MiB");
  for (const TJobCode& c : codes)
    for (const char* job : {"encode", "decode"}) {
      if (c.RunsOnly) continue;
      const TFigures file = Results[c.Name + " " + job], memory = Results[c.Name + " " + job + " in memory"];
      std::printf("%-10s %-6s %8.1f %8.1f %8.1f %8.1f %11.2f %11.2f %12.2f %12.2f %8.2f %8.1f%s\n", c.Name.c_str(), job,
                  file.MBps, file.CpuMBps, memory.MBps, memory.CpuMBps, ratio(file.MBps, table.MBps),
                  ratio(file.CpuMBps, table.CpuMBps), ratio(file.MBps, memory.MBps), ratio(file.CpuMBps, memory.CpuMBps),
                  file.CpuRatio, file.PeakMiB, c.Slow ? "  (slow file)" : "");
    }
  const TFigures flushed = Results["byte table flushed"];
  std::printf("\nEncodes against the byte-table loop that flushes its output to disk, as an encoded file is\n"
              "flushed (%.0f MB/s wall): file/flushed table, wall\n",
              flushed.MBps);
  for (const TJobCode& c : codes)
    if (!c.RunsOnly)
      std::printf("%-17s %8.2f\n", c.Name.c_str(), ratio(Results[c.Name + " encode"].MBps, flushed.MBps));
  std::printf("\nIn memory, MB/s of information per second of processor time: runs as the block loops code them,\n"
              "words one by one\n");
  std::printf("%-17s %-6s %8s %8s %11s\n", "code", "job", "runs", "words", "runs/words");
  for (const TJobCode& c : codes)
    for (const char* job : {"encode", "decode"}) {
      const auto runs = Results.find(c.Name + " " + job + " runs");
      if (runs == Results.end()) continue;
      const TFigures memory = Results[c.Name + " " + job + " in memory"];
      std::printf("%-17s %-6s %8.1f %8.1f %11.2f\n", c.Name.c_str(), job, runs->second.CpuMBps, memory.CpuMBps,
                  ratio(runs->second.CpuMBps, memory.CpuMBps));
    }
  std::printf("\nThe interleaved runs of 16384 x BCH(15,5) against their parts, MB/s of information per second\n"
              "of processor time: the runs, the inner code's runs, the transposes alone, a copy of the code bits\n");
  std::printf("%-6s %8s %8s %10s %8s\n", "job", "runs", "inner", "transposes", "copy");
  for (const char* job : {"encode", "decode"}) {
    const std::string base = std::string("16384 x BCH(15,5) ") + job;
    std::printf("%-6s %8.1f %8.1f %10.1f %8.1f\n", job, Results[base + " runs"].CpuMBps,
                Results[base + " inner runs"].CpuMBps, Results[base + " transposes"].CpuMBps,
                Results[base + " copy"].CpuMBps);
  }
}

}  // namespace

TBenchSteps BenchSteps() { return {Prepare, nullptr, Report}; }
