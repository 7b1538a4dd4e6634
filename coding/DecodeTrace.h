// Watching a decoder work. The codes' reference decoders report their steps to an observer when
// one is attached to the code (TCode::DecodeObserver, none by default: the file jobs, which run
// the codes' run paths, never see it). TDecodeTrace is the observer that records the steps of one
// word for the windows and the command-line tool to show.
//
// Field elements travel as their binary values (m <= 15); a trace turns them into powers of
// alpha with the code's own power table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "algebra/GF2MPolynom.h"
#include "coding/BlockCode.h"

// The outcome of one word as the decoders count it: BeyondCorrection when the decoder could see
// more errors than it corrects, otherwise the number of bits it flipped (0: received as sent).
inline constexpr int32_t BeyondCorrection = -1;

class TDecodeObserver {
public:
  virtual ~TDecodeObserver() = default;

  virtual void Received(const TWord& /*word*/) {}

  // Decoding by a table of coset leaders: the syndrome, the leader of its coset and its weight.
  virtual void CosetLeader(uint32_t /*syndrome*/, int32_t /*syndromeBits*/, uint32_t /*leader*/, int32_t /*weight*/) {}

  // Decoding by syndromes, Berlekamp–Massey and a root search over GF(2^m).
  // The field: powers.Items(i) = alpha^i, i = 0 … n.
  virtual void Field(const TGF2ItemTable& /*powers*/, const TBinaryPolynom& /*fieldPoly*/) {}
  // S_i = r(alpha^i), i = 1 … 2t.
  virtual void Syndrome(int32_t /*i*/, const TGF2Item& /*value*/) {}
  // After step j: the discrepancy of the step, sigma(x), L and B(x).
  virtual void LocatorStep(int32_t /*step*/, const TGF2Item& /*discrepancy*/, const TGF2MPolynom& /*sigma*/,
                           int32_t /*L*/, const TGF2MPolynom& /*B*/) {}
  // sigma(alpha^i) = 0: the error position p with alpha^p = alpha^(-i).
  virtual void LocatorRoot(int32_t /*exponent*/, int32_t /*position*/) {}
  virtual void LocatorVerdict(int32_t /*degree*/, int32_t /*roots*/) {}

  // Majority logic: the check sums of one row and the bit they vote for (a tie votes 1).
  virtual void Vote(int32_t /*level*/, int32_t /*row*/, const std::vector<uint8_t>& /*sums*/, int32_t /*count*/,
                    int32_t /*ones*/, bool /*bit*/) {}
  // The word that remains after the rows of a level are taken out of it.
  virtual void LevelDone(int32_t /*level*/, const TWord& /*residual*/) {}
  // Level 0: the weight of what remains decides the constant.
  virtual void ConstantVote(int32_t /*weight*/, int32_t /*length*/, bool /*bit*/) {}
  // Check sums are listed only when the observer wants them; otherwise the votes come as counts.
  virtual bool WantsCheckSums(int32_t /*count*/) const { return false; }

  // Interleaving: depth D and the inner length; inner word j is bits j, j + D, j + 2D, … .
  virtual void Interleaving(int32_t /*depth*/, int32_t /*innerLength*/) {}
  // The observer of inner word j, or none.
  virtual TDecodeObserver* InnerObserver(int32_t /*word*/) { return nullptr; }
  // Inner word j as received and what the inner decoder made of it.
  virtual void InnerDecoded(int32_t /*word*/, const TWord& /*received*/, const TWord& /*information*/,
                            int32_t /*outcome*/) {}

  // The end: the corrected code word where the decoder forms one, the information word and the
  // outcome (BeyondCorrection or the bits flipped).
  virtual void Decoded(const TWord* /*corrected*/, const TWord& /*information*/, int32_t /*outcome*/) {}
};

// The bits of a word, one byte each.
std::vector<uint8_t> BitsOf(const TBits& word);

struct TLocatorStep {
  int32_t Step = 0;
  uint32_t Discrepancy = 0;
  std::vector<uint32_t> Sigma, B;  // coefficients of x^0, x^1, …
  int32_t L = 0;
};

