// Noisy channels for bit streams, and the seedable generator that drives them.
//
// TBinarySymmetricChannel flips every bit independently with probability p. For small p it does
// not draw a number per bit: the gap G to the next flipped bit (the number of unflipped bits in
// between) follows the geometric law P(G = g) = (1 - p)^g·p, drawn by inversion as
// floor(ln U / ln(1 - p)) from one uniform U in (0, 1]. The gap left over at the end of a call
// carries into the next, so a stream cut into calls of any lengths sees the same law as one long
// call. Most gaps come from a table instead of the logarithm: the top bits of U pick a cell of
// (0, 1], and where every U of that cell gives the same gap, the table holds it. For large p,
// where flips are dense, each bit is decided by one comparison of a 64-bit
// uniform number with p·2^64 (p = 1/2 takes the random bits themselves).
//
// TMarkovBurstChannel alternates between a good and a bad state, each with its own flip
// probability, so errors come in bursts; TFixedBurstChannel randomises B bits out of every N.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/SysUtils.h"
#include "platform/Translation.h"

inline constexpr const char* SChannelBadProbability = TRANSLATABLE_TEXT("CoreMessages", "Вероятность ошибки %g вне отрезка [0, 1]");
inline constexpr const char* SChannelBadLevel = TRANSLATABLE_TEXT("CoreMessages", "Неверный уровень шума %d");
inline constexpr const char* SChannelBadMeanBurst = TRANSLATABLE_TEXT("CoreMessages", "Средняя длина пакета ошибок %g меньше 1 бита");
inline constexpr const char* SChannelBadErrorRate =
    TRANSLATABLE_TEXT("CoreMessages", "Средняя вероятность ошибки %g недостижима: она должна быть больше %g и не больше %g");
inline constexpr const char* SChannelBadFlipOrder =
    TRANSLATABLE_TEXT("CoreMessages", "Вероятность ошибки в пакете %g должна быть больше, чем вне пакетов (%g)");
inline constexpr const char* SChannelBadBurst = TRANSLATABLE_TEXT("CoreMessages", "Пакет ошибок из %lld бит через каждые %lld бит невозможен");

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
  // True when the positions flipped depend on the channel's random stream alone, never on the
  // bits sent: from the same state, any data gets the same error pattern.
  virtual bool NoiseIgnoresTheBits() const { return false; }
};

// Flips the bits of ranges independently with probability p, drawing from a generator that the
// caller owns: by gaps for small p, by one comparison per bit for large p (see the top of the
// file). A gap left over at the end of a range carries into the next range: the flips of a
// stream cut into ranges follow the same law as those of one range.
class TBitFlipper {
public:
  // EChannel unless 0 <= p <= 1.
  explicit TBitFlipper(double p);

  double P() const { return Probability; }
  // Forgets the pending gap, as at the start of a stream.
  void Restart() { Gap = -1; }
  // Flips bits from … from + count - 1 of bytes; returns how many were flipped.
  int64_t Flip(uint8_t* bytes, int64_t from, int64_t count, TRandom& random);
  // The number of unflipped bits before the next flipped one, drawn from the geometric law
  // (for 0 < p <= 1).
  int64_t NextGap(TRandom& random) const;

  // Above this p every bit is decided on its own; below it the flipper skips by gaps.
  static constexpr double DenseLimit = 0.125;
  // From this p on the gaps are looked up; below it gaps are long, and the logarithm rare.
  static constexpr double GapTableLimit = 0x1.0p-10;

private:
  static constexpr int GapTableBits = 16;
  static constexpr uint16_t NoGap = 0xFFFF;
  // The gap of the uniform number (r + 1)·2^-53, for r < 2^53.
  int64_t GapOf(uint64_t r) const;
  // The gap of the generator's next number (for p < 1), looked up in the table when there is one.
  int64_t GapFrom(TRandom& random, const uint16_t* table) const;

  int64_t FlipSparse(uint8_t* bytes, int64_t from, int64_t count, TRandom& random);
  int64_t FlipDense(uint8_t* bytes, int64_t from, int64_t count, TRandom& random) const;

  double Probability;
  double LogQ = 0;         // ln(1 - p)
  uint64_t Threshold = 0;  // a bit flips when a 64-bit uniform number is below it
  int64_t Gap = -1;        // unflipped bits before the next flip; -1 until drawn
  // Cell i of (0, 1] holds the r with r >> (53 - GapTableBits) == i: their common gap, or NoGap.
  std::shared_ptr<const std::vector<uint16_t>> GapTable;
};

class TBinarySymmetricChannel : public TChannel {
public:
  // EChannel unless 0 <= p <= 1.
  explicit TBinarySymmetricChannel(double p, uint64_t seed = 0);

  void Reset(uint64_t seed) override;
  int64_t Transmit(uint8_t* bytes, int64_t bitCount) override;
  double ErrorRate() const override { return Flipper.P(); }
  std::unique_ptr<TChannel> Clone() const override;
  bool NoiseIgnoresTheBits() const override { return true; }

  // The next gap of the channel's own stream. Public for the tests of the law.
  int64_t NextGap() { return Flipper.NextGap(Random); }

  static constexpr double DenseLimit = TBitFlipper::DenseLimit;

private:
  TBitFlipper Flipper;
  TRandom Random;
};

