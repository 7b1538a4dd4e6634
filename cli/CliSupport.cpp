/*
 * Shared pieces of the command-line tool: building a code by short name with parameters,
 * whole-text number parsing and CLI11 validators, KEY=VALUE lists, a thread cap, byte sizes as
 * text, stop signals, a progress line and checked standard output. Stopping works through a guard
 * whose constructor clears the flag and installs handlers; loops then poll Interrupted. Output is
 * checked in two steps. CheckStandardOutput routes both stdout and std::cout through one write
 * function that records the first failure. FinishStandardOutput, called at the end, flushes both
 * and turns a failure into status 1.
 */
#include "cli/CliSupport.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <stdexcept>
#include <thread>

#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "coding/Registry.h"
#include "platform/SysUtils.h"

namespace {

// The signal that asked for the stop, 0 while none did.
std::atomic<int> InterruptSignal{0};

// Only stores the signal number into the atomic; loops read it through
// TInterruptGuard::Interrupted.
extern "C" void OnInterrupt(int signal) { InterruptSignal = signal; }

// Class names by the short names a script would rather type.
std::string ResolveCodeName(const std::string& name) {
  if (name == "bch15") return "TBCHCode";
  if (name == "rm") return "TRMCode";
  if (name == "bch") return "TBCHExCode";
  if (name == "il") return "TInterleavedCode";
  return name;
}

void SetProperty(TCode& code, const char* name, int value) {
  // Looked up by property name, so any code class that publishes M or R accepts it; one without it
  // gets an error naming its class.
  const TPropInfo* property = code.ClassType().FindProperty(name);
  if (property == nullptr)
    throw std::runtime_error(Format("%s takes no parameter %s", code.ClassName().c_str(), name));
  property->Set(code, value);
}

// m, t, r and the interleaving depth given negative would wrap to huge unsigned values.
void CheckNotNegative(const TCodeParams& params) {
  // Checked before the code is created, so no negative value is ever cast to an unsigned
  // parameter.
  const std::pair<const char*, std::optional<int>> given[] = {
      {"m", params.M}, {"t", params.T}, {"r", params.R}, {"interleave", params.Interleave}};
  for (const auto& [name, value] : given)
    if (value && *value < 0) throw std::runtime_error(Format("%s must not be negative: %d", name, *value));
}

// Applies parameters as the parameter dialogs do: BCH(m, t) builds the pair at once, the one
// not given keeping its present value; Reed–Muller M then R.
void ApplyParams(TCode& code, const TCodeParams& params) {
  // BCH codes take m, t and prime-poly but not r. All other codes take only m and r, and each
  // refused parameter names the class.
  if (auto* bch = dynamic_cast<TBCHExCode*>(&code)) {
    if (params.R) throw std::runtime_error(Format("%s takes no parameter r", code.ClassName().c_str()));
    if (params.PrimePoly) {
      // A code of its own: built on the given field, leaving BCH.cache as it is. The code checks
      // degree and irreducibility; here only the text.
      const std::string& text = *params.PrimePoly;
      // Only the text is checked: 1 to 16 characters, all 0 or 1.
      if (text.empty() || text.size() > 16 || text.find_first_not_of("01") != std::string::npos)
        throw std::runtime_error("--prime-poly takes a polynomial of degree 2 … 15 as binary digits, highest "
                                 "coefficient first (100011101 is x^8 + x^4 + x^3 + x^2 + 1), not \"" + text + "\"");
      TBinaryPolynom prime;
      prime.FromString(text);
      // An m or t not given keeps the code's present value, so --t 8 alone changes only t.
      bch->BuildOnField(static_cast<uint32_t>(params.M.value_or(bch->ParamMValue())),
                        static_cast<uint32_t>(params.T.value_or(bch->ParamTValue())), prime);
      return;
    }
    if (params.M || params.T)
      bch->Build(static_cast<uint32_t>(params.M.value_or(bch->ParamMValue())),
                 static_cast<uint32_t>(params.T.value_or(bch->ParamTValue())));
    return;
  }
  if (params.T) throw std::runtime_error(Format("%s takes no parameter t", code.ClassName().c_str()));
  if (params.PrimePoly) throw std::runtime_error(Format("%s takes no parameter prime-poly", code.ClassName().c_str()));
  if (params.M) SetProperty(code, "M", *params.M);
  if (params.R) SetProperty(code, "R", *params.R);
}

}  // namespace

