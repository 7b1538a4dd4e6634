/*
 * Implements the buffered writer and reader for the component stream. On the writing side, each
 * typed write puts a value-type byte and its payload into FBuffer through Write, and FlushBuffer
 * hands the buffered bytes to the stream. On the reading side, FillBuffer reads ahead from the
 * stream, ReadByte consumes and NextValue peeks, and ReadRootComponent walks the signature,
 * prefix, class, name, properties and children before FixupPosition seeks the stream back over the
 * unread read-ahead. Defined properties go through DefineExtraProperties on both sides. The writer
 * writes every definition that has data, while the reader sets FPropName so that only the matching
 * definition reads the value.
 */
#include "platform/Streaming.h"

#include <algorithm>
#include <cstring>

#include "platform/ScopeExit.h"

namespace {
// No value the program streams comes near this; a longer one in a file is damage, not data.
constexpr uint64_t MaxValueLength = 16u << 20;
// Lists and collections inside values nest at most this deep.
constexpr int MaxDepth = 32;

// Any byte of 0x80 or above counts as non-ASCII. This decides whether WriteString may use the
// short String or the LString form.
bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

// Encodes the code point as one to four bytes. For example, U+00E9 becomes 0xC3 0xA9, from
// 0xC0|(0xE9>>6) and 0x80|(0xE9&0x3F).
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 code units to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::vector<uint16_t>& units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const uint32_t u = units[i];
    // A high surrogate directly followed by a low one is combined into a single code point. For
    // example, D83D DE00 gives 0x10000 + (0x3D<<10) + 0x200 = 0x1F600, and the low unit is
    // skipped.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
      ++i;
    } else if (u >= 0xD800 && u < 0xE000) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}
}  // namespace

// ---- writer ----

TWriter::TWriter(TStream& stream, int32_t bufferSize)
    : FStream(stream), FBuffer(static_cast<size_t>(std::max(bufferSize, 1))) {}

// The buffer is flushed only when a further byte needs room, so a full buffer waits for the next
// write or an explicit FlushBuffer. A count of zero or less writes nothing.
void TWriter::Write(const void* data, int64_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (count > 0) {
    if (FBufPos == FBuffer.size()) FlushBuffer();
    const size_t n = std::min(static_cast<size_t>(count), FBuffer.size() - FBufPos);
    std::memcpy(FBuffer.data() + FBufPos, p, n);
    FBufPos += n;
    p += n;
    count -= static_cast<int64_t>(n);
  }
}

void TWriter::FlushBuffer() {
  // The position is cleared before the stream write, so if WriteBuffer throws, the writer is left
  // with nothing pending rather than re-sending those bytes.
  const size_t n = FBufPos;
  FBufPos = 0;
  FStream.WriteBuffer(FBuffer.data(), static_cast<int64_t>(n));
}

void TWriter::WriteValue(TValueType type) {
  const auto b = static_cast<uint8_t>(type);
  Write(&b, 1);
}

void TWriter::WriteStr(const std::string& text) {
  const uint8_t length = static_cast<uint8_t>(std::min<size_t>(text.size(), 255));
  Write(&length, 1);
  Write(text.data(), length);
}

void TWriter::WriteInteger(int32_t value) {
  uint8_t bytes[4];
  // Picks the shortest form. For example, 200 is written as 03 C8 00, and -1 as 02 FF.
  if (value >= -128 && value <= 127) {
    WriteValue(TValueType::Int8);
    bytes[0] = static_cast<uint8_t>(value);
    Write(bytes, 1);
  } else if (value >= -32768 && value <= 32767) {
    WriteValue(TValueType::Int16);
    StoreLE16(bytes, static_cast<uint16_t>(value));
    Write(bytes, 2);
  } else {
    WriteValue(TValueType::Int32);
    StoreLE32(bytes, static_cast<uint32_t>(value));
    Write(bytes, 4);
  }
}

void TWriter::WriteInt64(int64_t value) {
  // Values that fit in 32 bits take the WriteInteger forms, which ReadInt64 accepts through
  // ReadInteger.
  if (value >= INT32_MIN && value <= INT32_MAX) {
    WriteInteger(static_cast<int32_t>(value));
    return;
  }
  uint8_t bytes[8];
  WriteValue(TValueType::Int64);
  StoreLE64(bytes, static_cast<uint64_t>(value));
  Write(bytes, 8);
}

