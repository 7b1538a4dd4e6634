// Bit fields of packed runs: bit i of a run is bit i % 32 of its element i / 32. Every code reads
// and writes its words through these, single fields of up to 64 bits at any offset, fields one
// after the other, and whole ranges. None reads or writes an element that holds none of the
// bits asked for, so a run is touched no further than its last bit.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The low `bits` bits (0 … 64) set.
inline uint64_t LowBits64(int32_t bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }

// A value at any address, its bytes in the processor's order.
template <class T>
inline T LoadUnaligned(const void* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}
template <class T>
inline void StoreUnaligned(void* p, T value) {
  std::memcpy(p, &value, sizeof value);
}

// Elements p[0] and p[1] of a run as one 64-bit value, p[0] the low half: one load or store
// where the processor is little-endian.
inline uint64_t LoadPair(const uint32_t* p) {
  if constexpr (std::endian::native == std::endian::little) return LoadUnaligned<uint64_t>(p);
  return uint64_t{p[1]} << 32 | p[0];
}
inline void StorePair(uint32_t* p, uint64_t value) {
  if constexpr (std::endian::native == std::endian::little) return StoreUnaligned(p, value);
  p[0] = static_cast<uint32_t>(value);
  p[1] = static_cast<uint32_t>(value >> 32);
}

// The 1 … 64 bits of a packed run from bit `from` on, as the low bits of the result (zero above
// them). Without branches: an index past the last element holding them is pulled back onto it,
// and what it brings is masked off; shifts from a per-row offset would otherwise mispredict.
inline uint64_t ReadBits(const uint32_t* run, int64_t from, int32_t count) {
  const uint32_t* s = run + (from >> 5);
  const auto shift = static_cast<uint32_t>(from & 31);
  const uint32_t last = (shift + static_cast<uint32_t>(count) - 1) >> 5;  // 0 … 2
  const uint32_t second = last != 0 ? 1 : 0;
  const uint64_t value = ((uint64_t{s[second]} << 32 | s[0]) >> shift) | (uint64_t{s[last]} << 1 << (63 - shift));
  return value & (~uint64_t{0} >> (64 - count));
}

// The low `count` (1 … 64) bits of value, zero above them, ORed into a packed run from bit `at`
// on; only the elements that take them are written.
inline void OrBits(uint32_t* run, int64_t at, uint64_t value, int32_t count) {
  uint32_t* t = run + (at >> 5);
  const auto shift = static_cast<uint32_t>(at & 31);
  const uint32_t last = (shift + static_cast<uint32_t>(count) - 1) >> 5;
  const uint64_t low = value << shift;
  const auto high = static_cast<uint32_t>(value >> 1 >> (63 - shift));
  t[0] |= static_cast<uint32_t>(low);
  t[last != 0 ? 1 : 0] |= last != 0 ? static_cast<uint32_t>(low >> 32) : 0u;
  t[last] |= last == 2 ? high : 0u;
}

// Fields taken one after the other from a packed run, from bit `from` on; an element is read
// only once a field needs its bits.
class TBitReader {
public:
  // The element holding bit `from` is read at once: there must be a field to take.
  TBitReader(const uint32_t* run, int64_t from) : Next(run + (from >> 5)) {
    const auto shift = static_cast<int32_t>(from & 31);
    if (shift != 0) {
      Acc = *Next++ >> shift;
      Avail = 32 - shift;
    }
  }
  // The next `bits` bits (1 … 32), zero above them.
  uint64_t Get(int32_t bits) {
    if (Avail < bits) {
      Acc |= uint64_t{*Next++} << Avail;
      Avail += 32;
    }
    const uint64_t value = Acc & (~uint64_t{0} >> (64 - bits));
    Acc >>= bits;
    Avail -= bits;
    return value;
  }
  // The next `bits` bits (1 … 64): fields of one length in a row take the same branch.
  uint64_t Get64(int32_t bits) {
    if (bits <= 32) return Get(bits);
    const uint64_t low = Get(32);
    return low | Get(bits - 32) << 32;
  }

private:
  const uint32_t* Next;
  uint64_t Acc = 0;
  int32_t Avail = 0;
};

// Fields written one after the other into a packed run from bit `at` on, 64 bits stored at a
// time. The bits they cover take their values; the bits of the run below `at` and above the
// last field keep theirs (after Finish).
class TBitWriter {
public:
  TBitWriter(uint32_t* run, int64_t at) : Out(run + (at >> 5)), Fill(static_cast<int32_t>(at & 31)) {
    if (Fill != 0) Acc = Out[0] & LowBits64(Fill);
  }
  // value: zero above its first `bits` bits (1 … 64).
  void Put(uint64_t value, int32_t bits) {
    Acc |= value << Fill;
    const int32_t end = Fill + bits;
    if (end >= 64) {
      Store64(Acc);
      Acc = Fill == 0 ? 0 : value >> (64 - Fill);
    }
    Fill = end >= 64 ? end - 64 : end;
  }
  // The `bits` bits of a packed run from bit `from` on: a short run as fields of 64 bits, a
  // longer one by fields up to an element bound, then whole elements at one fixed shift, which
  // do not wait on each other (worth its set-up only for long runs).
  static constexpr int64_t ShortRunBits = 256;
  void PutRun(const uint32_t* run, int64_t from, int64_t bits) {
    if (bits > ShortRunBits) return PutLongRun(run, from, bits);
    for (; bits > 64; from += 64, bits -= 64) Put(ReadBits(run, from, 64), 64);
    if (bits > 0) Put(ReadBits(run, from, static_cast<int32_t>(bits)), static_cast<int32_t>(bits));
  }
  // Flips a bit already put: `back` bits below the last one (back = 0 flips the last one).
  void FlipBack(int32_t back) {
    if (back < Fill) {
      Acc ^= uint64_t{1} << (Fill - 1 - back);
      return;
    }
    const int32_t stored = back - Fill;  // 0: the top bit of the last element stored
    Out[-1 - stored / 32] ^= uint32_t{1} << (31 - stored % 32);
  }
  // Stores the bits still waiting, the run's bits above them kept: the last call.
  void Finish();
  // The same, zero above them in their element, for a run written whole.
  void FinishRun();

private:
  void PutLongRun(const uint32_t* run, int64_t from, int64_t bits);
  void Store64(uint64_t value) {
    StorePair(Out, value);
    Out += 2;
  }

  uint32_t* Out;
  uint64_t Acc = 0;
  int32_t Fill;
};

// Bits from bit `from` of a packed run into a run of `count` bits from its bit 0, whose last
// element is zero above them; the source is read no further than its bit from + count − 1.
void GetBits(const uint32_t* source, int64_t from, uint32_t* target, int32_t count);
// The `count` bits of a run from its bit 0 ORed into a packed run from bit `at` on, into bits
// that are zero.
void PutBits(const uint32_t* source, int32_t count, uint32_t* target, int64_t at);
