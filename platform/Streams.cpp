#include "platform/Streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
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
  if (count != 0 && Read(buffer, count) != count) throw EReadError(ShortReadMessage());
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
  auto fail = [&](const std::string& why) {
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
    const std::string text = Format(reading ? SFOpenError : SFCreateError, ExpandFileName(fileName).c_str(), why.c_str());
    if (reading) throw EFOpenError(text);
    throw EFCreateError(text);
  };

  // The output is not truncated on open: it is emptied only once it is known to be ours alone.
  // O_NONBLOCK: opening a pipe with no writer would otherwise wait for one.
  FHandle = reading ? ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                    : ::open(fileName.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (FHandle < 0) fail(ErrorText(errno));
  struct stat info {};
  if (::fstat(FHandle, &info) != 0) fail(ErrorText(errno));
  if (S_ISDIR(info.st_mode)) fail(ErrorText(EISDIR));
  // A device or a pipe has no size to encode or to cut the output to.
  if (!S_ISREG(info.st_mode)) fail(SNotRegularFile);
  const int flags = ::fcntl(FHandle, F_GETFL);
  if (flags < 0 || ::fcntl(FHandle, F_SETFL, flags & ~O_NONBLOCK) != 0) fail(ErrorText(errno));
  FDevice = static_cast<uint64_t>(info.st_dev);
  FInode = static_cast<uint64_t>(info.st_ino);

  // Before the lock, which the input's shared lock would refuse with a cause no one understands.
  if (!reading && IsOpenInput(FDevice, FInode)) fail(SOutputIsInput);
  if (::flock(FHandle, (reading ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0)
    fail(ErrorText(errno == EWOULDBLOCK ? EBUSY : errno));
  if (reading) {
    std::lock_guard<std::mutex> guard(InputsLock);
    OpenInputs.insert({FDevice, FInode});
    return;
  }
  if (::ftruncate(FHandle, 0) != 0) fail(ErrorText(errno));
}

TFileStream::TFileStream(std::string fileName, int handle)
    : FFileName(std::move(fileName)), FHandle(handle), FMode(TFileMode::CreateExclusive) {}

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
    if (n < 0) throw EReadError(Format(SFReadError, ExpandFileName(FFileName).c_str(), ErrorText(errno).c_str()));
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
    if (n < 0) throw EWriteError(Format(SFWriteError, ExpandFileName(FFileName).c_str(), ErrorText(errno).c_str()));
    if (n == 0) break;
    done += n;
  }
  return done;
}