void TWriter::WriteString(const std::string& utf8) {
  // The LString and UTF8String forms carry a 4-byte length, which cannot describe anything longer.
  if (utf8.size() > UINT32_MAX) throw EWriteError(SValueTooLong);
  const bool ascii = IsAscii(utf8);
  // ASCII text of more than 255 bytes becomes an LString. Any byte of 0x80 or above makes it a
  // UTF8String, whatever the length.
  if (ascii && utf8.size() <= 255) {
    WriteValue(TValueType::String);
    WriteStr(utf8);
    return;
  }
  WriteValue(ascii ? TValueType::LString : TValueType::UTF8String);
  uint8_t length[4];
  StoreLE32(length, static_cast<uint32_t>(utf8.size()));
  Write(length, 4);
  Write(utf8.data(), static_cast<int64_t>(utf8.size()));
}

void TWriter::WriteBinary(const void* data, int32_t size) {
  WriteValue(TValueType::Binary);
  uint8_t length[4];
  // A negative size is written as an empty value, so the declared length and the payload agree.
  StoreLE32(length, static_cast<uint32_t>(std::max(size, 0)));
  Write(length, 4);
  Write(data, std::max(size, 0));
}

void TWriter::WriteBoolean(bool value) { WriteValue(value ? TValueType::True : TValueType::False); }
void TWriter::WriteListBegin() { WriteValue(TValueType::List); }
void TWriter::WriteListEnd() { WriteValue(TValueType::Null); }

void TWriter::WriteSignature() { Write(FilerSignature, sizeof FilerSignature); }

void TWriter::WriteRootComponent(TComponent& root) {
  WriteSignature();
  WriteComponent(root);
  // The final flush is required because the destructor drops any bytes that were not flushed.
  FlushBuffer();
}

// The class name, the component name, the properties, a Null ending them, then a Null standing for
// the empty children list.
void TWriter::WriteComponent(TComponent& component) {
  WriteStr(component.ClassName());
  WriteStr(component.Name());
  WriteProperties(component);
  WriteListEnd();
  // No class of the program streams child components.
  WriteListEnd();
}

void TWriter::WriteProperties(TComponent& component) {
  for (const TPropInfo* prop : component.ClassType().AllProperties()) {
    const int32_t value = prop->Get(component);
    // A property equal to its default is left out, and the reader keeps whatever value the new
    // instance already has. A property with no Default is always written.
    if (prop->Default && value == *prop->Default) continue;
    WriteStr(prop->Name);
    WriteInteger(value);
  }
  // The component calls back DefineProperty on this writer for each extra property.
  component.DefineExtraProperties(*this);
}

void TWriter::DefineProperty(const std::string& name, const std::function<void(TReader&)>&,
                             const std::function<void(TWriter&)>& writeData, bool hasData) {
  // Without data, neither the name nor a value is written, so the reader never sees the property.
  if (!hasData || !writeData) return;
  WriteStr(name);
  writeData(*this);
}

// ---- reader ----

TReader::TReader(TStream& stream, int32_t bufferSize)
    : FStream(stream), FBuffer(static_cast<size_t>(std::max(bufferSize, 1))) {}

void TReader::FillBuffer() {
  const int64_t n = FStream.Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
  // Running out of stream while more bytes are needed is an error. A read that returns fewer bytes
  // than the buffer holds is not.
  if (n <= 0) throw EReadError(SReadError);
  FBufPos = 0;
  FBufEnd = static_cast<size_t>(n);
}

void TReader::Read(void* data, int64_t count) {
  auto* p = static_cast<uint8_t*>(data);
  while (count > 0) {
    if (FBufPos == FBufEnd) FillBuffer();
    const size_t n = std::min(static_cast<size_t>(count), FBufEnd - FBufPos);
    // A null destination skips the bytes, which is how SkipValue passes over payloads.
    if (p != nullptr) {
      std::memcpy(p, FBuffer.data() + FBufPos, n);
      p += n;
    }
    FBufPos += n;
    count -= static_cast<int64_t>(n);
  }
}

uint8_t TReader::ReadByte() {
  if (FBufPos == FBufEnd) FillBuffer();
  return FBuffer[FBufPos++];
}

int64_t TReader::Available() {
  // Relies on the stream position standing just after the read-ahead, which holds until
  // FixupPosition moves it.
  const int64_t rest = FStream.Size() - FStream.Position();
  return static_cast<int64_t>(FBufEnd - FBufPos) + std::max<int64_t>(rest, 0);
}

void TReader::FixupPosition() {
  // The stream is ahead of the logical position by the unconsumed read-ahead. Emptying the buffer
  // makes the next read refill from the corrected position.
  const auto unread = static_cast<int64_t>(FBufEnd - FBufPos);
  FBufPos = FBufEnd = 0;
  if (unread != 0) FStream.Seek(-unread, TSeekOrigin::Current);
}

