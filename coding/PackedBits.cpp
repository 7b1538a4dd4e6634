#include "coding/PackedBits.h"

#include <algorithm>
#include <cstring>

void TBitWriter::PutLongRun(const uint32_t* run, int64_t from, int64_t bits) {
  const int64_t head = std::min<int64_t>(bits, (32 - Fill) & 31);
  if (head > 0) Put(ReadBits(run, from, static_cast<int32_t>(head)), static_cast<int32_t>(head));
  from += head;
  bits -= head;
  if (bits == 0) return;
  // On an element bound now: a whole element still waiting goes out first.
  if (Fill == 32) {
    *Out++ = static_cast<uint32_t>(Acc);
    Acc = 0;
    Fill = 0;
  }
  const int64_t whole = bits / 32;
  GetBits(run, from, Out, static_cast<int32_t>(32 * whole));
  Out += whole;
  const auto rest = static_cast<int32_t>(bits % 32);
  if (rest != 0) Put(ReadBits(run, from + 32 * whole, rest), rest);
}

void TBitWriter::Finish() {
  const uint64_t kept = ~LowBits64(Fill);
  if (Fill > 0) Out[0] = (Out[0] & static_cast<uint32_t>(kept)) | static_cast<uint32_t>(Acc);
  if (Fill > 32) Out[1] = (Out[1] & static_cast<uint32_t>(kept >> 32)) | static_cast<uint32_t>(Acc >> 32);
}

void TBitWriter::FinishRun() {
  if (Fill > 0) Out[0] = static_cast<uint32_t>(Acc);
  if (Fill > 32) Out[1] = static_cast<uint32_t>(Acc >> 32);
}

void GetBits(const uint32_t* source, int64_t from, uint32_t* target, int32_t count) {
  if (count <= 0) return;
  const uint32_t* s = source + from / 32;
  const auto shift = static_cast<uint32_t>(from % 32);
  // The elements below the last, each at the same shift and none waiting on another. With a
  // shift, source element i + 1 holds bits of target element i, so reading it stays in range.
  const int32_t whole = (count - 1) / 32;
  if (shift == 0) {
    std::copy_n(s, whole, target);
  } else {
    // Two elements per step, 64 bits loaded and stored at once; the top bits come from the
    // element above the pair, which is at most the last one read below.
    int32_t i = 0;
    for (; i + 2 <= whole; i += 2) {
      StorePair(target + i, LoadPair(s + i) >> shift | uint64_t{s[i + 2]} << (64 - shift));
    }
    if (i < whole) target[i] = s[i] >> shift | s[i + 1] << (32 - shift);
  }
  // The last element: the next source element is read only when bits of this one lie in it.
  const int32_t left = count - 32 * whole;
  uint32_t value = s[whole] >> shift;
  if (shift != 0 && static_cast<int32_t>(32 - shift) < left) value |= s[whole + 1] << (32 - shift);
  if (left < 32) value &= (uint32_t{1} << left) - 1;
  target[whole] = value;
}

void PutBits(const uint32_t* source, int32_t count, uint32_t* target, int64_t at) {
  uint32_t* t = target + at / 32;
  const auto shift = static_cast<uint32_t>(at % 32);
  for (int32_t left = count; left > 0; left -= 32, ++t) {
    uint32_t value = *source++;
    if (left < 32) value &= (uint32_t{1} << left) - 1;
    *t |= value << shift;
    if (shift != 0 && static_cast<int32_t>(32 - shift) < left) t[1] |= value >> (32 - shift);
  }
}
