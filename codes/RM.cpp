#include "codes/RM.h"

#include "coding/DecodeTrace.h"
#include "coding/Registry.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

#include "codes/MathUtils.h"

#define RM_INLINE inline __attribute__((always_inline))
#define RM_INLINE_LAMBDA __attribute__((always_inline))
// Versions for x86-64 processors with newer instructions, chosen when the program runs.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define RM_X86_VERSIONS 1
#else
#define RM_X86_VERSIONS 0
#endif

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

// A word is beyond correction when a vote was tied; otherwise corrected when bits were flipped.
void CountWord(TDecodeStats& stats, bool tied, int64_t flipped) {
  if (tied) {
    ++stats.BeyondWords;
  } else if (flipped != 0) {
    ++stats.CorrectedWords;
    stats.CorrectedBits += flipped;
  }
}

// The check sums of a row equal to 1, each an inner product of a check-sum word with the word s;
// Listing also writes each sum into listed.
template <bool Listing>
int32_t CheckSumOnes(const uint32_t* __restrict cs, const uint32_t* __restrict s, size_t words, int32_t sums,
                     uint8_t* listed) {
  int32_t ones = 0;
  if (words == 1) {
    const uint32_t s0 = s[0];
    for (int32_t j = 0; j < sums; ++j) {
      const int sum = std::popcount(cs[j] & s0) & 1;
      ones += sum;
      if constexpr (Listing) listed[j] = static_cast<uint8_t>(sum);
    }
  } else {
    for (int32_t j = 0; j < sums; ++j, cs += words) {
      uint32_t parity = 0;
      for (size_t w = 0; w < words; ++w) parity ^= cs[w] & s[w];
      ones += std::popcount(parity) & 1;
      if constexpr (Listing) listed[j] = static_cast<uint8_t>(std::popcount(parity) & 1);
    }
  }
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
  return Format(TranslateText(CodeTextContext, SRMDescription).c_str(), GetCodeLength(), GetInfoLength(), t, ActiveM, ActiveR);
}

int TRMCode::GetInfoLength() { return InfoLength; }
int TRMCode::GetCodeLength() { return CodeLength; }
std::string TRMCode::GetFullName() {
  return Format(TranslateText(CodeTextContext, SRMFullName).c_str(), ActiveR, ActiveM);
}
std::string TRMCode::GetName() { return TranslateText(CodeTextContext, SRMName); }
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
    BuildByteRows();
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
  ByteRows.clear();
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

void TRMCode::BuildByteRows() {
  const int64_t bytes = (InfoLength + 7) / 8;
  const int64_t words = (CodeLength + 31) / 32;
  if (bytes * 256 * words * 4 > RMByteTableBudget) return;
  ByteRows.assign(static_cast<size_t>(bytes * 256 * words), 0);
  TWord unit(InfoLength), row(CodeLength);
  for (int32_t i = 0; i < InfoLength; ++i) {
    unit.Clear();
    unit.SetBit(i, true);
    Encode(unit, row);
    // Each entry with bit i % 8 set takes row i: bits above k stay without rows.
    uint32_t* table = ByteRows.data() + i / 8 * 256 * words;
    for (int32_t v = 0; v < 256; ++v)
      if ((v >> (i % 8)) & 1)
        for (int64_t w = 0; w < words; ++w) table[v * words + w] ^= row.Data()[w];
  }
}

namespace {
// At least 32 bits of a packed run from bit `at` on (at < 32·size): the low ones of the result.
inline uint64_t RunBits(const uint32_t* run, int64_t size, int64_t at) {
  const int64_t i = at / 32;
  const uint64_t high = i + 1 < size ? run[i + 1] : 0;
  return (high << 32 | run[i]) >> (at % 32);
}
}  // namespace

void TRMCode::EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count) {
  if (ByteRows.empty()) {
    TCode::EncodeRun(information, codeWords, count);
    return;
  }
  const int32_t k = InfoLength, n = CodeLength;
  const int32_t bytes = (k + 7) / 8;
  const int32_t words = (n + 31) / 32;
  const int64_t size = (int64_t{count} * k + 31) / 32;
  // The bits past k of a word's last byte are the next word's: their rows are empty.
  auto entry = [&](int32_t byte, uint64_t chunk) {
    return ByteRows.data() + (int64_t{byte} * 256 + (chunk & 0xFF)) * words;
  };
  uint32_t* out = codeWords;
  if (n <= 32) {
    // k <= n: one chunk holds a whole information word. Code words shorter than 32 bits are
    // gathered into whole output words.
    uint64_t pending = 0;
    int32_t pendingBits = 0;
    for (int32_t j = 0; j < count; ++j) {
      uint64_t chunk = RunBits(information, size, int64_t{j} * k);
      uint32_t word = 0;
      for (int32_t c = 0; c < bytes; ++c, chunk >>= 8) word ^= *entry(c, chunk);
      pending |= uint64_t{word} << pendingBits;
      pendingBits += n;
      if (pendingBits >= 32) {
        *out++ = static_cast<uint32_t>(pending);
        pending >>= 32;
        pendingBits -= 32;
      }
    }
    if (pendingBits > 0) *out = static_cast<uint32_t>(pending);
    return;
  }
  // Longer code words fill whole storage words, n being a power of two.
  for (int32_t j = 0; j < count; ++j, out += words) {
    std::fill_n(out, words, 0u);
    for (int32_t b = 0; b < bytes; b += 4) {
      uint64_t chunk = RunBits(information, size, int64_t{j} * k + 8 * b);
      for (int32_t c = b; c < std::min(bytes, b + 4); ++c, chunk >>= 8) {
        const uint32_t* __restrict row = entry(c, chunk);
        for (int32_t w = 0; w < words; ++w) out[w] ^= row[w];
      }
    }
  }
}

