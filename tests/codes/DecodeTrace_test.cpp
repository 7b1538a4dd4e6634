#include "coding/DecodeTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codes/BCH.h"
#include "codes/BCHEx.h"
#include "codes/Interleaved.h"
#include "codes/RM.h"

#include "FreshCachesTest.h"
#include "TestSupport.h"

namespace {

class DecodeTraceTest : public FreshCachesTest {};

struct TFamily {
  std::string Name;
  std::function<std::unique_ptr<TCode>()> Make;
  int T;
};

std::unique_ptr<TCode> Interleave(int32_t depth, std::unique_ptr<TCode> inner) {
  auto code = std::make_unique<TInterleavedCode>(nullptr);
  code->SetParts(depth, std::move(inner));
  return code;
}

// Every family, RM codes both with tables (m <= 5) and by folds (RM(2, 7)).
std::vector<TFamily> Families() {
  return {{"BCH(15,5)", [] { return std::make_unique<TBCHCode>(nullptr); }, 3},
          {"BCH(4,2)", [] { return MakeBCHExCode(4, 2); }, 2},
          {"BCH(5,3)", [] { return MakeBCHExCode(5, 3); }, 3},
          {"BCH(8,8)", [] { return MakeBCHExCode(8, 8); }, 8},
          {"RM(1,3)", [] { return MakeRMCode(3, 1); }, 1},
          {"RM(2,5)", [] { return MakeRMCode(5, 2); }, 3},
          {"RM(2,7)", [] { return MakeRMCode(7, 2); }, 7},
          {"3 x BCH(4,2)", [] { return Interleave(3, MakeBCHExCode(4, 2)); }, 2},
          {"2 x RM(2,5)", [] { return Interleave(2, MakeRMCode(5, 2)); }, 3}};
}

std::vector<int32_t> OnesOf(const std::vector<uint8_t>& bits) {
  std::vector<int32_t> ones;
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) ones.push_back(static_cast<int32_t>(i));
  return ones;
}

}  // namespace

// The trace ends in the word the code's own Decode gives (its fast form where it has one), with
// the verdict its decode counts give, for words with 0 … t + 2 errors. Where the decoder names
// the errors (BCH roots, RM residual), they are the errors made whenever there were at most t.
TEST_F(DecodeTraceTest, EndsInTheWordAndVerdictOfDecode) {
  std::mt19937 random(27);
  for (const TFamily& family : Families()) {
    SCOPED_TRACE(family.Name);
    const std::unique_ptr<TCode> plain = family.Make(), traced = family.Make();
    const int32_t n = plain->GetCodeLength(), k = plain->GetInfoLength();
    TWord info(k), sent(n), received(n), decoded(k);
    for (int errors = 0; errors <= family.T + 2; ++errors)
      for (int sample = 0; sample < 12; ++sample) {
        SCOPED_TRACE(errors);
        RandomBits(info, random);
        plain->Encode(info, sent);
        received.Assign(sent);
        FlipRandom(received, errors, random);
        plain->DecodeStats = {};
        plain->Decode(received, decoded);

        TDecodeTrace trace;
        traced->DecodeStats.CorrectedWords = 5;
        TraceDecode(*traced, received, trace);
        EXPECT_EQ(traced->DecodeStats.CorrectedWords, 5);
        EXPECT_EQ(traced->DecodeObserver, nullptr);
        ASSERT_TRUE(trace.Finished);
        EXPECT_EQ(trace.ReceivedBits, BitsOf(received));
        EXPECT_EQ(trace.Information, BitsOf(decoded));
        EXPECT_EQ(trace.IsBeyond(), plain->DecodeStats.BeyondWords > 0);
        if (!trace.IsBeyond()) {
          EXPECT_EQ(trace.Outcome, plain->DecodeStats.CorrectedBits);
        }
        if (errors > family.T) continue;
        EXPECT_EQ(trace.Information, BitsOf(info));
        EXPECT_EQ(trace.Outcome, errors);
        std::vector<int32_t> made;
        for (int32_t i = 0; i < n; ++i)
          if (sent.GetBit(i) != received.GetBit(i)) made.push_back(i);
        if (!trace.Corrected.empty()) {
          EXPECT_EQ(trace.Corrected, BitsOf(sent));
        }
        if (trace.FieldDegree > 0) {
          std::vector<int32_t> found;
          for (const TRoot& root : trace.Roots) found.push_back(root.Position);
          std::sort(found.begin(), found.end());
          EXPECT_EQ(found, made);
          EXPECT_EQ(trace.Steps.back().L, errors);
        }
        if (!trace.Residuals.empty()) {
          // What remains after the top levels is the code word of the constant plus the errors.
          std::vector<uint8_t> rest = trace.Residuals.back().Residual;
          if (trace.ConstantBit)
            for (auto& b : rest) b ^= 1;
          EXPECT_EQ(OnesOf(rest), made);
        }
      }
  }
}

