#include "coding/Channel.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "coding/AnalyticCurves.h"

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

TBitFlipper::TBitFlipper(double p) : Probability(p) {
  if (!(p >= 0 && p <= 1)) throw EChannel(Format(SChannelBadProbability, p));
  if (p > 0 && p < 1) {
    LogQ = std::log1p(-p);
    Threshold = static_cast<uint64_t>(std::ldexp(p, 64));
  }
  if (p >= GapTableLimit && p <= DenseLimit) {
    // The gap falls as U grows, so a cell whose two ends give one gap gives it throughout.
    constexpr int shift = 53 - GapTableBits;
    auto table = std::make_shared<std::vector<uint16_t>>(size_t{1} << GapTableBits, NoGap);
    int64_t upper = GapOf(0);
    for (size_t i = 0; i < table->size(); ++i) {
      const int64_t lower = GapOf(((uint64_t{i} + 1) << shift) - 1);
      if (lower == upper && lower < NoGap) (*table)[i] = static_cast<uint16_t>(lower);
      upper = i + 1 < table->size() ? GapOf(uint64_t{i + 1} << shift) : 0;
    }
    GapTable = std::move(table);
  }
}

int64_t TBitFlipper::GapOf(uint64_t r) const {
  // P(G >= g) = (1 - p)^g = P(U <= (1 - p)^g) = P(ln U / ln(1 - p) >= g).
  const double g = std::floor(std::log(static_cast<double>(r + 1) * 0x1.0p-53) / LogQ);
  return g >= GapCap ? static_cast<int64_t>(GapCap) : static_cast<int64_t>(g);
}

int64_t TBitFlipper::NextGap(TRandom& random) const {
  if (Probability >= 1) return 0;
  return GapFrom(random, GapTable ? GapTable->data() : nullptr);
}

inline int64_t TBitFlipper::GapFrom(TRandom& random, const uint16_t* table) const {
  // The 53 bits of TRandom::NextOpenUnit.
  const uint64_t r = random.Next() >> 11;
  if (table != nullptr) {
    const uint16_t gap = table[r >> (53 - GapTableBits)];
    if (gap != NoGap) return gap;
  }
  return GapOf(r);
}

int64_t TBitFlipper::Flip(uint8_t* bytes, int64_t from, int64_t count, TRandom& random) {
  if (Probability == 0 || count <= 0) return 0;
  return Probability > DenseLimit ? FlipDense(bytes, from, count, random) : FlipSparse(bytes, from, count, random);
}

int64_t TBitFlipper::FlipSparse(uint8_t* bytes, int64_t from, int64_t count, TRandom& random) {
  // The generator, the table and the gap in locals: a byte stored could be any of them for all
  // the compiler knows, and each would be read back from memory after every flip.
  TRandom local = random;
  const uint16_t* table = GapTable ? GapTable->data() : nullptr;
  int64_t gap = Gap < 0 ? GapFrom(local, table) : Gap;
  int64_t flips = 0, position = 0;
  while (gap < count - position) {
    position += gap;
    const int64_t bit = from + position;
    bytes[bit >> 3] ^= static_cast<uint8_t>(1u << (bit & 7));
    ++position;
    ++flips;
    gap = GapFrom(local, table);
  }
  Gap = gap - (count - position);
  random = local;
  return flips;
}

int64_t TBitFlipper::FlipDense(uint8_t* bytes, int64_t from, int64_t count, TRandom& random) const {
  int64_t flips = 0;
  const bool all = Probability >= 1;
  const auto flipBit = [&](int64_t bit) {
    if (all || random.Next() < Threshold) {
      bytes[bit >> 3] ^= static_cast<uint8_t>(1u << (bit & 7));
      ++flips;
    }
  };
  const int64_t end = from + count;
  int64_t bit = from;
  // Bit by bit up to a byte boundary, then whole bytes, then the bits of a last partial byte.
  for (; bit < end && (bit & 7) != 0; ++bit) flipBit(bit);
  uint8_t* whole = bytes + (bit >> 3);
  const int64_t wholeBytes = (end - bit) >> 3;
  if (Probability == 0.5) {
    // Every random bit is a fair coin: eight bytes of noise per number.
    for (int64_t i = 0; i < wholeBytes; i += 8) {
      uint64_t noise = random.Next();
      for (int64_t j = i; j < i + 8 && j < wholeBytes; ++j, noise >>= 8) {
        whole[j] ^= static_cast<uint8_t>(noise);
        flips += std::popcount(static_cast<uint8_t>(noise));
      }
    }
  } else {
    for (int64_t i = 0; i < wholeBytes; ++i) {
      unsigned mask = 0;
      for (int b = 0; b < 8; ++b)
        if (all || random.Next() < Threshold) mask |= 1u << b;
      whole[i] ^= static_cast<uint8_t>(mask);
      flips += std::popcount(mask);
    }
  }
  for (bit += wholeBytes << 3; bit < end; ++bit) flipBit(bit);
  return flips;
}

