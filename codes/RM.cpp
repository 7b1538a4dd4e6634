#include "codes/RM.h"

#include <algorithm>
#include <bit>
#include <new>

#include "codes/MathUtils.h"

namespace {
// Positions of a 32-bit storage word whose position bit b is 0, for b = 0 … 4.
constexpr uint32_t BitZeroMask[5] = {0x55555555u, 0x33333333u, 0x0F0F0F0Fu, 0x00FF00FFu, 0x0000FFFFu};

// Overhead of one materialised word besides its storage: the object and two heap blocks.
constexpr int64_t WordObjectBytes = 64;

inline void PutBit(uint32_t* data, int32_t index, bool value) {
  const uint32_t bit = uint32_t{1} << (index % 32);
  if (value)
    data[index / 32] |= bit;
  else
    data[index / 32] &= ~bit;
}

// Subset-sum transform over GF(2) on a value table of 2^m positions:
// a[x] := XOR of a[y] over all y ⊆ x. Applied to the coefficients of the monomials (monomial S
// at the position whose bits are S), it gives the value table of their sum, since the product
// of the variables S is 1 exactly at the positions x ⊇ S.
void SubsetSumTransform(uint32_t* a, int32_t words, int32_t m) {
  for (int32_t b = 0; b < m && b < 5; ++b) {
    const int shift = 1 << b;
    for (int32_t w = 0; w < words; ++w) a[w] ^= (a[w] & BitZeroMask[b]) << shift;
  }
  for (int32_t b = 5; b < m; ++b) {
    const int32_t half = int32_t{1} << (b - 5);
    for (int32_t hi = 0; hi < words; hi += 2 * half)
      for (int32_t lo = 0; lo < half; ++lo) a[hi + half + lo] ^= a[hi + lo];
  }
}

// The vote counts are popcounts; where the processor may lack the instruction, the compiler
// picks the fastest of these versions when the program loads. Sanitizer runtimes are not ready
// when those load-time resolvers run, so sanitised builds take the portable version.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && \
    !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define RM_POPCOUNT_VERSIONS __attribute__((target_clones("popcnt", "default")))
#else
#define RM_POPCOUNT_VERSIONS
#endif

// Ones among words w < count, each masked.
RM_POPCOUNT_VERSIONS int CountOnes(const uint32_t* a, int count, uint32_t mask) {
  int ones = 0;
  for (int w = 0; w < count; ++w) ones += std::popcount(a[w] & mask);
  return ones;
}

void RaiseParam(const char* name, int32_t value) { throw ERMCode(Format(SRMInvalidParam, name, value)); }

void AdvancePosition(std::vector<int32_t>& a, int32_t m, int32_t p) {
  const auto l = static_cast<int32_t>(a.size());
  if (a[p] < m - (l - 1 - p)) {
    ++a[p];
  } else {
    AdvancePosition(a, m, p - 1);
    a[p] = a[p - 1] + 1;
  }
}
}  // namespace

void NextCombination(std::vector<int32_t>& a, int32_t m) {
  AdvancePosition(a, m, static_cast<int32_t>(a.size()) - 1);
}

const TCodeClassInfo& TRMCode::Class() {
  static const TCodeClassInfo info = MakeCodeClassInfo<TRMCode>(
      "TRMCode", TCode::Class(),
      {TPropInfo{"M", [](const TComponent& c) { return static_cast<const TRMCode&>(c).GetM(); },
                 [](TComponent& c, int32_t v) { static_cast<TRMCode&>(c).SetM(v); }, 5},
       TPropInfo{"R", [](const TComponent& c) { return static_cast<const TRMCode&>(c).GetR(); },
                 [](TComponent& c, int32_t v) { static_cast<TRMCode&>(c).SetR(v); }, 2}});
  return info;
}

TRMCode::TRMCode(TComponent* owner) : TCode(owner) {
  SetR(2);
  SetM(5);
  Scratch = std::make_unique<TWord>(1);
}

TRMCode::~TRMCode() { FreeTables(); }

bool TRMCode::IsConfigurable() { return true; }

