// The Reed–Muller code RM(r, m): code words are the value tables of the Boolean polynomials of
// degree at most r in m variables, n = 2^m, k = C(m,0) + … + C(m,r), d = 2^(m-r). Decoding is
// Reed's majority logic, level by level from the products of r variables down to the constant.
//
// Small codes keep the generator rows and every check-sum word as full n-bit words, so a vote
// is one inner product and a subtraction one XOR. Their size grows like 3^m·2^m/8 bytes, so
// above a memory budget nothing is materialised: encoding is the subset-sum (Möbius)
// transform of the coefficients, and the check sums of a row are the XOR-folds of the word
// over the row's variables, shared between rows with a common prefix of variables. Both
// forms give the same words.
//
// This header is the code's whole interface. Its sources, by concern: RM.cpp the component and
// its parameters, RMTables.cpp the tables and encoding, RMWordDecoders.cpp Decode (the
// reference every faster decoder is tested against) and the 64-bit word decoder of long runs,
// RMRunDecoders.cpp the bit-sliced run decoders; RMKernels.h the stages they all share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "coding/BlockCode.h"
#include "platform/Translation.h"

inline constexpr const char* SRMName = TRANSLATABLE_TEXT("Codes", "Код Рида-Маллера");
inline constexpr const char* SRMFullName = TRANSLATABLE_TEXT("Codes", "Код Рида-Маллера (%d, %d)");
inline constexpr const char* SRMDescription = TRANSLATABLE_TEXT("Codes", "n = %d\r\nk = %d\r\nt = %d\r\nm = %d\r\nr = %d");
inline constexpr const char* SRMInvalidParam = TRANSLATABLE_TEXT("CoreMessages", "Неверное значение параметра %s = %d");

// Largest m accepted: n = 2^m must stay a bit count, and the dialog offers no more.
inline constexpr int32_t RMMaxM = 15;
// Tables larger than this many bytes are not built; words are then coded by transforms. The
// tables pay off only while a word is one storage word: this keeps them for every code with
// m <= 5 (RM(4, 5) takes 17 KB) and for RM(1, 6).
inline constexpr int64_t RMDefaultTableBudget = int64_t{20} << 10;

// Largest size in bytes of the byte tables that encode runs: for each information byte the 256
// sums of its generator rows. It takes every code with n <= 256 and the small r of longer codes.
inline constexpr int64_t RMByteTableBudget = int64_t{256} << 10;

// Largest m whose runs are decoded by sliced folds; above it runs hold a few words only (a run
// is about CodeRunBits long), and the folds of single words, which need no arrays of slices,
// are as quick.
inline constexpr int32_t SlicedFoldsMaxM = 12;

TESSARIN_EXCEPTION(ERMCode, ECode);

class TRMCode : public TCode {
public:
  explicit TRMCode(TComponent* owner);
  ~TRMCode() override;

  static const TCodeClassInfo& Class();
  const TClassInfo& ClassType() const override { return Class(); }

  bool IsConfigurable() override;
  std::string GetDescription() override;
  int GetInfoLength() override;
  int GetCodeLength() override;
  std::string GetFullName() override;
  static std::string GetName();
  bool Configure(TWindowHandle parent) override;
  void Decode(const TWord& received, TWord& information) override;
  void Encode(const TWord& information, TWord& codeWord) override;
  // Runs are decoded 64, 128 or 256 words at once, bit-sliced: slice x holds bit x of every
  // word, so each check sum, vote count and row subtraction serves them all. Codes with tables
  // and n <= 32 take their check sums from the tables, codes without tables up to
  // SlicedFoldsMaxM from folds; the others decode word by word from folds of 64-bit words.
  // Decoded bits and counts are those of Decode.
  void DecodeRun(const uint32_t* received, uint32_t* information, int32_t count) override;
  // Runs of codes within RMByteTableBudget are encoded a byte of information at a time, each byte
  // looking up the sum of its eight rows; the others word by word. The words are those of Encode.
  void EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count) override;
  std::unique_ptr<TCode> CreateParallelCopy() override;

  // A single stored parameter is applied with the active value of the other one.
  void Loaded() override;

  int32_t GetM() const { return ActiveM; }
  int32_t GetR() const { return ActiveR; }
  // The pair protocol: the first value waits, the second checks and applies the pair.
  void SetM(int32_t value);
  void SetR(int32_t value);

  // Bytes the tables of RM(r, m) take, storage and word objects.
  static int64_t TableBytes(int32_t m, int32_t r);
  // Changes the budget; the current pair is rebuilt when its form changes.
  void SetTableBudget(int64_t bytes);
  bool HasTables() const { return !GeneratorRows.empty(); }

  int32_t ActiveR = 0;
  int32_t PendingR = 0;
  int32_t ActiveM = 0;
  int32_t PendingM = 0;
  std::vector<int32_t> LevelSizes;
  std::unique_ptr<TWord> Scratch;
  int32_t InfoLength = 0;
  int32_t CodeLength = 0;
  std::vector<std::unique_ptr<TWord>> GeneratorRows;
  std::vector<std::vector<std::unique_ptr<TWord>>> CheckSums;

