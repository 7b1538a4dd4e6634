#include "coding/Channel.h"
#include "coding/AnalyticCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <numeric>
#include <set>
#include <vector>

namespace {

int64_t OnesIn(const std::vector<uint8_t>& bytes) {
  int64_t ones = 0;
  for (uint8_t b : bytes) ones += std::popcount(b);
  return ones;
}

// Sends totalBits zero bits through the channel in calls of uneven lengths (so gaps cross call
// boundaries at every bit offset) and returns the flipped positions; checks on the way that each
// call reports the flips it made.
std::vector<int64_t> FlipPositions(TChannel& channel, int64_t totalBits) {
  std::vector<int64_t> positions;
  std::vector<uint8_t> buffer;
  TRandom lengths(7);
  for (int64_t sent = 0; sent < totalBits;) {
    const int64_t bits = std::min<int64_t>(totalBits - sent, 1 + static_cast<int64_t>(lengths.Next() % 300000));
    buffer.assign(static_cast<size_t>((bits + 7) / 8), 0);
    const int64_t flips = channel.Transmit(buffer.data(), bits);
    EXPECT_EQ(flips, OnesIn(buffer));
    for (int64_t i = 0; i < bits; ++i)
      if ((buffer[static_cast<size_t>(i >> 3)] >> (i & 7)) & 1) positions.push_back(sent + i);
    sent += bits;
  }
  return positions;
}

TEST(BinarySymmetricChannel, FlipFrequencyWithinThreeStandardErrors) {
  struct Case {
    double p;
    int64_t bits;
  };
  for (const Case c : {Case{0.5, 4'000'000}, Case{0.1, 4'000'000}, Case{1e-3, 100'000'000},
                       Case{1e-5, 400'000'000}}) {
    SCOPED_TRACE(c.p);
    TBinarySymmetricChannel channel(c.p, 12345);
    std::vector<uint8_t> buffer(1 << 20);
    int64_t flips = 0;
    for (int64_t sent = 0; sent < c.bits; sent += 8 * static_cast<int64_t>(buffer.size()) - 3) {
      const int64_t bits = std::min<int64_t>(c.bits - sent, 8 * static_cast<int64_t>(buffer.size()) - 3);
      flips += channel.Transmit(buffer.data(), bits);
    }
    const double n = static_cast<double>(c.bits);
    const double standardError = std::sqrt(c.p * (1 - c.p) / n);
    EXPECT_NEAR(static_cast<double>(flips) / n, c.p, 3 * standardError);
  }
}

TEST(BinarySymmetricChannel, ZeroProbabilityChangesNothingAndOneFlipsEverything) {
  std::vector<uint8_t> data(1001);
  TRandom random(3);
  for (auto& b : data) b = static_cast<uint8_t>(random.Next());
  std::vector<uint8_t> copy = data;

  TBinarySymmetricChannel none(0, 1);
  EXPECT_EQ(none.Transmit(copy.data(), 8 * 1001), 0);
  EXPECT_EQ(copy, data);

  TBinarySymmetricChannel all(1, 1);
  EXPECT_EQ(all.Transmit(copy.data(), 8 * 1000 + 5), 8 * 1000 + 5);
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(copy[i], static_cast<uint8_t>(~data[i]));
  // Only the five bits asked for in the last byte.
  EXPECT_EQ(copy[1000], static_cast<uint8_t>(data[1000] ^ 0x1F));
}

// The gaps between flipped bits follow P(G = g) = (1 - p)^g p: a chi-square test of their
// histogram, in bins of equal width w (bin j has probability q^(jw)(1 - q^w)) and a tail bin.
TEST(BinarySymmetricChannel, GapsBetweenFlipsFollowTheGeometricLaw) {
  struct Case {
    double p;
    int64_t binWidth;
    int64_t bits;
  };
  // 0.3 and 0.25 are decided bit by bit, the others by drawn gaps.
  for (const Case c : {Case{0.3, 1, 2'000'000}, Case{0.25, 1, 2'000'000}, Case{0.05, 2, 8'000'000},
                       Case{1e-3, 100, 100'000'000}}) {
    SCOPED_TRACE(c.p);
    TBinarySymmetricChannel channel(c.p, 99);
    const std::vector<int64_t> flips = FlipPositions(channel, c.bits);
    constexpr int Bins = 30;
    std::vector<double> observed(Bins + 1, 0);
    for (size_t i = 1; i < flips.size(); ++i) {
      const int64_t gap = flips[i] - flips[i - 1] - 1;
      observed[static_cast<size_t>(std::min<int64_t>(gap / c.binWidth, Bins))] += 1;
    }
    const double gaps = static_cast<double>(flips.size() - 1), q = 1 - c.p;
    double chiSquare = 0;
    for (int j = 0; j <= Bins; ++j) {
      const double start = std::pow(q, static_cast<double>(j * c.binWidth));
      const double probability = j == Bins ? start : start * (1 - std::pow(q, static_cast<double>(c.binWidth)));
      const double expected = gaps * probability;
      chiSquare += (observed[static_cast<size_t>(j)] - expected) * (observed[static_cast<size_t>(j)] - expected) / expected;
    }
    // 30 degrees of freedom: P(chi-square > 59.7) = 0.001.
    EXPECT_LT(chiSquare, 59.7);
    EXPECT_GT(gaps, 5000);
  }
}

// Gaps looked up in the table are the gaps of the logarithm, floor(ln U / ln(1 - p)), for the
// same uniform numbers: the table changes the speed, never the noise.
TEST(BinarySymmetricChannel, TabledGapsAreTheLogarithmsGaps) {
  for (double p : {TBitFlipper::GapTableLimit, 0.0101, 0.07, TBitFlipper::DenseLimit}) {
    SCOPED_TRACE(p);
    const TBitFlipper flipper(p);
    TRandom tabled(31), reference(31);
    const double logQ = std::log1p(-p);
    for (int i = 0; i < 2'000'000; ++i) {
      const auto expected = static_cast<int64_t>(std::floor(std::log(reference.NextOpenUnit()) / logQ));
      ASSERT_EQ(flipper.NextGap(tabled), expected) << i;
    }
  }
}

// Words of 15 bits cut from one stream: their flip counts follow the binomial law of 15 bits,
// whatever the count of the word before (a chi-square test of the table of consecutive pairs,
// counts above 2 pooled), as bits decided one by one would.
TEST(BinarySymmetricChannel, WordsOfAStreamAreIndependent) {
  for (double p : {0.01, 0.1}) {
    SCOPED_TRACE(p);
    TBinarySymmetricChannel channel(p, 17);
    constexpr int64_t Words = 2'000'000, N = 15;
    std::vector<uint8_t> bytes(static_cast<size_t>(Words * N / 8 + 1));
    channel.Transmit(bytes.data(), Words * N);
    auto countOf = [&](int64_t w) {
      int count = 0;
      for (int64_t b = w * N; b < (w + 1) * N; ++b) count += (bytes[static_cast<size_t>(b >> 3)] >> (b & 7)) & 1;
      return std::min(count, 3);
    };
    double law[4] = {0, 0, 0, 0};
    for (int w = 0; w <= N; ++w)
      law[std::min(w, 3)] += std::exp(std::lgamma(N + 1.0) - std::lgamma(w + 1.0) - std::lgamma(N - w + 1.0) +
                                      w * std::log(p) + (N - w) * std::log1p(-p));
    double pairs[4][4] = {};
    for (int64_t w = 1, before = countOf(0); w < Words; ++w) {
      const int now = countOf(w);
      pairs[before][now] += 1;
      before = now;
    }
    double chiSquare = 0;
    int cells = 0;
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) {
        const double expected = static_cast<double>(Words - 1) * law[a] * law[b];
        if (expected < 20) continue;
        chiSquare += (pairs[a][b] - expected) * (pairs[a][b] - expected) / expected;
        ++cells;
      }
    ASSERT_GE(cells, 9);
    // At most 15 degrees of freedom: P(chi-square > 37.7) = 0.001.
    EXPECT_LT(chiSquare, 37.7);
  }
}

