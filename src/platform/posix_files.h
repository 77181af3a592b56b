#pragma once
// HostFiles on the real POSIX file system.

#include <sys/types.h>

#include "platform/host_files.h"

namespace vornalix {

// The open of an existing file, an entry relative to a directory, as
// openat(2) with a mode: a handle, or -1 with errno set.
using OpenAtCall = int (*)(int directory, const char* name, int flags, mode_t mode);

class PosixFiles : public HostFiles {
 public:
  PosixFiles();
  // With another open of the existing files that OpenForReading and
  // OpenExistingForWriting open: a test's, which can change the directory
  // between the checks of an entry and its open.
  explicit PosixFiles(OpenAtCall openAt) : openAt_(openAt) {}

  int OpenForReading(const std::string& path) override;
  int OpenExistingForWriting(const std::string& path) override;
  RuleRefusal LastRuleRefusal() override { return lastRefusal_; }
  int CreateForWriting(const std::string& path) override;
  int OpenKeyboard() override;
  long Read(int handle, char* buffer, std::size_t size) override;
  long ReadAt(int handle, char* buffer, std::size_t size, std::uint64_t offset) override;
  int Seek(int handle, std::uint64_t offset) override;
  long Write(int handle, const char* data, std::size_t size) override;
  int Truncate(int handle) override;
  int CutBackTo(int handle, std::uint64_t length) override;
  WriteRoom RoomToGrow(int handle) override;
  int Close(int handle) override;
  int ListDirectory(const std::string& path, std::vector<std::string>& names) override;
  EntryStatus Status(const std::string& path) override;
  EntryStatus HandleStatus(int handle) override;
  int CurrentDirectory(std::string& path) override;
  bool LockedByOther(int handle, bool forWriting) override;
  int LockForWriting(int handle) override;
  int LockHolder(int handle, bool forWriting) override;

 private:
  OpenAtCall openAt_;
  RuleRefusal lastRefusal_{};
};

// Makes a write past the file-size limit (ulimit -f) fail with EFBIG, a
// full disk, instead of ending the process with SIGXFSZ.
void IgnoreFileSizeSignal();

}  // namespace vornalix
