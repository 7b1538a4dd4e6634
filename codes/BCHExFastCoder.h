// The table-driven coding of BCH(m, t): the same words as TBCHExCode's literal algorithm, with
// machine integers. Encoding takes the remainder by g 64 bits at a time through byte tables (32 when
// the register is long).
// Decoding runs in stages: the remainder of the received word by g; its syndromes by byte tables
// (S(2i) = S(i)^2); Berlekamp–Massey on field values; the roots of the locator in closed form up
// to degree 4 (quadratic by a table, cubic and quartic through affine polynomials), above that by
// a Chien search (several points per machine word) that divides out each root found down to a
// factor of degree 4; codes up to length 255 try every point instead of the cubic and quartic
// forms; last, the flips of the information bits. Codes with n - k <= 16 and k <= 64 read those
// flips from one table indexed by the remainder.
// Runs of words are coded where their bits lie in the packed runs: the register reads each word
// with shifted loads, and the output is written in order, 32 bits at a time.
//
// GF(2^m) is held by the log/antilog tables of TGFTables; elements and logs share one index type.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "algebra/Field.h"
#include "algebra/FieldTables.h"
#include "algebra/GF2Item.h"
#include "coding/BlockCode.h"

// What decoding did to one word, as the decoders count it: 0 nothing (the syndromes were zero),
// BeyondOutcome when the locator has a degree above t or fewer distinct roots in the field than
// its degree (more than t errors, whatever was flipped), otherwise the number of bits flipped.
inline constexpr int32_t BeyondOutcome = -1;
inline int32_t WordOutcome(int32_t locatorDegree, int32_t distinctRoots, int32_t t) {
  return locatorDegree > t || distinctRoots != locatorDegree ? BeyondOutcome : locatorDegree;
}
inline void CountOutcome(TDecodeStats& stats, int32_t outcome) {
  if (outcome == BeyondOutcome) {
    ++stats.BeyondWords;
  } else if (outcome > 0) {
    ++stats.CorrectedWords;
    stats.CorrectedBits += outcome;
  }
}

// Registers of up to this many 64-bit words take 64 bits a step (their eight tables stay small).
inline constexpr int32_t WideStepMaxWords = 4;

class TBCHExFastCoder {
public:
  // powers: alpha^0 … alpha^n of the code's field; generator: g, of degree n - k.
  TBCHExFastCoder(const TGF2ItemTable& powers, const TBinaryPolynom& generator, int32_t m, int32_t t);

  // True when the decoder works: alpha has order n (so f is irreducible) and g vanishes at
  // alpha^1 … alpha^(2t), as for every constructed code.
  bool CanDecode() const { return FastDecode; }
  // True when the decoder reads the information flips from one table indexed by the remainder.
  bool HasDecodeTable() const { return !DecodeTable.empty(); }
  const TGFTables& Field() const { return GF; }

  // information: at least k bits (the bits above k are ignored); codeWord: n bits.
  void Encode(const TWord& information, TWord& codeWord);
  // received: n bits; information: at least k bits. Only when CanDecode(). The word is counted
  // in stats as the literal decoder counts it (WordOutcome).
  void Decode(const TWord& received, TWord& information, TDecodeStats& stats);
  // Runs of count words packed without gaps, as TCode::EncodeRun and DecodeRun take them: each
  // word read where it lies in the input and written straight into the output, whose elements
  // up to the one holding the last bit are written whole (zero above it). The words are those of
  // Encode and Decode one at a time; DecodeRun only when CanDecode(), counting into stats.
  void EncodeRun(const uint32_t* information, uint32_t* codeWords, int32_t count);
  void DecodeRun(const uint32_t* received, uint32_t* information, int32_t count, TDecodeStats& stats);

  // The positions log z of the distinct roots z of z^deg + a[1]·z^(deg-1) + … + a[deg] in the
  // field (1 <= deg <= 4, a[deg] != 0), by the closed forms. Only when CanDecode().
  const std::vector<int32_t>& LowDegreeRoots(const TGFIndex* a, int32_t deg);