// BCH(15, 7): m = 4, t = 2, field x^4 + x + 1, alpha = x, errors at positions 3 and 10 of the
// zero word, so r(x) = x^3 + x^10. By hand (alpha^3 = 1000, alpha^10 = 0111, alpha^0 = 0001):
//   S1 = a^3 + a^10 = 1000 + 0111 = 1111 = a^12;   S2 = S1^2 = a^24 = a^9;
//   S3 = a^9 + a^30 = 1010 + 0001 = 1011 = a^7;     S4 = S2^2 = a^18 = a^3.
// Berlekamp–Massey from sigma = B = 1, L = 0:
//   j = 1: D = S1 = a^12; 2L <= 0: B = D^-1·sigma = a^3, sigma = 1 + a^12 x, L = 1.
//   j = 2: D = 0 (even step);  B = x·B = a^3 x.
//   j = 3: D = S3 + a^12·S2 = a^7 + a^21 = 1011 + 1100 = 0111 = a^10;
//          sigma = 1 + a^12 x + a^10·x·a^3 x = 1 + a^12 x + a^13 x^2; 2L = 2 <= 2: B = a^-10(1 + a^12 x)
//          = a^5 + a^2 x, L = 2.
//   j = 4: D = 0;  B = a^5 x + a^2 x^2.
// sigma = (1 + a^3 x)(1 + a^10 x): roots a^12 = a^-3 and a^5 = a^-10, positions 3 and 10.
TEST_F(DecodeTraceTest, WorkedExampleOfBch15_7) {
  const auto code = MakeBCHExCode(4, 2);
  ASSERT_EQ(code->GetInfoLength(), 7);
  TWord received(15);
  received.SetBit(3, true);
  received.SetBit(10, true);
  TDecodeTrace trace;
  TraceDecode(*code, received, trace);
  EXPECT_EQ(trace.FieldPoly, "10011");

  auto logs = [&](const std::vector<uint32_t>& values) {
    std::vector<int32_t> l;
    for (const uint32_t v : values) l.push_back(trace.LogOf(v));
    return l;
  };
  EXPECT_EQ(logs(trace.Syndromes), (std::vector<int32_t>{12, 9, 7, 3}));
  EXPECT_EQ(trace.Syndromes[0], 0b1111u);
  EXPECT_EQ(trace.Syndromes[2], 0b1011u);

  struct TExpected {
    int32_t Discrepancy;  // log, -1 for zero
    std::vector<int32_t> Sigma, B;
    int32_t L;
  };
  const std::vector<TExpected> steps = {
      {12, {0, 12}, {3}, 1}, {-1, {0, 12}, {-1, 3}, 1}, {10, {0, 12, 13}, {5, 2}, 2}, {-1, {0, 12, 13}, {-1, 5, 2}, 2}};
  ASSERT_EQ(trace.Steps.size(), steps.size());
  for (size_t j = 0; j < steps.size(); ++j) {
    SCOPED_TRACE(j + 1);
    EXPECT_EQ(trace.Steps[j].Step, static_cast<int32_t>(j + 1));
    EXPECT_EQ(trace.LogOf(trace.Steps[j].Discrepancy), steps[j].Discrepancy);
    EXPECT_EQ(logs(trace.Steps[j].Sigma), steps[j].Sigma);
    EXPECT_EQ(logs(trace.Steps[j].B), steps[j].B);
    EXPECT_EQ(trace.Steps[j].L, steps[j].L);
  }
  ASSERT_EQ(trace.Roots.size(), 2u);
  EXPECT_EQ(trace.Roots[0].Exponent, 5);
  EXPECT_EQ(trace.Roots[0].Position, 10);
  EXPECT_EQ(trace.Roots[1].Exponent, 12);
  EXPECT_EQ(trace.Roots[1].Position, 3);
  EXPECT_EQ(trace.LocatorDegree, 2);
  EXPECT_EQ(trace.RootCount, 2);
  EXPECT_EQ(trace.Outcome, 2);
  EXPECT_EQ(OnesOf(trace.Corrected), std::vector<int32_t>{});
}

// The verdict on the locator, for three errors of BCH(15, 7): a degree above t, fewer roots than
// the degree, or a degree-2 locator with two roots, which flips two wrong bits and is not seen.
TEST_F(DecodeTraceTest, VerdictOnTheLocatorBeyondT) {
  struct TCase {
    std::vector<int32_t> Errors;
    int32_t Degree, Roots;
    bool Beyond;
  };
  const auto code = MakeBCHExCode(4, 2);
  for (const TCase& c : std::vector<TCase>{{{0, 5, 10}, 3, 3, true}, {{0, 1, 3}, 2, 0, true}, {{0, 1, 2}, 2, 2, false}}) {
    SCOPED_TRACE(c.Errors[2]);
    TWord received(15);
    for (const int32_t p : c.Errors) received.SetBit(p, true);
    TDecodeTrace trace;
    TraceDecode(*code, received, trace);
    EXPECT_EQ(trace.LocatorDegree, c.Degree);
    EXPECT_EQ(trace.RootCount, c.Roots);
    EXPECT_EQ(trace.IsBeyond(), c.Beyond);
    // a code word at distance 2
    if (!c.Beyond) {
      EXPECT_EQ(OnesOf(trace.Corrected).size(), 5u);
    }
  }
}

