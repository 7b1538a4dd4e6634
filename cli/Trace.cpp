/*
 * Implements the trace command. RunTrace builds the code, encodes the information word, flips the
 * chosen or random positions and runs TraceDecode, which fills a TDecodeTrace. That trace is
 * rendered either as text by PrintSteps or as one JSON object by JsonSteps. Both renderers walk
 * the same sections in the same order: the coset-leader table, the field syndromes with
 * Berlekamp-Massey steps and roots, the majority votes with level residuals, the level-0 constant,
 * and interleaving with an optional nested trace. Each section appears only when the trace filled
 * it. All output is collected in a string stream and written at the end, so nothing is printed if
 * any step throws.
 */
#include "cli/Trace.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

#include "coding/DecodeTrace.h"
#include "platform/SysUtils.h"

// --errors and --random-errors exclude each other. When neither is given, Errors stays empty and
// the word is decoded without any flipped bits.
CLI::App* AddTraceCommand(CLI::App& app, TTraceArgs& args) {
  auto* command = app.add_subcommand("trace", "Decode one word step by step with the code's reference decoder");
  command->add_option("CODE", args.Code, "class name or alias (bch15, rm, bch, il)")->required();
  AddParamOptions(command, args.Params);
  command->add_option("--info", args.Info, "information word, k binary digits, highest bit first")->required();
  auto* errors = command->add_option("--errors", args.Errors, "bit positions to flip (0 = lowest bit), comma-separated")
                     ->delimiter(',');
  auto* random = command->add_option("--random-errors", args.RandomErrors, "flip this many distinct random bits");
  errors->excludes(random);
  command->add_option("--seed", args.Seed, "seed of --random-errors (default 1)");
  command->add_option("--inner", args.InnerWord, "interleaved codes: the inner word whose steps are shown (default 0)");
  command->add_flag("--json", args.Json, "print the trace as one JSON object");
  command->footer(
      "Words are printed highest bit first, as the program writes them; positions count from the lowest bit. "
      "Field elements are powers of the code's primitive element a (\"a^3\"), 0 for zero. The last line "
      "(\"verdict\") says whether the decoder saw the word as beyond correction, as a decoding's summary counts it.");
  return command;
}

