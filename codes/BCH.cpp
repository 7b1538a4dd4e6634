#include "codes/BCH.h"

#include <algorithm>
#include <bit>
#include <cstring>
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
  for (uint32_t i = 0; i < 1024; ++i) PairWords[i] = CodeWords[i & 31] | uint32_t{CodeWords[i >> 5]} << 15;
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

// A group of eight words is 40 information bits and 120 code bits, whole bytes on both sides;
// the groups are read and written as 64-bit numbers, which on a little-endian machine are the
// bytes of the run. What follows the last whole group goes word by word.
namespace {
constexpr bool LittleEndian = std::endian::native == std::endian::little;

uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Groups whose 8-byte reads and writes stay inside both runs.
int32_t SafeGroups(int32_t count, int64_t inBytes, int64_t inGroup, int64_t outBytes, int64_t outGroup) {
  int32_t groups = count / 8;
  while (groups > 0 && ((groups - 1) * inGroup + 16 > inBytes || (groups - 1) * outGroup + 16 > outBytes)) --groups;
  return groups;
}
}  // namespace

void TBCHCode::EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count) {
  const int64_t inBytes = 4 * ((int64_t{count} * 5 + 31) / 32), outBytes = 4 * ((int64_t{count} * 15 + 31) / 32);
  const int32_t groups = LittleEndian ? SafeGroups(count, inBytes, 5, outBytes, 15) : 0;
  const auto* __restrict in = reinterpret_cast<const uint8_t*>(information);
  auto* __restrict out = reinterpret_cast<uint8_t*>(codeWords);
  const uint32_t* __restrict pairs = PairWords.data();
  for (int32_t g = 0; g < groups; ++g) {
    const uint64_t v = Load64(in + 5 * int64_t{g});
    const uint64_t c0 = pairs[v & 1023], c1 = pairs[(v >> 10) & 1023], c2 = pairs[(v >> 20) & 1023],
                   c3 = pairs[(v >> 30) & 1023];
    // 120 bits: 64 in the first store, 56 in the second; the byte above them is zero and is
    // overwritten by the next group.
    Store64(out + 15 * int64_t{g}, c0 | c1 << 30 | c2 << 60);
    Store64(out + 15 * int64_t{g} + 8, c2 >> 4 | c3 << 26);
  }
  std::fill(out + 15 * int64_t{groups}, out + outBytes, uint8_t{0});
  CodeRunByWords(information, InfoLength, codeWords, CodeLength, 8 * groups, count,
                 [this](const TWord& u, TWord& c) { Encode(u, c); });
}

void TBCHCode::DecodeRun(const uint32_t* received, uint32_t* information, int32_t count) {
  const int64_t inBytes = 4 * ((int64_t{count} * 15 + 31) / 32), outBytes = 4 * ((int64_t{count} * 5 + 31) / 32);
  const int32_t groups = LittleEndian ? SafeGroups(count, inBytes, 15, outBytes, 5) : 0;
  const auto* __restrict in = reinterpret_cast<const uint8_t*>(received);
  auto* __restrict out = reinterpret_cast<uint8_t*>(information);
  const uint8_t* __restrict table = DecodeTable.data();
  for (int32_t g = 0; g < groups; ++g) {
    const uint64_t a = Load64(in + 15 * int64_t{g}), b = Load64(in + 15 * int64_t{g} + 8);
    const uint64_t y4 = (a >> 60 | b << 4) & 0x7FFF;
    const uint64_t u = uint64_t{table[a & 0x7FFF]} | uint64_t{table[(a >> 15) & 0x7FFF]} << 5 |
                       uint64_t{table[(a >> 30) & 0x7FFF]} << 10 | uint64_t{table[(a >> 45) & 0x7FFF]} << 15 |
                       uint64_t{table[y4]} << 20 | uint64_t{table[(b >> 11) & 0x7FFF]} << 25 |
                       uint64_t{table[(b >> 26) & 0x7FFF]} << 30 | uint64_t{table[(b >> 41) & 0x7FFF]} << 35;
    // 40 bits; the three bytes above them are zero and are overwritten by the next group.
    Store64(out + 5 * int64_t{g}, u);
  }
  std::fill(out + 5 * int64_t{groups}, out + outBytes, uint8_t{0});
  CodeRunByWords(received, CodeLength, information, InfoLength, 8 * groups, count,
                 [this](const TWord& y, TWord& u) { Decode(y, u); });
}

// The tables are the code's only state, and coding only reads them.
std::unique_ptr<TCode> TBCHCode::CreateParallelCopy() { return std::make_unique<TBCHCode>(nullptr); }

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