TEST(BinarySymmetricChannel, SeedDecidesTheNoise) {
  auto noise = [](TChannel& channel) {
    std::vector<uint8_t> bytes(4096);
    channel.Transmit(bytes.data(), 8 * 4096);
    return bytes;
  };
  for (double p : {0.3, 0.01}) {
    SCOPED_TRACE(p);
    TBinarySymmetricChannel a(p, 5), b(p, 5), c(p, 6);
    const auto first = noise(a);
    EXPECT_EQ(first, noise(b));
    EXPECT_NE(first, noise(c));
    // Reset starts the same stream again, the pending gap included; a clone starts afresh.
    a.Reset(5);
    EXPECT_EQ(noise(a), first);
    auto clone = a.Clone();
    clone->Reset(5);
    EXPECT_EQ(noise(*clone), first);
    EXPECT_EQ(clone->ErrorRate(), p);
  }
}

TEST(BinarySymmetricChannel, RefusesProbabilitiesOutsideTheUnitInterval) {
  for (double p : {-0.1, 1.5, std::nan("")}) EXPECT_THROW(TBinarySymmetricChannel{p}, EChannel) << p;
}

TEST(BinarySymmetricChannel, LevelsMapToProbabilities) {
  EXPECT_EQ(LevelToProbability(0), 0.0);
  EXPECT_EQ(LevelToProbability(1), 1.0);
  EXPECT_EQ(LevelToProbability(2), 0.5);
  EXPECT_DOUBLE_EQ(LevelToProbability(100), 0.01);
  EXPECT_THROW(LevelToProbability(-1), EChannel);
}

