#include "codes/BCHExFastCoder.h"
#include "coding/BlockPipeline.h"
#include "coding/PackedBits.h"

#include <algorithm>
#include <bit>

namespace {

constexpr uint16_t NoRoot = 0xFFFF;
// Upper bound of each optional table of the decoder; larger ones are not built.
constexpr size_t MaxTableBytes = size_t{1} << 20;
// The decoder's table by remainder is built for n - k up to this.
constexpr int32_t MaxDecodeTableBits = 16;
// Points of one block of the Chien search.
constexpr TGFIndex ChienBlock = 64;
// Points of one block of the packed Chien search.
constexpr TGFIndex ChienBlockPoints = 64;
// Codes up to this length search all roots point by point, without the closed forms.
constexpr int32_t CompleteChienMaxN = 255;
// The decoder's table by remainder keeps the word's counts above the information bits: from
// bit 57 the bits flipped in a corrected word (five bits: t <= 31 in fields up to GF(64)), bit 62 set
// for a word beyond correction, bit 63 for a corrected one; so counting needs no branch.
constexpr int TableBitsShift = 57;
constexpr uint64_t TableFlipsMask = (uint64_t{1} << TableBitsShift) - 1;
constexpr uint64_t TableBeyondFlag = uint64_t{1} << 62;
constexpr uint64_t TableCorrectedFlag = uint64_t{1} << 63;

// 32 bits of a bit array from bit position p on (bits beyond the array read as 0).
inline uint32_t Bits32(const uint64_t* words, int32_t count, int64_t p) {
  const int64_t w = p >> 6;
  const int s = static_cast<int>(p & 63);
  uint64_t value = w < count ? words[w] >> s : 0;
  if (s > 32 && w + 1 < count) value |= words[w + 1] << (64 - s);
  return static_cast<uint32_t>(value);
}

inline uint32_t LowMask(int32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << bits) - 1; }

// The words of a polynomial as the register takes them, word q holding x^(32q) … x^(32q+31),
// Pair(q) words q and q - 1 as 64 bits, and Whole(q) word q below the top one. From a
// word-aligned array whose top word is zero above the polynomial,
struct TAlignedWords {
  const uint32_t* Words;
  uint32_t operator()(int32_t q) const { return Words[q]; }
  uint32_t Whole(int32_t q) const { return Words[q]; }
  uint64_t Pair(int32_t q) const { return uint64_t{Words[q]} << 32 | Words[q - 1]; }
};

// or read where the polynomial's bits lie in a packed run, from bit `from` on. The words below
// the top one are whole, and so are the two elements each is read from; the top word is read
// once, no further than the polynomial's last bit.
class TPackedWords {
public:
  TPackedWords(const uint32_t* run, int64_t from, int32_t bits)
      : Base(run + (from >> 5)),
        Shift(static_cast<int>(from & 31)),
        Top((bits - 1) / 32),
        TopWord(static_cast<uint32_t>(ReadBits(run, from + 32 * int64_t{Top}, bits - 32 * Top))) {}
  uint32_t operator()(int32_t q) const { return q == Top ? TopWord : Whole(q); }
  uint32_t Whole(int32_t q) const { return static_cast<uint32_t>(LoadPair(Base + q) >> Shift); }
  // Below the top, elements q - 1 … q + 1 shifted down; the last one's shift in two parts, so
  // that Shift = 0 drops it.
  uint64_t Pair(int32_t q) const {
    if (q == Top) return uint64_t{TopWord} << 32 | Whole(q - 1);
    return LoadPair(Base + q - 1) >> Shift | (uint64_t{Base[q + 1]} << 32) << (32 - Shift);
  }

private:
  const uint32_t* Base;
  int Shift;
  int32_t Top;
  uint32_t TopWord;
};

// The register update of the remainder: rem := (rem·x^32 + d·x^r) mod g, rem held left-aligned in
// R 64-bit words. With rem = h·x^(r-32) + l: (h + d)·x^r mod g comes from four byte tables, and
// l·x^32 is the register shifted by 32 bits (for r <= 32 that shift leaves nothing). With eight
// tables (wide) two words go in one step of 64 bits, rem := (rem·x^64 + d·x^r) mod g, which
// halves the chain of dependent table reads. Lanes registers, each with its own words of the
// same count, take each step in turn: their chains do not wait on each other, so the processor
// overlaps them.
template <int Fixed>
constexpr size_t RegisterSize = Fixed > 0 ? static_cast<size_t>(Fixed) : 1;

template <int Fixed, size_t Lanes, class Words>
[[gnu::always_inline]] inline void RegisterSteps(uint64_t (&r)[Lanes][RegisterSize<Fixed>], uint64_t* __restrict any,
                                                 int32_t regWords, const uint64_t* __restrict tables, bool wide,
                                                 const Words (&words)[Lanes], int32_t count) {
  const int32_t R = Fixed > 0 ? Fixed : regWords;
  const auto stride = static_cast<size_t>(R);
  const auto reg = [&](size_t l) { return Fixed > 0 ? r[l] : any; };
  const uint64_t* t0 = tables;
  const uint64_t* t1 = tables + 256 * stride;
  const uint64_t* t2 = tables + 512 * stride;
  const uint64_t* t3 = tables + 768 * stride;
  int32_t q = count - 1;
  // With wide steps, one narrow step first leaves an even number of words. The lanes are
  // unrolled, so that each register stays in a processor register.
  for (const int32_t last = wide ? count - count % 2 : 0; q >= last; --q)
#pragma GCC unroll 4
    for (size_t l = 0; l < Lanes; ++l) {
      uint64_t* g = reg(l);
      const uint32_t v = static_cast<uint32_t>(g[R - 1] >> 32) ^ words[l](q);
      for (int32_t w = R - 1; w > 0; --w) g[w] = (g[w] << 32) | (g[w - 1] >> 32);
      g[0] <<= 32;
      const uint64_t* e0 = t0 + (v & 255) * stride;
      const uint64_t* e1 = t1 + ((v >> 8) & 255) * stride;
      const uint64_t* e2 = t2 + ((v >> 16) & 255) * stride;
      const uint64_t* e3 = t3 + (v >> 24) * stride;
      for (int32_t w = 0; w < R; ++w) g[w] ^= e0[w] ^ e1[w] ^ e2[w] ^ e3[w];
    }
  if (!wide) return;
  const uint64_t* t4 = tables + 1024 * stride;
  const uint64_t* t5 = tables + 1280 * stride;
  const uint64_t* t6 = tables + 1536 * stride;
  const uint64_t* t7 = tables + 1792 * stride;
  for (; q > 0; q -= 2)
#pragma GCC unroll 4
    for (size_t l = 0; l < Lanes; ++l) {
      uint64_t* g = reg(l);
      const uint64_t v = g[R - 1] ^ words[l].Pair(q);
      for (int32_t w = R - 1; w > 0; --w) g[w] = g[w - 1];
      g[0] = 0;
      const uint64_t* e0 = t0 + (v & 255) * stride;
      const uint64_t* e1 = t1 + ((v >> 8) & 255) * stride;
      const uint64_t* e2 = t2 + ((v >> 16) & 255) * stride;
      const uint64_t* e3 = t3 + ((v >> 24) & 255) * stride;
      const uint64_t* e4 = t4 + ((v >> 32) & 255) * stride;
      const uint64_t* e5 = t5 + ((v >> 40) & 255) * stride;
      const uint64_t* e6 = t6 + ((v >> 48) & 255) * stride;
      const uint64_t* e7 = t7 + (v >> 56) * stride;
      for (int32_t w = 0; w < R; ++w) g[w] ^= (e0[w] ^ e1[w]) ^ (e2[w] ^ e3[w]) ^ ((e4[w] ^ e5[w]) ^ (e6[w] ^ e7[w]));
    }
}

