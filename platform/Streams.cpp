#include "platform/Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <set>
#include <utility>

int64_t TStream::Size() {
  const int64_t position = Seek(0, TSeekOrigin::Current);
  const int64_t size = Seek(0, TSeekOrigin::End);
  Seek(position, TSeekOrigin::Beginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(SWriteError);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) count = source.Size() - source.Position();
  std::vector<uint8_t> chunk(static_cast<size_t>(std::clamp<int64_t>(count, 1, 65536)));
  for (int64_t left = count; left > 0;) {
    const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(chunk.size()));
    source.ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    left -= n;
  }
  return count;
}

// ---- memory stream ----

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t size = Size();
  if (count <= 0 || FPosition >= size) return 0;
  const int64_t n = std::min(count, size - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = FPosition + count;
  if (end > Size()) SetSize(end);
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::Current) base = FPosition;
  if (origin == TSeekOrigin::End) base = Size();
  const int64_t position = base + offset;
  if (position < 0) throw EStreamError(SReadError);
  FPosition = position;
  return FPosition;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError(SStreamSetSizeError);
  try {
    FData.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  } catch (const std::length_error&) {
    throw EOutOfMemory();
  }
  FPosition = std::min(FPosition, size);
}

void TMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

// ---- file stream ----

namespace {
// Files this process holds open as inputs, by device and inode: an output naming one of them,
// through whatever path or link, is refused even where advisory locks are not enforced.
std::mutex InputsLock;
std::multiset<std::pair<uint64_t, uint64_t>> OpenInputs;

bool IsOpenInput(uint64_t device, uint64_t inode) {
  std::lock_guard<std::mutex> guard(InputsLock);
  return OpenInputs.count({device, inode}) != 0;
}

std::string ErrorText(int error) { return std::strerror(error); }
}  // namespace

std::string ExpandFileName(const std::string& fileName) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(fileName, error);
  if (error) return fileName;
  return path.lexically_normal().string();
}

TFileStream::TFileStream(const std::string& fileName, TFileMode mode)
    : FFileName(fileName), FMode(mode) {
  const bool reading = mode == TFileMode::OpenReadDenyWrite;
  auto fail = [&](int error) {
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
    const std::string text = Format(reading ? SFOpenError : SFCreateError,
                                     ExpandFileName(fileName).c_str(), ErrorText(error).c_str());
    if (reading) throw EFOpenError(text);
    throw EFCreateError(text);
  };

  // The output is not truncated on open: it is emptied only once it is known to be ours alone.
  FHandle = reading ? ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)
                    : ::open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (FHandle < 0) fail(errno);
  struct stat info {};
  if (::fstat(FHandle, &info) != 0) fail(errno);
  if (S_ISDIR(info.st_mode)) fail(EISDIR);
  FDevice = static_cast<uint64_t>(info.st_dev);
  FInode = static_cast<uint64_t>(info.st_ino);

  if (::flock(FHandle, (reading ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0)
    fail(errno == EWOULDBLOCK ? EBUSY : errno);
  if (reading) {
    std::lock_guard<std::mutex> guard(InputsLock);
    OpenInputs.insert({FDevice, FInode});
    return;
  }
  if (IsOpenInput(FDevice, FInode)) fail(EBUSY);
  if (::ftruncate(FHandle, 0) != 0) fail(errno);
}

TFileStream::~TFileStream() {
  if (FHandle < 0) return;
  if (FMode == TFileMode::OpenReadDenyWrite) {
    std::lock_guard<std::mutex> guard(InputsLock);
    const auto found = OpenInputs.find({FDevice, FInode});
    if (found != OpenInputs.end()) OpenInputs.erase(found);
  }
  ::close(FHandle);  // also releases the lock
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(FHandle, p + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError(SReadError);
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(FHandle, p + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::Beginning ? SEEK_SET
                     : origin == TSeekOrigin::Current ? SEEK_CUR
                                                      : SEEK_END;
  const off_t position = ::lseek(FHandle, static_cast<off_t>(offset), whence);
  if (position < 0) throw EStreamError(SReadError);
  return static_cast<int64_t>(position);
}

int64_t TFileStream::Size() {
  struct stat info {};
  if (::fstat(FHandle, &info) != 0) throw EStreamError(SReadError);
  return static_cast<int64_t>(info.st_size);
}

void TFileStream::SetSize(int64_t size) {
  if (size < 0 || ::ftruncate(FHandle, static_cast<off_t>(size)) != 0)
    throw EStreamError(SStreamSetSizeError);
  if (Position() > size) Seek(size, TSeekOrigin::Beginning);
}