namespace {

// bits[0] is the lowest bit and is printed last. For example, {1, 0, 0} gives "001".
std::string WordText(const std::vector<uint8_t>& bits) {
  std::string text;
  for (auto it = bits.rbegin(); it != bits.rend(); ++it) text += *it ? '1' : '0';
  return text;
}

// The lowest m bits of value, most significant first. For example, 6 with m = 4 gives "0110".
std::string ValueBits(uint32_t value, int32_t m) {
  std::string text;
  for (int32_t b = m - 1; b >= 0; --b) text += (value >> b) & 1 ? '1' : '0';
  return text;
}

// A negative logarithm from LogOf is printed as "0", following the footer's convention for the
// zero element.
std::string Power(const TDecodeTrace& trace, uint32_t value) {
  const int32_t log = trace.LogOf(value);
  return log < 0 ? "0" : Format("a^%d", log);
}

// c[i] is the coefficient of x^i, lowest degree first. Zero terms are skipped, and a coefficient
// of a^0 is dropped before a power of x. For example, {a^0, a^0, 0, a^2} gives "1 + x + a^2 x^3".
// An all-zero vector gives "0".
std::string PolyText(const TDecodeTrace& trace, const std::vector<uint32_t>& c) {
  std::string text;
  for (size_t i = 0; i < c.size(); ++i) {
    if (c[i] == 0) continue;
    const int32_t log = trace.LogOf(c[i]);
    std::string term = log == 0 && i > 0 ? "" : log == 0 ? "1" : Format("a^%d", log);
    if (i > 0) term += (term.empty() ? "" : " ") + (i == 1 ? std::string("x") : Format("x^%d", static_cast<int>(i)));
    text += (text.empty() ? "" : " + ") + term;
  }
  return text.empty() ? "0" : text;
}

// IsBeyond is checked first. Otherwise Outcome counts the flipped bits, and 0 means the word was
// received unchanged.
std::string Verdict(const TDecodeTrace& trace) {
  if (trace.IsBeyond()) return "beyond correction";
  if (trace.Outcome == 0) return "received as sent";
  return Format("corrected, %d bits flipped", trace.Outcome);
}

// Every line starts with pad. The recursive call for an inner word adds two spaces, so nested
// traces indent one level deeper.
void PrintSteps(std::ostream& out, const TDecodeTrace& trace, const std::string& pad) {
  out << pad << "received:    " << WordText(trace.ReceivedBits) << '\n';
  // The leader is shown as wide as the received word.
  if (trace.HasLeader)
    out << pad << "syndrome r(x) mod g(x): " << ValueBits(trace.SyndromeValue, trace.SyndromeBits) << '\n'
        << pad << "coset leader: " << ValueBits(trace.Leader, static_cast<int32_t>(trace.ReceivedBits.size()))
        << ", weight " << trace.LeaderWeight << '\n';
  if (trace.FieldDegree > 0) {
    out << pad << "field: GF(2^" << trace.FieldDegree << ") modulo " << trace.FieldPoly << '\n';
    for (size_t i = 0; i < trace.Syndromes.size(); ++i)
      out << pad << "S" << i + 1 << " = " << Power(trace, trace.Syndromes[i]) << " ("
          << ValueBits(trace.Syndromes[i], trace.FieldDegree) << ")\n";
    out << pad << "Berlekamp-Massey (step: discrepancy; sigma(x); L; B(x)):\n";
    for (const TLocatorStep& s : trace.Steps)
      out << pad << "  " << s.Step << ": " << Power(trace, s.Discrepancy) << (s.Step % 2 == 0 ? " (even step)" : "")
          << "; " << PolyText(trace, s.Sigma) << "; " << s.L << "; " << PolyText(trace, s.B) << '\n';
    for (const TRoot& r : trace.Roots)
      out << pad << "root: sigma(a^" << r.Exponent << ") = 0, error at position " << r.Position << '\n';
    out << pad << "locator degree " << trace.LocatorDegree << ", " << trace.RootCount << " distinct roots\n";
  }
  // The stored sums are reversed before WordText reverses them again, so the check sums print in
  // their stored order. A tie is marked only when the ones are exactly half of Count.
  for (const TVote& v : trace.Votes)
    out << pad << "level " << v.Level << ", bit " << v.Row << ": " << v.Count << " check sums"
        << (v.Sums.empty() ? "" : " " + WordText(std::vector<uint8_t>(v.Sums.rbegin(), v.Sums.rend()))) << ", "
        << v.Count - v.Ones << " for 0, " << v.Ones << " for 1" << (2 * v.Ones == v.Count ? " (tie)" : "") << " -> "
        << v.Bit << '\n';
  for (const TLevelResidual& r : trace.Residuals)
    out << pad << "after level " << r.Level << ": " << WordText(r.Residual) << '\n';
  if (trace.HasConstant)
    out << pad << "level 0: weight " << trace.ConstantWeight << " of " << trace.ConstantLength << " -> "
        << trace.ConstantBit << '\n';
  // Depth is positive only for interleaved traces. Inner word j gathers every Depth-th bit,
  // starting at bit j.
  if (trace.Depth > 0) {
    out << pad << "interleaving depth " << trace.Depth << ": inner word j is bits j, j+" << trace.Depth << ", ...\n";
    for (size_t j = 0; j < trace.InnerWords.size(); ++j) {
      const TInnerWord& w = trace.InnerWords[j];
      out << pad << "  word " << j << ": " << WordText(w.Received) << " -> " << WordText(w.Information) << " ("
          << (w.Outcome == BeyondCorrection ? std::string("beyond correction") : Format("%d bits flipped", w.Outcome))
          << ")\n";
    }
    // Inner is a nested trace of the inner word chosen by --inner; it may be empty, and then no
    // step-by-step block follows.
    if (trace.Inner) {
      out << pad << "inner word " << trace.InnerIndex << " step by step:\n";
      PrintSteps(out, *trace.Inner, pad + "  ");
    }
  }
  // The corrected word is printed only when the decoder filled it.
  if (!trace.Corrected.empty()) out << pad << "corrected:   " << WordText(trace.Corrected) << '\n';
  out << pad << "information: " << WordText(trace.Information) << '\n';
  out << pad << "verdict: " << Verdict(trace) << '\n';
}

std::string Quoted(const std::string& s) { return '"' + s + '"'; }

// Zero elements become JSON null rather than the text "0", so the field stays numeric or null.
std::string LogJson(const TDecodeTrace& trace, uint32_t value) {
  const int32_t log = trace.LogOf(value);
  return log < 0 ? "null" : std::to_string(log);
}

// Unlike PolyText, zero coefficients are kept (as null), so each array index equals the degree of
// x.
std::string LogsJson(const TDecodeTrace& trace, const std::vector<uint32_t>& values) {
  std::string text = "[";
  for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + LogJson(trace, values[i]);
  return text + "]";
}

// "received" is always written first, so every optional section can begin with a comma and the
// object stays valid whichever sections are present.
void JsonSteps(std::ostream& out, const TDecodeTrace& trace) {
  out << "{\"received\":" << Quoted(WordText(trace.ReceivedBits));
  if (trace.HasLeader)
    out << ",\"syndrome\":" << Quoted(ValueBits(trace.SyndromeValue, trace.SyndromeBits))
        << ",\"coset_leader\":" << Quoted(ValueBits(trace.Leader, static_cast<int32_t>(trace.ReceivedBits.size())))
        << ",\"leader_weight\":" << trace.LeaderWeight;
  if (trace.FieldDegree > 0) {
    out << ",\"field\":{\"m\":" << trace.FieldDegree << ",\"polynomial\":" << Quoted(trace.FieldPoly) << "}";
    out << ",\"syndromes\":[";
    for (size_t i = 0; i < trace.Syndromes.size(); ++i)
      out << (i ? "," : "") << "{\"i\":" << i + 1 << ",\"power\":" << LogJson(trace, trace.Syndromes[i])
          << ",\"bits\":" << Quoted(ValueBits(trace.Syndromes[i], trace.FieldDegree)) << "}";
    out << "],\"berlekamp_massey\":[";
    for (size_t i = 0; i < trace.Steps.size(); ++i) {
      const TLocatorStep& s = trace.Steps[i];
      out << (i ? "," : "") << "{\"step\":" << s.Step << ",\"discrepancy\":" << LogJson(trace, s.Discrepancy)
          << ",\"sigma\":" << LogsJson(trace, s.Sigma) << ",\"L\":" << s.L << ",\"B\":" << LogsJson(trace, s.B) << "}";
    }
    out << "],\"roots\":[";
    for (size_t i = 0; i < trace.Roots.size(); ++i)
      out << (i ? "," : "") << "{\"power\":" << trace.Roots[i].Exponent << ",\"position\":" << trace.Roots[i].Position
          << "}";
    out << "],\"locator_degree\":" << trace.LocatorDegree << ",\"distinct_roots\":" << trace.RootCount;
  }
  // Residuals are written only inside this block, so a trace with no votes has no residuals array
  // either.
  if (!trace.Votes.empty()) {
    out << ",\"votes\":[";
    for (size_t i = 0; i < trace.Votes.size(); ++i) {
      const TVote& v = trace.Votes[i];
      out << (i ? "," : "") << "{\"level\":" << v.Level << ",\"bit\":" << v.Row << ",\"check_sums\":"
          << (v.Sums.empty() ? "null" : Quoted(WordText(std::vector<uint8_t>(v.Sums.rbegin(), v.Sums.rend()))))
          << ",\"count\":" << v.Count << ",\"ones\":" << v.Ones << ",\"value\":" << v.Bit << "}";
    }
    out << "],\"residuals\":[";
    for (size_t i = 0; i < trace.Residuals.size(); ++i)
      out << (i ? "," : "") << "{\"level\":" << trace.Residuals[i].Level
          << ",\"word\":" << Quoted(WordText(trace.Residuals[i].Residual)) << "}";
    out << "]";
  }
  if (trace.HasConstant)
    out << ",\"constant\":{\"weight\":" << trace.ConstantWeight << ",\"length\":" << trace.ConstantLength
        << ",\"value\":" << trace.ConstantBit << "}";
  if (trace.Depth > 0) {
    out << ",\"interleaving\":{\"depth\":" << trace.Depth << ",\"inner_length\":" << trace.InnerLength
        << ",\"words\":[";
    for (size_t j = 0; j < trace.InnerWords.size(); ++j)
      out << (j ? "," : "") << "{\"received\":" << Quoted(WordText(trace.InnerWords[j].Received))
          << ",\"information\":" << Quoted(WordText(trace.InnerWords[j].Information))
          << ",\"outcome\":" << trace.InnerWords[j].Outcome << "}";
    out << "],\"inner_word\":" << trace.InnerIndex;
    if (trace.Inner) {
      out << ",\"inner\":";
      JsonSteps(out, *trace.Inner);
    }
    out << "}";
  }
  if (!trace.Corrected.empty()) out << ",\"corrected\":" << Quoted(WordText(trace.Corrected));
  // std::max turns a negative Outcome into 0 flipped bits; beyond_correction carries the verdict
  // separately.
  out << ",\"information\":" << Quoted(WordText(trace.Information)) << ",\"flipped\":" << std::max(trace.Outcome, 0)
      << ",\"beyond_correction\":" << (trace.IsBeyond() ? "true" : "false") << "}";
}

// Random positions come from shuffling 0 … n-1 with mt19937_64 seeded by --seed and keeping the
// first RandomErrors entries. The positions are therefore distinct, and a given seed and n repeat
// them within one build. Explicit positions are range-checked and checked for duplicates one by
// one. Both lists are returned sorted.
std::vector<int32_t> ErrorPositions(const TTraceArgs& args, int32_t n) {
  std::vector<int32_t> positions;
  if (args.RandomErrors) {
    // The allowed range includes n itself, which flips every bit of the word.
    if (*args.RandomErrors < 0 || *args.RandomErrors > n)
      throw std::runtime_error(Format("--random-errors %d: must be 0 ... n = %d", *args.RandomErrors, n));
    std::vector<int32_t> all(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) all[static_cast<size_t>(i)] = i;
    std::mt19937_64 random(args.Seed);
    std::shuffle(all.begin(), all.end(), random);
    positions.assign(all.begin(), all.begin() + *args.RandomErrors);
  } else {
    for (const int64_t p : args.Errors) {
      if (p < 0 || p >= n)
        throw std::runtime_error(Format("error position %lld is outside 0 ... %d", static_cast<long long>(p), n - 1));
      if (std::find(positions.begin(), positions.end(), p) != positions.end())
        throw std::runtime_error(Format("error position %lld is given twice", static_cast<long long>(p)));
      positions.push_back(static_cast<int32_t>(p));
    }
  }
  std::sort(positions.begin(), positions.end());
  return positions;
}

}  // namespace