// ---- TBinarySymmetricChannel ----

TBinarySymmetricChannel::TBinarySymmetricChannel(double p, uint64_t seed) : Flipper(p) {
  Reset(seed);
}

void TBinarySymmetricChannel::Reset(uint64_t seed) {
  Random.Seed(seed);
  Flipper.Restart();
}

std::unique_ptr<TChannel> TBinarySymmetricChannel::Clone() const {
  // A copy shares the flipper's table of gaps instead of building it again.
  auto copy = std::make_unique<TBinarySymmetricChannel>(*this);
  copy->Reset(0);
  return copy;
}

int64_t TBinarySymmetricChannel::Transmit(uint8_t* bytes, int64_t bitCount) {
  return Flipper.Flip(bytes, 0, bitCount, Random);
}

// ---- TMarkovBurstChannel ----

TMarkovBurstChannel::TMarkovBurstChannel(double goodFlip, double badFlip, double meanBurst, double goodToBad,
                                         uint64_t seed)
    : Good(goodFlip), Bad(badFlip), Mean(meanBurst), ToBad(goodToBad) {
  if (!(meanBurst >= 1 && meanBurst < GapCap)) throw EChannel(Format(SChannelBadMeanBurst, meanBurst));
  if (!(goodToBad >= 0 && goodToBad <= 1)) throw EChannel(Format(SChannelBadProbability, goodToBad));
  ToGood = 1 / meanBurst;
  LogStayGood = std::log1p(-ToBad);
  LogStayBad = std::log1p(-ToGood);
  Reset(seed);
}

double TMarkovBurstChannel::MinErrorRate(double goodFlip, double, double) { return goodFlip; }

double TMarkovBurstChannel::MaxErrorRate(double goodFlip, double badFlip, double meanBurst) {
  // At a = 1 (every stay in G is one bit): π_B = 1 / (1 + b) = L̄ / (L̄ + 1).
  return goodFlip + (badFlip - goodFlip) * meanBurst / (meanBurst + 1);
}

TMarkovBurstChannel TMarkovBurstChannel::WithErrorRate(double rate, double goodFlip, double badFlip, double meanBurst,
                                                       uint64_t seed) {
  // The flip probabilities and the mean are checked first, so that their own message comes out.
  const TMarkovBurstChannel check(goodFlip, badFlip, meanBurst, 0);
  if (!(badFlip > goodFlip)) throw EChannel(Format(SChannelBadFlipOrder, badFlip, goodFlip));
  const double low = MinErrorRate(goodFlip, badFlip, meanBurst), high = MaxErrorRate(goodFlip, badFlip, meanBurst);
  if (!(rate > low && rate <= high)) throw EChannel(Format(SChannelBadErrorRate, rate, low, high));
  const double badFraction = (rate - goodFlip) / (badFlip - goodFlip);
  const double goodToBad = std::min(1.0, badFraction / (1 - badFraction) / meanBurst);
  return TMarkovBurstChannel(goodFlip, badFlip, meanBurst, goodToBad, seed);
}

double TMarkovBurstChannel::BadFraction() const { return ToBad / (ToBad + ToGood); }

double TMarkovBurstChannel::ErrorRate() const {
  const double bad = BadFraction();
  return (1 - bad) * Good.P() + bad * Bad.P();
}

void TMarkovBurstChannel::Reset(uint64_t seed) {
  Random.Seed(seed);
  Good.Restart();
  Bad.Restart();
  StayLeft = -1;
}

std::unique_ptr<TChannel> TMarkovBurstChannel::Clone() const {
  auto copy = std::make_unique<TMarkovBurstChannel>(*this);
  copy->Reset(0);
  return copy;
}

int64_t TMarkovBurstChannel::StayLength(double leave, double logStay) {
  if (leave >= 1) return 1;
  if (leave <= 0) return static_cast<int64_t>(GapCap);
  // 1 + the unchanged bits before the change: P(L > l) = (1 - leave)^l.
  const double l = 1 + std::floor(std::log(Random.NextOpenUnit()) / logStay);
  return l >= GapCap ? static_cast<int64_t>(GapCap) : static_cast<int64_t>(l);
}