  // S_i += sum of alpha^(i·e(b)) over the set bits b of the words, for odd i = 1 … 2t - 1, where
  // e(b) = b + shift lies in 0 … n - 1; exp holds alpha^0 … alpha^(n-1).
  static void AddOddPowerSums(const uint64_t* words, int32_t count, int64_t shift, int32_t n, int32_t t,
                              const uint16_t* exp, TGFIndex* S);

private:
  void BuildShiftTables(const TBinaryPolynom& generator);
  void BuildSplitTables(const std::vector<uint64_t>& low);
  bool GeneratorVanishes(const TBinaryPolynom& generator);
  void BuildHalfTrace();
  void BuildSyndromeTables();
  void FillSyndromeTable(int32_t j, uint64_t* table) const;
  void BuildChienTables();
  void BuildDecodeTable();
  // The outcome of the word whose locator Sigma and roots RootPositions were just found.
  int32_t LocatorOutcome() const;

  // RemainderOf by the faster of the two forms: in two chains when SplitWords > 0 (the low
  // SplitWords words of an information or a received word form the second).
  template <class Words>
  void RemainderOfWord(Words words, int32_t count);
  bool RegisterIsZero() const {
    return std::all_of(Register.begin(), Register.end(), [](uint64_t w) { return w == 0; });
  }
  // Flips the information bits that the decoder corrects for the received word whose remainder
  // is in Register, and counts the word.
  void CorrectFromRegister(uint32_t* information, TDecodeStats& stats);
  // Runs of words of at most 64 bits with a one-word register: the words read one after the
  // other, each remainder one step through the tables. Decoded by the table by remainder, or without it.
  bool ShortWordRuns() const { return N <= 64 && RegWords == 1 && WideSteps; }
  void EncodeShortRun(const uint32_t* information, uint32_t* codeWords, int32_t count) const;
  void DecodeShortRun(const uint32_t* received, uint32_t* information, int32_t count, TDecodeStats& stats) const;
  void DecodeShortRunByRoots(const uint32_t* received, uint32_t* information, int32_t count, TDecodeStats& stats);

  // Decoding stages.
  void CopyInformation(const TWord& received, TWord& information) const;
  // rem := x^r·w(x) mod g for the polynomial w whose coefficients are the bits of the words (word
  // q, words(q), holds x^(32q) … x^(32q+31)); left in Register with its x^(r-1) at bit 63 of the
  // top word. The words come from an aligned array or straight from a packed run.
  template <class Words>
  void RemainderOf(Words words, int32_t wordCount);
  // The same for Lanes words of one length at once, into regs[l], their steps taken in turn
  // (Lanes > 1 for registers of 1 … 3 words).
  template <size_t Lanes, class Words>
  void RemaindersOf(uint64_t* const (&regs)[Lanes], const Words (&words)[Lanes], int32_t wordCount);
  // The same in two chains, for SplitWords > 0 and count >= 2·SplitWords, as every word of the
  // code has (SplitWords is at most half the information words).
  template <class Words>
  void RemainderInTwoChains(Words words, int32_t count);
  // S_i for odd i = 1 … 2t - 1 of the remainder in Register, and S_2i = S_i^2.
  void SyndromesOfRemainder();
  void OddSyndromesByTables();
  void LocatorByTables();
  // Positions of the distinct roots of Sigma in the field, into RootPositions.
  void FindRootPositions();
  // The positions that the literal decoder flips for a word whose remainder is in Register.
  void RootsOfRemainder();
  void FlipInformation(uint32_t* information) const;

  // Roots.
  void SolveQuadratic(TGFIndex b, TGFIndex c);
  int SolveAffine(TGFIndex A, TGFIndex B, TGFIndex C, TGFIndex* solutions) const;
  int QuarticCandidates(const TGFIndex* a, TGFIndex* candidates) const;
  void SolveLowDegree(const TGFIndex* a, int32_t deg);
  void CompleteChienSearch();
  void ChienSearch();
  void SolveRemainingFactor();
  void DivideOut(TGFIndex i);
  void KeepRoots(const TGFIndex* a, int32_t deg, const TGFIndex* candidates, int count);
  int32_t PointPosition(TGFIndex i) const { return i == 0 ? 0 : N - static_cast<int32_t>(i); }
  void LoadChienTerms(const TGFIndex* q, int32_t degree, TGFIndex i0);
  TGFIndex ScanTermsBlock(TGFIndex i0);
  template <class Found>
  bool ScanPackedBlock(TGFIndex q0, TGFIndex i0, TGFIndex words, Found found);
  void EvaluatePacked(TGFIndex q0, TGFIndex words, uint64_t* values);