void TRMCode::Decode(const TWord& received, TWord& information) {
  // The inner product of the first vote refuses a word of another length before any
  // information bit is written; the first bit written is bit k - 1.
  if (received.BitCount() != CodeLength) throw EWord(SWordSizeMismatch);
  if (information.BitCount() < InfoLength) throw EBits(Format(SBitIndexOutOfRange, InfoLength - 1));
  Scratch->Assign(received);
  if (DecodeObserver != nullptr) DecodeObserver->Received(received);
  const bool tied = HasTables() ? DecodeByTables(information) : DecodeByFolds(information);
  // Level 0: the constant is 1 when at least half of the remaining positions are 1. What then
  // remains of the word, the received word minus the decoded code word, is the error pattern.
  const int32_t weight = Scratch->Weight();
  const bool one = 2 * weight >= CodeLength;
  PutBit(information.Data(), 0, one);
  CountWord(DecodeStats, tied || 2 * weight == CodeLength, one ? CodeLength - weight : weight);
  if (DecodeObserver != nullptr) {
    DecodeObserver->ConstantVote(weight, CodeLength, one);
    DecodeObserver->Decoded(nullptr, information,
                            tied || 2 * weight == CodeLength ? BeyondCorrection : one ? CodeLength - weight : weight);
  }
}

bool TRMCode::DecodeByTables(TWord& information) {
  bool tied = false;
  uint32_t* __restrict s = Scratch->Data();
  uint32_t* u = information.Data();
  const auto words = static_cast<size_t>(Scratch->WordCount());
  int32_t i = InfoLength - 1;
  for (int32_t l = ActiveR; l >= 1; --l) {
    const int32_t top = i;
    const int32_t sums = int32_t{1} << (ActiveM - l);
    for (int32_t q = 0; q < LevelSizes[static_cast<size_t>(l)]; ++q, --i) {
      const uint32_t* __restrict cs = SumWords.data() + SumStart[static_cast<size_t>(i)];
      // Each check sum for an observer that lists them; empty (and never allocated) otherwise.
      std::vector<uint8_t> listed;
      if (DecodeObserver != nullptr && DecodeObserver->WantsCheckSums(sums)) listed.resize(static_cast<size_t>(sums));
      const int32_t ones = listed.empty() ? CheckSumOnes<false>(cs, s, words, sums, nullptr)
                                          : CheckSumOnes<true>(cs, s, words, sums, listed.data());
      // At least as many ones as zeros: a tie goes to 1.
      PutBit(u, i, 2 * ones >= sums);
      tied |= 2 * ones == sums;
      if (DecodeObserver != nullptr) DecodeObserver->Vote(l, i, listed, sums, ones, 2 * ones >= sums);
    }
    // The level's rows leave the word only after the whole level has voted.
    for (int32_t j = top; j > i; --j)
      if ((u[j / 32] >> (j % 32)) & 1) {
        const uint32_t* __restrict row = RowWords.data() + static_cast<size_t>(j) * words;
        for (size_t w = 0; w < words; ++w) s[w] ^= row[w];
      }
    if (DecodeObserver != nullptr) DecodeObserver->LevelDone(l, *Scratch);
  }
  return tied;
}