// ---- burst channels ----

// Maximal runs of consecutive flipped positions: their lengths, and the gaps between them.
struct TRuns {
  std::vector<int64_t> Lengths, Gaps;
};

TRuns RunsOf(const std::vector<int64_t>& flips) {
  TRuns runs;
  for (size_t i = 0; i < flips.size();) {
    size_t j = i + 1;
    while (j < flips.size() && flips[j] == flips[j - 1] + 1) ++j;
    runs.Lengths.push_back(static_cast<int64_t>(j - i));
    if (j < flips.size()) runs.Gaps.push_back(flips[j] - flips[j - 1] - 1);
    i = j;
  }
  return runs;
}

// Flips counted over `bits` zero bits sent in calls of about a megabyte (not a whole number of
// bytes, so that stays and gaps cross the call boundaries at every bit offset).
int64_t CountFlips(TChannel& channel, int64_t bits) {
  std::vector<uint8_t> buffer(1 << 20);
  const int64_t step = 8 * static_cast<int64_t>(buffer.size()) - 5;
  int64_t flips = 0;
  for (int64_t sent = 0; sent < bits; sent += step) {
    std::fill(buffer.begin(), buffer.end(), 0);
    flips += channel.Transmit(buffer.data(), std::min(step, bits - sent));
  }
  return flips;
}

TEST(MarkovBurstChannel, MeasuredErrorRateIsTheStationaryAverage) {
  struct Case {
    double good, bad, mean, rate;
    int64_t bits;
  };
  // The program's example (flips only in bursts, bad state by the random bits themselves), a
  // sparse good state with a dense bad one, and both states dense. Each run holds about 20,000
  // bursts or more, so the measured rate lies within about 1.5 % of the average.
  for (const Case c : {Case{0, 0.5, 64, 1e-3, 700'000'000}, Case{1e-4, 0.3, 16, 5e-3, 200'000'000},
                       Case{0.15, 0.6, 4, 0.25, 20'000'000}}) {
    SCOPED_TRACE(c.rate);
    auto channel = TMarkovBurstChannel::WithErrorRate(c.rate, c.good, c.bad, c.mean, 77);
    EXPECT_DOUBLE_EQ(channel.ErrorRate(), c.rate);
    const double measured = static_cast<double>(CountFlips(channel, c.bits)) / static_cast<double>(c.bits);
    EXPECT_NEAR(measured, c.rate, 0.05 * c.rate);
  }
}

