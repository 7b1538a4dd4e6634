// The encoded file: its 8-byte header, the code streamed as a component after it, and the block
// stream; writing and reading its head, and the bare stream coding without header or code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "coding/BlockCode.h"
#include "platform/Translation.h"

class TStream;

inline constexpr const char* SNoCode = TRANSLATABLE_TEXT("CoreMessages", "Не указан код (ecc)");
inline constexpr const char* SUnknownCodecVersion =
    TRANSLATABLE_TEXT("CoreMessages", "Неизвестная версия кодека (%d.%d) или поврежденный поток");
inline constexpr const char* SNotACode = TRANSLATABLE_TEXT("CoreMessages", "Класс \"%s\" не является кодом");
inline constexpr const char* SSourceTooLarge =
    TRANSLATABLE_TEXT("CoreMessages", "Источник слишком велик: %lld байт; в закодированном файле помещается не больше 4294967295 байт (4 ГиБ без 1 байта)");
inline constexpr const char* SSourceFileTooLarge =
    TRANSLATABLE_TEXT("CoreMessages", "Файл \"%s\" слишком велик: %lld байт; в закодированном файле помещается не больше 4294967295 байт (4 ГиБ без 1 байта)");
inline constexpr const char* SSourceSizeUnknown =
    TRANSLATABLE_TEXT("CoreMessages", "Файл \"%s\" нельзя закодировать: его размер становится известен только при чтении (/proc, /sys)");
inline constexpr const char* SSourceChanged =
    TRANSLATABLE_TEXT("CoreMessages", "Файл \"%s\" изменился во время чтения: в нём больше байт, чем было при открытии");
inline constexpr const char* SEncodedFileCut = "It ends inside its header or code";

// Version 1.0: major number in the high 16 bits, minor in the low 16.
inline constexpr uint32_t CodecVersion = 0x00010000;
// Version 1.1: the layout of 1.0 followed by a trailer of checksums of the source (CheckedFile.h).
inline constexpr uint32_t CheckedCodecVersion = 0x00010001;

struct CodecHeader {
  uint32_t Version = 0;
  uint32_t DataSize = 0;  // bytes the file encodes
};
inline constexpr int CodecHeaderSize = 8;

// EEncoder / EDecoder for the first missing one of code, input, output.
void CheckEncodeArgs(TStream* input, TStream* output, TCode* code);
void CheckDecodeArgs(TStream* input, TStream* output, bool codeGiven);

// The most bytes an encoded file holds: its header counts them in 32 bits.
inline constexpr int64_t MaxSourceSize = 0xFFFFFFFF;

// The header of the bytes from the input's position to its end; EEncoder with the limit, writing
// nothing, when they do not fit 32 bits.
void WriteCodecHeader(TStream& input, TStream& output, uint32_t version = CodecVersion);
// Reads the header; bytes the input lacks stay 0.
CodecHeader ReadCodecHeader(TStream& input);
// EDecoder with the version message unless the header is of CodecVersion or CheckedCodecVersion.
void CheckCodecVersion(const CodecHeader& header);

// The code as a component stream, and back: the class must be a registered, concrete code.
void WriteCode(TStream& output, TCode& code);
std::unique_ptr<TCode> ReadCode(TStream& input);
// The same, with a further check of the class found, called before anything is made; it raises
// to refuse the class (a code that may not stand in this place).
std::unique_ptr<TCode> ReadCode(TStream& input, const std::function<void(const TClassInfo&)>& checkClass);
// A second instance with every parameter, through the code's component stream: one for each
// thread that codes at once.
std::unique_ptr<TCode> CopyCode(TCode& code);

// The code words that carry the information of dataSize source bytes: ⌈8 · dataSize / k⌉.
int64_t CodeWordsFor(int64_t dataSize, int32_t k);

// The bare block stream, without header or code.
void EncodeStream(TStream* input, TStream* output, TCode* code);
void DecodeStream(TStream* input, TStream* output, TCode* code);

// Writing an encoded file: checks, header and code; the blocks follow with EncodeBlocks.
void WriteEncodedFileHead(TStream* input, TStream* output, TCode* code);

struct TChecksumTrailer;

struct TEncodedFileHead {
  CodecHeader Header;
  std::unique_ptr<TCode> Code;
  // The checksums of a checked file (version 1.1), read and checked with the head; none for 1.0.
  std::shared_ptr<const TChecksumTrailer> Trailer;
};
// Reading an encoded file: checks, header, version, code and, for a checked file, its trailer,
// leaving the input right after the code; the blocks follow with DecodeBlocks (a checked file's
// through TCheckedDecoding) and then FinishDecodedFile.
TEncodedFileHead ReadEncodedFileHead(TStream* input, TStream* output);
// Source bytes that the whole n-bit code words among blockBytes bytes of block stream restore, at
// most header.DataSize: fewer when the encoded file was cut short.
int64_t RestorableBytes(int64_t blockBytes, const CodecHeader& header, int32_t n, int32_t k);
// Cuts (or extends with zero bytes) the output to the stored source length.
void FinishDecodedFile(TStream& output, const CodecHeader& header);

// A whole encoded file in one call, for callers without a thread. DecodeFile reads both versions;
// DecodeCheckedFile (CheckedFile.h) also says what the checksums of a checked file found.
void EncodeFile(TStream* input, TStream* output, TCode* code);
void DecodeFile(TStream* input, TStream* output);
