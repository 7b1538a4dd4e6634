#include "codes/BCH.h"

#include "coding/DecodeTrace.h"
#include "coding/PackedBits.h"
#include "coding/Registry.h"

#include <algorithm>
#include <bit>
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
  BuildDecodeEntries();
  for (uint32_t i = 0; i < 1024; ++i) PairWords[i] = CodeWords[i & 31] | uint32_t{CodeWords[i >> 5]} << 15;
}

int TBCHCode::GetMinDistance() { return 7; }

std::string TBCHCode::GetDescription() {
  return Format("n = %d\r\nk = %d\r\nt = %d", GetCodeLength(), GetInfoLength(), 3);
}

int TBCHCode::GetInfoLength() { return InfoLength; }
int TBCHCode::GetCodeLength() { return CodeLength; }

std::string TBCHCode::GetFullName() {
  return Format(TranslateText(CodeTextContext, SBCHFullName).c_str(), GetInfoLength(), GetCodeLength());
}

std::string TBCHCode::GetName() { return TranslateText(CodeTextContext, SBCHName); }

namespace {
// A word whose coset leader weighs 1 … 3 is corrected (that many bits flipped); one whose leader
// weighs more is beyond correction.
void CountWord(TDecodeStats& stats, uint32_t leaderWeight) {
  if (leaderWeight == 0) return;
  if (leaderWeight <= 3) {
    ++stats.CorrectedWords;
    stats.CorrectedBits += leaderWeight;
  } else {
    ++stats.BeyondWords;
  }
}

// The same for eight words whose table entries lie in 10-bit slots of two numbers (even and odd
// words), each entry's leader weight in bits 5 … 7 of its slot. Kept out of line: the decoding
// loop then holds nothing else in registers for the rare group with errors.
[[gnu::noinline]] void CountWords(TDecodeStats& stats, uint64_t even, uint64_t odd) {
  for (int j = 0; j < 4; ++j) {
    CountWord(stats, static_cast<uint32_t>(even >> (10 * j + 5)) & 7);
    CountWord(stats, static_cast<uint32_t>(odd >> (10 * j + 5)) & 7);
  }
}
}  // namespace

// The table skips the syndrome; the observer and the code's structure are shown it.
uint32_t TBCHCode::Syndrome(uint32_t r) {
  constexpr uint32_t g = 0x537;  // x^10 + x^8 + x^5 + x^4 + x^2 + x + 1
  for (int bit = 14; bit >= 10; --bit)
    if ((r >> bit) & 1) r ^= g << (bit - 10);
  return r;
}