uint32_t TReader::ReadLength(uint32_t unitSize) {
  uint8_t bytes[4];
  Read(bytes, 4);
  const uint32_t length = LoadLE32(bytes);
  // The size is computed in 64 bits, so a huge unit count cannot wrap. For example, 0x80000000
  // units of 2 bytes gives 4 GiB, which is rejected before the caller allocates anything.
  const uint64_t size = uint64_t{length} * unitSize;
  if (size > static_cast<uint64_t>(Available())) throw EReadError(SReadError);
  if (size > MaxValueLength) throw EReadError(SValueTooLong);
  return length;
}

void TReader::CheckDepth() {
  // FDepth counts nested SkipValue calls, which bounds the recursion on a crafted stream.
  if (FDepth > MaxDepth) throw EReadError(SInvalidImage);
}

TValueType TReader::ReadValue() { return static_cast<TValueType>(ReadByte()); }

TValueType TReader::NextValue() {
  // Peeks at the next byte without consuming it, refilling the buffer if it is empty.
  if (FBufPos == FBufEnd) FillBuffer();
  return static_cast<TValueType>(FBuffer[FBufPos]);
}

bool TReader::EndOfList() { return NextValue() == TValueType::Null; }

void TReader::ReadListBegin() {
  if (ReadValue() != TValueType::List) throw EReadError(SInvalidPropertyValue);
}

void TReader::ReadListEnd() {
  if (ReadValue() != TValueType::Null) throw EReadError(SInvalidPropertyValue);
}

std::string TReader::ReadStr() {
  const uint8_t length = ReadByte();
  std::string text(length, '\0');
  Read(text.data(), length);
  return text;
}

int32_t TReader::ReadInteger() {
  uint8_t bytes[4];
  switch (ReadValue()) {
    case TValueType::Int8:
      Read(bytes, 1);
      // The casts sign-extend. For example, the byte 0xFF reads back as -1, and 0xFF 0xFF as an
      // Int16 also reads as -1.
      return static_cast<int8_t>(bytes[0]);
    case TValueType::Int16:
      Read(bytes, 2);
      return static_cast<int16_t>(LoadLE16(bytes));
    case TValueType::Int32:
      Read(bytes, 4);
      return static_cast<int32_t>(LoadLE32(bytes));
    default:
      throw EReadError(SInvalidPropertyValue);
  }
}

int64_t TReader::ReadInt64() {
  // The tag is consumed here only when it is Int64. Otherwise ReadInteger consumes it and checks
  // it.
  if (NextValue() != TValueType::Int64) return ReadInteger();
  ReadValue();
  uint8_t bytes[8];
  Read(bytes, 8);
  return static_cast<int64_t>(LoadLE64(bytes));
}

std::string TReader::ReadString() {
  switch (ReadValue()) {
    case TValueType::String:
      return ReadStr();
    case TValueType::LString:
    case TValueType::UTF8String: {
      std::string text(ReadLength(1), '\0');
      Read(text.data(), static_cast<int64_t>(text.size()));
      return text;
    }
    case TValueType::WString: {
      // Lengths are counted in 16-bit units, so ReadLength checks twice that many bytes.
      std::vector<uint16_t> units(ReadLength(2));
      uint8_t unit[2];
      for (uint16_t& u : units) {
        Read(unit, 2);
        u = LoadLE16(unit);
      }
      return Utf16ToUtf8(units);
    }
    default:
      throw EReadError(SInvalidPropertyValue);
  }
}

std::vector<uint8_t> TReader::ReadBinary() {
  if (ReadValue() != TValueType::Binary) throw EReadError(SInvalidPropertyValue);
  std::vector<uint8_t> data(ReadLength(1));
  Read(data.data(), static_cast<int64_t>(data.size()));
  return data;
}

bool TReader::ReadBoolean() {
  const TValueType type = ReadValue();
  if (type != TValueType::True && type != TValueType::False) throw EReadError(SInvalidPropertyValue);
  return type == TValueType::True;
}