// BCH(15, 5): the syndrome is r(x) mod g(x), shared by the received word and its coset leader.
TEST_F(DecodeTraceTest, CosetLeaderOfBch15_5) {
  TBCHCode code(nullptr);
  TWord received(15);
  // Error at position 11 of the zero word: x^11 mod g = x·x^10 = x(x^8 + x^5 + x^4 + x^2 + x + 1)
  // = x^9 + x^6 + x^5 + x^3 + x^2 + x.
  received.SetBit(11, true);
  TDecodeTrace trace;
  TraceDecode(code, received, trace);
  ASSERT_TRUE(trace.HasLeader);
  EXPECT_EQ(trace.SyndromeValue, 0b1001101110u);
  EXPECT_EQ(trace.Leader, 1u << 11);
  EXPECT_EQ(trace.LeaderWeight, 1);
  // Four errors: the leader weighs more than 3, beyond correction.
  for (const int32_t p : {0, 1, 2}) received.SetBit(p, true);
  TDecodeTrace beyond;
  TraceDecode(code, received, beyond);
  EXPECT_GT(beyond.LeaderWeight, 3);
  EXPECT_TRUE(beyond.IsBeyond());
}

// RM(1, 2) decoding 0001 (bit 0 set): both level-1 votes are ties of one check sum each way and
// go to 1; 0001 minus rows 1100 and 1010 leaves 0111 (bits 0, 1, 2), weight 3 of 4: constant 1.
TEST_F(DecodeTraceTest, MajorityVotesOfRm1_2) {
  const auto code = MakeRMCode(2, 1);
  TWord received(4);
  received.SetBit(0, true);
  TDecodeTrace trace;
  TraceDecode(*code, received, trace);
  ASSERT_EQ(trace.Votes.size(), 2u);
  for (const TVote& vote : trace.Votes) {
    EXPECT_EQ(vote.Level, 1);
    EXPECT_EQ(vote.Count, 2);
    EXPECT_EQ(vote.Ones, 1);
    EXPECT_EQ(OnesOf(vote.Sums).size(), 1u);
    EXPECT_TRUE(vote.Bit);
  }
  ASSERT_EQ(trace.Residuals.size(), 1u);
  EXPECT_EQ(OnesOf(trace.Residuals[0].Residual), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(trace.ConstantWeight, 3);
  EXPECT_TRUE(trace.ConstantBit);
  EXPECT_TRUE(trace.IsBeyond());
}

// Long rows are counted, not listed; the counts still add up.
TEST_F(DecodeTraceTest, ManyCheckSumsComeAsCounts) {
  const auto code = MakeRMCode(7, 2);
  TWord received(128);
  received.SetBit(5, true);
  TDecodeTrace trace(0, 16);
  TraceDecode(*code, received, trace);
  for (const TVote& vote : trace.Votes) {
    SCOPED_TRACE(vote.Row);
    EXPECT_EQ(vote.Count, 1 << (7 - vote.Level));
    if (vote.Count > 16) {
      EXPECT_TRUE(vote.Sums.empty());
    } else {
      ASSERT_EQ(vote.Sums.size(), static_cast<size_t>(vote.Count));
      EXPECT_EQ(static_cast<int32_t>(OnesOf(vote.Sums).size()), vote.Ones);
    }
  }
}

// Interleaving: inner word j is bits j, j + D, …; the chosen one carries the inner code's trace.
TEST_F(DecodeTraceTest, InterleavedNamesItsInnerWords) {
  const auto code = Interleave(3, MakeBCHExCode(4, 2));
  TWord received(45);
  for (const int32_t p : {4, 7, 9}) received.SetBit(p, true);  // inner word 1: bits 1 and 2
  TDecodeTrace trace(1);
  TraceDecode(*code, received, trace);
  EXPECT_EQ(trace.Depth, 3);
  EXPECT_EQ(trace.InnerLength, 15);
  ASSERT_EQ(trace.InnerWords.size(), 3u);
  EXPECT_EQ(OnesOf(trace.InnerWords[1].Received), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(OnesOf(trace.InnerWords[0].Received), (std::vector<int32_t>{3}));
  EXPECT_EQ(trace.InnerWords[1].Outcome, 2);
  ASSERT_NE(trace.Inner, nullptr);
  EXPECT_EQ(trace.Inner->ReceivedBits, trace.InnerWords[1].Received);
  EXPECT_EQ(trace.Inner->Information, trace.InnerWords[1].Information);
  EXPECT_EQ(trace.Inner->Roots.size(), 2u);
  EXPECT_EQ(trace.Outcome, 3);
}