// The two-state (good/bad) Markov channel. Before each bit the channel is in the good state G or
// the bad state B; the bit flips with probability e_G or e_B, and then the state changes with
// probability a = P(G → B) from G, or b = P(B → G) from B. A stay in B (a burst) lasts L bits
// with P(L = l) = (1 - b)^(l - 1)·b, so the mean burst length is 1 / b; a stay in G lasts 1 / a
// bits on average. The stationary probabilities are π_B = a / (a + b) and π_G = b / (a + b), so
// the long-run error rate is ε = π_G·e_G + π_B·e_B.
//
// Given ε instead of a (with e_G < ε < e_B): π_B = (ε - e_G) / (e_B - e_G) and
// a = b·π_B / (1 - π_B). Since a <= 1, ε can reach at most e_G + (e_B - e_G)·L̄ / (L̄ + 1) for
// the mean burst length L̄ (then every stay in G lasts one bit).
//
// The state does not cost a draw per bit: each stay's length is drawn at once from its geometric
// law, and inside a stay the bits flip as in the symmetric channel with that state's probability
// (by gaps when it is small). Each state keeps its pending gap across stays: the flips of one
// state form a Bernoulli stream over that state's bits alone. A reset draws the starting state
// from the stationary law, so a stream begins as if the channel had been running for ever.
class TMarkovBurstChannel : public TChannel {
public:
  // EChannel unless the flip probabilities and goodToBad lie in [0, 1] and meanBurst >= 1.
  TMarkovBurstChannel(double goodFlip, double badFlip, double meanBurst, double goodToBad, uint64_t seed = 0);
  // The channel with average error rate `rate`: EChannel unless goodFlip < badFlip and
  // MinErrorRate < rate <= MaxErrorRate.
  static TMarkovBurstChannel WithErrorRate(double rate, double goodFlip, double badFlip, double meanBurst,
                                           uint64_t seed = 0);
  // The open lower and closed upper bound of the average error rates that these parameters
  // allow (the lower one is e_G: ε = e_G would need no bursts at all).
  static double MinErrorRate(double goodFlip, double badFlip, double meanBurst);
  static double MaxErrorRate(double goodFlip, double badFlip, double meanBurst);

  void Reset(uint64_t seed) override;
  int64_t Transmit(uint8_t* bytes, int64_t bitCount) override;
  double ErrorRate() const override;
  std::unique_ptr<TChannel> Clone() const override;
  bool NoiseIgnoresTheBits() const override { return true; }

  double GoodFlip() const { return Good.P(); }
  double BadFlip() const { return Bad.P(); }
  double MeanBurst() const { return Mean; }
  double GoodToBad() const { return ToBad; }
  // π_B: the long-run fraction of bits sent in the bad state.
  double BadFraction() const;

private:
  // The length of a stay in the state left with probability `leave` per bit.
  int64_t StayLength(double leave, double logStay);

  TBitFlipper Good, Bad;
  double Mean, ToBad, ToGood;
  double LogStayGood = 0, LogStayBad = 0;  // ln(1 - a), ln(1 - b)
  TRandom Random;
  bool InBad = false;
  int64_t StayLeft = -1;  // bits left in the current stay; -1 until drawn
};

// Every `period` bits a burst of `length` bits set to random values (each flips with probability
// 1/2): bit i of the stream lies in a burst when (i - phase) mod period < length, with the phase
// drawn uniformly from 0 … period - 1 at each reset. A burst may thus straddle the start of the
// stream, as it would in a stream picked up at a random moment.
class TFixedBurstChannel : public TChannel {
public:
  // EChannel unless 1 <= length <= period.
  TFixedBurstChannel(int64_t period, int64_t length, uint64_t seed = 0);

  void Reset(uint64_t seed) override;
  int64_t Transmit(uint8_t* bytes, int64_t bitCount) override;
  double ErrorRate() const override { return 0.5 * static_cast<double>(Length) / static_cast<double>(PeriodBits); }
  std::unique_ptr<TChannel> Clone() const override;
  // The burst bits are XORed with random bits rather than set.
  bool NoiseIgnoresTheBits() const override { return true; }

  int64_t Period() const { return PeriodBits; }
  int64_t BurstLength() const { return Length; }
  // Where the first whole period starts: the first bit of a burst.
  int64_t Phase() const { return FirstBurst; }

private:
  int64_t PeriodBits, Length;
  TRandom Random;
  TBitFlipper Coin{0.5};
  int64_t FirstBurst = 0;
  int64_t Offset = 0;  // the next bit's place in its period, counted from a burst's start
};

// The image demonstration's noise level: 0 is no noise, L >= 1 flips each bit with probability
// 1/L. EChannel for a negative level.
double LevelToProbability(int32_t level);

inline constexpr const char* SChannelBadEbN0 = TRANSLATABLE_TEXT("CoreMessages", "Неверное отношение Eb/N0 %g дБ или скорость кода %g");

// BPSK over a channel with additive white Gaussian noise, decided hard: bit 0 is sent as +1 and
// bit 1 as −1, each symbol gets a normal noise sample of variance σ² = 1 / (2·R·Eb/N0) added, and
// the receiver takes the sign. Eb is the energy per information bit, so a code of rate R spends
// R of it per channel bit. The noise is drawn for every bit (Box–Muller, two samples a pair of
// uniform numbers), so the flips are decided as a receiver decides them; their probability is
// Q(√(2·R·Eb/N0)), which ErrorRate returns.
class TGaussianChannel : public TChannel {
public:
  // EChannel unless Eb/N0 (dB) is finite and 0 < rate ≤ 1.
  TGaussianChannel(double ebn0Db, double rate, uint64_t seed = 0);

  void Reset(uint64_t seed) override;
  int64_t Transmit(uint8_t* bytes, int64_t bitCount) override;
  double ErrorRate() const override { return Probability; }
  std::unique_ptr<TChannel> Clone() const override;

  double EbN0Db() const { return Db; }
  double Rate() const { return CodeRate; }
  double Sigma() const { return NoiseSigma; }

private:
  double NextNormal();

  double Db, CodeRate, NoiseSigma, Probability;
  TRandom Random;
  double Spare = 0;
  bool HasSpare = false;
};