void TBCHCode::Decode(const TWord& received, TWord& information) {
  const uint32_t r = received.Data()[0] & 0x7FFFu;
  information.Data()[0] = DecodeTable[r];
  CountWord(DecodeStats, DecodeEntries[r] >> 5);
  if (DecodeObserver != nullptr) {
    const int32_t weight = DecodeEntries[r] >> 5;
    TWord corrected(CodeLength);
    corrected.Data()[0] = CodeWords[DecodeTable[r]];
    DecodeObserver->Received(received);
    DecodeObserver->CosetLeader(Syndrome(r), 10, r ^ corrected.Data()[0], weight);
    DecodeObserver->Decoded(&corrected, information, weight <= 3 ? weight : BeyondCorrection);
  }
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

// The groups' bytes at any offset, through the program's one unaligned load and store.
inline uint64_t Load64(const uint8_t* p) { return LoadUnaligned<uint64_t>(p); }
inline uint32_t Load32(const uint8_t* p) { return LoadUnaligned<uint32_t>(p); }
inline void Store64(uint8_t* p, uint64_t v) { StoreUnaligned(p, v); }

// Groups whose 8-byte reads and writes stay inside both runs.
int32_t SafeGroups(int32_t count, int64_t inBytes, int64_t inGroup, int64_t outBytes, int64_t outGroup,
                   int64_t inReach = 16) {
  int32_t groups = count / 8;
  while (groups > 0 && ((groups - 1) * inGroup + inReach > inBytes || (groups - 1) * outGroup + 16 > outBytes))
    --groups;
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
  // Word j of a group is read as the 32 bits from its byte 15·j div 8 on: the last read reaches
  // byte 16 of the group.
  const int32_t groups = LittleEndian ? SafeGroups(count, inBytes, 15, outBytes, 5, 17) : 0;
  const auto* __restrict in = reinterpret_cast<const uint8_t*>(received);
  auto* __restrict out = reinterpret_cast<uint8_t*>(information);
  const uint8_t* __restrict table = DecodeEntries.data();
  TDecodeStats counts;
  for (int32_t g = 0; g < groups; ++g) {
    const uint8_t* y = in + 15 * int64_t{g};
    const uint32_t e0 = table[Load32(y) & 0x7FFF], e1 = table[(Load32(y + 1) >> 7) & 0x7FFF],
                   e2 = table[(Load32(y + 3) >> 6) & 0x7FFF], e3 = table[(Load32(y + 5) >> 5) & 0x7FFF],
                   e4 = table[(Load32(y + 7) >> 4) & 0x7FFF], e5 = table[(Load32(y + 9) >> 3) & 0x7FFF],
                   e6 = table[(Load32(y + 11) >> 2) & 0x7FFF], e7 = table[(Load32(y + 13) >> 1) & 0x7FFF];
    // Entries of even and of odd words in 10-bit slots, where their weights cannot spill over.
    const uint64_t even = uint64_t{e0} | uint64_t{e2} << 10 | uint64_t{e4} << 20 | uint64_t{e6} << 30,
                   odd = uint64_t{e1} | uint64_t{e3} << 10 | uint64_t{e5} << 20 | uint64_t{e7} << 30;
    constexpr uint64_t Words = 0x1Fu | 0x1Fu << 10 | 0x1Fu << 20 | uint64_t{0x1F} << 30;
    // Words received as sent, by far the most in a file, have no weights to mask or count.
    uint64_t u = even | odd << 5;
    if (((even | odd) & ~Words) != 0) {
      u = (even & Words) | (odd & Words) << 5;
      CountWords(counts, even, odd);
    }
    // 40 bits; the three bytes above them are zero and are overwritten by the next group.
    Store64(out + 5 * int64_t{g}, u);
  }
  DecodeStats += counts;
  std::fill(out + 5 * int64_t{groups}, out + outBytes, uint8_t{0});
  CodeRunByWords(received, CodeLength, information, InfoLength, 8 * groups, count,
                 [this](const TWord& y, TWord& u) { Decode(y, u); });
}

TBCHCode::TBCHCode(TComponent* owner, const TBCHCode& source)
    : TCode(owner),
      DecodeTable(source.DecodeTable),
      DecodeEntries(source.DecodeEntries),
      CodeWords(source.CodeWords),
      PairWords(source.PairWords) {}

// The tables are the code's only state, and coding only reads them.
std::unique_ptr<TCode> TBCHCode::CreateParallelCopy() {
  return std::unique_ptr<TCode>(new TBCHCode(nullptr, *this));
}

bool TBCHCode::DecodesBySyndrome() const { return true; }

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
    for (size_t j = 1; j < 32; ++j) {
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

void TBCHCode::BuildDecodeEntries() {
  for (uint32_t r = 0; r < 32768; ++r) {
    const auto leaderWeight = static_cast<uint32_t>(std::popcount(r ^ CodeWords[DecodeTable[r]]));
    DecodeEntries[r] = static_cast<uint8_t>(DecodeTable[r] | leaderWeight << 5);
  }
}

void InitializeBCH() { RegisterCode(&TBCHCode::Class()); }
void FinalizeBCH() { UnregisterCode(&TBCHCode::Class()); }