// With no flips in the good state and every bit flipped in the bad one, the runs of flipped bits
// are the stays in the bad state: their lengths follow P(L = l) = (1 - b)^(l - 1)·b with mean
// 1 / b, and the stays in the good state have mean 1 / a.
TEST(MarkovBurstChannel, BurstsHaveTheMeanLengthAndGeometricLaw) {
  for (const double mean : {1.0, 3.0, 64.0}) {
    SCOPED_TRACE(mean);
    const double rate = 0.01;
    auto channel = TMarkovBurstChannel::WithErrorRate(rate, 0, 1, mean, 31);
    const std::vector<int64_t> flips = FlipPositions(channel, 100'000'000);
    const TRuns runs = RunsOf(flips);
    ASSERT_GT(runs.Lengths.size(), 15000u);
    double lengthSum = 0, gapSum = 0;
    for (int64_t l : runs.Lengths) lengthSum += static_cast<double>(l);
    for (int64_t g : runs.Gaps) gapSum += static_cast<double>(g);
    const double bursts = static_cast<double>(runs.Lengths.size());
    EXPECT_NEAR(lengthSum / bursts, mean, 0.04 * mean);
    EXPECT_NEAR(gapSum / static_cast<double>(runs.Gaps.size()), 1 / channel.GoodToBad(), 0.04 / channel.GoodToBad());

    // Chi-square of the lengths in bins of width w (bin j has probability q^(jw)(1 - q^w),
    // q = 1 - b) and a tail bin; at mean 1 every burst is one bit long.
    if (mean == 1) {
      EXPECT_EQ(lengthSum, bursts);
      continue;
    }
    const double q = 1 - 1 / mean;
    const int64_t width = static_cast<int64_t>(std::ceil(mean / 8));
    constexpr int Bins = 20;
    std::vector<double> observed(Bins + 1, 0);
    for (int64_t l : runs.Lengths) observed[static_cast<size_t>(std::min<int64_t>((l - 1) / width, Bins))] += 1;
    double chiSquare = 0;
    for (int j = 0; j <= Bins; ++j) {
      const double start = std::pow(q, static_cast<double>(j * width));
      const double expected = bursts * (j == Bins ? start : start * (1 - std::pow(q, static_cast<double>(width))));
      if (expected < 5) continue;  // too few for the test; the tail bin of the short bursts
      chiSquare += (observed[static_cast<size_t>(j)] - expected) * (observed[static_cast<size_t>(j)] - expected) / expected;
    }
    // At most 20 degrees of freedom: P(chi-square > 45.3) = 0.001.
    EXPECT_LT(chiSquare, 45.3);
  }
}

// The straightforward form: one draw for the bit's flip and one for the state change, per bit.
std::vector<int64_t> ReferenceMarkovFlips(double good, double bad, double toBad, double toGood, int64_t bits,
                                          uint64_t seed) {
  TRandom random(seed);
  const auto chance = [&random](double p) { return random.NextOpenUnit() <= p; };
  bool inBad = chance(toBad / (toBad + toGood));
  std::vector<int64_t> flips;
  for (int64_t i = 0; i < bits; ++i) {
    if (chance(inBad ? bad : good)) flips.push_back(i);
    inBad = inBad ? !chance(toGood) : chance(toBad);
  }
  return flips;
}

// Two-sample chi-square of two samples of run lengths in bins 0 … bins - 1 (the last one holds
// everything beyond), over the bins with at least 10 counts in all.
double TwoSampleChiSquare(const std::vector<int64_t>& a, const std::vector<int64_t>& b, int64_t width, int bins,
                          int& degrees) {
  std::vector<double> countA(static_cast<size_t>(bins), 0), countB(static_cast<size_t>(bins), 0);
  for (int64_t x : a) countA[static_cast<size_t>(std::min<int64_t>(x / width, bins - 1))] += 1;
  for (int64_t x : b) countB[static_cast<size_t>(std::min<int64_t>(x / width, bins - 1))] += 1;
  const double ratio = std::sqrt(static_cast<double>(b.size()) / static_cast<double>(a.size()));
  double chiSquare = 0;
  degrees = -1;
  for (int j = 0; j < bins; ++j) {
    const double sum = countA[static_cast<size_t>(j)] + countB[static_cast<size_t>(j)];
    if (sum < 10) continue;
    const double d = countA[static_cast<size_t>(j)] * ratio - countB[static_cast<size_t>(j)] / ratio;
    chiSquare += d * d / sum;
    ++degrees;
  }
  return chiSquare;
}