std::string TFileStream::ShortReadMessage() const {
  return Format(SFReadError, ExpandFileName(FFileName).c_str(), SFileEndedEarly);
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

// ---- replacing file stream ----

namespace {
// Bytes a replacing stream writes between the writebacks it starts.
constexpr int64_t WritebackBytes = int64_t{8} << 20;

// A name in the target's folder that no file has yet: hidden, and not ending like the target, so
// that a file left by a killed process is never taken for a finished one.
int CreateTemporaryBeside(const std::filesystem::path& target, std::string& name) {
  static std::atomic<uint32_t> counter{0};
  std::string stem = ".";
  stem += target.filename().string();
  stem += '.';
  for (int attempt = 0;; ++attempt) {
    const uint32_t unique = static_cast<uint32_t>(::getpid()) * 2654435761u ^ (counter++ * 40503u) ^
                            static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    name = (target.parent_path() / (stem + Format("%08x", unique) + ".part")).string();
    const int handle = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle >= 0 || errno != EEXIST || attempt == 100) return handle;
  }
}


// The file that a chain of symbolic links ends at, which need not exist yet; the name itself when
// it is no link. A loop ends at its fortieth link, where opening fails with ELOOP.
std::string FinalTarget(const std::string& fileName) {
  namespace fs = std::filesystem;
  fs::path path = fileName;
  std::error_code error;
  for (int links = 0; links < 40 && fs::is_symlink(path, error); ++links) {
    const fs::path next = fs::read_symlink(path, error);
    if (error) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path.string();
}

// rename that fails with EEXIST when the new name is taken; where the file system cannot do
// that, a hard link (which never replaces) and the removal of the old name do the same.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}
}  // namespace

TReplacingFileStream::TReplacingFileStream(const std::string& target) : TReplacingFileStream(Prepare(target)) {}

TReplacingFileStream::TReplacingFileStream(TPrepared prepared)
    : TFileStream(prepared.FileName, prepared.Handle),
      FTarget(std::move(prepared.Target)),
      FTemporary(std::move(prepared.Temporary)),
      FTargetHandle(prepared.TargetHandle),
      FCreatesTarget(prepared.CreatesTarget) {}

TReplacingFileStream::TPrepared TReplacingFileStream::Prepare(const std::string& fileName) {
  namespace fs = std::filesystem;
  TPrepared prepared;
  prepared.FileName = fileName;
  std::string& target = prepared.Target;
  std::string& temporary = prepared.Temporary;
  int& targetHandle = prepared.TargetHandle;
  int& handle = prepared.Handle;
  auto fail = [&](const std::string& why) {
    if (handle >= 0) {
      ::close(handle);
      ::unlink(temporary.c_str());
    }
    if (targetHandle >= 0) ::close(targetHandle);
    targetHandle = -1;
    throw EFCreateError(Format(SFCreateError, ExpandFileName(fileName).c_str(), why.c_str()));
  };
  // A link is followed, so that the file it names is replaced and the link stays.
  std::error_code error;
  if (fileName.empty()) fail(ErrorText(ENOENT));
  target = FinalTarget(fileName);

  struct stat info {};
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (exists) {
    if (S_ISDIR(info.st_mode)) fail(ErrorText(EISDIR));
    if (!S_ISREG(info.st_mode)) fail(SNotRegularFile);
    if (IsOpenInput(static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino))) fail(SOutputIsInput);
    // As with an output opened in place: a file that another opener holds is not replaced.
    targetHandle = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (targetHandle >= 0 && ::flock(targetHandle, LOCK_EX | LOCK_NB) != 0)
      fail(ErrorText(errno == EWOULDBLOCK ? EBUSY : errno));
  } else if (errno != ENOENT) {
    fail(ErrorText(errno));
  } else {
    prepared.CreatesTarget = true;
  }

  handle = CreateTemporaryBeside(fs::absolute(target, error), temporary);
  if (handle < 0) fail(ErrorText(errno));
  // The replacement keeps the permissions of the file it replaces.
  if (exists && ::fchmod(handle, info.st_mode & 07777) != 0) fail(ErrorText(errno));
  return prepared;
}

TReplacingFileStream::~TReplacingFileStream() {
  if (!FCommitted && !FKeepPartial) ::unlink(FTemporary.c_str());
  if (FTargetHandle >= 0) ::close(FTargetHandle);
}

int64_t TReplacingFileStream::Write(const void* buffer, int64_t count) {
  const int64_t written = TFileStream::Write(buffer, count);
#ifdef __linux__
  FUnstarted += written;
  if (FUnstarted >= WritebackBytes) {
    // Only advice to the kernel, which still limits the pages in flight; a real write error
    // surfaces at Commit's fsync.
    const int64_t end = Position();
    ::sync_file_range(Handle(), std::max<int64_t>(0, end - FUnstarted), FUnstarted, SYNC_FILE_RANGE_WRITE);
    FUnstarted = 0;
  }
#endif
  return written;
}

void TReplacingFileStream::Commit() {
  auto fail = [&](int error) {
    throw EWriteError(Format(SFWriteError, ExpandFileName(FTarget).c_str(), ErrorText(error).c_str()));
  };
  if (FCommitted) return;
  if (::fsync(Handle()) != 0) fail(errno);
  if (FCreatesTarget) {
    // Two jobs writing one new file: the first to finish creates it, the second fails.
    if (!RenameWithoutReplacing(FTemporary, FTarget)) fail(errno);
  } else if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0) {
    fail(errno);
  }
  FCommitted = true;
  // The new name itself reaches the disk with its folder.
  const std::string folder = std::filesystem::absolute(FTarget).parent_path().string();
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
}

void SaveFileReplacing(const std::string& fileName, const void* data, int64_t size) {
  TReplacingFileStream stream(fileName);
  stream.WriteBuffer(data, size);
  stream.Commit();
}
