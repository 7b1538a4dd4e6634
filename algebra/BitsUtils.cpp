/*
 * Implements fixed-length bit vectors on heap arrays of 32-bit words. Allocate sizes and takes
 * storage without clearing it, so each caller either clears it or copies over it. Equality, XOR
 * and Increment work a whole word at a time and depend on the padding bits staying zero.
 */
#include "algebra/BitsUtils.h"

#include <cstring>
#include <new>

TBits::TBits(int32_t bitCount) {
  if (bitCount <= 0) throw EBits(Format(SInvalidBitCount, bitCount));
  Allocate(bitCount);
  Clear();
}

TBits::~TBits() { Release(); }

void TBits::Allocate(int32_t bitCount) {
  FBitCount = bitCount;
  // Rounds up to whole words; for example, 33 bits take 2 words, or 8 bytes.
  FWordCount = bitCount / 32 + (bitCount % 32 != 0 ? 1 : 0);
  FByteSize = 4 * FWordCount;
  FData = new (std::nothrow) uint32_t[static_cast<size_t>(FWordCount)];
  if (FData == nullptr) throw EOutOfMemory();
}

void TBits::Release() {
  delete[] FData;
  FData = nullptr;
}

void TBits::Assign(const TBits& source) {
  if (&source == this) return;
  // Storage is replaced only when the bit counts differ; otherwise the bytes are copied in place.
  if (FBitCount != source.FBitCount) {
    Release();
    Allocate(source.FBitCount);
  }
  CopyBits(source);
}

void TBits::CopyBits(const TBits& source) {
  std::memcpy(FData, source.FData, static_cast<size_t>(FByteSize));
}

void TBits::FromString(const std::string& text) {
  // An empty string leaves the vector unchanged; otherwise the length becomes the new bit count.
  if (text.empty()) return;
  const auto length = static_cast<int32_t>(text.size());
  uint32_t* old = FData;
  FData = nullptr;
  // The old storage is kept until the new allocation succeeds, so a failed allocation leaves the
  // vector as it was.
  try {
    Allocate(length);
  } catch (...) {
    FData = old;
    throw;
  }
  delete[] old;
  Clear();
  for (int32_t p = 0; p < length; ++p) {
    if (text[static_cast<size_t>(p)] != '0') {
      const int32_t bit = length - 1 - p;
      FData[bit / 32] |= uint32_t{1} << (bit % 32);
    }
  }
}

std::string TBits::ToString() const {
  std::string text(static_cast<size_t>(FBitCount), '0');
  for (int32_t p = 0; p < FBitCount; ++p) {
    const int32_t bit = FBitCount - 1 - p;
    if ((FData[bit / 32] >> (bit % 32)) & 1u) text[static_cast<size_t>(p)] = '1';
  }
  return text;
}

void TBits::CheckIndex(int32_t index) const {
  if (index < 0 || index >= FBitCount) throw EBits(Format(SBitIndexOutOfRange, index));
}

bool TBits::GetBit(int32_t index) const {
  CheckIndex(index);
  return (FData[index / 32] >> (index % 32)) & 1u;
}

void TBits::SetBit(int32_t index, bool value) {
  CheckIndex(index);
  const uint32_t mask = uint32_t{1} << (index % 32);
  if (value)
    FData[index / 32] |= mask;
  else
    FData[index / 32] &= ~mask;
}

void TBits::Increment() {
  const int32_t last = FWordCount - 1;
  // Carries through the full lower words, zeroing each one that was all ones.
  for (int32_t j = 0; j < last; ++j) {
    if (FData[j] != 0xFFFFFFFFu) {
      ++FData[j];
      return;
    }
    FData[j] = 0;
  }
  // The last storage word holds r valid bits; the carry must never reach its padding.
  const int32_t r = FBitCount % 32;
  // Example: 40 bits leaves r = 8, so the last word is full at 0xFF. If the valid bits are not all
  // one, adding 1 stays below bit r, because the padding is zero.
  const uint32_t full = r == 0 ? 0xFFFFFFFFu : (uint32_t{1} << r) - 1;
  if ((FData[last] & full) == full) throw EIntOverflow();
  ++FData[last];
}

void TBits::Clear() { std::memset(FData, 0, static_cast<size_t>(FByteSize)); }

void TBits::XorWith(const TBits& other) {
  for (int32_t j = 0; j < FWordCount; ++j) FData[j] ^= other.FData[j];
}

bool TBits::IsEqual(const TBits& other) const {
  if (FBitCount != other.FBitCount) return false;
  return std::memcmp(FData, other.FData, static_cast<size_t>(FByteSize)) == 0;
}

uint16_t BytesForBits(int32_t bitCount) {
  // Rounds up; for example, 9 bits need 2 bytes.
  return static_cast<uint16_t>(bitCount / 8 + (bitCount % 8 != 0 ? 1 : 0));
}
