// The tables of RM(r, m) and encoding. Codes within the table budget keep every generator row
// and check-sum word; the others keep only the row masks and encode by the subset-sum
// transform. Runs of codes within RMByteTableBudget are encoded a byte of information at a time.
#include "codes/RM.h"

#include <algorithm>
#include <bit>
#include <new>

#include "codes/MathUtils.h"
#include "codes/RMKernels.h"

namespace {
// Overhead of one materialised word besides its storage: the object and two heap blocks.
constexpr int64_t WordObjectBytes = 64;

// Generator rows of level l: the products of l of the m variables.
int32_t LevelRows(int32_t m, int32_t l) {
  return static_cast<int32_t>(Binomial(static_cast<uint32_t>(m), static_cast<uint32_t>(l)));
}
}  // namespace

int64_t TRMCode::TableBytes(int32_t m, int32_t r) {
  int64_t words = 0;
  for (int32_t l = 0; l <= r; ++l) {
    const int64_t rows = LevelRows(m, l);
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
  for (int32_t i = 0; i <= r; ++i) InfoLength += LevelRows(m, i);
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
    LevelSizes.push_back(LevelRows(m, l));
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
  for (size_t j = 1; j <= static_cast<size_t>(m); ++j) {
    const int32_t h = n >> j;
    for (int32_t x = 0; x < n; ++x)
      if ((x / h) % 2 == 1) GeneratorRows[j]->SetBit(x, true);
  }
  // Products: bitwise AND of the rows of their variables.
  for (size_t i = static_cast<size_t>(m) + 1; i < GeneratorRows.size(); ++i) {
    TWord& row = *GeneratorRows[i];
    for (int32_t w = 0; w < row.WordCount(); ++w) row.Data()[w] = GeneratorRows[0]->Data()[w];
    for (int32_t v = 1; v <= m; ++v)
      if (RowMasks[i] & (uint32_t{1} << (m - v)))
        for (int32_t w = 0; w < row.WordCount(); ++w) row.Data()[w] &= GeneratorRows[static_cast<size_t>(v)]->Data()[w];
  }
}

// Check-sum word j of a row with variable set S covers the positions where each variable c_h
// outside S takes the value 1 - (bit h of j); so every position lies in exactly one of them.
void TRMCode::BuildCheckSums() {
  const int32_t n = CodeLength;
  const int32_t m = ActiveM;
  CheckSums.resize(static_cast<size_t>(InfoLength));
  for (size_t i = 1; i < CheckSums.size(); ++i) {
    std::vector<int32_t> others;
    for (int32_t v = 1; v <= m; ++v)
      if (!(RowMasks[i] & (uint32_t{1} << (m - v)))) others.push_back(v);
    auto& sums = CheckSums[i];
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
  PlaceMonomials(u, 0, InfoLength, RowMasks.data(), c, static_cast<size_t>(codeWord.WordCount()));
  SubsetSumTransform(c, static_cast<size_t>(codeWord.WordCount()), ActiveM);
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
  const auto words = static_cast<size_t>((n + 31) / 32);
  const int64_t size = (int64_t{count} * k + 31) / 32;
  // The bits past k of a word's last byte are the next word's: their rows are empty.
  auto entry = [&](int32_t byte, uint64_t chunk) {
    return ByteRows.data() + (static_cast<size_t>(byte) * 256 + (chunk & 0xFF)) * words;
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
        for (size_t w = 0; w < words; ++w) out[w] ^= row[w];
      }
    }
  }
}
