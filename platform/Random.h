// The program-wide pseudo-random generator: it starts from a fixed state, so a run that never
// reseeds it draws the same sequence every time. Safe to call from several threads.
#pragma once

#include <cstdint>

// A number in 0 … range - 1 (0 when range is 0).
uint32_t Random(uint32_t range);
// Restarts the sequence from a given seed.
void RandSeed(uint64_t seed);
// Seeds the generator from the clock.
void Randomize();