// The remainders of Lanes words from empty registers into regs[l]. Fixed > 0 fixes R at compile
// time and keeps the registers in locals; Fixed = 0 takes R from regWords and works in place
// (one lane).
template <int Fixed, size_t Lanes, class Words>
void RunRegister(uint64_t* const (&regs)[Lanes], int32_t regWords, const uint64_t* __restrict tables, bool wide,
                 const Words (&words)[Lanes], int32_t count) {
  uint64_t r[Lanes][RegisterSize<Fixed>] = {};
  if constexpr (Fixed > 0) {
    RegisterSteps<Fixed, Lanes>(r, nullptr, Fixed, tables, wide, words, count);
    for (size_t l = 0; l < Lanes; ++l)
      for (size_t w = 0; w < RegisterSize<Fixed>; ++w) regs[l][w] = r[l][w];
  } else {
    static_assert(Lanes == 1, "registers of any length go one at a time");
    std::fill(regs[0], regs[0] + regWords, 0);
    RegisterSteps<0, 1>(r, regs[0], regWords, tables, wide, words, count);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TBCHExFastCoder::TBCHExFastCoder(const TGF2ItemTable& powers, const TBinaryPolynom& generator, int32_t m, int32_t t)
    : ParamM(m), ParamT(t) {
  N = (int32_t{1} << m) - 1;
  ParityBits = generator.Degree();
  InfoLength = N - ParityBits;
  BuildShiftTables(generator);
  // Decoding by syndromes of the remainder needs a field and g(alpha^i) = 0 for i = 1 … 2t.
  const bool field = GF.BuildLogs(powers, m);
  FastDecode = field && GeneratorVanishes(generator);
  BuildHalfTrace();

  const auto slots = static_cast<size_t>(2 * t) + 2;
  Sigma.assign(slots, 0);
  Correction.assign(slots, 0);
  NextSigma.assign(slots, 0);
  Quotient.assign(slots, 0);
  ChienTerms.assign(slots, 0);
  ChienSteps.assign(slots, 0);
  InfoScratch.assign(static_cast<size_t>((InfoLength + 31) / 32), 0);
  RootPositions.reserve(slots);
  BuildSyndromeTables();
  BuildChienTables();
  BuildDecodeTable();
}

// Remainders by g: P[p] = x^(r+p) mod g for p = 0 … 31, left-aligned in R words, and the four
// byte tables as sums of them.
void TBCHExFastCoder::BuildShiftTables(const TBinaryPolynom& generator) {
  RegWords = (ParityBits + 63) / 64;
  WideSteps = RegWords <= WideStepMaxWords;
  const auto R = static_cast<size_t>(RegWords);
  const size_t tables = WideSteps ? 8 : 4;
  ShiftTables.assign(256 * tables * R, 0);
  Register.assign(R, 0);
  NextRegister.assign(R, 0);
  if (R == 0) return;
  const int64_t offset = 64 * int64_t{RegWords} - ParityBits;
  std::vector<uint64_t> low(R, 0);  // g - x^r, left-aligned
  for (int32_t j = 0; j < ParityBits; ++j)
    if (generator.GetCoefficient(static_cast<uint32_t>(j))) {
      const int64_t bit = j + offset;
      low[static_cast<size_t>(bit >> 6)] |= uint64_t{1} << (bit & 63);
    }
  // P[p] = x^(r+p) mod g, left-aligned.
  std::vector<uint64_t> P(8 * tables * R);
  std::copy(low.begin(), low.end(), P.begin());
  for (size_t p = 1; p < 8 * tables; ++p) {
    const uint64_t* prev = &P[(p - 1) * R];
    uint64_t* next = &P[p * R];
    const bool carry = (prev[R - 1] >> 63) != 0;
    for (size_t w = R; w-- > 0;) next[w] = (prev[w] << 1) | (w > 0 ? prev[w - 1] >> 63 : 0);
    if (carry)
      for (size_t w = 0; w < R; ++w) next[w] ^= low[w];
  }
  for (size_t j = 0; j < tables; ++j)
    for (uint32_t v = 1; v < 256; ++v) {
      uint64_t* entry = &ShiftTables[(256 * j + v) * R];
      const uint64_t* rest = &ShiftTables[(256 * j + (v & (v - 1))) * R];
      const uint64_t* power = &P[(8 * j + static_cast<size_t>(std::countr_zero(v))) * R];
      for (size_t w = 0; w < R; ++w) entry[w] = rest[w] ^ power[w];
    }
  BuildSplitTables(low);
}

// For encoding with a one-word register: the split of the information words into two chains,
// and the tables of v·x^(8j)·x^(r + s) mod g, s = 32h - 64, that multiply a remainder by x^(32h).
void TBCHExFastCoder::BuildSplitTables(const std::vector<uint64_t>& low) {
  const int32_t infoWords = (InfoLength + 31) / 32;
  SplitWords = RegWords == 1 && WideSteps && infoWords >= 8 ? 2 * (infoWords / 4) : 0;
  SplitTables.clear();
  if (SplitWords == 0) return;
  auto times = [&](uint64_t p) { return (p << 1) ^ (p >> 63 ? low[0] : 0); };  // p·x mod g
  uint64_t power = low[0];  // x^r mod g
  for (int64_t s = 0; s < 32 * int64_t{SplitWords} - 64; ++s) power = times(power);
  SplitTables.assign(8 * 256, 0);
  for (size_t j = 0; j < 8; ++j) {
    uint64_t bitPowers[8];
    for (int b = 0; b < 8; ++b) {
      bitPowers[b] = power;
      power = times(power);
    }
    for (uint32_t v = 1; v < 256; ++v)
      SplitTables[256 * j + v] = SplitTables[256 * j + (v & (v - 1))] ^ bitPowers[std::countr_zero(v)];
  }
}

bool TBCHExFastCoder::GeneratorVanishes(const TBinaryPolynom& generator) {
  S.assign(static_cast<size_t>(2 * ParamT) + 1, 0);
  AddOddPowerSums(generator.Limbs(), static_cast<int32_t>(2 * generator.BlockCount()), 0, N, ParamT, GF.ExpData(),
                  S.data());
  // S(2i) = S(i)^2: the odd ones decide.
  for (int32_t i = 1; i < 2 * ParamT; i += 2)
    if (S[static_cast<size_t>(i)] != 0) return false;
  return true;
}

// y^2 + y = c: one solution y for each c that has any (the other is y + 1).
void TBCHExFastCoder::BuildHalfTrace() {
  const TGFIndex size = TGFIndex{1} << ParamM;
  HalfTrace.assign(FastDecode ? size : 0, NoRoot);
  if (!FastDecode) return;
  for (TGFIndex y = 0; y < size; ++y) HalfTrace[GF.Sqr(y) ^ y] = static_cast<uint16_t>(y);
}

void TBCHExFastCoder::AddOddPowerSums(const uint64_t* words, int32_t count, int64_t shift, int32_t n, int32_t t,
                                      const uint16_t* exp, TGFIndex* S) {
  // As i steps by 2 the exponent i·e(b) steps by 2·e(b) mod n.
  const auto order = static_cast<TGFIndex>(n);
  for (int32_t w = 0; w < count; ++w) {
    // Up to 64·t products a word: a large t takes long enough for a stop to be awaited here.
    PollStop();
    for (uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
      const auto base = static_cast<TGFIndex>(64 * int64_t{w} + std::countr_zero(bits) + shift);
      const TGFIndex step = (2 * base) % order;
      TGFIndex e = base;
      for (int32_t i = 1; i < 2 * t; i += 2) {
        S[i] ^= exp[e];
        e += step;
        if (e >= order) e -= order;
      }
    }
  }
}

void TBCHExFastCoder::BuildSyndromeTables() {
  SyndromeRowWords = (ParamT + 3) / 4;
  OddSyndromes.assign(static_cast<size_t>(SyndromeRowWords), 0);
  SyndromeTables.clear();
  SyndromeFirstByte = SyndromeBytes = 0;
  if (!FastDecode || RegWords == 0 || ParamT == 0) return;
  // Bits below 64R - r of the register are always zero: only the bytes from there on count.
  SyndromeFirstByte = (64 * RegWords - ParityBits) / 8;
  SyndromeBytes = 8 * RegWords - SyndromeFirstByte;
  const size_t perByte = 256 * static_cast<size_t>(SyndromeRowWords);
  if (static_cast<size_t>(SyndromeBytes) * perByte * sizeof(uint64_t) > MaxTableBytes) {
    SyndromeBytes = 0;
    return;
  }
  SyndromeTables.assign(static_cast<size_t>(SyndromeBytes) * perByte, 0);
  for (int32_t j = 0; j < SyndromeBytes; ++j) FillSyndromeTable(j, &SyndromeTables[static_cast<size_t>(j) * perByte]);
}

// Bit b of the register enters S_i with alpha^(i·e), e = (b - 64R) mod n (as in
// SyndromesOfRemainder); a byte value's row is the sum of the rows of its bits. S_(2u+1) is lane
// u mod 4 (16 bits) of word u div 4 of a row.
void TBCHExFastCoder::FillSyndromeTable(int32_t j, uint64_t* table) const {
  const auto rowWords = static_cast<size_t>(SyndromeRowWords);
  const auto n = static_cast<int64_t>(N);
  for (uint32_t v = 1; v < 256; ++v) {
    const int64_t b = 8 * int64_t{SyndromeFirstByte + j} + std::countr_zero(v);
    const auto e = static_cast<TGFIndex>(((b - 64 * int64_t{RegWords}) % n + n) % n);
    const uint64_t* rest = &table[(v & (v - 1)) * rowWords];
    uint64_t* row = &table[v * rowWords];
    for (size_t w = 0; w < rowWords; ++w) row[w] = rest[w];
    for (TGFIndex u = 0; u < static_cast<TGFIndex>(ParamT); ++u)
      row[u / 4] ^= uint64_t{GF.Exp(((2 * u + 1) * e) % GF.Order())} << (16 * (u % 4));
  }
}

void TBCHExFastCoder::BuildChienTables() {
  PackedPowers.clear();
  PackedOffsets.clear();
  PackedSteps = 0;
  // sigma has degree at most L <= 2t - 1.
  const int32_t steps = 2 * ParamT - 1;
  if (!FastDecode || steps < 3) return;
  // Term l's table runs ChienBlockPoints·l entries past n, so that a whole block of points is read
  // at a fixed stride without reducing the exponent modulo n.
  const TGFIndex n = GF.Order();
  std::vector<size_t> offsets(static_cast<size_t>(steps) + 1, 0);
  size_t entries = 0;
  for (TGFIndex l = 1; l <= static_cast<TGFIndex>(steps); ++l) {
    offsets[l] = entries;
    entries += n + ChienBlockPoints * l;
  }
  if (entries * sizeof(uint64_t) > MaxTableBytes) return;
  // Elements of GF(2^m) for m <= 8 fit a byte: eight points a word, otherwise four.
  LaneBits = ParamM <= 8 ? 8 : 16;
  LaneCount = 64 / LaneBits;
  LaneOnes = ~uint64_t{0} / ((uint64_t{1} << LaneBits) - 1);  // 1 in every lane
  PackedPowers.assign(entries, 0);
  for (TGFIndex l = 1; l <= static_cast<TGFIndex>(steps); ++l) {
    uint64_t* table = &PackedPowers[offsets[l]];
    for (TGFIndex e = 0; e < n + ChienBlockPoints * l; ++e)
      for (TGFIndex lane = 0; lane < LaneCount; ++lane)
        table[e] |= uint64_t{GF.Exp((e + lane * l) % n)} << (LaneBits * lane);
  }
  PackedOffsets = std::move(offsets);
  PackedSteps = steps;
}

// The literal decoder's result depends on the received word only through its syndromes, i.e.
// through r(x) mod g, and so through the register rem = x^r·r(x) mod g (x^r is invertible
// modulo g as g(0) = 1). For short remainders the flipped information bits are tabulated for
// every rem once.
void TBCHExFastCoder::BuildDecodeTable() {
  DecodeTable.clear();
  // n - k <= 16 leaves only fields up to GF(64), where k <= 57.
  if (!FastDecode || ParityBits == 0 || ParityBits > MaxDecodeTableBits || InfoLength > TableBitsShift) return;
  const uint32_t count = uint32_t{1} << ParityBits;
  if (count * sizeof(uint64_t) > MaxTableBytes) return;
  std::vector<uint64_t> table(count, 0);
  for (uint32_t rem = 1; rem < count; ++rem) {
    Register[0] = uint64_t{rem} << (64 - ParityBits);
    RootsOfRemainder();
    uint64_t flips = 0;
    for (const int32_t p : RootPositions)
      if (p >= ParityBits) flips |= uint64_t{1} << (p - ParityBits);
    const int32_t outcome = LocatorOutcome();
    if (outcome == BeyondOutcome)
      flips |= TableBeyondFlag;
    else if (outcome > 0)
      flips |= TableCorrectedFlag | static_cast<uint64_t>(outcome) << TableBitsShift;
    table[rem] = flips;
  }
  Register[0] = 0;
  DecodeTable = std::move(table);
}

// ---------------------------------------------------------------------------------------------
// Encoding

template <class Words>
void TBCHExFastCoder::RemainderOf(Words words, int32_t wordCount) {
  RemaindersOf<1>({Register.data()}, {words}, wordCount);
}

template <size_t Lanes, class Words>
void TBCHExFastCoder::RemaindersOf(uint64_t* const (&regs)[Lanes], const Words (&words)[Lanes], int32_t wordCount) {
  const uint64_t* tables = ShiftTables.data();
  switch (RegWords) {
    case 0:
      break;
    case 1:
      RunRegister<1, Lanes>(regs, 1, tables, WideSteps, words, wordCount);
      break;
    case 2:
      RunRegister<2, Lanes>(regs, 2, tables, WideSteps, words, wordCount);
      break;
    case 3:
      RunRegister<3, Lanes>(regs, 3, tables, WideSteps, words, wordCount);
      break;
    default:
      if constexpr (Lanes == 1) RunRegister<0, 1>(regs, RegWords, tables, WideSteps, words, wordCount);
  }
}

// One step of 64 bits of a one-word register: rem := (rem·x^64 + d·x^r) mod g.
static inline uint64_t WideStep(const uint64_t* __restrict t, uint64_t reg, uint64_t d) {
  const uint64_t v = reg ^ d;
  return (t[v & 255] ^ t[256 + ((v >> 8) & 255)]) ^ (t[512 + ((v >> 16) & 255)] ^ t[768 + ((v >> 24) & 255)]) ^
         ((t[1024 + ((v >> 32) & 255)] ^ t[1280 + ((v >> 40) & 255)]) ^
          (t[1536 + ((v >> 48) & 255)] ^ t[1792 + (v >> 56)]));
}

// x^r·w mod g = (x^r·w_high mod g)·x^(32h) + x^r·w_low mod g, w_low being the low h words: the two
// remainders are independent chains of table reads, taken in turn so that the processor runs
// both at once; the product by x^(32h) is one more step through the tables of x^(32h - 64 + r).
template <class Words>
void TBCHExFastCoder::RemainderInTwoChains(Words words, int32_t count) {
  const int32_t h = SplitWords;
  const uint64_t* t = ShiftTables.data();
  uint64_t a = 0, b = 0;
  int32_t qa = count - 1, qb = h - 1;
  if ((count - h) % 2 != 0) {
    // A narrow step: rem·x^32 + d·x^r, from the first four tables on the register's top half.
    const uint64_t v = words(qa--);
    a = t[v & 255] ^ t[256 + ((v >> 8) & 255)] ^ t[512 + ((v >> 16) & 255)] ^ t[768 + (v >> 24)];
  }
  for (; qb > 0; qa -= 2, qb -= 2) {
    a = WideStep(t, a, words.Pair(qa));
    b = WideStep(t, b, words.Pair(qb));
  }
  for (; qa > h; qa -= 2) a = WideStep(t, a, words.Pair(qa));
  Register[0] = WideStep(SplitTables.data(), a, 0) ^ b;
}

template <class Words>
void TBCHExFastCoder::RemainderOfWord(Words words, int32_t count) {
  if (SplitWords > 0)
    RemainderInTwoChains(words, count);
  else
    RemainderOf(words, count);
}

void TBCHExFastCoder::Encode(const TWord& information, TWord& codeWord) {
  const int32_t k = InfoLength, r = ParityBits;
  const int32_t infoWords = (k + 31) / 32;
  // Words beyond the information word's storage read as zero; bits above k are not information.
  uint32_t* info = InfoScratch.data();
  for (int32_t q = 0; q < infoWords; ++q) info[q] = q < information.WordCount() ? information.Data()[q] : 0;
  if (k % 32 != 0) info[infoWords - 1] &= LowMask(k % 32);

  // Parity x^r·i(x) mod g below, the information bits from bit r on.
  RemainderOfWord(TAlignedWords{info}, infoWords);
  uint32_t* out = codeWord.Data();
  const int32_t outWords = codeWord.WordCount();
  const int64_t offset = 64 * int64_t{RegWords} - r;
  const int32_t parityWords = (r + 31) / 32;
  for (int32_t q = 0; q < outWords; ++q) out[q] = 0;
  for (int32_t q = 0; q < parityWords && q < outWords; ++q) {
    uint32_t value = Bits32(Register.data(), RegWords, offset + 32 * int64_t{q});
    if (q == parityWords - 1 && r % 32 != 0) value &= LowMask(r % 32);
    out[q] = value;
  }
  const int32_t base = r / 32, shift = r % 32;
  for (int32_t q = 0; q < infoWords; ++q) {
    if (base + q < outWords) out[base + q] |= info[q] << shift;
    if (shift != 0 && base + q + 1 < outWords) out[base + q + 1] |= info[q] >> (32 - shift);
  }
  if (codeWord.BitCount() % 32 != 0 && outWords > 0) out[outWords - 1] &= LowMask(codeWord.BitCount() % 32);
}

// Each code word of a run: the parity from the remainder, then the information bits as they
// were read.
void TBCHExFastCoder::EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count) {
  if (ShortWordRuns()) {
    EncodeShortRun(information, codeWords, count);
    return;
  }
  const int32_t k = InfoLength, r = ParityBits;
  const int64_t offset = 64 * int64_t{RegWords} - r;
  TBitWriter out(codeWords, 0);
  for (int32_t j = 0; j < count; ++j) {
    const TPackedWords info(information, int64_t{j} * k, k);
    RemainderOfWord(info, (k + 31) / 32);
    for (int32_t done = 0; done < r; done += 32)
      out.Put(Bits32(Register.data(), RegWords, offset + done) & LowMask(r - done), std::min(32, r - done));
    out.PutRun(information, int64_t{j} * k, k);
  }
  out.FinishRun();
}

// A code word of at most 64 bits is parity | information·x^r, the parity x^r·i(x) mod g being
// one step of 64 bits from an empty register (the step of RemainderOf for one or two words).
void TBCHExFastCoder::EncodeShortRun(const uint32_t* information, uint32_t* codeWords, int32_t count) const {
  const int32_t k = InfoLength, r = ParityBits;
  const uint64_t* t = ShiftTables.data();
  TBitReader in(information, 0);
  TBitWriter out(codeWords, 0);
  for (int32_t j = 0; j < count; ++j) {
    const uint64_t u = in.Get64(k);
    out.Put(WideStep(t, 0, u) >> (64 - r) | u << r, N);
  }
  out.FinishRun();
}

// ---------------------------------------------------------------------------------------------
// Decoding: remainder → syndromes → locator → roots → correction

void TBCHExFastCoder::Decode(const TWord& received, TWord& information, TDecodeStats& stats) {
  CopyInformation(received, information);
  if (ParityBits == 0) return;
  RemainderOfWord(TAlignedWords{received.Data()}, received.WordCount());
  CorrectFromRegister(information.Data(), stats);
}

void TBCHExFastCoder::DecodeRun(const uint32_t* received, uint32_t* information, int32_t count,
                                TDecodeStats& stats) {
  if (ShortWordRuns()) {
    if (DecodeTable.empty())
      DecodeShortRunByRoots(received, information, count, stats);
    else
      DecodeShortRun(received, information, count, stats);
    return;
  }
  // Each word's remainder is taken where the word lies, and its information copied out as
  // received, whole elements at one shift; the errors found are then flipped in the output, so
  // the received word itself is never copied.
  const int32_t receivedWords = (N + 31) / 32;
  // Where a word's remainder is one chain of table reads, two words take their steps in turn, so
  // that the two chains overlap; the second word's remainder waits in NextRegister.
  const bool pairs = SplitWords == 0 && RegWords >= 1 && RegWords <= 3;
  TBitWriter out(information, 0);
  for (int32_t j = 0; j < count; ++j) {
    const int64_t from = int64_t{j} * N;
    if (pairs && j % 2 == 1)
      Register.swap(NextRegister);
    else if (pairs && j + 1 < count)
      RemaindersOf<2>({Register.data(), NextRegister.data()},
                      {TPackedWords(received, from, N), TPackedWords(received, from + N, N)}, receivedWords);
    else
      RemainderOfWord(TPackedWords(received, from, N), receivedWords);
    out.PutRun(received, from + ParityBits, InfoLength);
    // A code word, as most words of a file are: its information bits went out as they are.
    if (RegisterIsZero()) continue;
    RootsOfRemainder();
    // Information bit p - r is the (n - 1 - p)-th bit below the last one put.
    for (const int32_t p : RootPositions)
      if (p >= ParityBits) out.FlipBack(N - 1 - p);
    CountOutcome(stats, LocatorOutcome());
  }
  out.FinishRun();
}

// Words of at most 64 bits decoded through the table by remainder: the information is the
// received word above its r parity bits, with the table's flips; the counts are summed here and
// added once.
void TBCHExFastCoder::DecodeShortRun(const uint32_t* received, uint32_t* information, int32_t count,
                                     TDecodeStats& stats) const {
  const int32_t k = InfoLength, r = ParityBits;
  const uint64_t* t = ShiftTables.data();
  const uint64_t* table = DecodeTable.data();
  int64_t corrected = 0, bits = 0, beyond = 0;
  TBitReader in(received, 0);
  TBitWriter out(information, 0);
  for (int32_t j = 0; j < count; ++j) {
    const uint64_t y = in.Get64(N);
    const uint64_t entry = table[WideStep(t, 0, y) >> (64 - r)];
    out.Put((y >> r) ^ (entry & TableFlipsMask), k);
    corrected += static_cast<int64_t>(entry >> 63);
    bits += static_cast<int64_t>((entry >> TableBitsShift) & 31);
    beyond += static_cast<int64_t>((entry >> 62) & 1);
  }
  out.FinishRun();
  stats.CorrectedWords += corrected;
  stats.CorrectedBits += bits;
  stats.BeyondWords += beyond;
}

// Words of at most 64 bits without the table: a code word's information goes out as it came,
// another word's is corrected as Decode corrects it.
void TBCHExFastCoder::DecodeShortRunByRoots(const uint32_t* received, uint32_t* information, int32_t count,
                                            TDecodeStats& stats) {
  const int32_t k = InfoLength, r = ParityBits;
  const uint64_t* t = ShiftTables.data();
  uint32_t* info = InfoScratch.data();
  TBitReader in(received, 0);
  TBitWriter out(information, 0);
  for (int32_t j = 0; j < count; ++j) {
    const uint64_t y = in.Get64(N);
    uint64_t u = y >> r;
    Register[0] = WideStep(t, 0, y);
    if (Register[0] != 0) {
      info[0] = static_cast<uint32_t>(u);
      if (k > 32) info[1] = static_cast<uint32_t>(u >> 32);
      CorrectFromRegister(info, stats);
      u = k > 32 ? uint64_t{info[1]} << 32 | info[0] : info[0];
    }
    out.Put(u, k);
  }
  out.FinishRun();
}

void TBCHExFastCoder::CorrectFromRegister(uint32_t* information, TDecodeStats& stats) {
  if (!DecodeTable.empty()) {
    const uint64_t entry = DecodeTable[Register[0] >> (64 - ParityBits)];
    const uint64_t flips = entry & TableFlipsMask;
    information[0] ^= static_cast<uint32_t>(flips);
    if (InfoLength > 32) information[1] ^= static_cast<uint32_t>(flips >> 32);
    stats.CorrectedWords += static_cast<int64_t>(entry >> 63);
    stats.CorrectedBits += static_cast<int64_t>((entry >> TableBitsShift) & 31);
    stats.BeyondWords += static_cast<int64_t>((entry >> 62) & 1);
    return;
  }
  // All syndromes are zero exactly when g divides r(x): then sigma = 1 and nothing changes.
  if (RegisterIsZero()) return;
  RootsOfRemainder();
  FlipInformation(information);
  CountOutcome(stats, LocatorOutcome());
}

// RootPositions holds the distinct roots of sigma in the field, as the literal search finds them.
int32_t TBCHExFastCoder::LocatorOutcome() const {
  return WordOutcome(SigmaDegree, static_cast<int32_t>(RootPositions.size()), ParamT);
}

// The information bits r … n - 1 of the received word, shifted down by r; the received word has
// n > r + 32·(q - 1) bits, so word base + q exists for every information word q.
void TBCHExFastCoder::CopyInformation(const TWord& received, TWord& information) const {
  const int32_t k = InfoLength;
  const uint32_t* in = received.Data();
  const int32_t inWords = received.WordCount();
  uint32_t* out = information.Data();
  const int32_t outWords = information.WordCount();
  const int32_t infoWords = (k + 31) / 32;
  const int32_t base = ParityBits / 32, shift = ParityBits % 32;
  int32_t q = 0;
  if (shift == 0) {
    for (; q < infoWords; ++q) out[q] = in[base + q];
  } else {
    const int32_t paired = std::min(infoWords, inWords - base - 1);
    for (; q < paired; ++q) out[q] = (in[base + q] >> shift) | (in[base + q + 1] << (32 - shift));
    for (; q < infoWords; ++q) out[q] = in[base + q] >> shift;
  }
  for (; q < outWords; ++q) out[q] = 0;
  if (k % 32 != 0) out[infoWords - 1] &= LowMask(k % 32);
}

void TBCHExFastCoder::RootsOfRemainder() {
  SyndromesOfRemainder();
  LocatorByTables();
  RootPositions.clear();
  if (SigmaDegree > 0) FindRootPositions();
}

// Only the flipped positions among the top k bits change the information.
void TBCHExFastCoder::FlipInformation(uint32_t* out) const {
  for (const int32_t p : RootPositions)
    if (p >= ParityBits) out[(p - ParityBits) / 32] ^= uint32_t{1} << ((p - ParityBits) % 32);
}

void TBCHExFastCoder::SyndromesOfRemainder() {
  // rem = x^r·r(x) mod g, so rem(alpha^i) = alpha^(ir)·S_i: bit b of the register is the
  // coefficient of x^(b - 64R + r), and it enters S_i with the exponent i·(b - 64R) mod n.
  if (SyndromeBytes > 0) {
    OddSyndromesByTables();
    for (int32_t u = 0; u < ParamT; ++u)
      S[static_cast<size_t>(2 * u + 1)] = (OddSyndromes[static_cast<size_t>(u / 4)] >> (16 * (u % 4))) & 0xFFFF;
  } else {
    std::fill(S.begin(), S.end(), 0);
    AddOddPowerSums(Register.data(), RegWords, int64_t{N} - 64 * int64_t{RegWords}, N, ParamT, GF.ExpData(), S.data());
  }
  for (size_t i = 2; i <= static_cast<size_t>(2 * ParamT); i += 2) S[i] = GF.Sqr(S[i / 2]);
}

void TBCHExFastCoder::OddSyndromesByTables() {
  const uint64_t* reg = Register.data();
  const auto rowWords = static_cast<size_t>(SyndromeRowWords);
  const uint64_t* table = SyndromeTables.data();
  const auto byteOf = [reg](int32_t byte) { return static_cast<size_t>((reg[byte >> 3] >> (8 * (byte & 7))) & 255); };
  if (rowWords == 1) {
    // t <= 4: all odd syndromes in one word.
    uint64_t odd = 0;
    for (int32_t j = 0; j < SyndromeBytes; ++j)
      odd ^= table[256 * static_cast<size_t>(j) + byteOf(SyndromeFirstByte + j)];
    OddSyndromes[0] = odd;
    return;
  }
  uint64_t* odd = OddSyndromes.data();
  std::fill(odd, odd + rowWords, 0);
  for (int32_t j = 0; j < SyndromeBytes; ++j) {
    const uint64_t* row = &table[(256 * static_cast<size_t>(j) + byteOf(SyndromeFirstByte + j)) * rowWords];
    for (size_t w = 0; w < rowWords; ++w) odd[w] ^= row[w];
  }
}

// Berlekamp–Massey exactly as the literal FindLocator does it, on arrays of field values. The
// correction polynomial B is kept as x^shift·(b_0 + … + b_bd·x^bd), so its multiplications by x
// cost nothing, and the three polynomials change places instead of being copied.
void TBCHExFastCoder::LocatorByTables() {
  const int32_t t2 = 2 * ParamT;
  TGFIndex* sigma = Sigma.data();
  TGFIndex* b = Correction.data();
  TGFIndex* next = NextSigma.data();
  sigma[0] = 1;
  b[0] = 1;
  int32_t L = 0, sd = 0, bd = 0, shift = 0;
  // Odd steps only: at each even step the discrepancy is 0 and B := x·B.
  for (int32_t j = 1; j <= t2; j += 2, ++shift) {
    if (j % 64 == 63) PollStop();  // every 32 steps of up to 2t products each
    TGFIndex delta = S[static_cast<size_t>(j)];
    const int32_t top = std::min(L, sd);
    for (int32_t l = 1; l <= top; ++l) delta ^= GF.Mul(sigma[l], S[static_cast<size_t>(j - l)]);
    if (delta == 0) {
      ++shift;
      continue;
    }
    // T := sigma + Delta·x^(shift+1)·B
    const int32_t offset = shift + 1;
    int32_t td = std::max(sd, bd + offset);
    for (int32_t l = 0; l <= td; ++l) next[l] = l <= sd ? sigma[l] : 0;
    for (int32_t l = 0; l <= bd; ++l) next[l + offset] ^= GF.Mul(b[l], delta);
    while (td > 0 && next[td] == 0) --td;
    if (2 * L > j - 1) {
      std::swap(sigma, next);
      ++shift;
    } else {
      // B := Delta^(-1)·sigma, in sigma's own storage, which T then takes over.
      const TGFIndex inverse = GF.Inv(delta);
      for (int32_t l = 0; l <= sd; ++l) sigma[l] = GF.Mul(sigma[l], inverse);
      TGFIndex* freed = b;
      b = sigma;
      bd = sd;
      shift = 0;
      sigma = next;
      next = freed;
      L = j - L;
    }
    sd = td;
  }
  if (sigma != Sigma.data()) std::copy(sigma, sigma + sd + 1, Sigma.data());
  SigmaDegree = sd;
}

// The positions of the distinct roots of sigma in GF(2^m). A root x names the position log(1/x),
// and the inverses of the roots are the roots of the reciprocal z^d·sigma(1/z), monic as
// sigma(0) = 1.
void TBCHExFastCoder::FindRootPositions() {
  RootPositions.clear();
  if (SigmaDegree > 2 && N <= CompleteChienMaxN && SigmaDegree <= PackedSteps)
    CompleteChienSearch();
  else if (SigmaDegree <= 4)
    SolveLowDegree(Sigma.data(), SigmaDegree);
  else
    ChienSearch();
}

// ---------------------------------------------------------------------------------------------
// Roots in closed form

const std::vector<int32_t>& TBCHExFastCoder::LowDegreeRoots(const TGFIndex* a, int32_t deg) {
  RootPositions.clear();
  SolveLowDegree(a, deg);
  return RootPositions;
}

// The roots z of z^2 + b·z + c (c != 0), as positions log z.
void TBCHExFastCoder::SolveQuadratic(TGFIndex b, TGFIndex c) {
  if (b == 0) {
    // z^2 = c: the one square root.
    RootPositions.push_back(static_cast<int32_t>(GF.Log(GF.Sqrt(c))));
    return;
  }
  // z = b·y with y^2 + y = c/b^2, whose solutions are y and y + 1 or none.
  const TGFIndex y = HalfTrace[GF.Div(c, GF.Sqr(b))];
  if (y == NoRoot) return;
  RootPositions.push_back(static_cast<int32_t>(GF.Log(GF.Mul(b, y))));
  RootPositions.push_back(static_cast<int32_t>(GF.Log(GF.Mul(b, y ^ 1))));
}

// The solutions z of z^4 + A·z^2 + B·z = C. The left side is GF(2)-linear in z, so they are a
// particular solution plus the kernel of the m × m matrix of its images of 1, x, …, x^(m-1):
// at most four of them, since the polynomial has degree 4. Returns their number.
int TBCHExFastCoder::SolveAffine(TGFIndex A, TGFIndex B, TGFIndex C, TGFIndex* solutions) const {
  TGFIndex pivot[16] = {}, pivotCombination[16] = {};
  TGFIndex kernel[16];
  int kernelSize = 0;
  for (int i = 0; i < ParamM; ++i) {
    const TGFIndex z = TGFIndex{1} << i;
    const TGFIndex z2 = GF.Sqr(z);
    TGFIndex v = GF.Sqr(z2) ^ GF.Mul(A, z2) ^ GF.Mul(B, z), combination = z;
    while (v != 0) {
      const int h = static_cast<int>(std::bit_width(v)) - 1;
      if (pivot[h] == 0) {
        pivot[h] = v;
        pivotCombination[h] = combination;
        break;
      }
      v ^= pivot[h];
      combination ^= pivotCombination[h];
    }
    if (v == 0) kernel[kernelSize++] = combination;
  }
  TGFIndex particular = 0;
  for (TGFIndex v = C; v != 0;) {
    const int h = static_cast<int>(std::bit_width(v)) - 1;
    if (pivot[h] == 0) return 0;
    v ^= pivot[h];
    particular ^= pivotCombination[h];
  }
  if (kernelSize > 2) kernelSize = 2;  // cannot happen for a nonzero polynomial of degree 4
  int count = 0;
  for (TGFIndex subset = 0; subset < (TGFIndex{1} << kernelSize); ++subset) {
    TGFIndex z = particular;
    for (int j = 0; j < kernelSize; ++j)
      if ((subset >> j) & 1) z ^= kernel[j];
    solutions[count++] = z;
  }
  return count;
}

// Candidates for the roots of z^4 + a1·z^3 + a2·z^2 + a3·z + a4 (a4 != 0), at most four.
int TBCHExFastCoder::QuarticCandidates(const TGFIndex* a, TGFIndex* candidates) const {
  if (a[1] == 0) return SolveAffine(a[2], a[3], a[4], candidates);
  // z = w + e with e^2 = a3/a1 removes the linear term: P(w + e) = w^4 + a1·w^3 + (a1·e + a2)·w^2 + P(e).
  const TGFIndex e = GF.Sqrt(GF.Div(a[3], a[1]));
  const TGFIndex e2 = GF.Sqr(e);
  const TGFIndex k = GF.Sqr(e2) ^ GF.Mul(a[1], GF.Mul(e2, e)) ^ GF.Mul(a[2], e2) ^ GF.Mul(a[3], e) ^ a[4];
  const TGFIndex c2 = GF.Mul(a[1], e) ^ a[2];
  if (k == 0) {
    // w^2·(w^2 + a1·w + c2): w = 0, and w = a1·y with y^2 + y = c2/a1^2.
    int count = 0;
    candidates[count++] = e;
    const TGFIndex y = HalfTrace[GF.Div(c2, GF.Sqr(a[1]))];
    if (y != NoRoot) {
      candidates[count++] = GF.Mul(a[1], y) ^ e;
      candidates[count++] = GF.Mul(a[1], y ^ 1) ^ e;
    }
    return count;
  }
  // w != 0; v = 1/w solves v^4 + (c2/K)·v^2 + (a1/K)·v = 1/K.
  const TGFIndex inverseK = GF.Inv(k);
  const int count = SolveAffine(GF.Mul(c2, inverseK), GF.Mul(a[1], inverseK), inverseK, candidates);
  for (int j = 0; j < count; ++j) candidates[j] = candidates[j] == 0 ? e : GF.Inv(candidates[j]) ^ e;
  return count;
}

// The roots z of z^deg + a[1]·z^(deg-1) + … + a[deg] (deg <= 4, a[deg] != 0), as positions log z.
void TBCHExFastCoder::SolveLowDegree(const TGFIndex* a, int32_t deg) {
  if (deg == 1) {
    RootPositions.push_back(static_cast<int32_t>(GF.Log(a[1])));
    return;
  }
  if (deg == 2) {
    SolveQuadratic(a[1], a[2]);
    return;
  }
  TGFIndex candidates[4];
  int count = 0;
  if (deg == 3) {
    // (z + a1)·P(z) = z^4 + (a1^2 + a2)·z^2 + (a1·a2 + a3)·z + a1·a3: every root of P is a root of
    // this affine polynomial, which may add a1.
    count = SolveAffine(GF.Sqr(a[1]) ^ a[2], GF.Mul(a[1], a[2]) ^ a[3], GF.Mul(a[1], a[3]), candidates);
  } else {
    count = QuarticCandidates(a, candidates);
  }
  KeepRoots(a, deg, candidates, count);
}

// Keeps the candidates that are roots of P, once each.
void TBCHExFastCoder::KeepRoots(const TGFIndex* a, int32_t deg, const TGFIndex* candidates, int count) {
  const auto before = static_cast<std::ptrdiff_t>(RootPositions.size());
  for (int j = 0; j < count; ++j) {
    const TGFIndex z = candidates[j];
    if (z == 0) continue;
    TGFIndex value = 1;
    for (int32_t l = 1; l <= deg; ++l) value = GF.Mul(value, z) ^ a[l];
    if (value != 0) continue;
    const auto p = static_cast<int32_t>(GF.Log(z));
    if (std::find(RootPositions.begin() + before, RootPositions.end(), p) == RootPositions.end())
      RootPositions.push_back(p);
  }
}

// ---------------------------------------------------------------------------------------------
// Chien searches

// The terms q_l·alpha^(l·i) of q(alpha^i) = q_0 + sum of alpha^(log q_l + l·i) at the point i0,
// for the nonzero q_l: each exponent steps by l as i steps by 1.
void TBCHExFastCoder::LoadChienTerms(const TGFIndex* q, int32_t degree, TGFIndex i0) {
  const TGFIndex n = GF.Order();
  TermCount = 0;
  TGFIndex li = 0;
  for (int32_t l = 1; l <= degree; ++l) {
    li += i0;
    if (li >= n) li -= n;
    if (q[l] == 0) continue;
    TGFIndex e = GF.Log(q[l]) + li;
    if (e >= n) e -= n;
    ChienTerms[static_cast<size_t>(TermCount)] = e;
    ChienSteps[static_cast<size_t>(TermCount)] = static_cast<TGFIndex>(l);
    ++TermCount;
  }
}

// values[w] := q_0 + the terms at the LaneCount points of word w, for `words` words of points from
// the terms' current point on; then the terms move on past those points.
void TBCHExFastCoder::EvaluatePacked(TGFIndex q0, TGFIndex words, uint64_t* values) {
  const TGFIndex n = GF.Order();
  TGFIndex* exponents = ChienTerms.data();
  const TGFIndex* steps = ChienSteps.data();
  for (TGFIndex w = 0; w < words; ++w) values[w] = q0 * LaneOnes;
  const uint64_t* table = PackedPowers.data();
  int32_t l = 0;
  for (; l + 1 < TermCount; l += 2) {
    const TGFIndex stride1 = LaneCount * steps[l], stride2 = LaneCount * steps[l + 1];
    size_t at1 = PackedOffsets[steps[l]] + exponents[l], at2 = PackedOffsets[steps[l + 1]] + exponents[l + 1];
    for (TGFIndex w = 0; w < words; ++w, at1 += stride1, at2 += stride2) values[w] ^= table[at1] ^ table[at2];
    exponents[l] = (exponents[l] + words * stride1) % n;
    exponents[l + 1] = (exponents[l + 1] + words * stride2) % n;
  }
  if (l < TermCount) {
    const TGFIndex stride = LaneCount * steps[l];
    size_t at = PackedOffsets[steps[l]] + exponents[l];
    for (TGFIndex w = 0; w < words; ++w, at += stride) values[w] ^= table[at];
    exponents[l] = (exponents[l] + words * stride) % n;
  }
}

// The shape both searches share: q at `words` words of points from i0 on, LaneCount points a
// word; found(i) for each point i < n where q vanishes, in order, while it returns true. False
// when found stopped the scan.
template <class Found>
bool TBCHExFastCoder::ScanPackedBlock(TGFIndex q0, TGFIndex i0, TGFIndex words, Found found) {
  uint64_t packed[ChienBlockPoints / 4];
  EvaluatePacked(q0, words, packed);
  for (TGFIndex w = 0; w < words; ++w)
    for (uint64_t zero = ZeroLanes(packed[w]); zero != 0; zero &= zero - 1) {
      const TGFIndex i = i0 + LaneCount * w + static_cast<TGFIndex>(std::countr_zero(zero)) / LaneBits;
      if (i >= GF.Order()) return true;
      if (!found(i)) return false;
    }
  return true;
}

// In short codes every point is cheaper to try than the closed forms: sigma at all alpha^i, a word
// of points at a time, until as many roots as its degree are found.
void TBCHExFastCoder::CompleteChienSearch() {
  const TGFIndex n = GF.Order();
  LoadChienTerms(Sigma.data(), SigmaDegree, 0);
  int32_t found = 0;
  const auto record = [this, &found](TGFIndex i) {
    RootPositions.push_back(PointPosition(i));
    return ++found < SigmaDegree;
  };
  for (TGFIndex i0 = 0; i0 < n; i0 += ChienBlockPoints) {
    const TGFIndex words = std::min(ChienBlockPoints, n - i0 + LaneCount - 1) / LaneCount;
    if (!ScanPackedBlock(1, i0, words, record)) return;  // sigma_0 = 1
  }
}

// The roots of sigma by a Chien search, until the distinct roots found leave a factor of degree 4
// whose roots are solved in closed form. Each root found is divided out at once, so the search
// goes on with a polynomial of ever lower degree; its roots beyond the current point are exactly
// those of sigma that have not been found yet.
void TBCHExFastCoder::ChienSearch() {
  QuotientDegree = SigmaDegree;
  std::copy(Sigma.begin(), Sigma.begin() + SigmaDegree + 1, Quotient.begin());
  TermsStale = true;
  const TGFIndex n = GF.Order();
  const auto divide = [this](TGFIndex i) {
    DivideOut(i);
    return QuotientDegree > 4;
  };
  // Terms evaluated until the next poll of the stop request: about a million field operations.
  int32_t budget = 1 << 14;
  for (TGFIndex i0 = 0; i0 < n && QuotientDegree > 4;) {
    if ((budget -= QuotientDegree) < 0) {
      PollStop();
      budget = 1 << 14;
    }
    if (TermsStale) {
      LoadChienTerms(Quotient.data(), QuotientDegree, i0);
      TermsStale = false;
    }
    if (QuotientDegree > PackedSteps) {
      i0 += ScanTermsBlock(i0);
      continue;
    }
    // About as many points as lie between two roots on average, so that little is evaluated
    // beyond the last root needed.
    const TGFIndex gap = n / static_cast<TGFIndex>(QuotientDegree + 1);
    const TGFIndex words = std::min({ChienBlockPoints / LaneCount, std::max(TGFIndex{2}, (gap + LaneCount - 1) / LaneCount),
                                     (n - i0 + LaneCount - 1) / LaneCount});
    ScanPackedBlock(Quotient[0], i0, words, divide);
    i0 += LaneCount * words;
  }
  if (QuotientDegree <= 4) SolveRemainingFactor();
}

// Records the root alpha^i and sets q := q / (x + alpha^i), by synthetic division (exact).
void TBCHExFastCoder::DivideOut(TGFIndex i) {
  RootPositions.push_back(PointPosition(i));
  TGFIndex* q = Quotient.data();
  const TGFIndex root = GF.Exp(i);
  TGFIndex carry = 0;
  for (int32_t l = QuotientDegree; l >= 1; --l) {
    const TGFIndex c = q[l] ^ carry;
    q[l] = c;
    carry = GF.Mul(c, root);
  }
  for (int32_t l = 0; l < QuotientDegree; ++l) q[l] = q[l + 1];
  q[QuotientDegree] = 0;
  --QuotientDegree;
  TermsStale = true;
}

// A block of points alpha^i0 … alpha^(i0+len-1), term by term, for quotients beyond the packed
// tables; an exponent below n grows by less than len·degree <= n within the block, so it stays
// inside the doubled table. Returns len.
TGFIndex TBCHExFastCoder::ScanTermsBlock(TGFIndex i0) {
  const TGFIndex n = GF.Order();
  const TGFIndex len = std::min({ChienBlock, n / static_cast<TGFIndex>(QuotientDegree), n - i0});
  TGFIndex values[ChienBlock];
  for (TGFIndex j = 0; j < len; ++j) values[j] = Quotient[0];
  for (int32_t l = 0; l < TermCount; ++l) {
    TGFIndex e = ChienTerms[static_cast<size_t>(l)];
    const TGFIndex step = ChienSteps[static_cast<size_t>(l)];
    for (TGFIndex j = 0; j < len; ++j) {
      values[j] ^= GF.Exp(e);
      e += step;
    }
    ChienTerms[static_cast<size_t>(l)] = e >= n ? e - n : e;
  }
  for (TGFIndex j = 0; j < len && QuotientDegree > 4; ++j)
    if (values[j] == 0) DivideOut(i0 + j);
  return len;
}

// The roots of the quotient of degree 4 (q_0 != 0 as sigma(0) = 1), through the monic reciprocal;
// they may repeat roots already found.
void TBCHExFastCoder::SolveRemainingFactor() {
  const auto found = static_cast<std::ptrdiff_t>(RootPositions.size());
  const TGFIndex inverseQ0 = GF.Inv(Quotient[0]);
  TGFIndex a[5] = {1, 0, 0, 0, 0};
  for (int32_t l = 1; l <= QuotientDegree; ++l) a[l] = GF.Mul(Quotient[static_cast<size_t>(l)], inverseQ0);
  SolveLowDegree(a, QuotientDegree);
  for (auto j = RootPositions.begin() + found; j != RootPositions.end();) {
    const auto last = RootPositions.begin() + found;
    if (std::find(RootPositions.begin(), last, *j) != last)
      j = RootPositions.erase(j);
    else
      ++j;
  }
}
