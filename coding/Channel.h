// Noisy channels for bit streams, and the seedable generator that drives them.
//
// TBinarySymmetricChannel flips every bit independently with probability p. For small p it does
// not draw a number per bit: the gap G to the next flipped bit (the number of unflipped bits in
// between) follows the geometric law P(G = g) = (1 - p)^g·p, drawn by inversion as
// floor(ln U / ln(1 - p)) from one uniform U in (0, 1]. The gap left over at the end of a call
// carries into the next, so a stream cut into calls of any lengths sees the same law as one long
// call. For large p, where flips are dense, each bit is decided by one comparison of a 64-bit
// uniform number with p·2^64 (p = 1/2 takes the random bits themselves).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/SysUtils.h"

inline constexpr const char* SChannelBadProbability = "Вероятность ошибки %g вне отрезка [0, 1]";
inline constexpr const char* SChannelBadLevel = "Неверный уровень шума %d";

TESSARIN_EXCEPTION(EChannel, Exception);

// The output function of SplitMix64 on x plus its golden-ratio step: a bijection of 64-bit words
// that scatters every input bit. Seeds become generator states through it.
uint64_t SplitMix64(uint64_t x);

// xoshiro256** seeded through splitmix64: fast, 2^256 - 1 period, and any 64-bit seed gives a
// good state. One generator per thread or per simulated chunk; it holds no shared state.
class TRandom {
public:
  explicit TRandom(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed);
  // Takes a state made elsewhere (not all zero).
  void SetState(const uint64_t (&state)[4]) {
    for (int i = 0; i < 4; ++i) State[i] = state[i];
  }
  uint64_t Next() {
    const uint64_t result = Rotl(State[1] * 5, 7) * 9;
    const uint64_t t = State[1] << 17;
    State[2] ^= State[0];
    State[3] ^= State[1];
    State[1] ^= State[2];
    State[0] ^= State[3];
    State[2] ^= t;
    State[3] = Rotl(State[3], 45);
    return result;
  }
  // Uniform in (0, 1]: 53 random bits, never 0, so its logarithm is finite.
  double NextOpenUnit() { return static_cast<double>((Next() >> 11) + 1) * 0x1.0p-53; }
  // Uniform in 0 … range − 1 (range ≥ 1) by Lemire's multiply-and-reject: the high half of
  // x·range, redrawn in the rare case that the low half falls in the 2^64 mod range values that
  // would bias it.
  uint64_t Below(uint64_t range) {
    unsigned __int128 m = static_cast<unsigned __int128>(Next()) * range;
    if (static_cast<uint64_t>(m) < range) {
      const uint64_t threshold = (0 - range) % range;
      while (static_cast<uint64_t>(m) < threshold) m = static_cast<unsigned __int128>(Next()) * range;
    }
    return static_cast<uint64_t>(m >> 64);
  }

private:
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t State[4];
};

// A 64-bit seed derived from a seed and two stream numbers, so that independent streams (one
// per simulated chunk, say) come from one user seed without overlapping.
uint64_t MixSeed(uint64_t seed, uint64_t a, uint64_t b = 0);

// A channel that corrupts bits passed through it. Bits are numbered as in the words of the
// codes: bit i is bit i mod 8 of byte i div 8.
class TChannel {
public:
  virtual ~TChannel() = default;
  // Restarts the channel's random stream (and any state it keeps between calls) from a seed.
  virtual void Reset(uint64_t seed) = 0;
  // Passes bitCount bits in place through the channel; returns how many were flipped.
  virtual int64_t Transmit(uint8_t* bytes, int64_t bitCount) = 0;
  // The long-run fraction of bits flipped.
  virtual double ErrorRate() const = 0;
  // A channel with the same parameters, in its initial state.
  virtual std::unique_ptr<TChannel> Clone() const = 0;
};

class TBinarySymmetricChannel : public TChannel {
public:
  // EChannel unless 0 <= p <= 1.
  explicit TBinarySymmetricChannel(double p, uint64_t seed = 0);

  void Reset(uint64_t seed) override;
  int64_t Transmit(uint8_t* bytes, int64_t bitCount) override;
  double ErrorRate() const override { return P; }
  std::unique_ptr<TChannel> Clone() const override;

  // The number of unflipped bits before the next flipped one, drawn from the geometric law
  // (for 0 < p <= 1). Public for the tests of the law.
  int64_t NextGap();

  // Above this p every bit is decided on its own; below it the channel skips by gaps.
  static constexpr double DenseLimit = 0.125;

private:
  int64_t TransmitSparse(uint8_t* bytes, int64_t bitCount);
  int64_t TransmitDense(uint8_t* bytes, int64_t bitCount);

  double P;
  double LogQ = 0;         // ln(1 - p)
  uint64_t Threshold = 0;  // a bit flips when a 64-bit uniform number is below it
  TRandom Random;
  int64_t Gap = -1;        // unflipped bits before the next flip; -1 until drawn
};

// The image demonstration's noise level: 0 is no noise, L >= 1 flips each bit with probability
// 1/L. EChannel for a negative level.
double LevelToProbability(int32_t level);