void AddParamOptions(CLI::App* command, TCodeParams& params) {
  command->add_option("--m", params.M, "m of BCH(m, t) or RM(r, m)");
  command->add_option("--t", params.T, "t of BCH(m, t)");
  command->add_option("--r", params.R, "r of RM(r, m)");
  command->add_option("--prime-poly", params.PrimePoly,
                      "BCH(m, t) on this field polynomial of degree m, highest coefficient first; not cached");
  command->add_option("--interleave", params.Interleave,
                      "wrap the code in an interleaved code of depth D (1 … 65536): D of its words sent bit by "
                      "bit in turn, so that a burst of D·t bits is corrected")
      ->type_name("D");
}

std::unique_ptr<TCode> CreateCode(const std::string& name, const TCodeParams& params) {
  const std::string className = ResolveCodeName(name);
  // An unknown name lists every registered class name in the error.
  const int index = TCodeListViewer().IndexOfClassName(className);
  if (index < 0) {
    std::ostringstream known;
    for (int i = 0; i < CodeList->Count(); ++i) known << (i ? ", " : "") << CodeList->ClassNameAt(i);
    throw std::runtime_error("unknown code \"" + name + "\"; the codes are " + known.str());
  }
  CheckNotNegative(params);
  std::unique_ptr<TCode> code(CodeList->ClassAt(index)->CreateCode(nullptr));
  ApplyParams(*code, params);
  // With --interleave, the built code is moved into the interleaved code, which then owns it.
  if (!params.Interleave) return code;
  auto interleaved = std::make_unique<TInterleavedCode>(nullptr);
  interleaved->SetParts(*params.Interleave, std::move(code));
  return interleaved;
}

namespace {

// The whole text read by stoll or stod, or nothing when it is not all a number.
template <class T>
std::optional<T> WholeNumber(const std::string& text, T (*parse)(const std::string&, size_t*)) {
  size_t used = 0;
  try {
    const T value = parse(text, &used);
    // used != 0 refuses empty text, and used == size refuses trailing text such as "1e-3x". Values
    // out of range throw and give nothing.
    if (used != 0 && used == text.size()) return value;
  } catch (const std::exception&) {
    // Not a number, or out of range: nothing.
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> WholeDouble(const std::string& text) {
  return WholeNumber<double>(text, [](const std::string& t, size_t* used) { return std::stod(t, used); });
}

std::optional<int64_t> WholeInteger(const std::string& text) {
  return WholeNumber<int64_t>(text, [](const std::string& t, size_t* used) -> int64_t { return std::stoll(t, used); });
}

CLI::Validator WholeNumberIn(int64_t min, int64_t max) {
  return CLI::Validator(
      [min, max](std::string& text) -> std::string {
        // Accepts only digits with an optional leading minus, and not a lone "-". Because this is
        // checked before parsing, "1.5" or "1e3" is refused rather than cut short.
        const bool digits = !text.empty() && text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) == std::string::npos &&
                            text != "-";
        if (!digits) return "\"" + text + "\" is not a whole number";
        // A negative value other than -0 reports the least when the range starts at 0 or above.
        if (text[0] == '-' && text.find_first_not_of('0', 1) != std::string::npos && min >= 0)
          return text + " is negative; the least is " + std::to_string(min);
        const std::optional<int64_t> value = WholeInteger(text);
        // Values beyond int64_t fail WholeInteger and are reported as too large.
        if (!value || *value > max) return text + " is too large; the most is " + std::to_string(max);
        if (*value < min) return text + " is too small; the least is " + std::to_string(min);
        return {};
      },
      Format("%lld … %lld", static_cast<long long>(min), static_cast<long long>(max)));
}

CLI::Validator SeedNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        uint64_t value = 0;
        const char* end = text.data() + text.size();
        // from_chars takes no sign, space or prefix, and reports values above 2^64 − 1 as out of
        // range; either ends in the error.
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || stop != end || error != std::errc())
          return "\"" + text + "\" is not a seed: a whole number from 0 to 18446744073709551615";
        return {};
      },
      "0 … 2^64 − 1");
}

