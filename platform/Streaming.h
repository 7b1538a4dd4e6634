// The binary component stream ("TPF0"): a signature, the class and component names as short
// strings, the properties as name/typed-value pairs ended by a zero byte, and the (empty) list
// of children ended by a zero byte. The writer stores published integer properties only when
// they differ from their defaults, then the defined properties that have data; the reader
// recreates the component through the class registry and gives each value to its setter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Components.h"
#include "platform/Streams.h"

inline constexpr const char* SInvalidImage = "Invalid stream format";
inline constexpr const char* SUnknownProperty = "Property %s does not exist";
inline constexpr const char* SInvalidPropertyValue = "Invalid property value";
inline constexpr const char* SAbstractClass = "Cannot create an instance of abstract class %s";
inline constexpr const char* SValueTooLong = "Stream value too long";

// Value-type bytes of the stream.
enum class TValueType : uint8_t {
  Null = 0x00,
  List = 0x01,
  Int8 = 0x02,
  Int16 = 0x03,
  Int32 = 0x04,
  Extended = 0x05,
  String = 0x06,
  Ident = 0x07,
  False = 0x08,
  True = 0x09,
  Binary = 0x0A,
  Set = 0x0B,
  LString = 0x0C,
  Nil = 0x0D,
  Collection = 0x0E,
  Single = 0x0F,
  Currency = 0x10,
  Date = 0x11,
  WString = 0x12,
  Int64 = 0x13,
  UTF8String = 0x14,
  Double = 0x15,
};

inline constexpr uint8_t FilerSignature[4] = {'T', 'P', 'F', '0'};
inline constexpr int32_t FilerBufferSize = 4096;

// Little-endian loads and stores of the integers in files.
inline void StoreLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreLE64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t LoadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline uint64_t LoadLE64(const uint8_t* p) {
  return uint64_t{LoadLE32(p)} | (uint64_t{LoadLE32(p + 4)} << 32);
}

class TWriter : public TFiler {
public:
  // The writer collects FilerBufferSize bytes before handing them to the stream.
  explicit TWriter(TStream& stream, int32_t bufferSize = FilerBufferSize);
  // Whatever FlushBuffer has not handed on is dropped: a writer abandoned by an error writes
  // nothing more.
  ~TWriter() override = default;

  // Signature, the component, and the buffer handed to the stream.
  void WriteRootComponent(TComponent& root);
  void WriteSignature();
  void WriteComponent(TComponent& component);
  void WriteProperties(TComponent& component);

  void WriteInteger(int32_t value);  // 0x02, 0x03 or 0x04, the shortest that holds it
  void WriteInt64(int64_t value);    // as WriteInteger within 32 bits, else 0x13
  void WriteString(const std::string& utf8);  // 0x06, 0x0C or 0x14
  void WriteBinary(const void* data, int32_t size);
  void WriteBoolean(bool value);
  void WriteListBegin();
  void WriteListEnd();
  void WriteStr(const std::string& text);  // short string, cut to 255 bytes
  void WriteValue(TValueType type);
  void Write(const void* data, int64_t count);
  void FlushBuffer();

  void DefineProperty(const std::string& name, const std::function<void(TReader&)>& readData,
                      const std::function<void(TWriter&)>& writeData, bool hasData) override;

private:
  TStream& FStream;
  std::vector<uint8_t> FBuffer;
  size_t FBufPos = 0;
};

class TReader : public TFiler {
public:
  // The reader fills FilerBufferSize bytes ahead; FixupPosition moves the stream back to the
  // first byte not consumed.
  explicit TReader(TStream& stream, int32_t bufferSize = FilerBufferSize);
  ~TReader() override = default;

  // Called with the class found in the stream before any instance of it is made; may raise to
  // refuse the class.
  std::function<void(const TClassInfo&)> CheckClass;

  // Reads a whole root component with no owner; on success the stream stands right after its
  // last byte. On failure the new object is destroyed and the error propagates.
  std::unique_ptr<TComponent> ReadRootComponent();
  void ReadSignature();

  int32_t ReadInteger();
  int64_t ReadInt64();
  std::string ReadString();  // UTF-8
  std::vector<uint8_t> ReadBinary();
  bool ReadBoolean();
  void ReadListBegin();
  void ReadListEnd();
  bool EndOfList();
  std::string ReadStr();  // short string
  TValueType ReadValue();
  TValueType NextValue();
  void SkipValue();
  void Read(void* data, int64_t count);
  // Bytes left: the read-ahead plus what the stream still holds.
  int64_t Available();
  void FixupPosition();

  void DefineProperty(const std::string& name, const std::function<void(TReader&)>& readData,
                      const std::function<void(TWriter&)>& writeData, bool hasData) override;

private:
  void ReadPrefix();
  void ReadProperty(TComponent& component);
  void ReadChildren();
  uint8_t ReadByte();
  void FillBuffer();
  // A declared length, checked against what is left so that nothing is allocated for it first.
  uint32_t ReadLength(uint32_t unitSize);
  void CheckDepth();

  TStream& FStream;
  std::vector<uint8_t> FBuffer;
  size_t FBufPos = 0;
  size_t FBufEnd = 0;
  int FDepth = 0;
  // The defined property being looked for and whether a definition read it.
  const std::string* FPropName = nullptr;
  bool FPropFound = false;
};

// Value stream helpers for the common case: the whole component through a fresh writer/reader.
void WriteComponentToStream(TStream& stream, TComponent& component);
std::unique_ptr<TComponent> ReadComponentFromStream(
    TStream& stream, const std::function<void(const TClassInfo&)>& checkClass = {});