TEST(MarkovBurstChannel, AgreesWithTheBitByBitForm) {
  struct Case {
    double good, bad, mean, rate;
  };
  // Sparse good and dense bad; both sparse; the bad state by random bits.
  for (const Case c : {Case{0.002, 0.4, 10, 0.02}, Case{1e-3, 0.1, 30, 0.01}, Case{0, 0.5, 64, 0.01}}) {
    SCOPED_TRACE(c.rate);
    auto channel = TMarkovBurstChannel::WithErrorRate(c.rate, c.good, c.bad, c.mean, 5);
    constexpr int64_t Bits = 30'000'000;
    const TRuns fast = RunsOf(FlipPositions(channel, Bits));
    const TRuns reference =
        RunsOf(ReferenceMarkovFlips(c.good, c.bad, channel.GoodToBad(), 1 / c.mean, Bits, 6));
    const double fastFlips = static_cast<double>(std::accumulate(fast.Lengths.begin(), fast.Lengths.end(), int64_t{0}));
    const double referenceFlips =
        static_cast<double>(std::accumulate(reference.Lengths.begin(), reference.Lengths.end(), int64_t{0}));
    EXPECT_NEAR(fastFlips / referenceFlips, 1, 0.06);
    int degrees = 0;
    // Runs of flipped bits by length, and the gaps between them in bins a tenth of the mean gap.
    const double runs = TwoSampleChiSquare(fast.Lengths, reference.Lengths, 1, 12, degrees);
    ASSERT_GE(degrees, 2);
    // 11 degrees of freedom or fewer: P(chi-square > 31.3) = 0.001.
    EXPECT_LT(runs, 31.3) << degrees;
    const double gapWidth = std::max(1.0, Bits / static_cast<double>(reference.Gaps.size()) / 10);
    const double gaps = TwoSampleChiSquare(fast.Gaps, reference.Gaps, static_cast<int64_t>(gapWidth), 40, degrees);
    ASSERT_GE(degrees, 10);
    // 39 degrees of freedom or fewer: P(chi-square > 72.1) = 0.001.
    EXPECT_LT(gaps, 72.1) << degrees;
  }
}

TEST(MarkovBurstChannel, RefusesImpossibleParameters) {
  EXPECT_THROW(TMarkovBurstChannel(0, 0.5, 0.5, 0.01), EChannel);  // bursts shorter than a bit
  EXPECT_THROW(TMarkovBurstChannel(-0.1, 0.5, 8, 0.01), EChannel);
  EXPECT_THROW(TMarkovBurstChannel(0, 1.1, 8, 0.01), EChannel);
  EXPECT_THROW(TMarkovBurstChannel(0, 0.5, 8, 1.5), EChannel);
  EXPECT_THROW(TMarkovBurstChannel(0, 0.5, std::nan(""), 0.01), EChannel);
  // Average rates: above the good state's, and at most what one-bit stays between bursts give:
  // 0.5·4/5 = 0.4 at mean 4.
  EXPECT_EQ(TMarkovBurstChannel::MaxErrorRate(0, 0.5, 4), 0.4);
  EXPECT_NO_THROW(TMarkovBurstChannel::WithErrorRate(0.4, 0, 0.5, 4));
  EXPECT_EQ(TMarkovBurstChannel::WithErrorRate(0.4, 0, 0.5, 4).GoodToBad(), 1);
  EXPECT_THROW(TMarkovBurstChannel::WithErrorRate(0.41, 0, 0.5, 4), EChannel);
  EXPECT_THROW(TMarkovBurstChannel::WithErrorRate(0.01, 0.01, 0.5, 4), EChannel);
  EXPECT_THROW(TMarkovBurstChannel::WithErrorRate(0.01, 0.2, 0.1, 4), EChannel);  // bad below good
}

// Every bit of a random stream through the channel, split into calls of uneven lengths: changes
// only inside the bursts, about half of the bits inside them changed.
TEST(FixedBurstChannel, ChangesBitsOnlyInsideTheBursts) {
  struct Case {
    int64_t period, length;
  };
  for (const Case c : {Case{1000, 64}, Case{4096 * 8, 4096}, Case{7, 3}, Case{100, 100}, Case{50, 1}}) {
    SCOPED_TRACE(c.period);
    SCOPED_TRACE(c.length);
    TFixedBurstChannel channel(c.period, c.length, 11);
    ASSERT_GE(channel.Phase(), 0);
    ASSERT_LT(channel.Phase(), c.period);
    EXPECT_EQ(channel.ErrorRate(), 0.5 * static_cast<double>(c.length) / static_cast<double>(c.period));
    const std::vector<int64_t> flips = FlipPositions(channel, 3'000'000);
    const auto inBurst = [&](int64_t bit) { return (bit - channel.Phase() + c.period) % c.period < c.length; };
    std::vector<int64_t> perBurst(static_cast<size_t>(3'000'000 / c.period + 2), 0);
    for (int64_t bit : flips) {
      ASSERT_TRUE(inBurst(bit)) << bit;
      // Bursts numbered from the one that straddles bit 0 (if any) as 0.
      perBurst[static_cast<size_t>((bit - channel.Phase() + c.period) / c.period)]++;
    }
    const int64_t burstBits = [&] {
      int64_t n = 0;
      for (int64_t bit = 0; bit < 3'000'000; ++bit) n += inBurst(bit);
      return n;
    }();
    EXPECT_NEAR(static_cast<double>(flips.size()), 0.5 * static_cast<double>(burstBits),
                4 * std::sqrt(0.25 * static_cast<double>(burstBits)));
    // Each whole burst of 32 bits or more has some flips (a chance of 2^-32 against).
    if (c.length >= 32) {
      for (size_t k = 1; k + 1 < perBurst.size(); ++k) ASSERT_GT(perBurst[k], 0) << k;
    }
  }
  // The first burst's place comes from the seed.
  std::set<int64_t> phases;
  for (uint64_t seed = 0; seed < 20; ++seed) phases.insert(TFixedBurstChannel(1 << 20, 8, seed).Phase());
  EXPECT_GT(phases.size(), 15u);
  EXPECT_THROW(TFixedBurstChannel(100, 0), EChannel);
  EXPECT_THROW(TFixedBurstChannel(100, 101), EChannel);
}