int64_t TMarkovBurstChannel::Transmit(uint8_t* bytes, int64_t bitCount) {
  if (bitCount <= 0) return 0;
  if (StayLeft < 0) {
    // A stay seen from a random moment has the same geometric law as a whole one.
    InBad = Random.NextOpenUnit() <= BadFraction();
    StayLeft = InBad ? StayLength(ToGood, LogStayBad) : StayLength(ToBad, LogStayGood);
  }
  int64_t flips = 0;
  for (int64_t position = 0; position < bitCount;) {
    const int64_t span = std::min(StayLeft, bitCount - position);
    flips += (InBad ? Bad : Good).Flip(bytes, position, span, Random);
    position += span;
    StayLeft -= span;
    if (StayLeft == 0) {
      InBad = !InBad;
      StayLeft = InBad ? StayLength(ToGood, LogStayBad) : StayLength(ToBad, LogStayGood);
    }
  }
  return flips;
}

// ---- TFixedBurstChannel ----

TFixedBurstChannel::TFixedBurstChannel(int64_t period, int64_t length, uint64_t seed)
    : PeriodBits(period), Length(length) {
  if (!(length >= 1 && length <= period))
    throw EChannel(Format(SChannelBadBurst, static_cast<long long>(length), static_cast<long long>(period)));
  Reset(seed);
}

void TFixedBurstChannel::Reset(uint64_t seed) {
  Random.Seed(seed);
  Coin.Restart();
  FirstBurst = static_cast<int64_t>(Random.Below(static_cast<uint64_t>(PeriodBits)));
  // Bit 0 lies at -phase mod period from the start of a burst.
  Offset = FirstBurst == 0 ? 0 : PeriodBits - FirstBurst;
}

std::unique_ptr<TChannel> TFixedBurstChannel::Clone() const {
  return std::make_unique<TFixedBurstChannel>(PeriodBits, Length);
}

int64_t TFixedBurstChannel::Transmit(uint8_t* bytes, int64_t bitCount) {
  int64_t flips = 0;
  for (int64_t position = 0; position < bitCount;) {
    if (Offset < Length) {
      const int64_t span = std::min(Length - Offset, bitCount - position);
      // XOR with fair random bits gives the same law as setting the bits to random values.
      flips += Coin.Flip(bytes, position, span, Random);
      position += span;
      Offset += span;
    } else {
      const int64_t span = std::min(PeriodBits - Offset, bitCount - position);
      position += span;
      Offset += span;
    }
    if (Offset == PeriodBits) Offset = 0;
  }
  return flips;
}

double LevelToProbability(int32_t level) {
  if (level < 0) throw EChannel(Format(SChannelBadLevel, level));
  return level == 0 ? 0.0 : 1.0 / level;
}

// ---- TGaussianChannel ----

TGaussianChannel::TGaussianChannel(double ebn0Db, double rate, uint64_t seed) : Db(ebn0Db), CodeRate(rate) {
  if (!std::isfinite(ebn0Db) || !(rate > 0 && rate <= 1)) throw EChannel(Format(SChannelBadEbN0, ebn0Db, rate));
  NoiseSigma = std::sqrt(1 / (2 * rate * std::pow(10.0, ebn0Db / 10)));
  Probability = BpskErrorProbability(ebn0Db, rate);
  Reset(seed);
}

void TGaussianChannel::Reset(uint64_t seed) {
  Random.Seed(seed);
  HasSpare = false;
}

std::unique_ptr<TChannel> TGaussianChannel::Clone() const { return std::make_unique<TGaussianChannel>(Db, CodeRate); }

double TGaussianChannel::NextNormal() {
  if (HasSpare) {
    HasSpare = false;
    return Spare;
  }
  const double radius = std::sqrt(-2 * std::log(Random.NextOpenUnit()));
  const double angle = 2 * M_PI * static_cast<double>(Random.Next() >> 11) * 0x1.0p-53;
  Spare = radius * std::sin(angle);
  HasSpare = true;
  return radius * std::cos(angle);
}

int64_t TGaussianChannel::Transmit(uint8_t* bytes, int64_t bitCount) {
  int64_t flips = 0;
  for (int64_t i = 0; i < bitCount; ++i) {
    const uint8_t mask = static_cast<uint8_t>(1u << (i & 7));
    const bool one = (bytes[i >> 3] & mask) != 0;
    const double received = (one ? -1.0 : 1.0) + NoiseSigma * NextNormal();
    if ((received < 0) != one) {
      bytes[i >> 3] ^= mask;
      ++flips;
    }
  }
  return flips;
}