struct TRoot {
  int32_t Exponent = 0;  // sigma(alpha^Exponent) = 0
  int32_t Position = 0;
};

struct TVote {
  int32_t Level = 0, Row = 0;
  std::vector<uint8_t> Sums;  // empty when there were too many to list
  int32_t Count = 0, Ones = 0;
  bool Bit = false;
};

struct TLevelResidual {
  int32_t Level = 0;
  std::vector<uint8_t> Residual;
};

struct TInnerWord {
  std::vector<uint8_t> Received, Information;
  int32_t Outcome = 0;
};

// The recorded steps of one decoded word.
class TDecodeTrace : public TDecodeObserver {
public:
  // innerWord: the inner word of an interleaved code whose own steps are recorded too;
  // maxListedSums: rows with more check sums than this are recorded as counts.
  explicit TDecodeTrace(int32_t innerWord = 0, int32_t maxListedSums = 64);

  void Received(const TWord& word) override;
  void CosetLeader(uint32_t syndrome, int32_t syndromeBits, uint32_t leader, int32_t weight) override;
  void Field(const TGF2ItemTable& powers, const TBinaryPolynom& fieldPoly) override;
  void Syndrome(int32_t i, const TGF2Item& value) override;
  void LocatorStep(int32_t step, const TGF2Item& discrepancy, const TGF2MPolynom& sigma, int32_t L,
                   const TGF2MPolynom& B) override;
  void LocatorRoot(int32_t exponent, int32_t position) override;
  void LocatorVerdict(int32_t degree, int32_t roots) override;
  void Vote(int32_t level, int32_t row, const std::vector<uint8_t>& sums, int32_t count, int32_t ones,
            bool bit) override;
  void LevelDone(int32_t level, const TWord& residual) override;
  void ConstantVote(int32_t weight, int32_t length, bool bit) override;
  bool WantsCheckSums(int32_t count) const override { return count <= MaxListedSums; }
  void Interleaving(int32_t depth, int32_t innerLength) override;
  TDecodeObserver* InnerObserver(int32_t word) override;
  void InnerDecoded(int32_t word, const TWord& received, const TWord& information, int32_t outcome) override;
  void Decoded(const TWord* corrected, const TWord& information, int32_t outcome) override;

  // log_alpha of a field value, -1 for zero (or a value outside the field).
  int32_t LogOf(uint32_t value) const;
  bool IsBeyond() const { return Outcome == BeyondCorrection; }

  std::vector<uint8_t> ReceivedBits;

  bool HasLeader = false;
  uint32_t SyndromeValue = 0, Leader = 0;
  int32_t SyndromeBits = 0, LeaderWeight = 0;

  int32_t FieldDegree = 0;  // m; 0 for codes without a field
  std::string FieldPoly;
  std::vector<uint32_t> Syndromes;  // S_1 … S_2t
  std::vector<TLocatorStep> Steps;
  std::vector<TRoot> Roots;
  int32_t LocatorDegree = 0, RootCount = 0;

  std::vector<TVote> Votes;
  std::vector<TLevelResidual> Residuals;
  bool HasConstant = false;
  int32_t ConstantWeight = 0, ConstantLength = 0;
  bool ConstantBit = false;

  int32_t Depth = 0, InnerLength = 0;
  int32_t InnerIndex = 0;
  std::vector<TInnerWord> InnerWords;
  std::unique_ptr<TDecodeTrace> Inner;

  bool Finished = false;
  std::vector<uint8_t> Corrected;  // empty when the decoder forms no code word
  std::vector<uint8_t> Information;
  int32_t Outcome = 0;

private:
  int32_t MaxListedSums;
  std::vector<int32_t> Logs;
};

// Decodes one word with the code's reference decoder while `trace` records its steps; the
// code's decode counts stay as they were. The result is the trace's Information.
void TraceDecode(TCode& code, const TWord& received, TDecodeTrace& trace);