TEST(BurstChannels, SeedDecidesTheNoiseAndCloneOrResetRepeatIt) {
  using TFactory = std::function<std::unique_ptr<TChannel>(uint64_t seed)>;
  const std::vector<TFactory> factories = {
      [](uint64_t seed) {
        return std::make_unique<TMarkovBurstChannel>(TMarkovBurstChannel::WithErrorRate(0.01, 1e-3, 0.5, 64, seed));
      },
      [](uint64_t seed) {
        return std::make_unique<TMarkovBurstChannel>(TMarkovBurstChannel::WithErrorRate(0.3, 0.2, 0.7, 5, seed));
      },
      [](uint64_t seed) { return std::make_unique<TFixedBurstChannel>(3000, 200, seed); },
  };
  // Calls of uneven lengths, so that the state carried between calls matters.
  auto noise = [](TChannel& channel) { return FlipPositions(channel, 2'000'000); };
  for (size_t f = 0; f < factories.size(); ++f) {
    SCOPED_TRACE(f);
    auto a = factories[f](5), b = factories[f](5), c = factories[f](6);
    const auto first = noise(*a);
    EXPECT_GT(first.size(), 1000u);
    EXPECT_EQ(first, noise(*b));
    EXPECT_NE(first, noise(*c));
    a->Reset(5);
    EXPECT_EQ(noise(*a), first);
    auto clone = a->Clone();
    clone->Reset(5);
    EXPECT_EQ(noise(*clone), first);
    EXPECT_EQ(clone->ErrorRate(), a->ErrorRate());
  }
}

// The flips of a sparse stream lie exactly where the generator's gaps put them, also across calls.
TEST(BinarySymmetricChannel, FlipsLieAtTheDrawnGaps) {
  for (double p : {0.01, 2e-4}) {
    SCOPED_TRACE(p);
    TBinarySymmetricChannel channel(p, 41);
    const std::vector<int64_t> flips = FlipPositions(channel, 3'000'000);
    const TBitFlipper flipper(p);
    TRandom random(41);
    std::vector<int64_t> expected;
    for (int64_t at = flipper.NextGap(random); at < 3'000'000; at += 1 + flipper.NextGap(random)) expected.push_back(at);
    EXPECT_EQ(flips, expected);
  }
}

