#pragma once
// The host files as the run sees them. The keyboard read as a file (the
// KYBD: source) shares standard input with the console's keys, so its reads
// go by the console: first the bytes the keys have read ahead and not used
// (typed after the answer's Enter, say); else the console puts out what has
// been written (the rule line, the spinner) and waits for input, drawing the
// screen again at a continue or a resize, and then the read is made. Every
// other call goes to the host files unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "driver/console.h"
#include "platform/host_files.h"

namespace vornalix {

class KeyboardFiles : public HostFiles {
 public:
  KeyboardFiles(HostFiles& files, Console& console) : files_(files), console_(console) {}

  int OpenKeyboard() override;
  long Read(int handle, char* buffer, std::size_t size) override;
  int Close(int handle) override;

  int OpenForReading(const std::string& path) override { return files_.OpenForReading(path); }
  int OpenExistingForWriting(const std::string& path) override {
    return files_.OpenExistingForWriting(path);
  }
  int CreateForWriting(const std::string& path) override { return files_.CreateForWriting(path); }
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
  bool IsKeyboard(int handle) const;

  HostFiles& files_;
  Console& console_;
  std::vector<int> keyboardHandles_;
};

}  // namespace vornalix
