#include "codes/Messages.h"

#include <optional>
#include <string_view>

#include "algebra/BitsUtils.h"
#include "algebra/Polynom.h"
#include "coding/Channel.h"
#include "coding/CheckedFile.h"
#include "coding/Code.h"
#include "coding/WeightDistribution.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"
#include "platform/Translation.h"

namespace {

// Messages the core joins from pieces and numbers, as whole texts.
constexpr const char* SPolynomDivisionByZero = TRANSLATABLE_TEXT("CoreMessages", "Деление многочлена %s на ноль");
constexpr const char* STableIndex = TRANSLATABLE_TEXT("CoreMessages", "Недопустимое значение индекса = %d");
constexpr const char* SBCHExBadM = TRANSLATABLE_TEXT("CoreMessages", "Неверное значение параметра m = %d");
constexpr const char* SBCHExBadT = TRANSLATABLE_TEXT("CoreMessages", "Неверное значение параметра t = %d (2*t > %d)");

// A format cut at its placeholders: Literals[i] comes before placeholder i, the last one after
// all of them. "%%" stands for a percent sign in a literal.
struct TPattern {
  std::vector<std::string> Literals{std::string()};
  size_t LiteralLength = 0;
};

TPattern ParseFormat(std::string_view format) {
  TPattern pattern;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      pattern.Literals.back() += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      pattern.Literals.back() += '%';
      ++i;
      continue;
    }
    // Flags, width, precision and length, up to the conversion letter.
    ++i;
    while (i < format.size() && std::string_view("diouxXeEfgGcsp").find(format[i]) == std::string_view::npos) ++i;
    pattern.Literals.emplace_back();
  }
  for (const std::string& literal : pattern.Literals) pattern.LiteralLength += literal.size();
  return pattern;
}

// Matches the message from `at` against the literals from `index` on, each placeholder taking at
// least one character; the shortest values first.
bool Match(const TPattern& pattern, std::string_view message, size_t at, size_t index,
           std::vector<std::string>& values) {
  const std::string& literal = pattern.Literals[index];
  if (message.compare(at, literal.size(), literal) != 0) return false;
  at += literal.size();
  if (index + 1 == pattern.Literals.size()) return at == message.size();
  const std::string& next = pattern.Literals[index + 1];
  const bool last = index + 2 == pattern.Literals.size();
  for (size_t end = at + 1; end <= message.size(); ++end) {
    if (last && next.empty()) end = message.size();
    else if ((end = message.find(next, end)) == std::string_view::npos) return false;
    values.emplace_back(message.substr(at, end - at));
    if (Match(pattern, message, end, index + 1, values)) return true;
    values.pop_back();
  }
  return false;
}

// The texts whose value is a message itself; the values of the others (file names, numbers) stay
// as they are, whatever they read.
bool HoldsMessage(const char* text) { return text == SBadChecksumTrailer || text == SInterleavedBadInner; }

// The translated format with the values in place of its placeholders; none when it has another
// number of them.
std::optional<std::string> Fill(const TPattern& translated, const std::vector<std::string>& values, bool nested) {
  if (translated.Literals.size() != values.size() + 1) return std::nullopt;
  std::string text = translated.Literals[0];
  for (size_t i = 0; i < values.size(); ++i)
    text += (nested ? TranslateCoreMessage(values[i]) : values[i]) + translated.Literals[i + 1];
  return text;
}

}  // namespace

const std::vector<const char*>& CoreMessageTexts() {
  static const std::vector<const char*> texts = {
      SInvalidBitCount, SBitIndexOutOfRange,
      SPolynomNoInverse, SPolynomEmptyString, SPolynomInvalidDegree, SMethodNotImplemented,
      SInvalidParameterClass, SInvalidMatrixSize, SPolynomDivisionByZero, STableIndex,
      SWordSizeMismatch, SNoCode, SNoInputStream, SNoOutputStream, SInvalidBufferSize, SUnknownCodecVersion,
      SNotACode, SSourceTooLarge, SSourceFileTooLarge, SSourceSizeUnknown, SSourceChanged, SCodingStopped,
      SBadChecksumTrailer, STrailerCut, STrailerExtra, STrailerBadCrc, STrailerBlockSize, STrailerBlockCount,
      SDependentRows,
      SChannelBadProbability, SChannelBadLevel, SChannelBadMeanBurst, SChannelBadErrorRate, SChannelBadFlipOrder,
      SChannelBadBurst, SChannelBadEbN0,
      SBCHExBadM, SBCHExBadT, SBCHExInvalidWordLength, SBCHExBadFieldPoly, SBCHExBadAlpha,
      SBCHExBadGeneratorDegree, SBCHExBadGenerator, SBCHExNotGenerator, SBCHExAlphaNotPrimitive, SBCHExTooLongText,
      SBCHExNoPrimitiveElement, SBCHExFieldPolyDegree, SBCHExFieldPolyReducible,
      SRMInvalidParam,
      SInterleavedBadDepth, SInterleavedTooLong, SInterleavedNested, SInterleavedNoInner, SInterleavedBadInner,
      SInterleavedWordLength,
  };
  return texts;
}

std::string TranslateCoreMessage(const std::string& message) {
  // The text with the most fixed characters wins: "параметра m = %d" over "параметра %s = %d".
  const char* best = nullptr;
  TPattern bestPattern;
  std::vector<std::string> bestValues;
  for (const char* text : CoreMessageTexts()) {
    TPattern pattern = ParseFormat(text);
    std::vector<std::string> values;
    if ((best == nullptr || pattern.LiteralLength > bestPattern.LiteralLength) &&
        Match(pattern, message, 0, 0, values)) {
      best = text;
      bestPattern = std::move(pattern);
      bestValues = std::move(values);
    }
  }
  if (best == nullptr) return message;
  return Fill(ParseFormat(TranslateText(MessageTextContext, best)), bestValues, HoldsMessage(best)).value_or(message);
}