namespace {
// Transposes 64 words of 32 bits into 32 slices of 64 lanes: on entry a[k] holds word k in its
// low half and word k + 32 in its high half (k < 32); on exit bit j of a[x] is bit x of word j.
// Applied again to 32 slices it gives the words back in the same layout. Each stage swaps one
// bit of the row number with the same bit of the column number, so the stages may run in any
// order; the swap of bit 5 is the packing of two words into one element.
RM_INLINE void Transpose32x64(uint64_t* a) {
  uint64_t mask = 0x0000FFFF0000FFFFull;
  for (int j = 16; j != 0; j >>= 1, mask ^= mask << j)
    for (int k = 0; k < 32; k = ((k | j) + 1) & ~j) {
      const uint64_t t = ((a[k] >> j) ^ a[k | j]) & mask;
      a[k] ^= t << j;
      a[k | j] ^= t;
    }
}

// The sliced decoders hold bit x of 64·G words in one slice of type L: G groups of 64 lanes,
// a 64-bit word or a vector of them (element g is group g). Wider slices serve more words with
// each operation.
// The widest are used only inside the functions built for processors that have them, all
// inlined there, so no value of them crosses a call: GCC's note on their calling convention
// does not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
typedef uint64_t TLanes2 __attribute__((vector_size(16)));
typedef uint64_t TLanes4 __attribute__((vector_size(32)));

template <class L>
constexpr int Groups = static_cast<int>(sizeof(L) / 8);

template <class L>
RM_INLINE uint64_t GroupOf(const L& v, int g) {
  if constexpr (Groups<L> == 1)
    return v;
  else
    return v[g];
}

template <class L>
RM_INLINE void SetGroup(L& v, int g, uint64_t x) {
  if constexpr (Groups<L> == 1)
    v = x;
  else
    v[g] = x;
}

template <class L>
RM_INLINE bool AnyLane(const L& v) {
  uint64_t any = 0;
  for (int g = 0; g < Groups<L>; ++g) any |= GroupOf(v, g);
  return any != 0;
}

// A counter per lane, in binary across its slices: AddPair counts the lanes of a and of b with
// one carry-save step.
template <class L>
class TSlicedCounter {
public:
  explicit RM_INLINE TSlicedCounter(int bits) : FBits(bits) {}
  RM_INLINE void AddPair(L a, L b) {
    const L u = FCount[0] ^ a;
    const L carry = (FCount[0] & a) | (u & b);
    FCount[0] = u ^ b;
    L v = carry;
    for (int c = 1; c < FBits; ++c) {
      const L next = FCount[c] & v;
      FCount[c] ^= v;
      v = next;
    }
  }
  // Lanes whose count is at least 2^h, for a total of at most 2^(h+1) − 1.
  RM_INLINE L AtLeastPowerOfTwo(int h) const {
    L any = L{};
    for (int b = h; b < FBits; ++b) any |= FCount[b];
    return any;
  }
  // Lanes whose count is exactly 2^h.
  RM_INLINE L EqualsPowerOfTwo(int h) const {
    L other = L{};
    for (int b = 0; b < FBits; ++b)
      if (b != h) other |= FCount[b];
    return FCount[h] & ~other;
  }
  // Bit b of every lane's count.
  RM_INLINE L Bit(int b) const { return FCount[b]; }

private:
  int FBits;
  L FCount[16] = {};  // counts up to 2^16 - 1: m <= 15
};

// The counts of the words of a sliced decode, `present` of them from lane 0 on: `weight` counts
// each lane's word after the votes above level 0, `one` is the constant decided, `ties` the
// lanes with a tied vote above it.
template <class L>
RM_INLINE void CountLanes(const TSlicedCounter<L>& weight, int m, L one, L ties, int32_t present,
                          TDecodeStats& stats) {
  const L tiedHalf = weight.EqualsPowerOfTwo(m - 1);
  for (int g = 0; g < Groups<L>; ++g) {
    const int32_t inGroup = std::clamp(present - 64 * g, 0, 64);
    const uint64_t lanes = inGroup == 64 ? ~uint64_t{0} : (uint64_t{1} << inGroup) - 1;
    const uint64_t tied = (GroupOf(ties, g) | GroupOf(tiedHalf, g)) & lanes;
    stats.BeyondWords += std::popcount(tied);
    // The errors are the word's ones under a constant 0, its zeros under a 1.
    const uint64_t zeros = lanes & ~tied & ~GroupOf(one, g), ones = lanes & ~tied & GroupOf(one, g);
    uint64_t any = 0;
    int64_t bits = std::popcount(ones) * (int64_t{1} << m);
    for (int b = 0; b <= m; ++b) {
      const uint64_t c = GroupOf(weight.Bit(b), g);
      any |= c;
      bits += (int64_t{std::popcount(c & zeros)} - std::popcount(c & ones)) << b;
    }
    stats.CorrectedWords += std::popcount((zeros & any) | (ones & ~GroupOf(weight.Bit(m), g)));
    stats.CorrectedBits += bits;
  }
}
}  // namespace

void TRMCode::DecodeRun(const uint32_t* received, uint32_t* information, int32_t count) {
  if (HasTables() && CodeLength <= 32)
    DecodeRunSliced(true, received, information, count, DecodeStats);
  else if (!HasTables() && CodeLength >= 32 && ActiveM <= SlicedFoldsMaxM)
    DecodeRunSliced(false, received, information, count, DecodeStats);
  else
    DecodeRunByWordFolds(received, information, count, DecodeStats);
}

