/*
 * Writes and reads the head of an encoded file and wraps the block coding around it. The head is
 * an 8-byte little-endian header (version, then the source byte count) followed by the code,
 * streamed as a component. Encoding checks its arguments, writes the header for the input's
 * remaining bytes, writes the code, and then encodes the blocks. Decoding reads the header, checks
 * the version, rebuilds the code and, for version 1.1, reads the checksum trailer before the
 * blocks. FinishDecodedFile then sets the output to the stored size.
 */
#include "coding/EncodedFile.h"

#include <algorithm>
#include <memory>

#include "coding/BlockPipeline.h"
#include "coding/Buffers.h"
#include "coding/CheckedFile.h"
#include "platform/Streaming.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

void CheckEncodeArgs(TStream* input, TStream* output, TCode* code) {
  if (code == nullptr) throw EEncoder(SNoCode);
  if (input == nullptr) throw EEncoder(SNoInputStream);
  if (output == nullptr) throw EEncoder(SNoOutputStream);
}

void CheckDecodeArgs(TStream* input, TStream* output, bool codeGiven) {
  if (!codeGiven) throw EDecoder(SNoCode);
  if (input == nullptr) throw EDecoder(SNoInputStream);
  if (output == nullptr) throw EDecoder(SNoOutputStream);
}

void WriteCodecHeader(TStream& input, TStream& output, uint32_t version) {
  const int64_t size = input.Size() - input.Position();
  // This check makes the 32-bit cast below lossless: 5,000,000,000 remaining bytes throws before
  // anything is written.
  if (size < 0 || size > MaxSourceSize) throw EEncoder(Format(SSourceTooLarge, static_cast<long long>(size)));
  uint8_t bytes[CodecHeaderSize];
  StoreLE32(bytes, version);
  StoreLE32(bytes + 4, static_cast<uint32_t>(size));
  output.WriteBuffer(bytes, CodecHeaderSize);
}

CodecHeader ReadCodecHeader(TStream& input) {
  uint8_t bytes[CodecHeaderSize] = {};
  // The array is zeroed, so bytes a short input lacks read as 0; a version of 0 then fails
  // CheckCodecVersion.
  input.Read(bytes, CodecHeaderSize);
  return {LoadLE32(bytes), LoadLE32(bytes + 4)};
}

void CheckCodecVersion(const CodecHeader& header) {
  // Major and minor are split for the message: 0x00010001 shows as 1.1.
  if (header.Version != CodecVersion && header.Version != CheckedCodecVersion)
    throw EDecoder(Format(SUnknownCodecVersion, static_cast<int>(header.Version >> 16),
                          static_cast<int>(header.Version & 0xFFFF)));
}

void WriteCode(TStream& output, TCode& code) { WriteComponentToStream(output, code); }

std::unique_ptr<TCode> ReadCode(TStream& input) { return ReadCode(input, {}); }

std::unique_ptr<TCode> ReadCode(TStream& input, const std::function<void(const TClassInfo&)>& checkClass) {
  // Registration also enters a code's ancestors, which are not codes; refuse them, and abstract
  // codes, before anything is made.
  auto checkCode = [&checkClass](const TClassInfo& cls) {
    if (!cls.InheritsFrom(TCode::Class()) || !cls.Create)
      throw EDecoder(Format(SNotACode, cls.Name.c_str()));
    if (checkClass) checkClass(cls);
  };
  std::unique_ptr<TComponent> component = ReadComponentFromStream(input, checkCode);
  // This guards against a component that is not a code even though its class passed checkCode.
  auto* code = dynamic_cast<TCode*>(component.get());
  if (code == nullptr) throw EDecoder(Format(SNotACode, component->ClassName().c_str()));
  // Ownership is released only after the cast succeeds, and then passes to the returned pointer.
  component.release();
  return std::unique_ptr<TCode>(code);
}

std::unique_ptr<TCode> CopyCode(TCode& code) {
  TMemoryStream stream;
  WriteCode(stream, code);
  // Rewinding is needed because ReadCode starts at the stream's position.
  stream.SetPosition(0);
  return ReadCode(stream);
}

// This is ceiling division: 3 bytes with k = 4 gives (24 + 3) / 4 = 6 words.
int64_t CodeWordsFor(int64_t dataSize, int32_t k) { return (8 * dataSize + k - 1) / k; }

void EncodeStream(TStream* input, TStream* output, TCode* code) {
  CheckEncodeArgs(input, output, code);
  EncodeBlocks(*input, *output, *code);
}

void DecodeStream(TStream* input, TStream* output, TCode* code) {
  CheckDecodeArgs(input, output, code != nullptr);
  DecodeBlocks(*input, *output, *code);
}

void WriteEncodedFileHead(TStream* input, TStream* output, TCode* code) {
  CheckEncodeArgs(input, output, code);
  WriteCodecHeader(*input, *output);
  WriteCode(*output, *code);
}

TEncodedFileHead ReadEncodedFileHead(TStream* input, TStream* output) {
  CheckDecodeArgs(input, output, true);
  TEncodedFileHead head;
  head.Header = ReadCodecHeader(*input);
  CheckCodecVersion(head.Header);
  head.Code = ReadCode(*input);
  // The trailer must come after the code, because reading it takes the code's n and k.
  if (head.Header.Version == CheckedCodecVersion)
    head.Trailer = std::make_shared<const TChecksumTrailer>(
        ReadChecksumTrailer(*input, head.Header, head.Code->GetCodeLength(), head.Code->GetInfoLength()));
  return head;
}

int64_t RestorableBytes(int64_t blockBytes, const CodecHeader& header, int32_t n, int32_t k) {
  // Only whole words count: 10 bytes with n = 7 and k = 4 gives 80 / 7 = 11 words, and 11 · 4 / 8
  // = 5 bytes.
  const int64_t words = std::max<int64_t>(0, blockBytes) * 8 / n;
  return std::min<int64_t>(header.DataSize, words * k / 8);
}

void FinishDecodedFile(TStream& output, const CodecHeader& header) { output.SetSize(header.DataSize); }

void EncodeFile(TStream* input, TStream* output, TCode* code) {
  WriteEncodedFileHead(input, output, code);
  EncodeBlocks(*input, *output, *code);
}

void DecodeFile(TStream* input, TStream* output) { DecodeCheckedFile(input, output); }
