// tessarin-cli: encodes and restores files, lists and describes codes, on the same classes as the
// windowed program.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "coding/Code.h"
#include "coding/CodeThreads.h"
#include "codes/BCHEx.h"
#include "codes/Startup.h"
#include "platform/Threads.h"

namespace {

std::atomic<bool> Interrupted{false};

extern "C" void OnInterrupt(int) { Interrupted = true; }

struct TCodeParams {
  std::optional<int> M, T, R;
};

// Class names by the short names a script would rather type.
std::string ResolveCodeName(const std::string& name) {
  if (name == "bch15") return "TBCHCode";
  if (name == "rm") return "TRMCode";
  if (name == "bch") return "TBCHExCode";
  return name;
}

void SetProperty(TCode& code, const char* name, int value) {
  const TPropInfo* property = code.ClassType().FindProperty(name);
  if (property == nullptr)
    throw std::runtime_error(Format("%s takes no parameter %s", code.ClassName().c_str(), name));
  property->Set(code, value);
}

// Applies parameters as the parameter dialogs do: BCH(m, t) builds the pair at once, the one
// not given keeping its present value; Reed–Muller M then R.
void ApplyParams(TCode& code, const TCodeParams& params) {
  if (auto* bch = dynamic_cast<TBCHExCode*>(&code)) {
    if (params.R) throw std::runtime_error(Format("%s takes no parameter r", code.ClassName().c_str()));
    if (params.M || params.T)
      bch->Build(static_cast<uint32_t>(params.M.value_or(bch->ParamMValue())),
                 static_cast<uint32_t>(params.T.value_or(bch->ParamTValue())));
    return;
  }
  if (params.T) throw std::runtime_error(Format("%s takes no parameter t", code.ClassName().c_str()));
  if (params.M) SetProperty(code, "M", *params.M);
  if (params.R) SetProperty(code, "R", *params.R);
}

std::unique_ptr<TCode> CreateCode(const std::string& name, const TCodeParams& params) {
  const std::string className = ResolveCodeName(name);
  if (TCodeListViewer().IndexOfClassName(className) < 0) {
    std::ostringstream known;
    for (int i = 0; i < CodeList->Count(); ++i) known << (i ? ", " : "") << CodeList->ClassNameAt(i);
    throw std::runtime_error("unknown code \"" + name + "\"; the codes are " + known.str());
  }
  std::unique_ptr<TCode> code(CodeList->ClassAt(TCodeListViewer().IndexOfClassName(className))->CreateCode(nullptr));
  ApplyParams(*code, params);
  return code;
}

std::string SizeText(double bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB"};
  int unit = 0;
  while (bytes >= 1024 && unit < 3) {
    bytes /= 1024;
    ++unit;
  }
  return Format(unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
}

// Runs one file job on a codec thread, serving its calls here; returns the exit status.
int RunJob(bool encoding, TCode* code, const std::string& input, const std::string& output) {
  TFileCodecThread thread(encoding);
  thread.SetCode(code);
  thread.SetInputFile(input);
  thread.SetOutputFile(output);

  const bool showProgress = isatty(STDERR_FILENO) != 0;
  const double totalBits = 8.0 * static_cast<double>(std::filesystem::file_size(input));
  const uint32_t started = GetTickCount();
  std::string failure;
  bool progressShown = false;

  thread.OnError = [&](TCustomCodecThread&, const Exception& error) { failure = error.Message(); };
  thread.OnCodeRead = [](TCustomCodecThread&, TCode& found) { std::cerr << found.GetFullName() << std::endl; };
  thread.OnProgress = [&](TCustomCodecThread&, int64_t processed) {
    if (!showProgress) return;
    const double seconds = std::max(1u, GetTickCount() - started) / 1000.0;
    const double speed = processed / 8.0 / seconds;
    const double left = speed > 0 ? (totalBits - processed) / 8.0 / speed : 0;
    std::fprintf(stderr, "\r%s of %s, %s/s, %.0f s left   ", SizeText(processed / 8.0).c_str(),
                 SizeText(totalBits / 8.0).c_str(), SizeText(speed).c_str(), std::max(0.0, left));
    progressShown = true;
  };

  std::signal(SIGINT, OnInterrupt);
  thread.Start();
  while (!thread.Finished()) {
    CheckSynchronize(100);
    if (Interrupted && !thread.Terminated()) thread.Terminate();
  }
  thread.WaitFor();
  std::signal(SIGINT, SIG_DFL);
  if (progressShown) std::fprintf(stderr, "\n");

  if (!failure.empty()) {
    std::cerr << "tessarin-cli: " << failure << std::endl;
    return 1;
  }
  if (Interrupted) {
    std::cerr << "tessarin-cli: stopped" << std::endl;
    return 130;
  }
  return 0;
}

void AddParamOptions(CLI::App* command, TCodeParams& params) {
  command->add_option("--m", params.M, "m of BCH(m, t) or RM(r, m)");
  command->add_option("--t", params.T, "t of BCH(m, t)");
  command->add_option("--r", params.R, "r of RM(r, m)");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Tessarin: protect files with error-correcting codes"};
  app.require_subcommand(1);
  std::string codeName, input, output;
  TCodeParams params;

  auto* codes = app.add_subcommand("codes", "List the codes: index, class name, name");
  auto* describe = app.add_subcommand("describe", "Print a code's full name and description");
  describe->add_option("CODE", codeName, "class name or alias (bch15, rm, bch)")->required();
  AddParamOptions(describe, params);
  auto* encode = app.add_subcommand("encode", "Encode INPUT into the encoded file OUTPUT");
  encode->add_option("CODE", codeName, "class name or alias (bch15, rm, bch)")->required();
  AddParamOptions(encode, params);
  encode->add_option("INPUT", input)->required();
  encode->add_option("OUTPUT", output)->required();
  auto* decode = app.add_subcommand("decode", "Restore the file encoded in INPUT into OUTPUT");
  decode->add_option("INPUT", input)->required();
  decode->add_option("OUTPUT", output)->required();

  CLI11_PARSE(app, argc, argv);

  StartModules();
  int status = 0;
  try {
    if (codes->parsed()) {
      for (int i = 0; i < CodeList->Count(); ++i)
        std::cout << i << '\t' << CodeList->ClassNameAt(i) << '\t' << CodeList->CodeNameAt(i) << '\n';
    } else if (describe->parsed()) {
      auto code = CreateCode(codeName, params);
      std::string description = code->GetDescription();
      for (size_t at; (at = description.find("\r\n")) != std::string::npos;) description.replace(at, 2, "\n");
      std::cout << code->GetFullName() << '\n' << description << '\n';
    } else if (encode->parsed()) {
      auto code = CreateCode(codeName, params);
      status = RunJob(true, code.get(), input, output);
    } else if (decode->parsed()) {
      status = RunJob(false, nullptr, input, output);
    }
  } catch (const std::exception& e) {
    std::cerr << "tessarin-cli: " << e.what() << std::endl;
    status = 1;
  }
  StopModules();
  return status;
}