int CapThreads(int requested, const char* option) {
  // hardware_concurrency may return 0, which max turns into 1, so the cap is at least 4. With 8
  // hardware threads, a request of 50 becomes 32.
  const int most = 4 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (requested <= most) return requested;
  std::cerr << Format("tessarin-cli: %s %d is more than 4 per processor; using %d", option, requested, most)
            << std::endl;
  return most;
}

std::vector<std::pair<std::string, std::string>> SplitKeyValues(const std::string& list, const std::string& context) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // start <= size makes the text after the last comma an item too. Empty text or a trailing comma
  // thus gives an empty item, which fails for lacking '='.
  for (size_t start = 0; start <= list.size();) {
    const size_t end = std::min(list.find(',', start), list.size());
    const std::string item = list.substr(start, end - start);
    // Only the first '=' splits, so a value may itself contain '='.
    const size_t equals = item.find('=');
    if (equals == std::string::npos) throw std::runtime_error(context + ": expected KEY=VALUE, got \"" + item + "\"");
    std::string key = item.substr(0, equals);
    for (const auto& pair : pairs)
      if (pair.first == key) throw std::runtime_error(context + ": " + key + " given twice");
    pairs.emplace_back(std::move(key), item.substr(equals + 1));
    start = end + 1;
  }
  return pairs;
}

std::string SizeText(double bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB"};
  int unit = 0;
  // Divides by 1024 until below 1024 or at GiB: 1536 gives "1.5 KiB", 500 gives "500 B", and
  // larger sizes stay in GiB.
  while (bytes >= 1024 && unit < 3) {
    bytes /= 1024;
    ++unit;
  }
  return Format(unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
}

TInterruptGuard::TInterruptGuard() {
  // Reset first, so a stop left over from an earlier guard does not end the next loop.
  InterruptSignal = 0;
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
}

TInterruptGuard::~TInterruptGuard() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

bool TInterruptGuard::Interrupted() { return InterruptSignal != 0; }

// 128 plus the signal number: 130 for SIGINT.
int TInterruptGuard::ExitStatus() { return 128 + InterruptSignal; }

namespace {

// The cause of the first write to standard output that failed, 0 while none did.
int OutputError = 0;

ssize_t WriteStandardOutput(void*, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    // Loops because write may take fewer bytes than asked; EINTR is retried.
    const ssize_t n = ::write(STDOUT_FILENO, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Only the first cause is kept, and a write of 0 bytes with no errno counts as EIO.
      // Returning -1 sets the stream's error flag, which FinishStandardOutput reads.
      if (OutputError == 0) OutputError = n < 0 ? errno : EIO;
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

// std::cout over the C stream, so that both kinds of output share one buffer and one check.
class TStandardOutputBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(c, stdout) == EOF ? traits_type::eof() : c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    return static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<size_t>(count), stdout));
  }
  int sync() override { return std::fflush(stdout) == 0 ? 0 : -1; }
};

}  // namespace

void CheckStandardOutput() {
  static TStandardOutputBuffer buffer;
  // fopencookie is a GNU C library call. If it fails, both streams stay as they were, without the
  // recorded cause.
  FILE* checked = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, WriteStandardOutput, nullptr, nullptr});
  if (checked == nullptr) return;
  // Line buffered on a terminal so that lines appear at once, fully buffered otherwise.
  std::setvbuf(checked, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
  stdout = checked;
  std::cout.rdbuf(&buffer);
}

int FinishStandardOutput(int status) {
  std::cout.flush();
  // std::cout is flushed first because its buffer forwards into stdout. Any failure replaces the
  // given status with 1.
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout;
  if (!failed) return status;
  std::cerr << "tessarin-cli: cannot write standard output. " << std::strerror(OutputError != 0 ? OutputError : EIO)
            << std::endl;
  return 1;
}

// Enabled only when standard error is a terminal, so redirected logs get no carriage returns.
TProgressLine::TProgressLine() : Enabled(isatty(STDERR_FILENO) != 0) {}

TProgressLine::~TProgressLine() { Finish(); }

void TProgressLine::Show(const std::string& text) {
  if (!Enabled) return;
  // \r returns to the line start to overwrite the last text. The three spaces cover up to three
  // characters left over from a longer previous text.
  std::fprintf(stderr, "\r%s   ", text.c_str());
  std::fflush(stderr);
  Shown = true;
}

void TProgressLine::Finish() {
  // Ends the line once; later calls and the destructor add nothing.
  if (Shown) std::fprintf(stderr, "\n");
  Shown = false;
}
