#include "platform/Random.h"

#include <atomic>
#include <chrono>

namespace {
// SplitMix64: the state only advances by a constant, so one atomic addition per draw keeps the
// generator consistent between threads without a lock.
constexpr uint64_t InitialState = 0x2545F4914F6CDD1DULL;
constexpr uint64_t Gamma = 0x9E3779B97F4A7C15ULL;
std::atomic<uint64_t> State{InitialState};

uint64_t NextRandom() {
  uint64_t z = State.fetch_add(Gamma, std::memory_order_relaxed) + Gamma;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}
}  // namespace

uint32_t Random(uint32_t range) {
  // The high 32 bits scaled to the range: fair for ranges that are powers of two.
  return static_cast<uint32_t>(((NextRandom() >> 32) * range) >> 32);
}

void RandSeed(uint64_t seed) { State.store(seed, std::memory_order_relaxed); }

void Randomize() {
  RandSeed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}