private:
  void ApplyParams();
  void Rebuild();
  void FreeTables();
  void BuildRowMasks();
  void BuildGeneratorRows();
  void BuildCheckSums();
  void PackTables();
  void BuildByteRows();
  void CheckWordSizes(const TWord& in, int32_t inBits, const TWord& out, int32_t outBits) const;
  void EncodeByTables(const TWord& information, TWord& codeWord);
  void EncodeByTransform(const TWord& information, TWord& codeWord);
  // The votes of Decode above level 0; true when one of them was tied.
  bool DecodeByTables(TWord& information);
  bool DecodeByFolds(TWord& information);
  // The run paths add their counts to `stats`. The sliced one takes check sums from the tables
  // (tables, n <= 32) or from folds.
  void DecodeRunSliced(bool tables, const uint32_t* received, uint32_t* information, int32_t count,
                       TDecodeStats& stats) const;
  void DecodeRunByWordFolds(const uint32_t* received, uint32_t* information, int32_t count, TDecodeStats& stats) const;
  bool VoteFolds(int level, int depth, int firstVar, int words, uint32_t lowMask, int32_t& row,
                 TWord& information);
  void ReportFoldedVote(int level, int32_t row, const uint32_t* sums, int words, uint32_t mask, int ones) const;

  int64_t TableBudget = RMDefaultTableBudget;
  // Row i is the product of the variables whose position bits are set in RowMasks[i]
  // (variable Vj is bit m - j of the position).
  std::vector<uint32_t> RowMasks;
  // Working storage of the transform form, n bits each: one per fold depth, and the sum of a
  // level's decided rows.
  std::vector<std::vector<uint32_t>> FoldBuffers;
  std::vector<uint32_t> LevelSum;
  // The tables again as one block each, row after row, for the coding loops: RowWords holds
  // generator row i at i·w words, SumWords the check sums of row i from SumStart[i] on
  // (w = storage words of n bits).
  std::vector<uint32_t> RowWords;
  // For EncodeRun: entry v of information byte b, the sum of the rows 8b + i for the bits i of
  // v, at (256·b + v)·w words; empty above RMByteTableBudget.
  std::vector<uint32_t> ByteRows;
  std::vector<uint32_t> SumWords;
  std::vector<size_t> SumStart;
  // For the sliced decoder: the positions of each check sum and of each row, one after another;
  // row i's check sums start at SlicedSums[i], its positions at SlicedRows[i].
  std::vector<uint8_t> SumPositions, RowPositions;
  std::vector<size_t> SlicedSums, SlicedRows;
};

// The newest instructions the run decoders may use, where the processor has them: 3 (the
// default) any, 2 the 256-bit vectors and bit gathers of 2013, 1 128-bit vectors and the bit
// count, 0 plain 64-bit words. The lower levels are there to test
// those versions on processors that have more.
extern int RMInstructions;

// Advances a combination of l variable numbers out of 1 … m to the next one in lexicographic
// order; a new sequence starts from {0, m, …, m}.
void NextCombination(std::vector<int32_t>& a, int32_t m);

void InitializeRM();
void FinalizeRM();
