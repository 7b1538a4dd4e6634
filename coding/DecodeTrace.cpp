/*
 * Records the steps a decoder reports into plain vectors of bits and field values, and runs one
 * decoding with such a trace attached. Field elements are kept as their binary values; Field
 * builds a log table from the code's power table so that later values can be shown as powers of
 * alpha. For an interleaved code, one chosen inner word gets a nested trace, while every inner
 * word's result goes to InnerWords, sized by Interleaving.
 */
#include "coding/DecodeTrace.h"

#include "platform/ScopeExit.h"

namespace {
// A zero polynomial gives 0 without reading its limbs; otherwise the lowest limb holds the
// element's value.
uint32_t ValueOf(const TBinaryPolynom& p) { return p.IsZero() ? 0 : static_cast<uint32_t>(p.Limbs()[0]); }

// A zero polynomial records no coefficients at all, not a single 0.
std::vector<uint32_t> CoefficientsOf(const TGF2MPolynom& p) {
  std::vector<uint32_t> c;
  if (p.IsZero()) return c;
  for (int32_t i = 0; i <= p.Degree(); ++i) c.push_back(ValueOf(p.Coefficient(i)));
  return c;
}
}  // namespace

std::vector<uint8_t> BitsOf(const TBits& word) {
  std::vector<uint8_t> bits(static_cast<size_t>(word.BitCount()));
  for (int32_t i = 0; i < word.BitCount(); ++i) bits[static_cast<size_t>(i)] = word.GetBit(i) ? 1 : 0;
  return bits;
}

TDecodeTrace::TDecodeTrace(int32_t innerWord, int32_t maxListedSums)
    : InnerIndex(innerWord), MaxListedSums(maxListedSums) {}

void TDecodeTrace::Received(const TWord& word) { ReceivedBits = BitsOf(word); }

void TDecodeTrace::CosetLeader(uint32_t syndrome, int32_t syndromeBits, uint32_t leader, int32_t weight) {
  HasLeader = true;
  SyndromeValue = syndrome;
  SyndromeBits = syndromeBits;
  Leader = leader;
  LeaderWeight = weight;
}

void TDecodeTrace::Field(const TGF2ItemTable& powers, const TBinaryPolynom& fieldPoly) {
  FieldDegree = fieldPoly.Degree();
  FieldPoly = fieldPoly.ToString();
  // One entry per field value, -1 where no power is found; for m = 4 that is 16 entries.
  Logs.assign(size_t{1} << FieldDegree, -1);
  // Downward, so that alpha^0 wins over alpha^n = 1.
  for (int32_t i = powers.Count() - 1; i >= 0; --i) {
    const uint32_t v = ValueOf(powers.Items(i));
    if (v < Logs.size()) Logs[v] = i;
  }
  // Zero has no logarithm, so its entry is set back to -1 even if the power table yields 0.
  if (!Logs.empty()) Logs[0] = -1;
}

int32_t TDecodeTrace::LogOf(uint32_t value) const { return value < Logs.size() ? Logs[value] : -1; }

void TDecodeTrace::Syndrome(int32_t i, const TGF2Item& value) {
  // S_i is numbered from 1 and stored at index i - 1; the vector grows to i entries when needed,
  // for example to 3 when S_3 comes first, the gaps left 0.
  if (Syndromes.size() < static_cast<size_t>(i)) Syndromes.resize(static_cast<size_t>(i));
  Syndromes[static_cast<size_t>(i) - 1] = ValueOf(value);
}

void TDecodeTrace::LocatorStep(int32_t step, const TGF2Item& discrepancy, const TGF2MPolynom& sigma, int32_t L,
                               const TGF2MPolynom& B) {
  Steps.push_back({step, ValueOf(discrepancy), CoefficientsOf(sigma), CoefficientsOf(B), L});
}

void TDecodeTrace::LocatorRoot(int32_t exponent, int32_t position) { Roots.push_back({exponent, position}); }

void TDecodeTrace::LocatorVerdict(int32_t degree, int32_t roots) {
  LocatorDegree = degree;
  RootCount = roots;
}

void TDecodeTrace::Vote(int32_t level, int32_t row, const std::vector<uint8_t>& sums, int32_t count, int32_t ones,
                        bool bit) {
  // Keeps the sums under the same limit that WantsCheckSums uses; larger rows keep only their
  // counts.
  Votes.push_back({level, row, count <= MaxListedSums ? sums : std::vector<uint8_t>{}, count, ones, bit});
}

void TDecodeTrace::LevelDone(int32_t level, const TWord& residual) { Residuals.push_back({level, BitsOf(residual)}); }

void TDecodeTrace::ConstantVote(int32_t weight, int32_t length, bool bit) {
  HasConstant = true;
  ConstantWeight = weight;
  ConstantLength = length;
  ConstantBit = bit;
}

void TDecodeTrace::Interleaving(int32_t depth, int32_t innerLength) {
  Depth = depth;
  InnerLength = innerLength;
  // InnerDecoded drops any word outside 0 … depth - 1, so it records nothing until this has run.
  InnerWords.assign(static_cast<size_t>(depth), {});
}

TDecodeObserver* TDecodeTrace::InnerObserver(int32_t word) {
  if (word != InnerIndex) return nullptr;
  // Each call replaces the nested trace of the chosen word with a fresh one.
  Inner = std::make_unique<TDecodeTrace>(0, MaxListedSums);
  return Inner.get();
}

void TDecodeTrace::InnerDecoded(int32_t word, const TWord& received, const TWord& information, int32_t outcome) {
  if (word < 0 || static_cast<size_t>(word) >= InnerWords.size()) return;
  InnerWords[static_cast<size_t>(word)] = {BitsOf(received), BitsOf(information), outcome};
}

void TDecodeTrace::Decoded(const TWord* corrected, const TWord& information, int32_t outcome) {
  Finished = true;
  Corrected = corrected != nullptr ? BitsOf(*corrected) : std::vector<uint8_t>{};
  Information = BitsOf(information);
  Outcome = outcome;
}

void TraceDecode(TCode& code, const TWord& received, TDecodeTrace& trace) {
  // Saved before the trace is attached: the scope exit restores both the observer and the counts
  // even when Decode throws, so tracing leaves the code's statistics as they were.
  const TDecodeStats before = code.DecodeStats;
  TDecodeObserver* const previous = code.DecodeObserver;
  const TScopeExit restore([&] {
    code.DecodeObserver = previous;
    code.DecodeStats = before;
  });
  code.DecodeObserver = &trace;
  TWord information(code.GetInfoLength());
  code.Decode(received, information);
}
