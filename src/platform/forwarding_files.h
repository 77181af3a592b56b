#pragma once
// Host files that pass every call on to other host files: the base of a
// layer that changes a few calls and leaves the rest as they are. A new
// HostFiles call is passed on here, once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host_files.h"

namespace vornalix {

class ForwardingFiles : public HostFiles {
 public:
  // Keeps a reference and takes no ownership, so files must outlive this object.
  explicit ForwardingFiles(HostFiles& files) : files_(files) {}

  int OpenForReading(const std::string& path) override { return files_.OpenForReading(path); }
  int OpenExistingForWriting(const std::string& path) override {
    return files_.OpenExistingForWriting(path);
  }
  RuleRefusal LastRuleRefusal() override { return files_.LastRuleRefusal(); }
  int CreateForWriting(const std::string& path) override { return files_.CreateForWriting(path); }
  int OpenKeyboard() override { return files_.OpenKeyboard(); }
  long Read(int handle, char* buffer, std::size_t size) override {
    return files_.Read(handle, buffer, size);
  }
  long ReadAt(int handle, char* buffer, std::size_t size, std::uint64_t offset) override {
    return files_.ReadAt(handle, buffer, size, offset);
  }
  int Seek(int handle, std::uint64_t offset) override { return files_.Seek(handle, offset); }
  long Write(int handle, const char* data, std::size_t size) override {
    return files_.Write(handle, data, size);
  }
  int Truncate(int handle) override { return files_.Truncate(handle); }
  int CutBackTo(int handle, std::uint64_t length) override {
    return files_.CutBackTo(handle, length);
  }
  WriteRoom RoomToGrow(int handle) override { return files_.RoomToGrow(handle); }
  int Close(int handle) override { return files_.Close(handle); }
  int ListDirectory(const std::string& path, std::vector<std::string>& names) override {
    return files_.ListDirectory(path, names);
  }
  EntryStatus Status(const std::string& path) override { return files_.Status(path); }
  EntryStatus HandleStatus(int handle) override { return files_.HandleStatus(handle); }
  int CurrentDirectory(std::string& path) override { return files_.CurrentDirectory(path); }
  bool LockedByOther(int handle, bool forWriting) override {
    return files_.LockedByOther(handle, forWriting);
  }
  int LockForWriting(int handle) override { return files_.LockForWriting(handle); }
  int LockHolder(int handle, bool forWriting) override {
    return files_.LockHolder(handle, forWriting);
  }

 private:
  // Private, so a layer reaches the wrapped object through the base versions, such as
  // ForwardingFiles::Read.
  HostFiles& files_;
};

}  // namespace vornalix
