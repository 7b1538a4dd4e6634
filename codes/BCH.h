// The fixed BCH(15,5) code: non-systematic encoding by the generator
// g(x) = x^10 + x^8 + x^5 + x^4 + x^2 + x + 1 and complete decoding through a coset-leader table.
// Decoding counts a word whose coset leader weighs 1 … 3 as corrected (that many bits flipped),
// and one whose leader weighs more as beyond correction: the table's choice among equally near
// code words is then a guess.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "coding/BlockCode.h"
#include "platform/Translation.h"

inline constexpr const char* SBCHName = TRANSLATABLE_TEXT("Codes", "БЧХ");
inline constexpr const char* SBCHFullName = TRANSLATABLE_TEXT("Codes", "БЧХ(%d, %d)");

class TBCHCode : public TCode {
public:
  explicit TBCHCode(TComponent* owner);

  static const TCodeClassInfo& Class();
  const TClassInfo& ClassType() const override { return Class(); }

  int GetMinDistance() override;
  std::string GetDescription() override;
  int GetInfoLength() override;
  int GetCodeLength() override;
  std::string GetFullName() override;
  static std::string GetName();
  void Decode(const TWord& received, TWord& information) override;
  void Encode(const TWord& information, TWord& codeWord) override;
  // Eight words at a time through the tables, two words per read when encoding.
  void EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count) override;
  void DecodeRun(const uint32_t* received, uint32_t* information, int32_t count) override;
  std::unique_ptr<TCode> CreateParallelCopy() override;
  // A received word goes to the code word nearest by its coset leader, chosen by the syndrome.
  bool DecodesBySyndrome() const override;

  // r(x) mod g(x) of a 15-bit word: the syndrome that a word shares with its coset leader.
  static uint32_t Syndrome(uint32_t word);

  // Rows x^r·g(x), r = 0 … 4; column j is the coefficient of x^j.
  static const uint8_t GeneratorMatrix[5][15];

  int32_t InfoLength = 5;
  int32_t CodeLength = 15;
  std::array<uint8_t, 32768> DecodeTable{};
  // DecodeEntries[r] = DecodeTable[r] | w << 5, w the weight of the leader of r's coset (0 … 5):
  // the bits decoding flips, and what the decode counts need, in one table read.
  std::array<uint8_t, 32768> DecodeEntries{};
  std::array<uint16_t, 32> CodeWords{};
  // PairWords[a + 32·b]: the code words of a and b side by side, 30 bits.
  std::array<uint32_t, 1024> PairWords{};

private:
  // A copy of the source's tables, for a parallel copy: building them takes a short job's time.
  TBCHCode(TComponent* owner, const TBCHCode& source);
  void BuildCodeWords();
  void BuildDecodeTable();
  void BuildDecodeEntries();
};

void InitializeBCH();
void FinalizeBCH();
