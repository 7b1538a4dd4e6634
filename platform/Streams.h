// Byte streams: the abstract stream with size and position, a growable memory stream and a file
// stream whose open modes give the sharing rules the codec relies on (an input shared for reading
// only, an output held exclusively, and never the same file as an open input).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SysUtils.h"

inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SFOpenError = "Cannot open file \"%s\". %s";
inline constexpr const char* SFCreateError = "Cannot create file \"%s\". %s";
inline constexpr const char* SStreamSetSizeError = "Cannot set stream size";

TESSARIN_EXCEPTION(EFOpenError, EStreamError);
TESSARIN_EXCEPTION(EFCreateError, EStreamError);

enum class TSeekOrigin { Beginning, Current, End };

class TStream {
public:
  TStream() = default;
  virtual ~TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Moves up to count bytes; returns how many moved (fewer only at the end of the data).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Returns the new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size();
  // Grows (zero bytes) or cuts the stream; the position is kept unless it lay beyond the new end.
  virtual void SetSize(int64_t size) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::Beginning); }
  // Whole transfers: EReadError "Stream read error" / EWriteError "Stream write error" when short.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from the source's position (all that is left when count is 0).
  int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : FData(std::move(bytes)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t size) override;

  const std::vector<uint8_t>& Bytes() const { return FData; }
  uint8_t* Memory() { return FData.data(); }
  void Clear();

private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

enum class TFileMode {
  // An existing file, read only, shared with other readers; writers are kept out while it is
  // open (shared lock), and this process will not open it as an output.
  OpenReadDenyWrite,
  // Created, or emptied when it exists, for reading and writing with no sharing (exclusive lock,
  // taken before the file is emptied). An open input of this process is refused untouched.
  CreateExclusive,
};

class TFileStream : public TStream {
public:
  // EFOpenError / EFCreateError with the expanded file name and the operating system's error text.
  TFileStream(const std::string& fileName, TFileMode mode);
  ~TFileStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t size) override;

  const std::string& FileName() const { return FFileName; }

private:
  std::string FFileName;
  int FHandle = -1;
  TFileMode FMode;
  uint64_t FDevice = 0;
  uint64_t FInode = 0;
};

// The absolute, lexically normalised form of a file name, as shown in the open/create errors.
std::string ExpandFileName(const std::string& fileName);
