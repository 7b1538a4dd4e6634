#include "coding/Channel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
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

TEST(MixSeed, StreamsDiffer) {
  EXPECT_NE(MixSeed(1, 0, 0), MixSeed(1, 0, 1));
  EXPECT_NE(MixSeed(1, 0, 1), MixSeed(1, 1, 0));
  EXPECT_NE(MixSeed(1, 2, 3), MixSeed(2, 2, 3));
  EXPECT_EQ(MixSeed(4, 5, 6), MixSeed(4, 5, 6));
}

}  // namespace
