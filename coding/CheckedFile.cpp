/*
 * Frames a coded file with a checksum trailer and checks decoded output against it. On encoding,
 * the source bytes pass through a TDigestingStream into a TSourceDigest, which keeps a CRC-32C per
 * fixed-size block and a SHA-256 of the whole; the trailer holding these is written after the
 * coded blocks. On decoding, the trailer is read and checked first, the input is bounded so that
 * the block decoder never reaches the trailer, and the decoded output is digested the same way.
 * Verify then compares the two trailers block by block.
 */
#include "coding/CheckedFile.h"

#include <algorithm>

#include "coding/BlockPipeline.h"
#include "platform/Streaming.h"

namespace {
// Block size, block count, SHA-256 and the trailer's own CRC.
constexpr int64_t TrailerFixedBytes = 4 + 4 + 32 + 4;

// Never returns: every trailer fault ends in an EDecoder built from the detail text.
[[noreturn]] void BadTrailer(const std::string& detail) {
  throw EDecoder(Format(SBadChecksumTrailer, detail.c_str()));
}
}  // namespace

// Rounds up, so a partial last block counts; empty data has no blocks. For example,
// 2·ChecksumBlockSize + 1 bytes give 3 blocks.
int64_t ChecksumBlockCount(int64_t dataSize) { return (dataSize + ChecksumBlockSize - 1) / ChecksumBlockSize; }

int64_t ChecksumTrailerSize(int64_t dataSize) { return TrailerFixedBytes + 4 * ChecksumBlockCount(dataSize); }

// Bytes of the coded blocks: the data's 8·dataSize bits are cut into k-bit words, each coded into
// n bits, and the total is padded to 32-bit words. Example: dataSize 1, n 7, k 4 gives 2 words and
// 14 bits, which pad to 4 bytes. Empty data still takes 4 bytes.
int64_t BlockStreamBytes(int64_t dataSize, int32_t n, int32_t k) {
  if (dataSize <= 0) return 4;
  const int64_t words = (8 * dataSize + k - 1) / k;
  // n·words stays far below 2^63: dataSize < 2^32 and n / k is at most n < 2^25.
  return 4 * ((int64_t{n} * words + 31) / 32);
}

