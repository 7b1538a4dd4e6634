// Services of the operating system that the core needs: the executable's directory and the
// program-wide pseudo-random generator.
#pragma once

#include <cstdint>
#include <string>

// The full name of a file in the running executable's directory (read from /proc/self/exe):
// that directory, a trailing "/", then name. When the executable's name cannot be read, the
// name is taken relative to the current directory.
std::string AppFilePath(const std::string& name);

// The program-wide pseudo-random generator: it starts from a fixed state, so a run that never
// reseeds it draws the same sequence every time. Safe to call from several threads.
// A number in 0 … range - 1 (0 when range is 0).
uint32_t Random(uint32_t range);
// Restarts the sequence from a given seed.
void RandSeed(uint64_t seed);
// Seeds the generator from the clock.
void Randomize();
