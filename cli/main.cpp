// tessarin-cli: encodes and restores files, lists and describes codes, on the same classes as the
// windowed program. Each command's work lives in its own module; this file parses and dispatches.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <stdexcept>

#include "cli/Analyse.h"
#include "cli/BerCommand.h"
#include "cli/ChannelCommand.h"
#include "cli/CliSupport.h"
#include "cli/FileJobs.h"
#include "cli/Language.h"
#include "cli/Structure.h"
#include "cli/Trace.h"
#include "cli/Weights.h"
#include "cli/Ranks.h"
#include "coding/Registry.h"
#include "codes/Messages.h"
#include "codes/Startup.h"

namespace {

// One tab-separated line per registered code, numbered from 0 in the registry's order.
void ListCodes() {
  for (int i = 0; i < CodeList->Count(); ++i)
    std::cout << i << '\t' << CodeList->ClassNameAt(i) << '\t' << CodeList->CodeNameAt(i) << '\n';
}

void DescribeCode(TCode& code) {
  std::string description = code.GetDescription();
  // Every CRLF is turned into LF. The search restarts from the beginning each time, which ends
  // because a replacement never creates a new CRLF.
  for (size_t at; (at = description.find("\r\n")) != std::string::npos;) description.replace(at, 2, "\n");
  std::cout << code.GetFullName() << '\n' << description << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  // Called first, so a rank other than 0 is silenced before anything is printed, help and parse
  // errors included.
  QuietOtherRanks();
  CheckStandardOutput();
  CLI::App app{"Tessarin: protect files with error-correcting codes"};
  // Exactly one subcommand is required; anything else fails in parse.
  app.require_subcommand(1);
  app.footer("A decoding ends with a summary on standard error: restored N bytes; M words corrected (B bits); "
             "K words beyond correction; file truncated at R of D bytes; X of D bytes at risk; for a file encoded "
             "with --checksum, \"checksums verified\" or \"N blocks of 64 KiB damaged: bytes F–L, …\" (parts that "
             "are zero left out).\n"
             "Every file is written under a temporary name and renamed over its target only when complete: a "
             "stopped or failed job leaves an existing file as it was. A target that is a link is replaced where "
             "the link points; devices, pipes and folders are refused.\n"
             "Exit status: 0 done; 1 error (including a refused argument and a failed write to standard output); "
             "2 decoded but not fully restored (words beyond correction, the encoded file cut short, or bytes the "
             "checksums found damaged); 130 or 143 stopped by Ctrl+C or SIGTERM. Without --checksum status 0 is "
             "no proof: a code that meets more errors than it can correct may decode to another code word without "
             "noticing; a checked file catches that.\n"
             "Code names, descriptions, the codes' error messages and --plot's labels follow TESSARIN_LANG (en, ru), else the "
             "language chosen in the windowed program, else the locale (LC_ALL, LC_MESSAGES, LANG: English for en_*, "
             "Russian otherwise); the tool's own messages and CSV headers are English.\n"
             "Under mpirun, a build with MPI shares ber and analyse --samples over the ranks, with the figures of "
             "one process; a rank that fails or dies ends the job with an error and no file.");
  // These variables are shared by describe, encode, decode and verify; only one subcommand is
  // parsed, so they never clash.
  std::string codeName, input, output;
  TCodeParams params;

  auto* codes = app.add_subcommand("codes", "List the codes: index, class name, name");
  auto* describe = app.add_subcommand("describe", "Print a code's full name and description");
  describe->add_option("CODE", codeName, "class name or alias (bch15, rm, bch, il)")->required();
  AddParamOptions(describe, params);
  bool structure = false;
  std::string matrixFile;
  describe->add_flag("--structure", structure,
                     "also the code's structure: field table, cyclotomic cosets and minimal polynomials (BCH), "
                     "coset leaders (bch15), rows as monomials (rm), generator and check matrices (n <= 255)");
  describe->add_option("--matrices", matrixFile, "save the generator and check matrices to FILE (CSV when it ends in .csv)");
  auto* encode = app.add_subcommand("encode", "Encode INPUT into the encoded file OUTPUT");
  encode->add_option("CODE", codeName, "class name or alias (bch15, rm, bch, il)")->required();
  AddParamOptions(encode, params);
  bool checksum = false;
  encode->add_flag("--checksum", checksum,
                   "write a checked file (format 1.1): a CRC-32C of every 64 KiB of INPUT and its SHA-256 follow the "
                   "code words, so that decode and verify name the bytes not restored");
  encode->add_option("INPUT", input)->required();
  encode->add_option("OUTPUT", output)->required();
  auto* decode = app.add_subcommand("decode", "Restore the file encoded in INPUT into OUTPUT");
  decode->add_option("INPUT", input)->required();
  decode->add_option("OUTPUT", output)->required();
  bool keepPartial = false;
  decode->add_flag("--keep-partial", keepPartial,
                   "keep what a stopped or failed decoding wrote, under the hidden temporary name it reports");
  auto* verify = app.add_subcommand("verify", "Decode the encoded file INPUT without writing anything and report as "
                                              "decode does: exit 0 when restored whole, 2 when not");
  verify->add_option("INPUT", input)->required();
  TAnalyseArgs analyseArgs;
  auto* analyse = AddAnalyseCommand(app, analyseArgs);
  TWeightsArgs weightsArgs;
  auto* weights = AddWeightsCommand(app, weightsArgs);
  TNoiseOptions noiseOptions;
  auto* channel = AddChannelCommand(app, noiseOptions);
  TBerOptions berOptions;
  auto* ber = AddBerCommand(app, berOptions);
  TTraceArgs traceArgs;
  auto* trace = AddTraceCommand(app, traceArgs);

  // A parse error returns here, before StartModules, so the modules are never started or stopped.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help and version exit 0; every refused argument is an error, status 1.
    return FinishStandardOutput(app.exit(error) == 0 ? 0 : 1);
  }