// The channels that claim it put the same error pattern on any data from the same seed, so a
// simulation may send the zero word through them; the Gaussian channel decides by the symbol sent.
TEST(Channels, NoiseThatIgnoresTheBitsIsTheSameOnAnyData) {
  using TFactory = std::function<std::unique_ptr<TChannel>(uint64_t seed)>;
  const std::vector<std::pair<TFactory, bool>> cases = {
      {[](uint64_t seed) { return std::make_unique<TBinarySymmetricChannel>(0.01, seed); }, true},
      {[](uint64_t seed) { return std::make_unique<TBinarySymmetricChannel>(0.3, seed); }, true},
      {[](uint64_t seed) { return std::make_unique<TBinarySymmetricChannel>(0.5, seed); }, true},
      {[](uint64_t seed) {
         return std::make_unique<TMarkovBurstChannel>(TMarkovBurstChannel::WithErrorRate(0.01, 1e-3, 0.5, 64, seed));
       },
       true},
      {[](uint64_t seed) { return std::make_unique<TFixedBurstChannel>(3000, 200, seed); }, true},
      {[](uint64_t seed) { return std::make_unique<TGaussianChannel>(2.0, 0.5, seed); }, false},
  };
  TRandom data(3);
  std::vector<uint8_t> ones(1 << 16);
  for (uint8_t& byte : ones) byte = static_cast<uint8_t>(data.Next());
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    const auto zero = cases[c].first(8), random = cases[c].first(8);
    EXPECT_EQ(zero->NoiseIgnoresTheBits(), cases[c].second);
    std::vector<uint8_t> fromZero(ones.size(), 0), fromData = ones;
    const int64_t flips = zero->Transmit(fromZero.data(), 8 * static_cast<int64_t>(ones.size()));
    const int64_t dataFlips = random->Transmit(fromData.data(), 8 * static_cast<int64_t>(ones.size()));
    for (size_t i = 0; i < ones.size(); ++i) fromData[i] ^= ones[i];
    EXPECT_EQ(fromData == fromZero && dataFlips == flips, cases[c].second);
  }
}

TEST(MixSeed, StreamsDiffer) {
  EXPECT_NE(MixSeed(1, 0, 0), MixSeed(1, 0, 1));
  EXPECT_NE(MixSeed(1, 0, 1), MixSeed(1, 1, 0));
  EXPECT_NE(MixSeed(1, 2, 3), MixSeed(2, 2, 3));
  EXPECT_EQ(MixSeed(4, 5, 6), MixSeed(4, 5, 6));
}

}  // namespace

// The receiver's sign decisions flip a bit with probability Q(√(2·R·Eb/N0)), whichever the bit.
TEST(GaussianChannel, HardDecisionsFlipWithTheBpskProbability) {
  struct Case {
    double Db, Rate;
  };
  for (const Case c : {Case{0, 1}, Case{4, 5.0 / 15}, Case{6, 0.5}, Case{8, 191.0 / 255}}) {
    SCOPED_TRACE(testing::Message() << c.Db << " dB, R = " << c.Rate);
    TGaussianChannel channel(c.Db, c.Rate, 77);
    const double p = BpskErrorProbability(c.Db, c.Rate);
    EXPECT_DOUBLE_EQ(channel.ErrorRate(), p);
    EXPECT_NEAR(channel.Sigma(), 1 / std::sqrt(2 * c.Rate * std::pow(10, c.Db / 10)), 1e-12);
    for (const uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
      std::vector<uint8_t> buffer(1 << 18);
      int64_t flips = 0, changed = 0;
      const int64_t bits = 8 * static_cast<int64_t>(buffer.size()) - 5;
      for (int round = 0; round < 4; ++round) {
        std::fill(buffer.begin(), buffer.end(), fill);
        flips += channel.Transmit(buffer.data(), bits);
        for (int64_t i = 0; i < bits; ++i) changed += ((buffer[static_cast<size_t>(i >> 3)] >> (i & 7)) & 1) != (fill & 1) ? 1 : 0;
        // Nothing past the bits sent is touched.
        EXPECT_EQ(buffer.back() & 0xE0, fill & 0xE0);
      }
      EXPECT_EQ(changed, flips);
      const double n = 4.0 * static_cast<double>(bits);
      EXPECT_NEAR(static_cast<double>(flips) / n, p, 4 * std::sqrt(p * (1 - p) / n));
    }
  }
}

TEST(GaussianChannel, SeedDecidesTheNoiseAndBadParametersAreRefused) {
  std::vector<uint8_t> a(4096), b(4096), c(4096);
  TGaussianChannel one(1, 0.5, 3);
  one.Transmit(a.data(), 8 * 4096);
  auto copy = one.Clone();
  copy->Reset(3);
  copy->Transmit(b.data(), 8 * 4096);
  EXPECT_EQ(a, b);
  copy->Reset(4);
  copy->Transmit(c.data(), 8 * 4096);
  EXPECT_NE(a, c);
  EXPECT_THROW(TGaussianChannel(std::nan(""), 0.5), EChannel);
  EXPECT_THROW(TGaussianChannel(3, 0), EChannel);
  EXPECT_THROW(TGaussianChannel(3, 1.5), EChannel);
}
