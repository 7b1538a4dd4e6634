/*
 * Backs TIniFile with a SimpleIni document held behind a pointer. Load replaces the document and
 * reads the file, and ReadString and SetString work only on memory. Update, which WriteString goes
 * through, holds a lock file, reloads, applies the change and calls Save. Save writes a temporary
 * file and renames it over the original.
 */
#include "platform/IniFiles.h"

#include <SimpleIni.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

struct TIniFile::TData {
  CSimpleIniA Ini;
};

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)), FData(std::make_unique<TData>()) {
  Load();
}

TIniFile::~TIniFile() = default;

void TIniFile::Load() {
  // A fresh document each time, so values from before, including those set with SetString, are
  // dropped.
  FData = std::make_unique<TData>();
  // SetSpaces(false) writes lines as key=value, with no spaces around the '='.
  FData->Ini.SetSpaces(false);
  // Only a regular file is read: the size a directory reports can be anything.
  std::error_code error;
  // A missing file or a non-regular one leaves the document empty.
  if (std::filesystem::is_regular_file(FFileName, error)) FData->Ini.LoadFile(FFileName.c_str());
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  return FData->Ini.GetValue(section.c_str(), key.c_str(), defaultValue.c_str());
}

void TIniFile::SetString(const std::string& section, const std::string& key, const std::string& value) {
  FData->Ini.SetValue(section.c_str(), key.c_str(), value.c_str());
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  Update([&](TIniFile& fresh) {
    fresh.SetString(section, key, value);
    return true;
  });
}

namespace {
// Holds an exclusive lock of a file name through a lock file beside it. The file itself is not
// locked: it is replaced by renaming, and a lock on a replaced file would guard nothing.
class TFileLock {
public:
  explicit TFileLock(const std::string& fileName) {
    // O_CREAT makes the lock file on first use. It is not removed here, so later processes lock
    // the same file.
    FHandle = ::open((fileName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (FHandle < 0) return;
    // flock waits until the lock is free. EINTR from a signal retries the wait; any other error
    // leaves no handle, so Locked reports false.
    while (::flock(FHandle, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      ::close(FHandle);
      FHandle = -1;
      return;
    }
  }
  ~TFileLock() {
    if (FHandle >= 0) ::close(FHandle);  // also releases the lock
  }
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  bool Locked() const { return FHandle >= 0; }

private:
  int FHandle = -1;
};

bool WriteWhole(int handle, const std::string& text) {
  // write may take fewer bytes than asked, so the loop resumes at done. A return of 0 counts as
  // failure, so the loop cannot spin.
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(handle, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

void TIniFile::Update(const std::function<bool(TIniFile& fresh)>& change) {
  const TFileLock lock(FFileName);
  if (!lock.Locked()) throw EIniFileException(Format(SIniFileWriteError, FFileName.c_str()));
  Load();
  // change sees the freshly read file. When it returns false, nothing is saved, yet the reloaded
  // contents stay in memory. The lock is released when the method returns.
  if (change(*this)) Save();
}

void TIniFile::Save() {
  std::string text;
  bool written = FData->Ini.Save(text) >= 0;
  const std::string temporary = FFileName + ".tmp";
  if (written) {
    const int handle = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    written = handle >= 0;
    if (written) {
      // fsync before the rename makes the new contents reach the disk before the name points at
      // them.
      written = WriteWhole(handle, text) && ::fsync(handle) == 0;
      // close runs even after a failed write so the handle is released, and a failing close also
      // counts as a failure.
      written = ::close(handle) == 0 && written;
      written = written && ::rename(temporary.c_str(), FFileName.c_str()) == 0;
      // On any failure the temporary file is removed and the original file is left untouched.
      if (!written) ::unlink(temporary.c_str());
    }
  }
  if (!written) throw EIniFileException(Format(SIniFileWriteError, FFileName.c_str()));
}
