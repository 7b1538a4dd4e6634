// Checked encoded files (version 1.1): the layout of version 1.0 followed by a trailer of
// checksums of the source, so that a decoding can tell which bytes it did not restore even where
// the code saw nothing wrong. The trailer's writer and reader, the digest of a source read or an
// output written as a stream passes by, and the comparison of the two.
//
// Trailer, all integers little-endian, right after the block stream:
//   0        4      block size B (65536)
//   4        4      block count N = ceil(DataSize / B)
//   8        4·N    CRC-32C of each block of B source bytes, the last one possibly shorter
//   8 + 4N   32     SHA-256 of the whole source
//   40 + 4N  4      CRC-32C of the trailer's bytes before it
// The block stream's length follows from DataSize, n and k, so the reader finds the trailer there
// and requires it to end the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "coding/Checksum.h"
#include "coding/EncodedFile.h"
#include "platform/Streams.h"
#include "platform/Translation.h"

inline constexpr const char* SBadChecksumTrailer =
    TRANSLATABLE_TEXT("CoreMessages", "Блок контрольных сумм закодированного файла повреждён или не на месте: %s");
// What is wrong with the block, the %s above.
inline constexpr const char* STrailerCut = TRANSLATABLE_TEXT("CoreMessages", "файл обрезан (%lld байт, ожидалось %lld)");
inline constexpr const char* STrailerExtra = TRANSLATABLE_TEXT("CoreMessages", "после него ещё %lld байт");
inline constexpr const char* STrailerBadCrc = TRANSLATABLE_TEXT("CoreMessages", "его контрольная сумма не сходится");
inline constexpr const char* STrailerBlockSize = TRANSLATABLE_TEXT("CoreMessages", "размер блока %u");
inline constexpr const char* STrailerBlockCount = TRANSLATABLE_TEXT("CoreMessages", "число блоков %u");

inline constexpr uint32_t ChecksumBlockSize = 65536;

struct TChecksumTrailer {
  uint32_t BlockSize = ChecksumBlockSize;
  std::vector<uint32_t> BlockCrcs;
  TSha256Digest Sha256{};
};

// Blocks of ChecksumBlockSize bytes that dataSize bytes fill, the last one partly.
int64_t ChecksumBlockCount(int64_t dataSize);
// Bytes of the trailer of a source of dataSize bytes.
int64_t ChecksumTrailerSize(int64_t dataSize);
// The bytes of the block stream that the encoder writes for dataSize source bytes with a code of
// n code bits and k information bits: 4·ceil(n·b / 32) for b = ceil(8·dataSize / k) words, and 4
// zero bytes for an empty source.
int64_t BlockStreamBytes(int64_t dataSize, int32_t n, int32_t k);

void WriteChecksumTrailer(TStream& output, const TChecksumTrailer& trailer);

// Reads and checks the trailer of a checked file whose input stands at the first byte of its
// block stream, and leaves it there. EDecoder with SBadChecksumTrailer when the file does not end
// with a trailer of the right size right after its blocks, or the trailer's own CRC, block size
// or count is wrong. Nothing is allocated before the sizes have been checked against the file.
TChecksumTrailer ReadChecksumTrailer(TStream& input, const CodecHeader& header, int32_t n, int32_t k);

// The checksums of the first `limit` bytes given to Add, in order; bytes beyond it are ignored
// (a decoder's zero fill after the last byte of the source).
class TSourceDigest {
public:
  explicit TSourceDigest(int64_t limit) : FLimit(limit) {}
  void Add(const void* data, int64_t size);
  int64_t Bytes() const { return FBytes; }
  // The trailer of the bytes added; the last block is closed by this call.
  TChecksumTrailer Finish();

private:
  int64_t FLimit;
  int64_t FBytes = 0;
  uint32_t FBlockCrc = 0;
  TSha256 FSha;
  std::vector<uint32_t> FCrcs;
};

// A stream seen through another: every call goes to the inner stream, and the bytes read (or
// written, for an output) pass through a digest on the way.
class TDigestingStream : public TStream {
public:
  // No digest: the stream only ends at `end`.
  TDigestingStream(TStream& inner, TSourceDigest* digest, int64_t end = -1)
      : FInner(inner), FDigest(digest), FEnd(end) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // The inner stream's size, or `end` when given (a checked file's blocks before their trailer);
  // reading stops there.
  int64_t Size() override;
  void SetSize(int64_t size) override { FInner.SetSize(size); }

private:
  TStream& FInner;
  TSourceDigest* FDigest;
  int64_t FEnd;
};

// A range of source bytes, both ends included.
struct TByteRange {
  int64_t First = 0, Last = 0;
  bool operator==(const TByteRange&) const = default;
};

// What the checksums say about a decoded output.
struct TVerification {
  // Blocks whose CRC failed, adjacent ones joined into one range; the whole source when only the
  // SHA-256 of the whole differs.
  std::vector<TByteRange> Damaged;
  int64_t DamagedBlocks = 0;
  bool WholeDigestDiffers = false;
  bool Damage() const { return !Damaged.empty(); }
};

// Compares the digest of a complete decoded output with the trailer stored in the file.
TVerification Verify(const TChecksumTrailer& stored, const TChecksumTrailer& decoded, int64_t dataSize);

// "131072–196607, 262144–327679" with at most `shown` ranges, then ", … (N more)".
std::string RangesText(const std::vector<TByteRange>& ranges, size_t shown = 8);

// A decoding of a checked file's blocks: the input ends where the trailer begins, and the output
// passes through a digest that Verify then compares with the trailer.
class TCheckedDecoding {
public:
  // input stands at the first byte of the block stream.
  TCheckedDecoding(TStream& input, TStream& output, const CodecHeader& header, int32_t n, int32_t k,
                   std::shared_ptr<const TChecksumTrailer> trailer);
  TStream& Input() { return FInput; }
  TStream& Output() { return FOutput; }
  TVerification Verify();

private:
  std::shared_ptr<const TChecksumTrailer> FTrailer;
  int64_t FDataSize;
  TSourceDigest FOutputDigest;
  TDigestingStream FInput, FOutput;
};

// Encodes a whole file as a checked file, for callers without a thread.
void EncodeCheckedFile(TStream* input, TStream* output, TCode* code);
// Decodes a whole encoded file of either version; for a checked file, says what its checksums
// found in the output (nothing for version 1.0).
TVerification DecodeCheckedFile(TStream* input, TStream* output);
