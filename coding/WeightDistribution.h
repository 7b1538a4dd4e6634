// The weight distribution A_0 … A_n of a linear code and its true minimum distance. The code is
// seen only through Encode: its generator rows are the code words of the unit information words.
// Either every code word is enumerated (2^k words, in Gray-code order, one row added per word), or
// the dual code's 2^(n-k) words are and the MacWilliams identities give the code's own counts:
//   A_w = 2^-(n-k) · Σ_j B_j · K_w(j),  K_w(j) = Σ_s (-1)^s C(j, s) C(n - j, w - s),
// worked in exact integers (the counts of a long code have thousands of digits).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "coding/BlockCode.h"
#include "platform/Translation.h"

inline constexpr const char* SDependentRows =
    TRANSLATABLE_TEXT("CoreMessages", "Порождающие строки кода линейно зависимы: кодер не взаимно однозначен");
// Neither k nor n - k above this: 2^32 words are the most either way enumerates.
inline constexpr int32_t WeightEnumerationLimit = 32;

enum class TWeightMethod {
  CodeWords,  // 2^k code words
  DualCode,   // 2^(n-k) dual words and the MacWilliams identities
};

// The cheaper method for a code of length n and dimension k; none when both k and n - k exceed
// WeightEnumerationLimit.
std::optional<TWeightMethod> WeightMethodFor(int32_t n, int32_t k);

struct TWeightDistribution {
  // Counts[w] = the number of code words of weight w, in decimal, for w = 0 … n.
  std::vector<std::string> Counts;
  // The smallest nonzero weight with a nonzero count (n + 1 for a code of the zero word alone).
  int32_t MinDistance = 0;
};

struct TWeightHooks {
  // Asked every few thousand words; true ends the run early.
  std::function<bool()> Stopped;
  // The share done, 0 … 1: at most once per Interval milliseconds.
  std::function<void(double)> Report;
  uint32_t Interval = 500;
};

// The distribution of code's words by the method given (which must be feasible:
// WeightMethodFor). False, with result untouched, when hooks.Stopped ended the run. ECode when
// the unit words' code words are linearly dependent (the encoder is not one-to-one).
bool ComputeWeightDistribution(TCode& code, TWeightMethod method, TWeightDistribution& result,
                               const TWeightHooks& hooks = {});

// 1 (the default): the word weights are counted by the processor's bit-count instruction where it
// has one; 0: always by the portable version. For the tests of both.
extern int WeightInstructions;
// Threads that count the words of a long span (2^20 words and more), rounded down to a power of
// two: 0 (the default) takes one per processor, up to 8.
extern int WeightThreads;