std::string TRMCode::GetDescription() {
  const int32_t t = ((int32_t{1} << (ActiveM - ActiveR)) - 1) / 2;
  return Format(SRMDescription, GetCodeLength(), GetInfoLength(), t, ActiveM, ActiveR);
}

int TRMCode::GetInfoLength() { return InfoLength; }
int TRMCode::GetCodeLength() { return CodeLength; }
std::string TRMCode::GetFullName() { return Format(SRMFullName, ActiveR, ActiveM); }
std::string TRMCode::GetName() { return SRMName; }
bool TRMCode::Configure(TWindowHandle parent) { return ShowConfigDialog(*this, parent); }

// --- Parameters -------------------------------------------------------------------------

void TRMCode::SetM(int32_t value) {
  // The bound comes first: a stored M may be anything, and 2^M positions must stay countable.
  if (value > RMMaxM || value < 2 || (PendingR != 0 && value <= PendingR)) RaiseParam("M", value);
  PendingM = value;
  ApplyParams();
}

void TRMCode::SetR(int32_t value) {
  if (value < 1 || (PendingM != 0 && value >= PendingM)) RaiseParam("R", value);
  PendingR = value;
  ApplyParams();
}

void TRMCode::Loaded() {
  TCode::Loaded();
  if (PendingM != 0 && PendingR == 0) {
    if (ActiveR >= PendingM) RaiseParam("M", PendingM);
    PendingR = ActiveR;
    ApplyParams();
  } else if (PendingR != 0 && PendingM == 0) {
    if (PendingR >= ActiveM) RaiseParam("R", PendingR);
    PendingM = ActiveM;
    ApplyParams();
  }
}

void TRMCode::ApplyParams() {
  if (PendingR == 0 || PendingM == 0) return;
  if (PendingR != ActiveR || PendingM != ActiveM) {
    FreeTables();
    ActiveR = PendingR;
    ActiveM = PendingM;
    Rebuild();
  }
  PendingR = 0;
  PendingM = 0;
}

int64_t TRMCode::TableBytes(int32_t m, int32_t r) {
  int64_t words = 0;
  for (int32_t l = 0; l <= r; ++l) {
    const int64_t rows = Binomial(static_cast<uint32_t>(m), static_cast<uint32_t>(l));
    words += rows;                                  // generator rows
    if (l > 0) words += rows << (m - l);            // their check sums
  }
  // Each word is held twice: as a TWord and in the packed block.
  const int64_t wordBytes = 2 * 4 * (((int64_t{1} << m) + 31) / 32) + WordObjectBytes;
  return words * wordBytes;
}

void TRMCode::SetTableBudget(int64_t bytes) {
  TableBudget = bytes;
  if (ActiveM != 0 && (TableBytes(ActiveM, ActiveR) <= TableBudget) != HasTables()) {
    FreeTables();
    Rebuild();
  }
}