void TReader::SkipValue() {
  // Every value kind the stream defines is recognised here, even those this reader never builds,
  // so an unknown property of any type can be passed over.
  ++FDepth;
  CheckDepth();
  switch (ReadValue()) {
    case TValueType::Null:
    case TValueType::False:
    case TValueType::True:
    case TValueType::Nil:
      break;
    case TValueType::List:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    case TValueType::Int8: Read(nullptr, 1); break;
    case TValueType::Int16: Read(nullptr, 2); break;
    case TValueType::Int32:
    case TValueType::Single: Read(nullptr, 4); break;
    case TValueType::Currency:
    case TValueType::Date:
    case TValueType::Int64:
    case TValueType::Double: Read(nullptr, 8); break;
    case TValueType::Extended: Read(nullptr, 10); break;
    case TValueType::String:
    // A one-byte length followed by that many bytes.
    case TValueType::Ident: Read(nullptr, ReadByte()); break;
    case TValueType::Binary:
    case TValueType::LString:
    case TValueType::UTF8String: Read(nullptr, ReadLength(1)); break;
    case TValueType::WString: Read(nullptr, int64_t{ReadLength(2)} * 2); break;
    case TValueType::Set:
      // Set element names follow one another until an empty name ends the set.
      while (!ReadStr().empty()) {
      }
      break;
    case TValueType::Collection:
      // Items: an optional order value, then a list of properties.
      while (!EndOfList()) {
        // The order value, if present, is an integer tag at the start of the item.
        const TValueType next = NextValue();
        if (next == TValueType::Int8 || next == TValueType::Int16 || next == TValueType::Int32)
          SkipValue();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      break;
    default:
      throw EReadError(SInvalidPropertyValue);
  }
  --FDepth;
}

void TReader::ReadSignature() {
  uint8_t signature[4];
  Read(signature, 4);
  if (std::memcmp(signature, FilerSignature, 4) != 0) throw EReadError(SInvalidImage);
}

void TReader::ReadPrefix() {
  // A byte with high nibble 0xF is a flag byte. Otherwise nothing is consumed and the byte is read
  // as the class name's length.
  if ((static_cast<uint8_t>(NextValue()) & 0xF0) != 0xF0) return;
  const uint8_t flags = ReadByte() & 0x0F;
  if (flags & 2) ReadInteger();  // position among the parent's children
}

void TReader::ReadProperty(TComponent& component) {
  const std::string name = ReadStr();
  // A published property takes an integer value.
  if (const TPropInfo* prop = component.ClassType().FindProperty(name)) {
    prop->Set(component, ReadInteger());
    return;
  }
  // FPropName points at this local string, so it is cleared by the scope guard even when a
  // definition's reader throws. DefineProperty calls made outside this window do nothing.
  FPropName = &name;
  FPropFound = false;
  {
    const TScopeExit forget([this] { FPropName = nullptr; });
    component.DefineExtraProperties(*this);
  }
  if (FPropFound) return;
  // The unknown value is consumed before the error, leaving the reader at the next property name.
  SkipValue();
  throw EReadError(Format(SUnknownProperty, name.c_str()));
}

void TReader::DefineProperty(const std::string& name, const std::function<void(TReader&)>& readData,
                             const std::function<void(TWriter&)>&, bool) {
  // Only the first matching definition reads the value, and later ones with the same name are
  // ignored.
  if (FPropName == nullptr || FPropFound || name != *FPropName || !readData) return;
  FPropFound = true;
  readData(*this);
}

void TReader::ReadChildren() {
  // No class of the program streams children; a stream that holds some is not one of ours.
  if (!EndOfList()) throw EReadError(SInvalidImage);
  ReadListEnd();
}

std::unique_ptr<TComponent> TReader::ReadRootComponent() {
  ReadSignature();
  ReadPrefix();
  // CheckClass runs before Create, so a refused class is never instantiated.
  const TClassInfo& cls = FindClass(ReadStr());
  if (CheckClass) CheckClass(cls);
  // A class with no Create function counts as abstract.
  if (!cls.Create) throw EReadError(Format(SAbstractClass, cls.Name.c_str()));
  // Holding the root in the unique_ptr means an exception in any later step destroys it.
  std::unique_ptr<TComponent> root(cls.Create(nullptr));
  root->SetName(ReadStr());
  while (!EndOfList()) ReadProperty(*root);
  ReadListEnd();
  ReadChildren();
  // Loaded runs only after all properties and the end of the children list have been read.
  root->Loaded();
  // Puts the stream just after the root's last byte, so a caller can read whatever follows.
  FixupPosition();
  return root;
}

void WriteComponentToStream(TStream& stream, TComponent& component) {
  TWriter writer(stream);
  // WriteRootComponent flushes before the writer goes out of scope and drops its buffer.
  writer.WriteRootComponent(component);
}

std::unique_ptr<TComponent> ReadComponentFromStream(
    TStream& stream, const std::function<void(const TClassInfo&)>& checkClass) {
  TReader reader(stream);
  // Any check given here can refuse the class before an instance is made, because
  // ReadRootComponent calls it first.
  reader.CheckClass = checkClass;
  return reader.ReadRootComponent();
}
