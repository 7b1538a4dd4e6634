// The byte noise of the image demonstration's channel.
#pragma once

#include <cstdint>

// The noise of a binary symmetric channel, one byte at a time. Each thread draws from a generator of
// its own (xoshiro256**), seeded from the clock on its first draw.
// Seeds the calling thread's generator from the clock.
void RandomizeNoise();
// Seeds the calling thread's generator with a fixed value, for a repeatable sequence.
void SeedNoise(uint64_t seed);
// For bit i = 0 … 7 in turn, a uniform draw in 0 … range − 1; the bit flips when the draw is 0,
// so with probability 1/range. Range 0 (or less) returns the byte unchanged.
uint8_t NoiseByte(uint8_t b, int32_t range);