int RunTrace(const TTraceArgs& args) {
  const std::unique_ptr<TCode> code = CreateCode(args.Code, args.Params);
  const int32_t n = code->GetCodeLength(), k = code->GetInfoLength();
  // The word must have exactly k characters, and every one must be 0 or 1.
  if (static_cast<int32_t>(args.Info.size()) != k || args.Info.find_first_not_of("01") != std::string::npos)
    throw std::runtime_error(Format("--info must be k = %d binary digits", k));
  const std::vector<int32_t> errors = ErrorPositions(args, n);
  // Only the lower bound is checked here; the index goes to TDecodeTrace unchanged.
  if (args.InnerWord < 0) throw std::runtime_error("--inner must not be negative");

  // received starts as a copy of sent. Each position is then toggled once, and because positions
  // are distinct no flip cancels another.
  TWord info(k), sent(n), received(n);
  info.FromString(args.Info);
  code->Encode(info, sent);
  received.Assign(sent);
  for (const int32_t p : errors) received.SetBit(p, !received.GetBit(p));
  TDecodeTrace trace(args.InnerWord);
  TraceDecode(*code, received, trace);

  std::ostringstream out;
  if (args.Json) {
    out << "{\"code\":" << Quoted(code->GetFullName()) << ",\"n\":" << n << ",\"k\":" << k
        << ",\"information\":" << Quoted(args.Info) << ",\"code_word\":" << Quoted(sent.ToString()) << ",\"errors\":[";
    for (size_t i = 0; i < errors.size(); ++i) out << (i ? "," : "") << errors[i];
    // The test compares the decoder's information bits with the information sent, so it also
    // catches a decoding to a different code word.
    out << "],\"decoded_as_sent\":" << (trace.Information == BitsOf(info) ? "true" : "false") << ",\"trace\":";
    JsonSteps(out, trace);
    out << "}\n";
  } else {
    out << code->GetFullName() << ": n = " << n << ", k = " << k << '\n'
        << "information: " << args.Info << '\n'
        << "code word:   " << sent.ToString() << '\n'
        << "errors at:   ";
    for (size_t i = 0; i < errors.size(); ++i) out << (i ? ", " : "") << errors[i];
    out << (errors.empty() ? "none\n" : "\n");
    PrintSteps(out, trace, "");
    out << "decoded information is " << (trace.Information == BitsOf(info) ? "the one sent" : "NOT the one sent")
        << '\n';
  }
  // The whole text is written in one go, after every step that could throw has finished.
  std::cout << out.str() << std::flush;
  return 0;
}