void TRMCode::Rebuild() {
  const int32_t m = ActiveM;
  const int32_t r = ActiveR;
  MinDistance = int32_t{1} << (m - r);
  CodeLength = int32_t{1} << m;
  InfoLength = 0;
  for (int32_t i = 0; i <= r; ++i) InfoLength += static_cast<int32_t>(Binomial(m, i));
  try {
    BuildRowMasks();
    if (TableBytes(m, r) <= TableBudget) {
      BuildGeneratorRows();
      BuildCheckSums();
      PackTables();
    } else {
      const auto words = static_cast<size_t>((CodeLength + 31) / 32);
      FoldBuffers.assign(static_cast<size_t>(r) + 1, std::vector<uint32_t>(words));
      LevelSum.assign(words, 0);
    }
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
}

void TRMCode::FreeTables() {
  CheckSums.clear();
  GeneratorRows.clear();
  LevelSizes.clear();
  RowMasks.clear();
  FoldBuffers.clear();
  LevelSum.clear();
  RowWords.clear();
  SumWords.clear();
  SumStart.clear();
  SumPositions.clear();
  RowPositions.clear();
  SlicedSums.clear();
  SlicedRows.clear();
}

// Row masks and level sizes in the order of the generator rows: 1, V1 … Vm, then the products
// of l variables in lexicographic order of their numbers, l = 2 … r.
void TRMCode::BuildRowMasks() {
  const int32_t m = ActiveM;
  LevelSizes.assign(1, 1);
  RowMasks.assign(1, 0);
  for (int32_t l = 1; l <= ActiveR; ++l) {
    LevelSizes.push_back(static_cast<int32_t>(Binomial(m, l)));
    std::vector<int32_t> a(static_cast<size_t>(l), m);
    a[0] = 0;
    for (int32_t c = 0; c < LevelSizes.back(); ++c) {
      NextCombination(a, m);
      uint32_t mask = 0;
      for (const int32_t v : a) mask |= uint32_t{1} << (m - v);
      RowMasks.push_back(mask);
    }
  }
}

void TRMCode::BuildGeneratorRows() {
  const int32_t n = CodeLength;
  const int32_t m = ActiveM;
  GeneratorRows.reserve(static_cast<size_t>(InfoLength));
  for (int32_t i = 0; i < InfoLength; ++i) GeneratorRows.push_back(std::make_unique<TWord>(n));
  for (int32_t x = 0; x < n; ++x) GeneratorRows[0]->SetBit(x, true);
  // Vj is 0 in the even blocks of n / 2^j positions and 1 in the odd ones.
  for (int32_t j = 1; j <= m; ++j) {
    const int32_t h = n >> j;
    for (int32_t x = 0; x < n; ++x)
      if ((x / h) % 2 == 1) GeneratorRows[j]->SetBit(x, true);
  }
  // Products: bitwise AND of the rows of their variables.
  for (int32_t i = m + 1; i < InfoLength; ++i) {
    TWord& row = *GeneratorRows[i];
    for (int32_t w = 0; w < row.WordCount(); ++w) row.Data()[w] = GeneratorRows[0]->Data()[w];
    for (int32_t v = 1; v <= m; ++v)
      if (RowMasks[i] & (uint32_t{1} << (m - v)))
        for (int32_t w = 0; w < row.WordCount(); ++w) row.Data()[w] &= GeneratorRows[v]->Data()[w];
  }
}

// Check-sum word j of a row with variable set S covers the positions where each variable c_h
// outside S takes the value 1 - (bit h of j); so every position lies in exactly one of them.
void TRMCode::BuildCheckSums() {
  const int32_t n = CodeLength;
  const int32_t m = ActiveM;
  CheckSums.resize(static_cast<size_t>(InfoLength));
  for (int32_t i = 1; i < InfoLength; ++i) {
    std::vector<int32_t> others;
    for (int32_t v = 1; v <= m; ++v)
      if (!(RowMasks[i] & (uint32_t{1} << (m - v)))) others.push_back(v);
    auto& sums = CheckSums[static_cast<size_t>(i)];
    const int32_t count = int32_t{1} << others.size();
    sums.reserve(static_cast<size_t>(count));
    for (int32_t j = 0; j < count; ++j) sums.push_back(std::make_unique<TWord>(n));
    for (int32_t x = 0; x < n; ++x) {
      int32_t j = 0;
      for (size_t h = 0; h < others.size(); ++h)
        if (((x >> (m - others[h])) & 1) == 0) j |= int32_t{1} << h;
      sums[static_cast<size_t>(j)]->Data()[x / 32] |= uint32_t{1} << (x % 32);
    }
  }
}

void TRMCode::PackTables() {
  const auto words = static_cast<size_t>(GeneratorRows[0]->WordCount());
  RowWords.resize(GeneratorRows.size() * words);
  for (size_t i = 0; i < GeneratorRows.size(); ++i)
    std::copy_n(GeneratorRows[i]->Data(), words, RowWords.begin() + static_cast<std::ptrdiff_t>(i * words));
  SumStart.assign(CheckSums.size() + 1, 0);
  for (size_t i = 0; i < CheckSums.size(); ++i) SumStart[i + 1] = SumStart[i] + CheckSums[i].size() * words;
  SumWords.resize(SumStart.back());
  for (size_t i = 0; i < CheckSums.size(); ++i)
    for (size_t j = 0; j < CheckSums[i].size(); ++j)
      std::copy_n(CheckSums[i][j]->Data(), words, SumWords.begin() + static_cast<std::ptrdiff_t>(SumStart[i] + j * words));
  if (CodeLength > 32) return;
  auto positions = [](uint32_t mask, std::vector<uint8_t>& list) {
    for (; mask != 0; mask &= mask - 1) list.push_back(static_cast<uint8_t>(std::countr_zero(mask)));
  };
  SlicedSums.assign(1, 0);
  SlicedRows.assign(1, 0);
  for (size_t i = 0; i < GeneratorRows.size(); ++i) {
    for (size_t j = 0; j < CheckSums[i].size(); ++j) positions(CheckSums[i][j]->Data()[0], SumPositions);
    positions(GeneratorRows[i]->Data()[0], RowPositions);
    SlicedSums.push_back(SumPositions.size());
    SlicedRows.push_back(RowPositions.size());
  }
}

// --- Coding -------------------------------------------------------------------------------

// The information word is read bit by bit up to k and the code word is written whole, so a
// short information word fails as its first missing bit is read, and a code word of another
// length is refused before anything is written.
void TRMCode::Encode(const TWord& information, TWord& codeWord) {
  if (codeWord.BitCount() != CodeLength) throw EWord(SWordSizeMismatch);
  if (information.BitCount() < InfoLength)
    throw EBits(Format(SBitIndexOutOfRange, information.BitCount()));
  if (HasTables())
    EncodeByTables(information, codeWord);
  else
    EncodeByTransform(information, codeWord);
}

void TRMCode::EncodeByTables(const TWord& information, TWord& codeWord) {
  codeWord.Clear();
  uint32_t* __restrict c = codeWord.Data();
  const int32_t words = codeWord.WordCount();
  const uint32_t* u = information.Data();
  for (int32_t w = 0; w * 32 < InfoLength; ++w) {
    uint32_t bits = u[w];
    if (InfoLength - w * 32 < 32) bits &= (uint32_t{1} << (InfoLength - w * 32)) - 1;
    while (bits != 0) {
      const uint32_t* __restrict row = RowWords.data() + static_cast<size_t>(w * 32 + std::countr_zero(bits)) * static_cast<size_t>(words);
      for (int32_t j = 0; j < words; ++j) c[j] ^= row[j];
      bits &= bits - 1;
    }
  }
}

void TRMCode::EncodeByTransform(const TWord& information, TWord& codeWord) {
  codeWord.Clear();
  uint32_t* c = codeWord.Data();
  const uint32_t* u = information.Data();
  for (int32_t i = 0; i < InfoLength; ++i)
    if ((u[i / 32] >> (i % 32)) & 1) c[RowMasks[static_cast<size_t>(i)] / 32] |= uint32_t{1} << (RowMasks[static_cast<size_t>(i)] % 32);
  SubsetSumTransform(c, codeWord.WordCount(), ActiveM);
}

void TRMCode::Decode(const TWord& received, TWord& information) {
  // The inner product of the first vote refuses a word of another length before any
  // information bit is written; the first bit written is bit k - 1.
  if (received.BitCount() != CodeLength) throw EWord(SWordSizeMismatch);
  if (information.BitCount() < InfoLength) throw EBits(Format(SBitIndexOutOfRange, InfoLength - 1));
  Scratch->Assign(received);
  if (HasTables())
    DecodeByTables(information);
  else
    DecodeByFolds(information);
  // Level 0: the constant is 1 when at least half of the remaining positions are 1.
  PutBit(information.Data(), 0, 2 * Scratch->Weight() >= CodeLength);
}

void TRMCode::DecodeByTables(TWord& information) {
  uint32_t* __restrict s = Scratch->Data();
  uint32_t* u = information.Data();
  const auto words = static_cast<size_t>(Scratch->WordCount());
  int32_t i = InfoLength - 1;
  for (int32_t l = ActiveR; l >= 1; --l) {
    const int32_t top = i;
    const int32_t sums = int32_t{1} << (ActiveM - l);
    for (int32_t q = 0; q < LevelSizes[static_cast<size_t>(l)]; ++q, --i) {
      const uint32_t* __restrict cs = SumWords.data() + SumStart[static_cast<size_t>(i)];
      // ones = the check sums equal to 1, each an inner product with the word.
      int32_t ones = 0;
      if (words == 1) {
        const uint32_t s0 = s[0];
        for (int32_t j = 0; j < sums; ++j) ones += std::popcount(cs[j] & s0) & 1;
      } else {
        for (int32_t j = 0; j < sums; ++j, cs += words) {
          uint32_t parity = 0;
          for (size_t w = 0; w < words; ++w) parity ^= cs[w] & s[w];
          ones += std::popcount(parity) & 1;
        }
      }
      // At least as many ones as zeros: a tie goes to 1.
      PutBit(u, i, 2 * ones >= sums);
    }
    // The level's rows leave the word only after the whole level has voted.
    for (int32_t j = top; j > i; --j)
      if ((u[j / 32] >> (j % 32)) & 1) {
        const uint32_t* __restrict row = RowWords.data() + static_cast<size_t>(j) * words;
        for (size_t w = 0; w < words; ++w) s[w] ^= row[w];
      }
  }
}

namespace {
// Transposes 64 words of 32 bits into 32 slices of 64 lanes: on entry a[k] holds word k in its
// low half and word k + 32 in its high half (k < 32); on exit bit j of a[x] is bit x of word j.
// Applied again to 32 slices it gives the words back in the same layout. Each stage swaps one
// bit of the row number with the same bit of the column number, so the stages may run in any
// order; the swap of bit 5 is the packing of two words into one element.
void Transpose32x64(uint64_t* a) {
  uint64_t mask = 0x0000FFFF0000FFFFull;
  for (int j = 16; j != 0; j >>= 1, mask ^= mask << j)
    for (int k = 0; k < 32; k = ((k | j) + 1) & ~j) {
      const uint64_t t = ((a[k] >> j) ^ a[k | j]) & mask;
      a[k] ^= t << j;
      a[k | j] ^= t;
    }
}

// A counter per lane, in binary across its slices: AddPair counts the lanes of a and of b with
// one carry-save step.
class TSlicedCounter {
public:
  explicit TSlicedCounter(int bits) : FBits(bits) {}
  void AddPair(uint64_t a, uint64_t b) {
    const uint64_t u = FCount[0] ^ a;
    const uint64_t carry = (FCount[0] & a) | (u & b);
    FCount[0] = u ^ b;
    Carry(1, carry);
  }
  // Lanes whose count is at least 2^h, for a total of at most 2^(h+1) − 1.
  uint64_t AtLeastPowerOfTwo(int h) const {
    uint64_t any = 0;
    for (int b = h; b < FBits; ++b) any |= FCount[b];
    return any;
  }

private:
  void Carry(int from, uint64_t v) {
    for (int b = from; b < FBits; ++b) {
      const uint64_t carry = FCount[b] & v;
      FCount[b] ^= v;
      v = carry;
    }
  }
  int FBits;
  uint64_t FCount[16] = {};  // counts up to 2^16 - 1: m <= 15
};
}  // namespace

void TRMCode::DecodeRun(const uint32_t* received, uint32_t* information, int32_t count) {
  if (HasTables() && CodeLength <= 32)
    DecodeRunByTables(received, information, count);
  else if (!HasTables() && CodeLength >= 32 && ActiveM <= SlicedFoldsMaxM)
    DecodeRunByFolds(received, information, count);
  else
    TCode::DecodeRun(received, information, count);
}

void TRMCode::DecodeRunByTables(const uint32_t* received, uint32_t* information, int32_t count) const {
  const int32_t n = CodeLength, k = InfoLength;
  const int64_t inWords = (int64_t{count} * n + 31) / 32, outWords = (int64_t{count} * k + 31) / 32;
  // Words are read and written in order, through 64-bit registers.
  int64_t in = 0, out = 0;
  uint64_t inBits = 0, outBits = 0;
  int inCount = 0, outCount = 0;
  auto next = [&] {
    if (inCount < n) {
      inBits |= (in < inWords ? uint64_t{received[in]} : 0) << inCount;
      ++in;
      inCount += 32;
    }
    const auto word = static_cast<uint32_t>(inBits & ((uint64_t{1} << n) - 1));
    inBits >>= n;
    inCount -= n;
    return word;
  };
  auto put = [&](uint32_t word) {
    outBits |= uint64_t{word} << outCount;
    outCount += k;
    if (outCount >= 32) {
      information[out++] = static_cast<uint32_t>(outBits);
      outBits >>= 32;
      outCount -= 32;
    }
  };
  uint64_t slices[64], bits[64];
  for (int32_t first = 0; first < count; first += 64) {
    const int32_t lanes = std::min(64, count - first);
    uint32_t words[64];
    for (int32_t j = 0; j < 64; ++j) words[j] = j < lanes ? next() : 0;
    for (int32_t j = 0; j < 32; ++j) slices[j] = words[j] | uint64_t{words[j + 32]} << 32;
    Transpose32x64(slices);
    DecodeSlices(slices, bits);
    Transpose32x64(bits);
    for (int32_t j = 0; j < lanes; ++j) put(static_cast<uint32_t>(j < 32 ? bits[j] : bits[j - 32] >> 32));
  }
  if (out < outWords) information[out++] = static_cast<uint32_t>(outBits);
}

// The votes of Decode on 64 words at once; bits[i] gets information bit i of every lane (the
// rest of the 64 entries zero). Ties go to 1, as there.
void TRMCode::DecodeSlices(uint64_t* slices, uint64_t* bits) const {
  const int32_t m = ActiveM, n = CodeLength;
  std::fill_n(bits, 64, uint64_t{0});
  int32_t i = InfoLength - 1;
  for (int32_t l = ActiveR; l >= 1; --l) {
    const int32_t top = i;
    const int h = m - l;  // 2^h check sums per row, h >= 1
    for (int32_t q = 0; q < LevelSizes[static_cast<size_t>(l)]; ++q, --i) {
      TSlicedCounter ones(h + 1);
      const uint8_t* p = SumPositions.data() + SlicedSums[static_cast<size_t>(i)];
      const int32_t size = 1 << l;
      auto parity = [&] {
        uint64_t sum = 0;
        for (int32_t x = 0; x < size; ++x) sum ^= slices[p[x]];
        p += size;
        return sum;
      };
      // 2^h >= 2 check sums, taken two at a time.
      for (int32_t j = 0; j < (1 << h); j += 2) {
        const uint64_t a = parity();
        ones.AddPair(a, parity());
      }
      // Ones at least half of the 2^h check sums.
      bits[i] = ones.AtLeastPowerOfTwo(h - 1);
    }
    for (int32_t j = top; j > i; --j) {
      const uint64_t u = bits[j];
      if (u == 0) continue;
      for (size_t x = SlicedRows[static_cast<size_t>(j)]; x < SlicedRows[static_cast<size_t>(j) + 1]; ++x)
        slices[RowPositions[x]] ^= u;
    }
  }
  // Level 0: at least half of the n positions are 1.
  TSlicedCounter weight(m + 1);
  for (int32_t x = 0; x < n; x += 2) weight.AddPair(slices[x], slices[x + 1]);
  bits[0] = weight.AtLeastPowerOfTwo(m - 1);
}

// Words of n >= 32 bits: the slices are transposed 32 positions at a time, the votes are the
// folds of DecodeByFolds on slices, and the level's rows leave the word through the sliced
// subset-sum transform of their coefficients.
void TRMCode::DecodeRunByFolds(const uint32_t* received, uint32_t* information, int32_t count) const {
  const int32_t m = ActiveM, n = CodeLength, k = InfoLength;
  const int32_t chunks = n / 32, infoChunks = (k + 31) / 32;
  std::fill_n(information, (int64_t{count} * k + 31) / 32, 0u);
  std::vector<uint64_t> slices(static_cast<size_t>(n)), levelSum(static_cast<size_t>(n));
  std::vector<uint64_t> bits(static_cast<size_t>(32 * infoChunks));
  std::vector<std::vector<uint64_t>> folds(static_cast<size_t>(ActiveR) + 1);
  for (int32_t d = 1; d <= ActiveR; ++d) folds[static_cast<size_t>(d)].resize(static_cast<size_t>(n >> d));
  std::vector<uint32_t> word(static_cast<size_t>(infoChunks));
  for (int32_t first = 0; first < count; first += 64) {
    const int32_t lanes = std::min(64, count - first);
    auto chunk = [&](int32_t lane, int32_t c) -> uint64_t {
      return lane < lanes ? received[int64_t{first + lane} * chunks + c] : 0;
    };
    for (int32_t c = 0; c < chunks; ++c) {
      uint64_t* s = slices.data() + 32 * c;
      for (int32_t j = 0; j < 32; ++j) s[j] = chunk(j, c) | chunk(j + 32, c) << 32;
      Transpose32x64(s);
    }
    int32_t levelStart = k;
    for (int32_t l = ActiveR; l >= 1; --l) {
      levelStart -= LevelSizes[static_cast<size_t>(l)];
      int32_t row = levelStart;
      folds[0].swap(slices);  // depth 0 of the folds is the word itself
      VoteSlicedFolds(l, 0, 1, n, row, bits.data(), folds);
      folds[0].swap(slices);
      std::fill(levelSum.begin(), levelSum.end(), uint64_t{0});
      for (int32_t j = levelStart; j < row; ++j) levelSum[RowMasks[static_cast<size_t>(j)]] = bits[static_cast<size_t>(j)];
      uint64_t* __restrict sum = levelSum.data();
      for (int32_t half = 1; half < n; half *= 2)
        for (int32_t hi = 0; hi < n; hi += 2 * half)
          for (int32_t lo = 0; lo < half; ++lo) sum[hi + half + lo] ^= sum[hi + lo];
      for (int32_t x = 0; x < n; ++x) slices[static_cast<size_t>(x)] ^= sum[x];
    }
    TSlicedCounter weight(m + 1);
    for (int32_t x = 0; x < n; x += 2) weight.AddPair(slices[static_cast<size_t>(x)], slices[static_cast<size_t>(x) + 1]);
    bits[0] = weight.AtLeastPowerOfTwo(m - 1);
    for (int32_t c = 0; c < infoChunks; ++c) Transpose32x64(bits.data() + 32 * c);
    for (int32_t j = 0; j < lanes; ++j) {
      for (int32_t c = 0; c < infoChunks; ++c) {
        const uint64_t both = bits[static_cast<size_t>(32 * c + j % 32)];
        word[static_cast<size_t>(c)] = static_cast<uint32_t>(j < 32 ? both : both >> 32);
      }
      PutBits(word.data(), k, information, int64_t{first + j} * k);
    }
    std::fill(bits.begin(), bits.end(), uint64_t{0});
  }
}

// The folds of VoteFolds on slices: folding along the variables in increasing order removes
// ever lower position bits, so bit b of the position stays bit b of the index until it is folded.
void TRMCode::VoteSlicedFolds(int level, int depth, int firstVar, int32_t size, int32_t& row, uint64_t* bits,
                              std::vector<std::vector<uint64_t>>& folds) const {
  const int32_t m = ActiveM;
  const uint64_t* __restrict src = folds[static_cast<size_t>(depth)].data();
  uint64_t* __restrict dst = folds[static_cast<size_t>(depth) + 1].data();
  for (int v = firstVar; v <= m - (level - depth - 1); ++v) {
    const int32_t half = int32_t{1} << (m - v);
    for (int32_t hi = 0; hi < size; hi += 2 * half)
      for (int32_t lo = 0; lo < half; ++lo) dst[hi / 2 + lo] = src[hi + lo] ^ src[hi + half + lo];
    if (depth + 1 == level) {
      // Ones at least half of the 2^(m-l) check sums: a tie goes to 1.
      const int h = m - level;
      TSlicedCounter ones(h + 1);
      for (int32_t x = 0; x < size / 2; x += 2) ones.AddPair(dst[x], dst[x + 1]);
      bits[row++] = ones.AtLeastPowerOfTwo(h - 1);
    } else {
      VoteSlicedFolds(level, depth + 1, v + 1, size / 2, row, bits, folds);
    }
  }
}

// The check sums of the row with variable set S are the XORs of the word over the 2^l
// positions of each subcube spanned by S; folding the word along the variables of S, highest
// position bit first, leaves one parity per subcube. Rows share the folds of their common
// leading variables, so a level costs about n·(3/2)^m bit operations in place of
// n·C(m,l)·2^(m-l). Rows of a level come out in lexicographic order, as their indices run.
void TRMCode::DecodeByFolds(TWord& information) {
  const int32_t m = ActiveM;
  const int32_t words = Scratch->WordCount();
  const uint32_t allPositions = CodeLength >= 32 ? ~uint32_t{0} : (uint32_t{1} << CodeLength) - 1;
  int32_t levelStart = InfoLength;
  for (int32_t l = ActiveR; l >= 1; --l) {
    levelStart -= LevelSizes[static_cast<size_t>(l)];
    int32_t row = levelStart;
    VoteFolds(l, 0, 1, words, allPositions, row, information);
    std::fill(LevelSum.begin(), LevelSum.end(), 0u);
    const uint32_t* u = information.Data();
    for (int32_t j = levelStart; j < row; ++j)
      if ((u[j / 32] >> (j % 32)) & 1) {
        const uint32_t mask = RowMasks[static_cast<size_t>(j)];
        LevelSum[mask / 32] |= uint32_t{1} << (mask % 32);
      }
    SubsetSumTransform(LevelSum.data(), words, m);
    uint32_t* s = Scratch->Data();
    for (int32_t w = 0; w < words; ++w) s[w] ^= LevelSum[static_cast<size_t>(w)];
  }
}

// Folds the array of the given depth along each variable that may come next in a set of
// `level` variables and recurses; at full depth the parities at the positions in lowMask (of
// every remaining word) are the row's check sums.
void TRMCode::VoteFolds(int level, int depth, int firstVar, int words, uint32_t lowMask, int32_t& row,
                       TWord& information) {
  const int32_t m = ActiveM;
  const uint32_t* src = depth == 0 ? Scratch->Data() : FoldBuffers[static_cast<size_t>(depth)].data();
  uint32_t* dst = FoldBuffers[static_cast<size_t>(depth) + 1].data();
  for (int v = firstVar; v <= m - (level - depth - 1); ++v) {
    const int b = m - v;
    int outWords = words;
    uint32_t outMask = lowMask;
    if (b >= 5) {
      const int half = 1 << (b - 5);
      outWords = words / 2;
      for (int hi = 0; hi < words; hi += 2 * half)
        for (int lo = 0; lo < half; ++lo) dst[hi / 2 + lo] = src[hi + lo] ^ src[hi + half + lo];
    } else {
      const int shift = 1 << b;
      for (int w = 0; w < words; ++w) dst[w] = src[w] ^ (src[w] >> shift);
      outMask &= BitZeroMask[b];
    }
    if (depth + 1 == level) {
      const int ones = CountOnes(dst, outWords, outMask);
      // Ones at least as many as zeros among the 2^(m-l) check sums: a tie goes to 1.
      PutBit(information.Data(), row, 2 * ones >= (1 << (m - level)));
      ++row;
    } else {
      VoteFolds(level, depth + 1, v + 1, outWords, outMask, row, information);
    }
  }
}

// Coding works only in the code's own tables and scratch words.
std::unique_ptr<TCode> TRMCode::CreateParallelCopy() {
  auto copy = std::make_unique<TRMCode>(nullptr);
  copy->SetTableBudget(TableBudget);
  copy->SetM(ActiveM);
  copy->SetR(ActiveR);
  return copy;
}

void InitializeRM() { RegisterCode(&TRMCode::Class()); }
void FinalizeRM() { UnregisterCode(&TRMCode::Class()); }
