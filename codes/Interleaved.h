// The interleaved code D × C: D words of an inner code C sent bit by bit in turn, so that a burst
// of B consecutive bits puts at most ⌈B / D⌉ errors into each inner word.
//
// Layout. The information word is the D inner information words one after the other: inner word
// j takes bits j·k_C … j·k_C + k_C − 1. The code word interleaves the D inner code words: bit i of
// inner word j is bit i·D + j. So n = D·n_C, k = D·k_C, any t_C errors anywhere are corrected, and
// so is any single burst of up to D·t_C bits. With D = 1 the words are those of the inner code.
//
// Streaming: the published property "Depth" and the defined property "Inner", the inner code's
// own component stream as a binary value, read with the checks of an encoded file's code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "coding/BlockCode.h"
#include "platform/Translation.h"

class TReader;
class TWriter;

inline constexpr const char* SInterleavedName = TRANSLATABLE_TEXT("Codes", "Перемежение");
inline constexpr const char* SInterleavedFullName = TRANSLATABLE_TEXT("Codes", "Перемежение %d × %s");  // depth, inner full name
inline constexpr const char* SInterleavedDescription =
    TRANSLATABLE_TEXT("Codes", "n = %lld\r\nk = %lld\r\nt = %d\r\nГлубина перемежения = %d\r\n"
    "Исправляемый пакет ошибок = %lld бит (%lld байт)\r\nВнутренний код: %s");
inline constexpr const char* SInterleavedBadDepth =
    TRANSLATABLE_TEXT("CoreMessages", "Неверная глубина перемежения %d: допустимо от 1 до %d");
inline constexpr const char* SInterleavedTooLong =
    TRANSLATABLE_TEXT("CoreMessages", "Слишком длинное слово: глубина %d × длина внутреннего кода %d = %lld бит, допустимо не больше %lld");
inline constexpr const char* SInterleavedNested = TRANSLATABLE_TEXT("CoreMessages", "Код перемежения не может быть внутренним кодом перемежения");
inline constexpr const char* SInterleavedNoInner = TRANSLATABLE_TEXT("CoreMessages", "Не указан внутренний код перемежения");
inline constexpr const char* SInterleavedBadInner = TRANSLATABLE_TEXT("CoreMessages", "Неверный внутренний код перемежения (свойство Inner): %s");
inline constexpr const char* SInterleavedInnerProperty = "Inner";
inline constexpr const char* SInterleavedWordLength = TRANSLATABLE_TEXT("CoreMessages", "Неверная длина слова кода перемежения");

inline constexpr int32_t InterleaveDefaultDepth = 1024;
inline constexpr int32_t InterleaveMaxDepth = 65536;
inline constexpr int64_t InterleaveMaxBits = int64_t{1} << 24;  // n = D·n_inner at most

TESSARIN_EXCEPTION(EInterleavedCode, ECode);

class TInterleavedCode : public TCode {
public:
  explicit TInterleavedCode(TComponent* owner);  // inner code: a BCH(15,5) code (TBCHCode), depth 1024
  ~TInterleavedCode() override;

  static const TCodeClassInfo& Class();
  const TClassInfo& ClassType() const override { return Class(); }

  int32_t GetDepth() const;
  // EInterleavedCode, nothing changed, unless 1 <= depth <= InterleaveMaxDepth and
  // depth·n_inner <= InterleaveMaxBits.
  void SetDepth(int32_t depth);
  // The inner code is best changed by SetInner (a code set up, then handed over). Changed in
  // place (its own dialog), its new lengths are taken at the next coding, checked as SetInner
  // checks them, and t at the next GuaranteedBurstBits or description.
  TCode& GetInner() const;
  // Depth and inner code together, checked as a pair (a long inner code with a small depth).
  void SetParts(int32_t depth, std::unique_ptr<TCode> inner);
  // Takes ownership; refuses (EInterleavedCode, nothing changed) an interleaved code and a product
  // over InterleaveMaxBits.
  void SetInner(std::unique_ptr<TCode> inner);
  // Depth · t_inner: the longest burst every word survives.
  int64_t GuaranteedBurstBits() const;

  bool IsConfigurable() override;
  int GetMinDistance() override;
  std::string GetDescription() override;
  int GetInfoLength() override;
  int GetCodeLength() override;
  std::string GetFullName() override;
  static std::string GetName();
  bool Configure(TWindowHandle parent) override;  // ShowConfigDialog(*this, parent)
  // Word by word through the inner code's Encode and Decode, bit by bit: the reference.
  void Decode(const TWord& received, TWord& information) override;
  void Encode(const TWord& information, TWord& codeWord) override;
  // Runs on packed bits: the inner words of many code words coded by the inner code's runs, and
  // (de-)interleaved by TransposeBits, one bit matrix per code word.
  void EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count) override;
  void DecodeRun(const uint32_t* received, uint32_t* information, int32_t count) override;
  // A copy with the inner code's own parallel copy; none when the inner code has none.
  std::unique_ptr<TCode> CreateParallelCopy() override;

  void DefineExtraProperties(TFiler& filer) override;

  // The guaranteed number of corrected errors of a code: its description's line "t = N", else
  // (d − 1) / 2 from its minimum distance.
  static int32_t CorrectableErrors(TCode& code);

private:
  void ReadInner(TReader& reader);
  void WriteInner(TWriter& writer);
  // Checks a depth and an inner code as a pair; EInterleavedCode when they cannot be.
  static void CheckParts(int32_t depth, TCode* inner);
  // Brings the inner code's decode counts into this code's.
  void TakeInnerStats();
  void DecodeInnerObserved(int32_t j);
  // Takes the inner code's present lengths before coding: its words anew when they changed.
  void SyncInner();

  std::unique_ptr<TCode> FInner;
  int32_t FDepth = InterleaveDefaultDepth;
  // The inner code's lengths that the working words below were made for.
  int32_t FInnerK = 0, FInnerN = 0;
  // Working storage of the coding, kept between calls: one inner word each for Encode and
  // Decode, and the de-interleaved runs of EncodeRun and DecodeRun.
  std::unique_ptr<TWord> FInnerInfo, FInnerCode;
  std::vector<uint32_t> FRunInfo, FRunCode;
};

void InitializeInterleaved();
void FinalizeInterleaved();