void WriteChecksumTrailer(TStream& output, const TChecksumTrailer& trailer) {
  std::vector<uint8_t> bytes(static_cast<size_t>(TrailerFixedBytes + 4 * static_cast<int64_t>(trailer.BlockCrcs.size())));
  uint8_t* p = bytes.data();
  StoreLE32(p, trailer.BlockSize);
  StoreLE32(p + 4, static_cast<uint32_t>(trailer.BlockCrcs.size()));
  p += 8;
  for (const uint32_t crc : trailer.BlockCrcs) {
    StoreLE32(p, crc);
    p += 4;
  }
  std::copy(trailer.Sha256.begin(), trailer.Sha256.end(), p);
  p += trailer.Sha256.size();
  // The trailer's own CRC covers every byte before it: block size, count, block CRCs and digest.
  StoreLE32(p, Crc32c(bytes.data(), static_cast<size_t>(p - bytes.data())));
  output.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

TChecksumTrailer ReadChecksumTrailer(TStream& input, const CodecHeader& header, int32_t n, int32_t k) {
  // The stream must stand where the blocks start; the trailer is found by skipping the computed
  // length of the blocks.
  const int64_t blocksStart = input.Position();
  const int64_t trailerStart = blocksStart + BlockStreamBytes(header.DataSize, n, k);
  const int64_t expected = ChecksumTrailerSize(header.DataSize);
  const int64_t fileSize = input.Size();
  // The size is checked first, so what is read below is bounded by the header's DataSize.
  if (fileSize < trailerStart + expected)
    BadTrailer(Format(STrailerCut, static_cast<long long>(fileSize),
                      static_cast<long long>(trailerStart + expected)));
  // The file must end exactly at the trailer, so extra bytes are an error too.
  if (fileSize > trailerStart + expected)
    BadTrailer(Format(STrailerExtra, static_cast<long long>(fileSize - trailerStart - expected)));
  std::vector<uint8_t> bytes(static_cast<size_t>(expected));
  input.SetPosition(trailerStart);
  input.ReadBuffer(bytes.data(), expected);
  // The position goes back to the blocks so the caller can decode them next.
  input.SetPosition(blocksStart);

  const uint8_t* p = bytes.data();
  // The CRC is checked before any field is trusted.
  if (LoadLE32(p + expected - 4) != Crc32c(p, static_cast<size_t>(expected - 4)))
    BadTrailer(STrailerBadCrc);
  TChecksumTrailer trailer;
  trailer.BlockSize = LoadLE32(p);
  if (trailer.BlockSize != ChecksumBlockSize) BadTrailer(Format(STrailerBlockSize, trailer.BlockSize));
  const uint32_t count = LoadLE32(p + 4);
  if (count != ChecksumBlockCount(header.DataSize)) BadTrailer(Format(STrailerBlockCount, count));
  trailer.BlockCrcs.resize(count);
  for (uint32_t i = 0; i < count; ++i) trailer.BlockCrcs[i] = LoadLE32(p + 8 + 4 * int64_t{i});
  std::copy_n(p + 8 + 4 * int64_t{count}, trailer.Sha256.size(), trailer.Sha256.begin());
  return trailer;
}

void TSourceDigest::Add(const void* data, int64_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  // Bytes beyond the limit are ignored, so padding past the data's size never enters the digest.
  size = std::min(size, FLimit - FBytes);
  while (size > 0) {
    const int64_t inBlock = FBytes % ChecksumBlockSize;
    // A chunk never crosses a block boundary, so each CRC covers exactly one block.
    const auto take = static_cast<size_t>(std::min<int64_t>(size, ChecksumBlockSize - inBlock));
    FBlockCrc = Crc32c(p, take, FBlockCrc);
    FSha.Update(p, take);
    FBytes += static_cast<int64_t>(take);
    p += take;
    size -= static_cast<int64_t>(take);
    if (FBytes % ChecksumBlockSize == 0) {
      FCrcs.push_back(FBlockCrc);
      FBlockCrc = 0;
    }
  }
}

TChecksumTrailer TSourceDigest::Finish() {
  // A partial last block still gets its CRC; empty input yields no CRCs, which matches
  // ChecksumBlockCount(0).
  if (FBytes % ChecksumBlockSize != 0) FCrcs.push_back(FBlockCrc);
  TChecksumTrailer trailer;
  trailer.BlockCrcs = std::move(FCrcs);
  trailer.Sha256 = FSha.Final();
  // The digest starts afresh afterwards, so a second Finish would see no data.
  FCrcs.clear();
  FBlockCrc = 0;
  FBytes = 0;
  return trailer;
}

int64_t TDigestingStream::Read(void* buffer, int64_t count) {
  // With an end set, reads stop at it and return 0 past it; only the bytes actually read are
  // digested.
  if (FEnd >= 0) count = std::clamp<int64_t>(FEnd - FInner.Position(), 0, count);
  const int64_t read = FInner.Read(buffer, count);
  if (FDigest != nullptr) FDigest->Add(buffer, read);
  return read;
}

int64_t TDigestingStream::Write(const void* buffer, int64_t count) {
  const int64_t written = FInner.Write(buffer, count);
  if (FDigest != nullptr) FDigest->Add(buffer, written);
  return written;
}

int64_t TDigestingStream::Seek(int64_t offset, TSeekOrigin origin) {
  // Seeking from the end is taken from Size(), so a bounded stream hides what lies past its end.
  if (origin == TSeekOrigin::End) return FInner.Seek(Size() + offset, TSeekOrigin::Beginning);
  return FInner.Seek(offset, origin);
}

int64_t TDigestingStream::Size() { return FEnd >= 0 ? FEnd : FInner.Size(); }

TVerification Verify(const TChecksumTrailer& stored, const TChecksumTrailer& decoded, int64_t dataSize) {
  TVerification result;
  const size_t blocks = std::min(stored.BlockCrcs.size(), decoded.BlockCrcs.size());
  for (size_t i = 0; i < blocks; ++i) {
    if (stored.BlockCrcs[i] == decoded.BlockCrcs[i]) continue;
    ++result.DamagedBlocks;
    const int64_t first = static_cast<int64_t>(i) * ChecksumBlockSize;
    const int64_t last = std::min(first + ChecksumBlockSize, dataSize) - 1;
    // A damaged block right after the previous damaged range extends it: damaged blocks 2 and 3
    // give one range from 2·ChecksumBlockSize to min(4·ChecksumBlockSize, dataSize) − 1.
    if (!result.Damaged.empty() && result.Damaged.back().Last + 1 == first)
      result.Damaged.back().Last = last;
    else
      result.Damaged.push_back({first, last});
  }
  result.WholeDigestDiffers = stored.Sha256 != decoded.Sha256;
  // Damage that every block's CRC missed is still damage: somewhere in the whole.
  if (result.WholeDigestDiffers && result.Damaged.empty() && dataSize > 0) result.Damaged.push_back({0, dataSize - 1});
  return result;
}

std::string RangesText(const std::vector<TByteRange>& ranges, size_t shown) {
  std::string text;
  for (size_t i = 0; i < ranges.size() && i < shown; ++i)
    text += Format(i == 0 ? "%lld–%lld" : ", %lld–%lld", static_cast<long long>(ranges[i].First),
                   static_cast<long long>(ranges[i].Last));
  if (ranges.size() > shown) text += Format(", … (%zu more)", ranges.size() - shown);
  return text;
}

TCheckedDecoding::TCheckedDecoding(TStream& input, TStream& output, const CodecHeader& header, int32_t n, int32_t k,
                                   std::shared_ptr<const TChecksumTrailer> trailer)
    : FTrailer(std::move(trailer)),
      FDataSize(header.DataSize),
      FOutputDigest(header.DataSize),
      FInput(input, nullptr, input.Position() + BlockStreamBytes(header.DataSize, n, k)),
      FOutput(output, &FOutputDigest) {}

// Finishing resets the output digest, so this compares correctly only once, after all output is
// written.
TVerification TCheckedDecoding::Verify() { return ::Verify(*FTrailer, FOutputDigest.Finish(), FDataSize); }

void EncodeCheckedFile(TStream* input, TStream* output, TCode* code) {
  CheckEncodeArgs(input, output, code);
  // The digest's limit is the bytes left in the input from its current position.
  TSourceDigest digest(input->Size() - input->Position());
  WriteCodecHeader(*input, *output, CheckedCodecVersion);
  WriteCode(*output, *code);
  TDigestingStream source(*input, &digest);
  EncodeBlocks(source, *output, *code);
  // The trailer goes last because the digest is complete only after every block has been read.
  WriteChecksumTrailer(*output, digest.Finish());
}

TVerification DecodeCheckedFile(TStream* input, TStream* output) {
  TEncodedFileHead head = ReadEncodedFileHead(input, output);
  // A file without a trailer is decoded plainly and returns an empty verification.
  if (!head.Trailer) {
    DecodeBlocks(*input, *output, *head.Code);
    FinishDecodedFile(*output, head.Header);
    return {};
  }
  TCheckedDecoding checked(*input, *output, head.Header, head.Code->GetCodeLength(), head.Code->GetInfoLength(),
                           head.Trailer);
  DecodeBlocks(checked.Input(), checked.Output(), *head.Code);
  FinishDecodedFile(checked.Output(), head.Header);
  return checked.Verify();
}
