#include "coding/Channel.h"

#include <bit>
#include <cmath>

namespace {
constexpr uint64_t GoldenStep = 0x9E3779B97F4A7C15ull;

// Gaps beyond this never end inside a stream the program handles (2^62 bits).
constexpr double GapCap = 0x1.0p62;
}  // namespace

uint64_t SplitMix64(uint64_t x) {
  uint64_t z = x + GoldenStep;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void TRandom::Seed(uint64_t seed) {
  // The SplitMix64 sequence from the seed.
  for (uint64_t& word : State) {
    word = SplitMix64(seed);
    seed += GoldenStep;
  }
}

uint64_t MixSeed(uint64_t seed, uint64_t a, uint64_t b) {
  return SplitMix64(SplitMix64(SplitMix64(seed) ^ a) ^ b);
}

TBinarySymmetricChannel::TBinarySymmetricChannel(double p, uint64_t seed) : P(p) {
  if (!(p >= 0 && p <= 1)) throw EChannel(Format(SChannelBadProbability, p));
  if (p > 0 && p < 1) {
    LogQ = std::log1p(-p);
    Threshold = static_cast<uint64_t>(std::ldexp(p, 64));
  }
  Reset(seed);
}

void TBinarySymmetricChannel::Reset(uint64_t seed) {
  Random.Seed(seed);
  Gap = -1;
}

std::unique_ptr<TChannel> TBinarySymmetricChannel::Clone() const {
  return std::make_unique<TBinarySymmetricChannel>(P);
}

int64_t TBinarySymmetricChannel::NextGap() {
  if (P >= 1) return 0;
  // P(G >= g) = (1 - p)^g = P(U <= (1 - p)^g) = P(ln U / ln(1 - p) >= g).
  const double g = std::floor(std::log(Random.NextOpenUnit()) / LogQ);
  return g >= GapCap ? static_cast<int64_t>(GapCap) : static_cast<int64_t>(g);
}

int64_t TBinarySymmetricChannel::Transmit(uint8_t* bytes, int64_t bitCount) {
  if (P == 0 || bitCount <= 0) return 0;
  return P > DenseLimit ? TransmitDense(bytes, bitCount) : TransmitSparse(bytes, bitCount);
}

int64_t TBinarySymmetricChannel::TransmitSparse(uint8_t* bytes, int64_t bitCount) {
  if (Gap < 0) Gap = NextGap();
  int64_t flips = 0, position = 0;
  while (Gap < bitCount - position) {
    position += Gap;
    bytes[position >> 3] ^= static_cast<uint8_t>(1u << (position & 7));
    ++position;
    ++flips;
    Gap = NextGap();
  }
  Gap -= bitCount - position;
  return flips;
}

int64_t TBinarySymmetricChannel::TransmitDense(uint8_t* bytes, int64_t bitCount) {
  int64_t flips = 0;
  const int64_t wholeBytes = bitCount >> 3;
  if (P == 0.5) {
    // Every random bit is a fair coin: eight bytes of noise per number.
    for (int64_t i = 0; i < wholeBytes; i += 8) {
      uint64_t noise = Random.Next();
      for (int64_t j = i; j < i + 8 && j < wholeBytes; ++j, noise >>= 8) {
        bytes[j] ^= static_cast<uint8_t>(noise);
        flips += std::popcount(static_cast<uint8_t>(noise));
      }
    }
  } else {
    for (int64_t i = 0; i < wholeBytes; ++i) {
      unsigned mask = 0;
      for (int b = 0; b < 8; ++b)
        if (P >= 1 || Random.Next() < Threshold) mask |= 1u << b;
      bytes[i] ^= static_cast<uint8_t>(mask);
      flips += std::popcount(mask);
    }
  }
  for (int64_t bit = wholeBytes << 3; bit < bitCount; ++bit) {
    if (P >= 1 || Random.Next() < Threshold) {
      bytes[bit >> 3] ^= static_cast<uint8_t>(1u << (bit & 7));
      ++flips;
    }
  }
  return flips;
}

double LevelToProbability(int32_t level) {
  if (level < 0) throw EChannel(Format(SChannelBadLevel, level));
  return level == 0 ? 0.0 : 1.0 / level;
}
