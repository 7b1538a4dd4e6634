#include "codes/BCH.h"

#include <vector>

const uint8_t TBCHCode::GeneratorMatrix[5][15] = {
    {1, 1, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0},
    {0, 1, 1, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0},
    {0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0},
    {0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0},
    {0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 1, 0, 1},
};

const TCodeClassInfo& TBCHCode::Class() {
  static const TCodeClassInfo info = MakeCodeClassInfo<TBCHCode>("TBCHCode", TCode::Class());
  return info;
}

TBCHCode::TBCHCode(TComponent* owner) : TCode(owner) {
  BuildCodeWords();
  BuildDecodeTable();
}

int TBCHCode::GetMinDistance() { return 7; }

std::string TBCHCode::GetDescription() {
  return Format("n = %d\r\nk = %d\r\nt = %d", GetCodeLength(), GetInfoLength(), 3);
}

int TBCHCode::GetInfoLength() { return InfoLength; }
int TBCHCode::GetCodeLength() { return CodeLength; }

std::string TBCHCode::GetFullName() {
  return Format(SBCHFullName, GetInfoLength(), GetCodeLength());
}

std::string TBCHCode::GetName() { return SBCHName; }

void TBCHCode::Decode(const TWord& received, TWord& information) {
  information.Data()[0] = DecodeTable[received.Data()[0] & 0x7FFFu];
}

void TBCHCode::Encode(const TWord& information, TWord& codeWord) {
  uint32_t& target = codeWord.Data()[0];
  target = (target & 0xFFFF0000u) | CodeWords[information.Data()[0] & 0x1Fu];
}

void TBCHCode::BuildCodeWords() {
  TWord information(InfoLength);
  TWord codeWord(CodeLength);
  const int n = GetCodeLength();
  for (uint32_t i = 0; i < 32; ++i) {
    information.Data()[0] = i;
    for (int j = 0; j < n; ++j) {
      codeWord.SetBit(j, false);
      for (int r = 0; r < InfoLength; ++r)
        codeWord.SetBit(j, ((GeneratorMatrix[r][j] & information.GetBit(r)) != 0) != codeWord.GetBit(j));
    }
    CodeWords[i] = static_cast<uint16_t>(codeWord.Data()[0] & 0xFFFFu);
  }
}

// Scans the 15-bit words in increasing order; the first unmarked word opens a new coset, whose
// leader is the first word of least weight in the order w, w ^ c1, …, w ^ c31.
void TBCHCode::BuildDecodeTable() {
  std::vector<uint8_t> marked(32768, 0);
  for (uint8_t i = 0; i < 32; ++i) {
    marked[CodeWords[i]] = 1;
    DecodeTable[CodeWords[i]] = i;
  }
  auto weight = [](uint32_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return ByteArrayWeight(bytes, 15);
  };
  for (uint32_t w = 1; w < 32768; ++w) {
    if (marked[w]) continue;
    marked[w] = 1;
    uint32_t leader = w;
    int best = weight(w);
    for (int j = 1; j < 32; ++j) {
      const uint32_t c = CodeWords[j] ^ w;
      marked[c] = 1;
      if (best > 1) {
        const int cw = weight(c);
        if (cw < best) {
          leader = c;
          best = cw;
        }
      }
    }
    DecodeTable[leader] = 0;
    for (uint8_t j = 1; j < 32; ++j) DecodeTable[CodeWords[j] ^ leader] = j;
  }
}

void InitializeBCH() { RegisterCode(&TBCHCode::Class()); }
void FinalizeBCH() { UnregisterCode(&TBCHCode::Class()); }
