// The packed-bit fields against bit-by-bit forms: single fields at offsets on and across element
// bounds up to the last element of an exactly sized array, fields in sequence, and whole ranges.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "coding/PackedBits.h"

namespace {

bool Bit(const std::vector<uint32_t>& run, int64_t bit) { return (run[static_cast<size_t>(bit / 32)] >> (bit % 32)) & 1u; }

void SetBit(std::vector<uint32_t>& run, int64_t bit, bool value) {
  const uint32_t mask = uint32_t{1} << (bit % 32);
  uint32_t& element = run[static_cast<size_t>(bit / 32)];
  element = value ? element | mask : element & ~mask;
}

std::vector<uint32_t> Random(size_t elements, std::mt19937& random) {
  std::vector<uint32_t> run(elements);
  for (uint32_t& w : run) w = static_cast<uint32_t>(random());
  return run;
}

const int32_t Counts[] = {1, 2, 31, 32, 33, 63, 64};
const int64_t Offsets[] = {0, 1, 30, 31, 32, 33, 63, 64, 65, 95};

}  // namespace

// Every count at every offset, in an array that ends with the field's last element (sanitised
// builds catch a read past it): the bits taken, zero above them; ORed back into zeros, only the
// field's bits change.
TEST(PackedBitsTest, ReadBitsAndOrBitsMatchTheBitByBitForms) {
  std::mt19937 random(28);
  for (const int64_t from : Offsets)
    for (const int32_t count : Counts) {
      SCOPED_TRACE("from " + std::to_string(from) + ", count " + std::to_string(count));
      const auto elements = static_cast<size_t>((from + count + 31) / 32);
      const std::vector<uint32_t> source = Random(elements, random);
      const uint64_t value = ReadBits(source.data(), from, count);
      for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ((value >> i) & 1u, i < count && Bit(source, from + i) ? 1u : 0u) << "bit " << i;

      std::vector<uint32_t> target = Random(elements, random), expected = target;
      for (int32_t i = 0; i < count; ++i) SetBit(target, from + i, false), SetBit(expected, from + i, Bit(source, from + i));
      OrBits(target.data(), from, value, count);
      ASSERT_EQ(target, expected);
    }
}

// Fields of mixed lengths (1 … 64, read by Get64 or in parts of 1 … 32) from every offset of
// the table, then a range by PutRun at another offset, then bits flipped back: the writer sets
// exactly the bits put and keeps the bits below its start and, by Finish, above its end; FinishRun clears those.
TEST(PackedBitsTest, FieldsInSequenceMatchTheBitByBitForms) {
  std::mt19937 random(31);
  for (const int64_t at : Offsets)
    for (const int32_t runBits : {0, 1, 31, 32, 33, 64, 65, 200, 256, 257, 300}) {
      SCOPED_TRACE("at " + std::to_string(at) + ", run of " + std::to_string(runBits));
      std::vector<int32_t> lengths;
      int64_t total = 0;
      for (int i = 0; i < 12; ++i) total += lengths.emplace_back(Counts[random() % std::size(Counts)]);
      const auto runFrom = static_cast<int64_t>(random() % 40);
      const int64_t end = at + total + runBits;
      const std::vector<uint32_t> source = Random(static_cast<size_t>((total + runFrom + runBits + 31) / 32), random);
      std::vector<uint32_t> target = Random(static_cast<size_t>((end + 31) / 32), random), expected = target;
      TBitReader reader(source.data(), 0);
      TBitWriter writer(target.data(), at);
      int64_t done = 0;
      for (size_t field = 0; field < lengths.size(); ++field) {
        const int32_t length = lengths[field];
        // Every other field in one Get64, the rest in parts of at most 32 bits.
        const bool whole = field % 2 == 0;
        uint64_t value = whole ? reader.Get64(length) : 0;
        for (int32_t part = 0; !whole && part < length; part += 32) {
          const int32_t bits = std::min(32, length - part);
          value |= reader.Get(bits) << part;
        }
        writer.Put(value, length);
        for (int32_t i = 0; i < length; ++i, ++done) SetBit(expected, at + done, Bit(source, done));
      }
      writer.PutRun(source.data(), total + runFrom, runBits);
      for (int32_t i = 0; i < runBits; ++i) SetBit(expected, at + total + i, Bit(source, total + runFrom + i));
      for (const int32_t back : {0, 5, 40, 100})
        if (back < total + runBits) {
          writer.FlipBack(back);
          SetBit(expected, end - 1 - back, !Bit(expected, end - 1 - back));
        }
      writer.Finish();
      ASSERT_EQ(target, expected);
      writer.FinishRun();
      for (int64_t bit = end; bit % 32 != 0; ++bit) SetBit(expected, bit, false);
      ASSERT_EQ(target, expected);
    }
}

// PutBits against the bit-by-bit copy into a zeroed range, at every shift and the lengths
// around element bounds (0 included): no element outside the range changes.
TEST(PackedBitsTest, PutBitsOrsTheBitsOfEveryShiftAndLength) {
  std::mt19937 random(13);
  const std::vector<uint32_t> source = Random(9, random);
  for (int64_t at = 0; at < 64; ++at)
    for (const int32_t count : {0, 1, 31, 32, 33, 63, 64, 65, 200, 256}) {
      SCOPED_TRACE("at " + std::to_string(at) + ", count " + std::to_string(count));
      std::vector<uint32_t> target = Random(11, random);
      for (int32_t i = 0; i < count; ++i) SetBit(target, at + i, false);
      std::vector<uint32_t> expected = target;
      for (int32_t i = 0; i < count; ++i) SetBit(expected, at + i, Bit(source, i));
      // The source's bits above `count` in its last element must not leak in.
      PutBits(source.data(), count, target.data(), at);
      ASSERT_EQ(target, expected);
    }
}


// GetBits against the bit-by-bit copy, at every shift and across the lengths where its paired
// steps, its single step and its last element meet: the bits taken, zero above them, and no
// element of the target written past the last one that holds them.
TEST(PackedBitsTest, GetBitsCopiesTheBitsOfEveryShiftAndLength) {
  std::mt19937 random(11);
  std::vector<uint32_t> source(12);
  for (uint32_t& w : source) w = static_cast<uint32_t>(random());
  for (int32_t from = 0; from < 64; ++from)
    for (int32_t count = 1; from + count <= 32 * static_cast<int32_t>(source.size()) && count <= 260; ++count) {
      SCOPED_TRACE(testing::Message() << "from " << from << ", count " << count);
      std::vector<uint32_t> target(11, 0xA5A5A5A5u);
      GetBits(source.data(), from, target.data(), count);
      const int32_t used = (count + 31) / 32;
      for (int32_t i = 0; i < 32 * used; ++i) {
        const uint32_t expected = i < count ? (source[static_cast<size_t>((from + i) / 32)] >> ((from + i) % 32)) & 1u : 0u;
        ASSERT_EQ((target[static_cast<size_t>(i / 32)] >> (i % 32)) & 1u, expected) << "bit " << i;
      }
      for (size_t i = static_cast<size_t>(used); i < target.size(); ++i) ASSERT_EQ(target[i], 0xA5A5A5A5u);
    }
}