  // Started before any code is created, and paired with StopModules below on both the normal and
  // the exception path.
  StartModules();
  // Code names, descriptions and the core's messages in the user's language.
  InstallCliLanguage();
  int status = 0;
  // Created only for ber and analyse, the two commands that dereference it. Every other command
  // started with several ranks is refused.
  std::unique_ptr<TRanks> ranks;
  try {
    // The TRanks constructor may throw when the tool was built without MPI. ranks then stays
    // empty, and the catch below prints a plain error.
    if (ber->parsed() || analyse->parsed()) {
      ranks = std::make_unique<TRanks>();
    } else if (LauncherSize() > 1) {
      throw std::runtime_error("only ber and analyse --samples share their work over MPI ranks; start this "
                               "command as one process");
    }
    if (codes->parsed()) {
      ListCodes();
    } else if (describe->parsed()) {
      const std::unique_ptr<TCode> code = CreateCode(codeName, params);
      DescribeCode(*code);
      if (structure) PrintStructure(std::cout, *code);
      if (!matrixFile.empty()) SaveMatrices(*code, matrixFile);
    } else if (encode->parsed()) {
      auto code = CreateCode(codeName, params);
      // Encode passes the code it built; decode and verify pass nullptr, and verify also passes an
      // empty output name.
      status = RunFileJob(true, code.get(), input, output, {.Checksum = checksum});
    } else if (decode->parsed()) {
      status = RunFileJob(false, nullptr, input, output, {.KeepPartial = keepPartial});
    } else if (verify->parsed()) {
      status = RunFileJob(false, nullptr, input, "");
    } else if (analyse->parsed()) {
      status = RunAnalyse(analyseArgs, *ranks);
    } else if (weights->parsed()) {
      status = RunWeights(weightsArgs);
    } else if (channel->parsed()) {
      status = RunChannelCommand(noiseOptions);
    } else if (ber->parsed()) {
      status = RunBerCommand(berOptions, *ranks);
    } else if (trace->parsed()) {
      status = RunTrace(traceArgs);
    }
  } catch (const std::exception& e) {
    const std::string message = TranslateCoreMessage(e.what());
    // Every rank of a shared job ends with it, and rank 0 says why.
    if (ranks && ranks->Shared()) ranks->AbortWithError(message);
    std::cerr << "tessarin-cli: " << message << std::endl;
    status = 1;
  }
  // Also reached after a caught exception, so modules are stopped on errors too.
  StopModules();
  return FinishStandardOutput(status);
}
