// tessarin-cli: encodes and restores files, lists and describes codes, on the same classes as the
// windowed program. Each command's work lives in its own module; this file parses and dispatches.
#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/Analyse.h"
#include "cli/CliSupport.h"
#include "cli/ErrorRateJob.h"
#include "cli/FileJobs.h"
#include "cli/Structure.h"
#include "cli/Trace.h"
#include "cli/Weights.h"
#include "cli/NoiseJob.h"
#include "coding/Code.h"
#include "codes/Startup.h"

namespace {

void ListCodes() {
  for (int i = 0; i < CodeList->Count(); ++i)
    std::cout << i << '\t' << CodeList->ClassNameAt(i) << '\t' << CodeList->CodeNameAt(i) << '\n';
}

void DescribeCode(TCode& code) {
  std::string description = code.GetDescription();
  for (size_t at; (at = description.find("\r\n")) != std::string::npos;) description.replace(at, 2, "\n");
  std::cout << code.GetFullName() << '\n' << description << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Tessarin: protect files with error-correcting codes"};
  app.require_subcommand(1);
  app.footer("A decoding ends with a summary on standard error: restored N bytes; M words corrected (B bits); "
             "K words beyond correction; file truncated at R of D bytes (parts that are zero left out).\n"
             "Exit status: 0 done, 1 error, 2 decoded but not fully restored (words beyond correction, or the "
             "encoded file was cut short), 130 or 143 stopped by Ctrl+C or SIGTERM; a stopped or failed encode "
             "leaves OUTPUT as it was.");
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
  encode->add_option("INPUT", input)->required();
  encode->add_option("OUTPUT", output)->required();
  auto* decode = app.add_subcommand("decode", "Restore the file encoded in INPUT into OUTPUT");
  decode->add_option("INPUT", input)->required();
  decode->add_option("OUTPUT", output)->required();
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

  CLI11_PARSE(app, argc, argv);

  StartModules();
  int status = 0;
  try {
    if (codes->parsed()) {
      ListCodes();
    } else if (describe->parsed()) {
      const std::unique_ptr<TCode> code = CreateCode(codeName, params);
      DescribeCode(*code);
      if (structure) PrintStructure(std::cout, *code);
      if (!matrixFile.empty()) SaveMatrices(*code, matrixFile);
    } else if (encode->parsed()) {
      auto code = CreateCode(codeName, params);
      status = RunFileJob(true, code.get(), input, output);
    } else if (decode->parsed()) {
      status = RunFileJob(false, nullptr, input, output);
    } else if (analyse->parsed()) {
      status = RunAnalyse(analyseArgs);
    } else if (weights->parsed()) {
      status = RunWeights(weightsArgs);
    } else if (channel->parsed()) {
      status = RunChannelCommand(noiseOptions);
    } else if (ber->parsed()) {
      status = RunBerCommand(berOptions);
    } else if (trace->parsed()) {
      status = RunTrace(traceArgs);
    }
  } catch (const std::exception& e) {
    std::cerr << "tessarin-cli: " << e.what() << std::endl;
    status = 1;
  }
  StopModules();
  return status;
}