namespace {
// Positions of a 64-bit storage word whose position bit b is 0, for b = 0 … 5.
constexpr uint64_t BitZeroMask64[6] = {0x5555555555555555ull, 0x3333333333333333ull, 0x0F0F0F0F0F0F0F0Full,
                                       0x00FF00FF00FF00FFull, 0x0000FFFF0000FFFFull, 0x00000000FFFFFFFFull};

// The parities of the pairs of positions of x that differ in bit B, packed in order into the
// low 32 bits: by the processor's bit-gather instruction where the caller runs only on processors
// that have it (Bmi2), else by halving shifts.
template <int B, bool Bmi2>
RM_INLINE uint64_t FoldInWord(uint64_t x) {
  x ^= x >> (1 << B);
#if RM_X86_VERSIONS
  if constexpr (Bmi2) {
    uint64_t packed;
    asm("pextq %2, %1, %0" : "=r"(packed) : "r"(x), "r"(BitZeroMask64[B]));
    return packed;
  }
#endif
  x &= BitZeroMask64[B];
  for (int s = B; s < 5; ++s) x = (x | x >> (1 << s)) & BitZeroMask64[s + 1];
  return x;
}

// Calls f.template operator()<V>() for the V < N that equals `value`: a number known when the
// program runs made one the compiler knows, so the loops it selects have fixed sizes and strides.
template <int N, class F>
RM_INLINE void WithConstant(int value, F&& f) {
  [&]<int... V>(std::integer_sequence<int, V...>) RM_INLINE_LAMBDA {
    (void)((value == V && (f.template operator()<V>(), true)) || ...);
  }(std::make_integer_sequence<int, N>{});
}

// 64-bit words of a value table of 2^P bits; tables of fewer bits sit low in one word.
template <int P>
constexpr size_t TableWords = P >= 6 ? size_t{1} << (P - 6) : 1;

// Folds a value table of 2^P bits (packed, zero above them) along position bit B < P: the
// 2^(P-1) parities of the pairs of positions that differ in bit B, the position bits above B
// moving down by one.
template <int P, int B, bool Bmi2>
RM_INLINE void FoldTable(const uint64_t* __restrict src, uint64_t* __restrict dst) {
  constexpr size_t Words = TableWords<P>;
  if constexpr (B >= 6) {
    constexpr size_t Half = size_t{1} << (B - 6);
    for (size_t hi = 0; hi < Words; hi += 2 * Half)
      for (size_t lo = 0; lo < Half; ++lo) dst[hi / 2 + lo] = src[hi + lo] ^ src[hi + Half + lo];
  } else if constexpr (P <= 6) {
    dst[0] = FoldInWord<B, Bmi2>(src[0]);
  } else {
    for (size_t j = 0; j < Words / 2; ++j)
      dst[j] = FoldInWord<B, Bmi2>(src[2 * j]) | FoldInWord<B, Bmi2>(src[2 * j + 1]) << 32;
  }
}

// Tables of up to this many 64-bit words count their pairs in straight code.
constexpr size_t SmallTableWords = 16;

// Ones among the parities of FoldTable, without writing them.
template <int P, int B>
RM_INLINE int FoldedOnes(const uint64_t* __restrict src) {
  constexpr size_t Words = TableWords<P>;
  uint64_t ones = 0;
  if constexpr (B >= 6 && B < 9 && Words <= SmallTableWords) {
    // Every word against its partner, so each pair counts twice: with the size fixed this
    // becomes straight code, measured quicker than the loop over pairs for these short strides.
    constexpr size_t Half = size_t{1} << (B - 6);
    for (size_t i = 0; i < Words; ++i) ones += std::popcount(src[i] ^ src[i ^ Half]);
    ones /= 2;
  } else if constexpr (B >= 6 && B < 9) {
    // Every word against the one Half on, kept where that is its partner: contiguous loads.
    constexpr size_t Half = size_t{1} << (B - 6);
    for (size_t i = 0; i + Half < Words; ++i) ones += (i & Half) == 0 ? std::popcount(src[i] ^ src[i + Half]) : 0;
  } else if constexpr (B >= 6) {
    constexpr size_t Half = size_t{1} << (B - 6);
    for (size_t hi = 0; hi < Words; hi += 2 * Half)
      for (size_t lo = 0; lo < Half; ++lo) ones += std::popcount(src[hi + lo] ^ src[hi + Half + lo]);
  } else {
    for (size_t w = 0; w < Words; ++w) ones += std::popcount((src[w] ^ src[w] >> (1 << B)) & BitZeroMask64[B]);
  }
  return static_cast<int>(ones);
}

// What DecodeWordByFolds works with: the code's shape and buffers of the right sizes.
struct TWordFolds {
  int M, R;
  const int32_t* LevelSizes;
  const uint32_t* RowMasks;
  int32_t InfoLength;
  // Fold depth d (d = 1 … r) at Folds + Offset[d], 2^(m-d) bits.
  uint64_t* Folds;
  const size_t* Offset;
  // n bits each: the decided coefficients at the positions of their monomials, all levels and
  // the level's.
  uint64_t* Coefficients;
  uint64_t* LevelSum;
};

// Decode on one word. The rows of a level are visited in lexicographic order of their sets of
// position bits, lowest bit first, so that consecutive rows share the folds of their common
// lowest bits: the folds within a 64-bit word, which cost most, then come early, on few shared
// tables, and a bit's place at fold depth d is its place in the word minus d.
// `word` (n bits) is left holding the error pattern; `info` gets bits 1 … k - 1 and a 0 for
// bit 0, the caller's (level 0).
// True when a vote was tied.
template <bool Bmi2>
RM_INLINE bool DecodeWordByFolds(const TWordFolds& f, uint64_t* __restrict word, uint32_t* info) {
  const int m = f.M;
  const size_t words = m >= 6 ? size_t{1} << (m - 6) : 1;
  bool tied = false;
  uint64_t* __restrict coefficients = f.Coefficients;
  uint64_t* __restrict sum = f.LevelSum;
  std::fill_n(coefficients, words, uint64_t{0});
  // a[0 … l-1] are the row's position bits, prefix[d] the mask of a[0 … d-1].
  int a[RMMaxM + 1];
  uint32_t prefix[RMMaxM + 1];
  prefix[0] = 0;
  for (int l = f.R; l >= 1; --l) {
    const int sums = 1 << (m - l);
    std::fill_n(sum, words, uint64_t{0});
    bool any = false;
    for (int d = 0; d < l; ++d) a[d] = d, prefix[d + 1] = prefix[d] | uint32_t{1} << d;
    // The folds from depth `from` to l - 1 are to be made; the last one is only counted.
    int from = 0;
    for (;;) {
      for (int d = from; d < l - 1; ++d) {
        const uint64_t* src = d == 0 ? word : f.Folds + f.Offset[d];
        uint64_t* dst = f.Folds + f.Offset[d + 1];
        WithConstant<RMMaxM + 1>(m - d, [&]<int P>() RM_INLINE_LAMBDA {
          WithConstant<P>(a[d] - d, [&]<int B>() RM_INLINE_LAMBDA { FoldTable<P, B, Bmi2>(src, dst); });
        });
      }
      // The rows that differ from this one in their last bit alone share all its folds: that
      // bit takes the places from the one after a[l - 2] on, P - 1 at most.
      const uint64_t* last = l == 1 ? word : f.Folds + f.Offset[l - 1];
      const int firstBit = l == 1 ? 0 : a[l - 2] - (l - 2);
      auto vote = [&](int ones, int b) RM_INLINE_LAMBDA {
        // Ones at least as many as zeros among the check sums: a tie goes to 1. Half the votes
        // go each way, so no branch.
        const bool one = 2 * ones >= sums;
        const uint32_t mask = prefix[l - 1] | uint32_t{1} << (b + l - 1);
        sum[mask / 64] |= uint64_t{one} << (mask % 64);
        any |= one;
        tied |= 2 * ones == sums;
      };
      WithConstant<RMMaxM + 1>(m - l + 1, [&]<int P>() RM_INLINE_LAMBDA {
        [&]<int... B>(std::integer_sequence<int, B...>) RM_INLINE_LAMBDA {
          ((B >= firstBit ? vote(FoldedOnes<P, B>(last), B) : void()), ...);
        }(std::make_integer_sequence<int, P>{});
      });
      int i = l - 2;
      while (i >= 0 && a[i] == m - l + i) --i;
      if (i < 0) break;
      ++a[i];
      for (int d = i + 1; d < l; ++d) a[d] = a[d - 1] + 1;
      for (int d = i; d < l - 1; ++d) prefix[d + 1] = prefix[d] | uint32_t{1} << a[d];
      from = i;
    }
    if (!any) continue;
    // The level's rows leave the word: the subset-sum transform of their coefficients.
    for (size_t w = 0; w < words; ++w) coefficients[w] |= sum[w];
    for (int b = 0; b < m && b < 6; ++b)
      for (size_t w = 0; w < words; ++w) sum[w] ^= (sum[w] & BitZeroMask64[b]) << (1 << b);
    for (int b = 6; b < m; ++b) {
      const size_t half = size_t{1} << (b - 6);
      for (size_t hi = 0; hi < words; hi += 2 * half)
        for (size_t lo = 0; lo < half; ++lo) sum[hi + half + lo] ^= sum[hi + lo];
    }
    for (size_t w = 0; w < words; ++w) word[w] ^= sum[w];
  }
  const int32_t k = f.InfoLength;
  const uint32_t* rowMasks = f.RowMasks;
  for (int32_t w = 0; w * 32 < k; ++w) {
    uint32_t bits = 0;
    for (int32_t j = std::max(w * 32, 1); j < std::min(w * 32 + 32, k); ++j) {
      const uint32_t mask = rowMasks[j];
      bits |= static_cast<uint32_t>((coefficients[mask / 64] >> (mask % 64)) & 1) << (j % 32);
    }
    info[w] = bits;
  }
  return tied;
}

// The word decoder in versions for what the processor offers, chosen for each run: the newer
// vector, bit-count and bit-gather instructions, the bit count alone, or none.
bool DecodeWordPortable(const TWordFolds& f, uint64_t* word, uint32_t* info) {
  return DecodeWordByFolds<false>(f, word, info);
}
#if RM_X86_VERSIONS
__attribute__((target("popcnt"))) bool DecodeWordPopcnt(const TWordFolds& f, uint64_t* word, uint32_t* info) {
  return DecodeWordByFolds<false>(f, word, info);
}
__attribute__((target("avx2,bmi2,popcnt"))) bool DecodeWordHaswell(const TWordFolds& f, uint64_t* word, uint32_t* info) {
  return DecodeWordByFolds<true>(f, word, info);
}
// Here the folds within a word pack their bits by shifts, which run on eight words at once,
// in place of the bit gather, which takes one.
__attribute__((target("avx512f,avx512vl,avx512bw,avx512vpopcntdq,avx2,bmi2,popcnt"))) bool DecodeWordAvx512(
    const TWordFolds& f, uint64_t* word, uint32_t* info) {
  return DecodeWordByFolds<false>(f, word, info);
}
#endif

using TDecodeWord = bool (*)(const TWordFolds&, uint64_t*, uint32_t*);

TDecodeWord ChooseWordDecoder() {
#if RM_X86_VERSIONS
  __builtin_cpu_init();
  if (RMInstructions >= 3 && __builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2"))
    return DecodeWordAvx512;
  if (RMInstructions >= 2 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
      __builtin_cpu_supports("popcnt"))
    return DecodeWordHaswell;
  if (RMInstructions >= 1 && __builtin_cpu_supports("popcnt")) return DecodeWordPopcnt;
#endif
  return DecodeWordPortable;
}
}  // namespace

int RMInstructions = 3;

// One word at a time, in 64-bit words and with tables that shrink at every fold.
void TRMCode::DecodeRunByWordFolds(const uint32_t* received, uint32_t* information, int32_t count,
                                   TDecodeStats& stats) const {
  const int32_t m = ActiveM, n = CodeLength, k = InfoLength;
  const size_t words = m >= 6 ? size_t{1} << (m - 6) : 1;
  std::vector<size_t> offset(static_cast<size_t>(ActiveR) + 2, 0);
  for (int d = 1; d <= ActiveR; ++d)
    offset[static_cast<size_t>(d) + 1] = offset[static_cast<size_t>(d)] + (m - d >= 6 ? size_t{1} << (m - d - 6) : 1);
  std::vector<uint64_t> folds(offset.back()), coefficients(words), levelSum(words), word(words);
  std::vector<uint32_t> half(2 * words), info(static_cast<size_t>((k + 31) / 32));
  const TWordFolds f{m,           ActiveR,       LevelSizes.data(),   RowMasks.data(), k,
                     folds.data(), offset.data(), coefficients.data(), levelSum.data()};
  std::fill_n(information, (int64_t{count} * k + 31) / 32, 0u);
  const TDecodeWord decodeWord = ChooseWordDecoder();
  for (int32_t j = 0; j < count; ++j) {
    GetBits(received, int64_t{j} * n, half.data(), n);
    for (size_t w = 0; w < words; ++w) word[w] = half[2 * w] | uint64_t{n > 32 ? half[2 * w + 1] : 0} << 32;
    const bool tied = decodeWord(f, word.data(), info.data());
    int32_t weight = 0;
    for (const uint64_t w : word) weight += std::popcount(w);
    const bool one = 2 * weight >= n;
    if (one) info[0] |= 1;
    CountWord(stats, tied || 2 * weight == n, one ? n - weight : weight);
    PutBits(info.data(), k, information, int64_t{j} * k);
  }
}

namespace {
// What the sliced decoders work with: the code's shape, and for codes with tables of n <= 32
// the positions of each check sum and each row, one after another (row i's check sums from
// SumPositions[SlicedSums[i]] on, its positions from RowPositions[SlicedRows[i]] on).
struct TSlicedShape {
  int M, R, N, K;
  const int32_t* LevelSizes;
  const uint32_t* RowMasks;
  const uint8_t* SumPositions;
  const size_t* SlicedSums;
  const uint8_t* RowPositions;
  const size_t* SlicedRows;
};

// The votes of Decode on the slices of one pass; bits[i] gets information bit i of every lane
// (the rest of the 64 entries zero). Ties go to 1, as there.
template <class L>
RM_INLINE void DecodeSlices(const TSlicedShape& s, L* slices, L* bits, int32_t present, TDecodeStats& stats) {
  const int32_t m = s.M, n = s.N;
  for (int i = 0; i < 64; ++i) bits[i] = L{};
  L ties = L{};
  int32_t i = s.K - 1;
  for (int32_t l = s.R; l >= 1; --l) {
    const int32_t top = i;
    const int h = m - l;  // 2^h check sums per row, h >= 1
    for (int32_t q = 0; q < s.LevelSizes[l]; ++q, --i) {
      TSlicedCounter<L> ones(h + 1);
      const uint8_t* p = s.SumPositions + s.SlicedSums[i];
      const int32_t size = 1 << l;
      // 2^h >= 2 check sums, taken two at a time.
      for (int32_t j = 0; j < (1 << h); j += 2, p += 2 * size) {
        L a = L{}, b = L{};
        for (int32_t x = 0; x < size; ++x) a ^= slices[p[x]], b ^= slices[p[size + x]];
        ones.AddPair(a, b);
      }
      // Ones at least half of the 2^h check sums.
      bits[i] = ones.AtLeastPowerOfTwo(h - 1);
      ties |= ones.EqualsPowerOfTwo(h - 1);
    }
    for (int32_t j = top; j > i; --j) {
      const L u = bits[j];
      if (!AnyLane(u)) continue;
      for (size_t x = s.SlicedRows[j]; x < s.SlicedRows[j + 1]; ++x) slices[s.RowPositions[x]] ^= u;
    }
  }
  // Level 0: at least half of the n positions are 1.
  TSlicedCounter<L> weight(m + 1);
  for (int32_t x = 0; x < n; x += 2) weight.AddPair(slices[x], slices[x + 1]);
  bits[0] = weight.AtLeastPowerOfTwo(m - 1);
  CountLanes(weight, m, bits[0], ties, present, stats);
}

// Codes of n <= 32 with tables: 64·G words a pass, read and written in order through 64-bit
// registers.
template <class L>
RM_INLINE void DecodeRunByTablesT(const TSlicedShape& s, const uint32_t* received, uint32_t* information,
                                  int32_t count, TDecodeStats& stats) {
  const int32_t n = s.N, k = s.K;
  const int64_t inWords = (int64_t{count} * n + 31) / 32, outWords = (int64_t{count} * k + 31) / 32;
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
  L slices[64], bits[64];
  uint64_t group[64];
  for (int32_t first = 0; first < count; first += 64 * Groups<L>) {
    const int32_t present = std::min(64 * Groups<L>, count - first);
    for (int g = 0; g < Groups<L>; ++g) {
      const int32_t lanes = std::clamp(present - 64 * g, 0, 64);
      uint32_t words[64];
      for (int32_t j = 0; j < 64; ++j) words[j] = j < lanes ? next() : 0;
      for (int32_t j = 0; j < 32; ++j) group[j] = words[j] | uint64_t{words[j + 32]} << 32;
      Transpose32x64(group);
      for (int32_t x = 0; x < 32; ++x) SetGroup(slices[x], g, group[x]);
    }
    DecodeSlices(s, slices, bits, present, stats);
    for (int g = 0; g < Groups<L>; ++g) {
      const int32_t lanes = std::clamp(present - 64 * g, 0, 64);
      for (int32_t x = 0; x < 32; ++x) group[x] = GroupOf(bits[x], g);
      Transpose32x64(group);
      for (int32_t j = 0; j < lanes; ++j) put(static_cast<uint32_t>(j < 32 ? group[j] : group[j - 32] >> 32));
    }
  }
  if (out < outWords) information[out++] = static_cast<uint32_t>(outBits);
}

// Words of n >= 32 bits, 64·G a pass: the slices are transposed 32 positions at a time, the
// votes are the folds of DecodeByFolds on slices, and the level's rows leave the word through
// the sliced subset-sum transform of their coefficients. Folding along the variables in
// increasing order removes ever lower position bits, so bit b of the position stays bit b of
// the index until it is folded; a level's rows are visited in lexicographic order of their
// variables, each new row folding again only from the first variable that changed.
template <class L>
RM_INLINE void DecodeRunByFoldsT(const TSlicedShape& s, const uint32_t* received, uint32_t* information,
                                 int32_t count, TDecodeStats& stats) {
  const int32_t m = s.M, n = s.N, k = s.K;
  const int32_t chunks = n / 32, infoChunks = (k + 31) / 32;
  std::fill_n(information, (int64_t{count} * k + 31) / 32, 0u);
  // Every array of slices in one block of 64-bit words: the word, the fold of each depth
  // 1 … r - 1, the level's sum and the information bits.
  std::vector<size_t> start(static_cast<size_t>(s.R) + 1, 0);
  size_t total = static_cast<size_t>(n);
  for (int d = 1; d < s.R; ++d) start[static_cast<size_t>(d)] = total, total += static_cast<size_t>(n >> d);
  const size_t sumStart = total, bitsStart = total + static_cast<size_t>(n);
  // Vector loads of the widest version want 32-byte alignment.
  std::vector<uint64_t> block((bitsStart + 32 * static_cast<size_t>(infoChunks)) * Groups<L> + 8);
  L* const base = reinterpret_cast<L*>((reinterpret_cast<uintptr_t>(block.data()) + 63) & ~uintptr_t{63});
  L* const slices = base;
  L* const levelSum = base + sumStart;
  L* const bits = base + bitsStart;
  std::vector<uint32_t> word(static_cast<size_t>(infoChunks));
  uint64_t group[32];
  int a[RMMaxM + 1];
  for (int32_t first = 0; first < count; first += 64 * Groups<L>) {
    const int32_t present = std::min(64 * Groups<L>, count - first);
    for (int g = 0; g < Groups<L>; ++g) {
      const int32_t firstLane = first + 64 * g, lanes = std::clamp(present - 64 * g, 0, 64);
      auto chunk = [&](int32_t lane, int32_t c) -> uint64_t {
        return lane < lanes ? received[int64_t{firstLane + lane} * chunks + c] : 0;
      };
      for (int32_t c = 0; c < chunks; ++c) {
        for (int32_t j = 0; j < 32; ++j) group[j] = chunk(j, c) | chunk(j + 32, c) << 32;
        Transpose32x64(group);
        for (int32_t x = 0; x < 32; ++x) SetGroup(slices[32 * c + x], g, group[x]);
      }
    }
    for (int32_t x = 0; x < 32 * infoChunks; ++x) bits[x] = L{};
    L ties = L{};
    int32_t levelStart = k;
    for (int32_t l = s.R; l >= 1; --l) {
      levelStart -= s.LevelSizes[l];
      const int h = m - l;
      // a[0 … l-1] are the row's variables; the folds from depth `from` to l - 1 are to be made,
      // the last one only counted.
      for (int d = 0; d < l; ++d) a[d] = d + 1;
      int from = 0;
      for (int32_t row = levelStart;; ++row) {
        for (int d = from; d < l - 1; ++d) {
          const L* __restrict src = d == 0 ? slices : base + start[static_cast<size_t>(d)];
          L* __restrict dst = base + start[static_cast<size_t>(d) + 1];
          const int32_t size = n >> d, half = int32_t{1} << (m - a[d]);
          for (int32_t hi = 0; hi < size; hi += 2 * half)
            for (int32_t lo = 0; lo < half; ++lo) dst[hi / 2 + lo] = src[hi + lo] ^ src[hi + half + lo];
        }
        const L* __restrict src = l == 1 ? slices : base + start[static_cast<size_t>(l) - 1];
        const int32_t size = n >> (l - 1), half = int32_t{1} << (m - a[l - 1]);
        TSlicedCounter<L> ones(h + 1);
        if (half == 1) {
          for (int32_t x = 0; x < size; x += 4) ones.AddPair(src[x] ^ src[x + 1], src[x + 2] ^ src[x + 3]);
        } else {
          for (int32_t hi = 0; hi < size; hi += 2 * half)
            for (int32_t lo = 0; lo < half; lo += 2)
              ones.AddPair(src[hi + lo] ^ src[hi + half + lo], src[hi + lo + 1] ^ src[hi + half + lo + 1]);
        }
        // Ones at least half of the 2^(m-l) check sums: a tie goes to 1.
        bits[row] = ones.AtLeastPowerOfTwo(h - 1);
        ties |= ones.EqualsPowerOfTwo(h - 1);
        int i = l - 1;
        while (i >= 0 && a[i] == m - (l - 1 - i)) --i;
        if (i < 0) break;
        ++a[i];
        for (int d = i + 1; d < l; ++d) a[d] = a[d - 1] + 1;
        from = i;
      }
      L* __restrict sum = levelSum;
      for (int32_t x = 0; x < n; ++x) sum[x] = L{};
      for (int32_t j = levelStart; j < levelStart + s.LevelSizes[l]; ++j) sum[s.RowMasks[j]] = bits[j];
      for (int32_t half = 1; half < n; half *= 2)
        for (int32_t hi = 0; hi < n; hi += 2 * half)
          for (int32_t lo = 0; lo < half; ++lo) sum[hi + half + lo] ^= sum[hi + lo];
      for (int32_t x = 0; x < n; ++x) slices[x] ^= sum[x];
    }
    TSlicedCounter<L> weight(m + 1);
    for (int32_t x = 0; x < n; x += 2) weight.AddPair(slices[x], slices[x + 1]);
    bits[0] = weight.AtLeastPowerOfTwo(m - 1);
    CountLanes(weight, m, bits[0], ties, present, stats);
    for (int g = 0; g < Groups<L>; ++g) {
      const int32_t firstLane = first + 64 * g, lanes = std::clamp(present - 64 * g, 0, 64);
      if (lanes == 0) break;
      for (int32_t c = 0; c < infoChunks; ++c) {
        for (int32_t x = 0; x < 32; ++x) group[x] = GroupOf(bits[32 * c + x], g);
        Transpose32x64(group);
        for (int32_t x = 0; x < 32; ++x) SetGroup(bits[32 * c + x], g, group[x]);
      }
      for (int32_t j = 0; j < lanes; ++j) {
        for (int32_t c = 0; c < infoChunks; ++c) {
          const uint64_t both = GroupOf(bits[32 * c + j % 32], g);
          word[static_cast<size_t>(c)] = static_cast<uint32_t>(j < 32 ? both : both >> 32);
        }
        PutBits(word.data(), k, information, int64_t{firstLane + j} * k);
      }
    }
  }
}

// The sliced decoders in versions for what the processor offers, chosen when they run: 256
// words a pass in the vector registers of the newer processors, 128 in those every x86-64
// processor has, 64 in 64-bit words elsewhere.
using TSlicedDecoder = void (*)(const TSlicedShape&, const uint32_t*, uint32_t*, int32_t, TDecodeStats&);

template <class L>
void DecodeByTablesOf(const TSlicedShape& s, const uint32_t* in, uint32_t* out, int32_t count, TDecodeStats& stats) {
  DecodeRunByTablesT<L>(s, in, out, count, stats);
}
template <class L>
void DecodeByFoldsOf(const TSlicedShape& s, const uint32_t* in, uint32_t* out, int32_t count, TDecodeStats& stats) {
  DecodeRunByFoldsT<L>(s, in, out, count, stats);
}
#if RM_X86_VERSIONS
__attribute__((target("avx2"))) void DecodeByTablesAvx2(const TSlicedShape& s, const uint32_t* in, uint32_t* out,
                                                        int32_t count, TDecodeStats& stats) {
  DecodeRunByTablesT<TLanes4>(s, in, out, count, stats);
}
__attribute__((target("avx2"))) void DecodeByFoldsAvx2(const TSlicedShape& s, const uint32_t* in, uint32_t* out,
                                                       int32_t count, TDecodeStats& stats) {
  DecodeRunByFoldsT<TLanes4>(s, in, out, count, stats);
}
#endif

// Slices no wider than the run needs.
TSlicedDecoder ChooseSlicedDecoder(bool tables, int32_t count) {
#if RM_X86_VERSIONS
  if (RMInstructions >= 2 && count > 128) {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return tables ? DecodeByTablesAvx2 : DecodeByFoldsAvx2;
  }
#endif
  if (RMInstructions >= 1 && count > 64) return tables ? DecodeByTablesOf<TLanes2> : DecodeByFoldsOf<TLanes2>;
  return tables ? DecodeByTablesOf<uint64_t> : DecodeByFoldsOf<uint64_t>;
}
}  // namespace

void TRMCode::DecodeRunSliced(bool tables, const uint32_t* received, uint32_t* information, int32_t count,
                              TDecodeStats& stats) const {
  const TSlicedShape shape{ActiveM,           ActiveR,         CodeLength,          InfoLength,
                           LevelSizes.data(), RowMasks.data(), SumPositions.data(), SlicedSums.data(),
                           RowPositions.data(), SlicedRows.data()};
  ChooseSlicedDecoder(tables, count)(shape, received, information, count, stats);
}

// The check sums of the row with variable set S are the XORs of the word over the 2^l
// positions of each subcube spanned by S; folding the word along the variables of S, highest
// position bit first, leaves one parity per subcube. Rows share the folds of their common
// leading variables, so a level costs about n·(3/2)^m bit operations in place of
// n·C(m,l)·2^(m-l). Rows of a level come out in lexicographic order, as their indices run.
bool TRMCode::DecodeByFolds(TWord& information) {
  bool tied = false;
  const int32_t m = ActiveM;
  const int32_t words = Scratch->WordCount();
  const uint32_t allPositions = CodeLength >= 32 ? ~uint32_t{0} : (uint32_t{1} << CodeLength) - 1;
  int32_t levelStart = InfoLength;
  for (int32_t l = ActiveR; l >= 1; --l) {
    levelStart -= LevelSizes[static_cast<size_t>(l)];
    int32_t row = levelStart;
    VoteFolds(l, 0, 1, words, allPositions, row, information, tied);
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
    if (DecodeObserver != nullptr) DecodeObserver->LevelDone(l, *Scratch);
  }
  return tied;
}

// Folds the array of the given depth along each variable that may come next in a set of
// `level` variables and recurses; at full depth the parities at the positions in lowMask (of
// every remaining word) are the row's check sums.
void TRMCode::VoteFolds(int level, int depth, int firstVar, int words, uint32_t lowMask, int32_t& row,
                       TWord& information, bool& tied) {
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
      tied |= 2 * ones == (1 << (m - level));
      if (DecodeObserver != nullptr) ReportFoldedVote(level, row, dst, outWords, outMask, ones);
      ++row;
    } else {
      VoteFolds(level, depth + 1, v + 1, outWords, outMask, row, information, tied);
    }
  }
}

// The check sums of a folded vote are the bits of the remaining words at the positions in mask.
void TRMCode::ReportFoldedVote(int level, int32_t row, const uint32_t* sums, int words, uint32_t mask,
                               int ones) const {
  const int32_t count = int32_t{1} << (ActiveM - level);
  std::vector<uint8_t> listed;
  if (DecodeObserver->WantsCheckSums(count))
    for (int w = 0; w < words; ++w)
      for (int b = 0; b < 32; ++b)
        if ((mask >> b) & 1) listed.push_back(static_cast<uint8_t>((sums[w] >> b) & 1));
  DecodeObserver->Vote(level, row, listed, count, ones, 2 * ones >= count);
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
