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
inline constexpr const char* SFWriteError = "Cannot write file \"%s\". %s";
inline constexpr const char* SNotRegularFile = "Not a regular file";
inline constexpr const char* SFReadError = "Cannot read file \"%s\". %s";
// The cause given when an output names the file being read, through whatever path.
inline constexpr const char* SFileEndedEarly = "It ends before the size it had when opened";
inline constexpr const char* SOutputIsInput = "It is the file being read";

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
  // The message of a read that found fewer bytes than it needed.
  virtual std::string ShortReadMessage() const { return SReadError; }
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
  // An existing regular file (a device, pipe or directory is refused), read only, shared with other readers; writers are kept out while it is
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

  // A failing write raises EWriteError with the file's name and the system's error text
  // ("No space left on device"); a short write at the end of the device returns the count.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t size) override;

  const std::string& FileName() const { return FFileName; }
  std::string ShortReadMessage() const override;

protected:
  // Takes over an open handle, exclusively ours; errors name fileName.
  TFileStream(std::string fileName, int handle);
  int Handle() const { return FHandle; }

private:
  std::string FFileName;
  int FHandle = -1;
  TFileMode FMode;
  uint64_t FDevice = 0;
  uint64_t FInode = 0;
};

// A file that a user keeps, written under a temporary name in the target's folder and renamed over
// the target by Commit only when complete: until then an existing target stays as it was, and a
// stream destroyed uncommitted (a failed or stopped job) removes its temporary file unless
// KeepPartial was called. Errors name the target, never the temporary file.
// A target that is a symbolic link is followed: the file it finally names is replaced in place,
// through a temporary file in that file's folder, and the link stays a link.
// A target that did not exist when the stream was made is created exclusively by Commit: when
// another writer has created it meanwhile, Commit fails and that writer's file stays.
class TReplacingFileStream : public TFileStream {
public:
  // EFCreateError when the target is a directory or another non-regular file, is open as an
  // input of this process, or is held by another opener; or when the folder cannot take a new file.
  explicit TReplacingFileStream(const std::string& target);
  ~TReplacingFileStream() override;

  // Writes the data through to the disk and renames the file over the target; EWriteError with
  // the target's name and the system's error text when either fails. Nothing after the rename
  // can fail, so a job whose Commit returned has written its file.
  void Commit();
  bool Committed() const { return FCommitted; }
  const std::string& TemporaryName() const { return FTemporary; }
  // The file as far as it was written stays under its temporary name when the stream goes
  // uncommitted.
  void KeepPartial() { FKeepPartial = true; }

  // Writes as a file stream does, and starts the disk writing what is written as it goes, so
  // that the flush of Commit finds little left to do.
  int64_t Write(const void* buffer, int64_t count) override;

private:
  struct TPrepared {
    std::string FileName;  // as given, for messages
    std::string Target;    // the file replaced: the one a link names
    std::string Temporary;
    int Handle = -1;
    int TargetHandle = -1;
    bool CreatesTarget = false;
  };
  // Checks the target and opens the temporary file, whose handle goes to the base class.
  static TPrepared Prepare(const std::string& fileName);
  explicit TReplacingFileStream(TPrepared prepared);

  std::string FTarget;
  std::string FTemporary;
  int FTargetHandle = -1;  // the existing target, locked against other openers until the end
  bool FCommitted = false;
  bool FKeepPartial = false;
  bool FCreatesTarget = false;  // no file was at the target when the stream was made
  int64_t FUnstarted = 0;  // bytes written since the last writeback was started
};

// Writes a whole file through a replacing stream: checks, temporary file, flush and rename.
void SaveFileReplacing(const std::string& fileName, const void* data, int64_t size);

// The absolute, lexically normalised form of a file name, as shown in the open/create errors.
std::string ExpandFileName(const std::string& fileName);
