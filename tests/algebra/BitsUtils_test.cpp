/*
 * Tests a fixed-length bit vector stored in 32-bit words: sizing and zeroed padding, range-checked
 * indexing, highest-bit-first text, counting with overflow, XOR and assignment. Out-of-range
 * accesses and bad sizes throw errors whose messages quote the offending value.
 */
#include "algebra/BitsUtils.h"

#include <gtest/gtest.h>

TEST(BitsTest, ConstructionRefusesNonPositiveCounts) {
  for (int n : {0, -5}) {
    try {
      TBits bits(n);
      FAIL() << "constructed with " << n;
    } catch (const EBits& e) {
      EXPECT_EQ(e.Message(), Format("Неверное количество бит (%d)", n));
    }
  }
}

TEST(BitsTest, SizesAndPadding) {
  struct Case { int bits, words, bytes; };
  // Storage is ceil(bits / 32) words and four bytes per word: 33 bits take 2 words and 8 bytes.
  for (const Case c : {Case{1, 1, 4}, {32, 1, 4}, {33, 2, 8}, {4096, 128, 512}}) {
    SCOPED_TRACE(c.bits);
    TBits b(c.bits);
    EXPECT_EQ(b.WordCount(), c.words);
    EXPECT_EQ(b.ByteSize(), c.bytes);
    for (int j = 0; j < b.WordCount(); ++j) EXPECT_EQ(b.Data()[j], 0u);
  }
}

TEST(BitsTest, IndexErrorsNameTheIndex) {
  TBits b(33);
  EXPECT_NO_THROW(b.GetBit(32));
  for (int i : {33, -1}) {
    try {
      b.SetBit(i, true);
      FAIL();
    } catch (const EBits& e) {
      EXPECT_EQ(e.Message(), Format("Индекс %d выходит за допустимые пределы", i));
    }
    EXPECT_THROW(b.GetBit(i), EBits);
  }
  // Failed writes leave the storage as it was.
  EXPECT_EQ(b.Data()[1], 0u);
}

TEST(BitsTest, TextFormIsHighestBitFirst) {
  TBits b(1);
  // Parsing resizes the vector to the length of the text; any character other than '0' reads as 1.
  b.FromString("1x0");
  EXPECT_EQ(b.BitCount(), 3);
  EXPECT_TRUE(b.GetBit(2));
  EXPECT_TRUE(b.GetBit(1));
  EXPECT_FALSE(b.GetBit(0));
  EXPECT_EQ(b.ToString(), "110");

  // Empty text leaves the value as it was.
  b.FromString("");
  EXPECT_EQ(b.ToString(), "110");

  TBits five(5);
  five.SetBit(0, true);
  EXPECT_EQ(five.ToString(), "00001");

  const std::string long_text = std::string(40, '0') + "1011" + std::string(20, '1');
  TBits wide(1);
  wide.FromString(long_text);
  EXPECT_EQ(wide.ToString(), long_text);
  EXPECT_EQ(wide.WordCount(), 2);
}

TEST(BitsTest, IncrementCountsAndOverflows) {
  TBits b(3);
  for (int i = 0; i < 7; ++i) b.Increment();
  EXPECT_EQ(b.ToString(), "111");
  EXPECT_THROW(b.Increment(), EIntOverflow);
  EXPECT_EQ(b.ToString(), "111");
  // Bits above the count stay zero, so the 3-bit counter is 7 in its word.
  EXPECT_EQ(b.Data()[0], 7u);  // the carry never reaches the padding
}

TEST(BitsTest, IncrementOverflowOfAMultiWordWord) {
  TBits b(40);
  b.FromString(std::string(40, '1'));
  try {
    b.Increment();
    FAIL();
  } catch (const EIntOverflow& e) {
    EXPECT_EQ(e.Message(), "Integer overflow");
  }
  // On overflow the low storage word has already carried to zero, while the top word keeps its 8
  // set bits.
  EXPECT_EQ(b.Data()[0], 0u);
  EXPECT_EQ(b.Data()[1], 0xFFu);
}

TEST(BitsTest, IncrementCarriesAcrossStorageWords) {
  TBits b(64);
  b.Data()[0] = 0xFFFFFFFFu;
  b.Increment();
  EXPECT_EQ(b.Data()[0], 0u);
  EXPECT_EQ(b.Data()[1], 1u);
  TBits full(32);
  full.Data()[0] = 0xFFFFFFFFu;
  EXPECT_THROW(full.Increment(), EIntOverflow);
}

TEST(BitsTest, EqualityXorAndAssign) {
  TBits a(5), b(6);
  EXPECT_FALSE(a.IsEqual(b));
  TBits c(5);
  c.FromString("10110");
  a.FromString("00111");
  a.XorWith(c);
  EXPECT_EQ(a.ToString(), "10001");

  TBits d(70);
  // Assign takes the source's bit count; when the word count is the same, the existing storage is
  // reused.
  d.Assign(c);
  EXPECT_EQ(d.BitCount(), 5);
  EXPECT_TRUE(d.IsEqual(c));
  const uint32_t* storage = d.Data();
  d.Assign(a);
  EXPECT_EQ(d.Data(), storage);  // same size: storage kept
  EXPECT_EQ(d.ToString(), "10001");
}

TEST(BitsTest, BytesForBits) {
  // Rounds up to whole bytes: 9 bits need 2 and 524280 bits need 65535.
  EXPECT_EQ(BytesForBits(0), 0);
  EXPECT_EQ(BytesForBits(1), 1);
  EXPECT_EQ(BytesForBits(8), 1);
  EXPECT_EQ(BytesForBits(9), 2);
  EXPECT_EQ(BytesForBits(524280), 65535);
}