  // The top bit of every zero lane of v: adding 2^(b-1) - 1 to the low b - 1 bits of a lane
  // carries into its top bit exactly when they are not all zero, and its own top bit is ORed in.
  uint64_t ZeroLanes(uint64_t v) const {
    const uint64_t top = LaneOnes << (LaneBits - 1), low = ~top;
    return ~(((v & low) + low) | v) & top;
  }

  TGFTables GF;
  bool FastDecode = false;
  int32_t ParamM = 0, ParamT = 0;
  int32_t N = 0;            // n
  int32_t InfoLength = 0;   // k
  int32_t ParityBits = 0;   // r = n - k = deg g
  int32_t RegWords = 0;     // 64-bit words of the remainder register
  // 4 × 256 entries of RegWords words, (v·x^(8j)·x^r mod g), or 8 × 256 for steps of 64 bits.
  std::vector<uint64_t> ShiftTables;
  bool WideSteps = false;
  // Remainders of long words with r <= 64: their low SplitWords words form a second chain
  // (0: one chain), and SplitTables multiply the first chain's remainder by x^(32·SplitWords).
  int32_t SplitWords = 0;
  std::vector<uint64_t> SplitTables;
  std::vector<uint64_t> Register;
  std::vector<uint64_t> NextRegister;  // the remainder of the next word of a run, taken with this one's
  // Per byte of the register (from SyndromeFirstByte on) and byte value: its t contributions to
  // S_1, S_3, …, S_(2t-1), four to a word. Empty when larger than the bound; the syndromes are
  // then summed bit by bit.
  std::vector<uint64_t> SyndromeTables;
  int32_t SyndromeFirstByte = 0;
  int32_t SyndromeBytes = 0;
  int32_t SyndromeRowWords = 0;       // words of a row: S_(2u+1) in 16-bit lane u mod 4 of word u div 4
  std::vector<uint64_t> OddSyndromes;
  // DecodeTable[rem]: the information bits that the decoder flips for a word whose register holds
  // rem (n - k <= 16, so n <= 63 and k <= 57), and above them the word's counts; empty otherwise.
  std::vector<uint64_t> DecodeTable;
  std::vector<uint16_t> HalfTrace;  // HalfTrace[c]: a y with y^2 + y = c, or NoRoot
  std::vector<TGFIndex> S;          // S[1 … 2t]
  // Berlekamp–Massey: the locator, the correction polynomial and the next locator.
  std::vector<TGFIndex> Sigma, Correction, NextSigma;
  int32_t SigmaDegree = 0;
  std::vector<TGFIndex> Quotient;    // sigma with the roots found so far divided out
  int32_t QuotientDegree = 0;
  bool TermsStale = true;            // the Chien terms no longer describe Quotient
  std::vector<int32_t> RootPositions;
  std::vector<TGFIndex> ChienTerms;  // exponents of q_l·alpha^(l·i)
  std::vector<TGFIndex> ChienSteps;  // their steps l
  int32_t TermCount = 0;
  // PackedPowers[PackedOffsets[l] + e]: alpha^e, alpha^(e+l), alpha^(e+2l), … (exponents mod n)
  // in the LaneCount lanes of LaneBits bits, for l = 1 … PackedSteps: one term of the Chien search
  // at LaneCount points at once. Empty (PackedSteps = 0) when larger than the bound.
  std::vector<uint64_t> PackedPowers;
  std::vector<size_t> PackedOffsets;  // where the table of step l begins
  int32_t PackedSteps = 0;
  TGFIndex LaneBits = 16;
  TGFIndex LaneCount = 4;
  uint64_t LaneOnes = 0;
  std::vector<uint32_t> InfoScratch;  // the information bits being encoded or corrected
};
