// Fixed-length bit vectors. Bit i is bit i mod 32 of storage word i div 32 (so bit i mod 8 of
// byte i div 8, storage being little-endian); the padding above BitCount is always zero, which
// lets weights, equality and inner products work a whole storage word at a time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SysUtils.h"
#include "platform/Translation.h"

inline constexpr const char* SInvalidBitCount = TRANSLATABLE_TEXT("CoreMessages", "Неверное количество бит (%d)");
inline constexpr const char* SBitIndexOutOfRange = TRANSLATABLE_TEXT("CoreMessages", "Индекс %d выходит за допустимые пределы");

TESSARIN_EXCEPTION(EBits, Exception);

class TBits {
public:
  explicit TBits(int32_t bitCount);
  virtual ~TBits();
  TBits(const TBits&) = delete;
  TBits& operator=(const TBits&) = delete;

  int32_t BitCount() const { return FBitCount; }
  int32_t ByteSize() const { return FByteSize; }
  int32_t WordCount() const { return FWordCount; }
  uint32_t* Data() { return FData; }
  const uint32_t* Data() const { return FData; }
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(FData); }
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(FData); }

  void Assign(const TBits& source);
  // Copies this word's ByteSize bytes from the source; the source must be at least as large.
  void CopyBits(const TBits& source);
  void FromString(const std::string& text);
  std::string ToString() const;
  bool GetBit(int32_t index) const;
  void SetBit(int32_t index, bool value);
  // Adds one to the word read as an unsigned number; raises EIntOverflow when all bits are one.
  void Increment();
  void Clear();
  // The other word must hold at least WordCount storage words.
  void XorWith(const TBits& other);
  bool IsEqual(const TBits& other) const;

protected:
  // Sets the sizes and takes new storage; neither releases the old one nor clears the new.
  void Allocate(int32_t bitCount);

private:
  void Release();
  void CheckIndex(int32_t index) const;

  int32_t FBitCount = 0;
  uint32_t* FData = nullptr;
  int32_t FByteSize = 0;
  int32_t FWordCount = 0;
};

// Bytes needed for n bits, n in 0 … 524,280.
uint16_t BytesForBits(int32_t bitCount);
