// Helpers the core's tests share: the message an action raises, random words with errors,
// random bytes, and the class registration of a code class written for a test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ByteUtils.h"
#include "codes/BCHEx.h"
#include "codes/RM.h"
#include "coding/BlockCode.h"
#include "platform/SysUtils.h"

// The message of the program's exception that the action raises, or "(nothing raised)".
inline std::string RaisedMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

// RM(r, m), m set first as the parameter dialog sets it.
inline std::unique_ptr<TRMCode> MakeRMCode(int32_t m, int32_t r) {
  auto code = std::make_unique<TRMCode>(nullptr);
  code->SetM(m);
  code->SetR(r);
  return code;
}

// BCH(m, t), built as the parameter dialog builds it.
inline std::unique_ptr<TBCHExCode> MakeBCHExCode(uint32_t m, uint32_t t) {
  auto code = std::make_unique<TBCHExCode>(nullptr);
  code->Build(m, t);
  return code;
}

// random() % bound for a positive bound of any integer type, as a signed number.
inline int64_t RandomBelow(std::mt19937& rng, int64_t bound) {
  return static_cast<int64_t>(rng() % static_cast<uint64_t>(bound));
}

// A run of random bits, zero above the last one in its last element.
inline std::vector<uint32_t> RandomRun(int64_t bits, std::mt19937& rng) {
  std::vector<uint32_t> run(static_cast<size_t>((bits + 31) / 32));
  for (auto& w : run) w = static_cast<uint32_t>(rng());
  if (bits % 32 != 0) run.back() &= (uint32_t{1} << (bits % 32)) - 1;
  return run;
}

inline void RandomBits(TWord& word, std::mt19937& rng) {
  for (int32_t i = 0; i < word.BitCount(); ++i) word.SetBit(i, rng() & 1);
}

// Flips `count` distinct random positions (all of them when count exceeds the length).
inline void FlipRandom(TWord& word, int count, std::mt19937& rng) {
  std::vector<int32_t> positions(static_cast<size_t>(word.BitCount()));
  for (int32_t i = 0; i < word.BitCount(); ++i) positions[static_cast<size_t>(i)] = i;
  std::shuffle(positions.begin(), positions.end(), rng);
  for (int e = 0; e < count && e < word.BitCount(); ++e) {
    const int32_t x = positions[static_cast<size_t>(e)];
    word.SetBit(x, !word.GetBit(x));
  }
}

inline Bytes RandomBytes(size_t size, std::mt19937& rng) {
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

inline Bytes RandomBytes(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  return RandomBytes(size, rng);
}

// Class() and ClassType() of a code class of a test, registered under `name`.
#define TEST_CODE_CLASS(Type, name)                                                      \
  static const TCodeClassInfo& Class() {                                                 \
    static const TCodeClassInfo info = MakeCodeClassInfo<Type>((name), TCode::Class());  \
    return info;                                                                         \
  }                                                                                      \
  const TClassInfo& ClassType() const override { return Class(); }
