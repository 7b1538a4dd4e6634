/*
 * Flips each bit of a byte on its own with probability 1/range, drawing from a generator kept per
 * thread. RandomizeNoise or SeedNoise seed it ahead of time; otherwise NoiseByte seeds it from the
 * clock on its first draw.
 */
#include "ui/ByteNoise.h"

#include <chrono>

#include "coding/Channel.h"

namespace {

// The channels' generator, one per thread, seeded from the clock on its first draw.
struct TNoiseGenerator {
  TRandom Random;
  bool Seeded = false;
  void Seed(uint64_t seed) {
    Random.Seed(seed);
    Seeded = true;
  }
};

thread_local TNoiseGenerator NoiseGenerator;

uint64_t ClockSeed() {
  return static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace

void RandomizeNoise() { NoiseGenerator.Seed(ClockSeed()); }

void SeedNoise(uint64_t seed) { NoiseGenerator.Seed(seed); }

uint8_t NoiseByte(uint8_t b, int32_t range) {
  if (range <= 0) return b;
  TNoiseGenerator& generator = NoiseGenerator;
  if (!generator.Seeded) generator.Seed(ClockSeed());
  unsigned flips = 0;
  // For example, range 4 gives each of the 8 bits a 1-in-4 chance; flips collects the chosen bits
  // as a mask that is XORed into b.
  for (unsigned i = 0; i < 8; ++i)
    if (generator.Random.Below(static_cast<uint64_t>(range)) == 0) flips |= 1u << i;
  return static_cast<uint8_t>(b ^ flips);
}
