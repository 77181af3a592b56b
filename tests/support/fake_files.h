#pragma once
// An in-memory HostFiles for unit tests: a tree of files, directories,
// devices and dangling links, a working directory, a disk capacity, locks,
// and failures (an errno, or running out of memory) injected per operation
// or, for reads, at a place in a file. Every call may come from any thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_files.h"

namespace vornalix {

enum class FakeOperation {
  kOpenForReading,
  kOpenExistingForWriting,
  kCreateForWriting,
  kRead,
  kReadAt,
  kSeek,
  kWrite,
  kTruncate,
  kCutBackTo,
  kRoomToGrow,
  kClose,
  kListDirectory,
  kCurrentDirectory,
  kOpenKeyboard,
  kLockForWriting,
};

class FakeFiles : public HostFiles {
 public:
  FakeFiles();

  // Set-up. Paths are absolute or relative to the working directory.
  void AddDirectory(const std::string& path);
  void AddFile(const std::string& path, const std::string& content, bool ownerWritable = true);
  // Something that is neither a file nor a directory: a FIFO, a socket, a
  // device. Opening it is refused as the real host refuses it.
  void AddDevice(const std::string& path) { AddDevice(path, SpecialKind::kCharacterDevice); }
  void AddDevice(const std::string& path, SpecialKind special);
  // A symbolic link that leads nowhere: listed, but missing to every open.
  void AddDanglingLink(const std::string& path);
  void SetWorkingDirectory(const std::string& path) { cwd_ = Normalize(path); }
  // Writes beyond this many bytes in all files fail as a full disk, which
  // RoomToGrow tells ahead.
  void SetCapacity(std::size_t bytes) { capacity_ = bytes; }
  // Writes beyond this many bytes in all files fail with EDQUOT, a stop
  // that RoomToGrow does not tell.
  void SetQuota(std::size_t bytes) { quota_ = bytes; }
  // Writes beyond this length of a file fail with EFBIG, the file-size
  // limit, which RoomToGrow tells ahead.
  void SetFileSizeLimit(std::size_t bytes) { sizeLimit_ = bytes; }
  // The given operation fails with errno `error`, after `skip` calls succeed.
  void FailNext(FakeOperation operation, int error, int skip = 0);
  // The given operation throws std::bad_alloc, after `skip` calls succeed,
  // as an allocation in it would; a positional read, which allocates
  // nothing on the host, fails with ENOMEM instead.
  void RunOutOfMemory(FakeOperation operation, int skip = 0);
  // Every read of the file (Read or ReadAt) whose bytes reach offset fails
  // with errno error, or returns 0, the end of the file, when error is 0.
  // With shortFirst, a read that starts before offset returns the bytes up
  // to it instead, a short count, and only a read from offset on fails.
  void FailReadsAt(const std::string& path, std::size_t offset, int error, bool shortFirst = false);
  // Every write of more than longerThan bytes whose bytes reach offset of
  // the file fails with errno error, or takes no byte without one when
  // error is 0. With shortFirst, a write that starts before offset writes
  // the bytes up to it instead and returns that short count, and only a
  // write from offset on fails. longerThan makes a stop that only large
  // writes meet, as a file system may stop a large write early.
  void FailWritesAt(const std::string& path, std::size_t offset, int error, bool shortFirst = false,
                    std::size_t longerThan = 0);
  // Another program holds the file locked; the system names it by its
  // process id, or not at all (0).
  void LockFile(const std::string& path, int holder = 0) {
    Node& node = nodes_.at(Normalize(path));
    node.locked = true;
    node.lockPid = holder;
  }
  // The owner and the permission bits that Status reports; by default 0,
  // and 0755 for a directory, 0644 for a file (0444 when not writable).
  void SetOwnership(const std::string& path, std::uint32_t owner, std::uint32_t permissions) {
    Node& node = nodes_.at(Normalize(path));
    node.owner = owner;
    node.permissions = permissions;
  }
  // The open that the rule concerns is refused as the real host files
  // refuse it, and LastRuleRefusal tells why: reading for a pseudo file
  // system (-ENODEV), writing for the rules of a directory that others may
  // write (-EACCES).
  void RefuseOpen(const std::string& path, const RuleRefusal& refusal) {
    nodes_.at(Normalize(path)).refusal = refusal;
  }
  // The bytes that OpenKeyboard's handles read, shared by all of them like
  // the position of standard input.
  void SetKeyboardInput(const std::string& bytes) { keyboard_ = bytes; }
  // Lists directory entries in reverse byte order, so that code relying on
  // the listing order rather than on its own choice shows up.
  void ListInReverse(bool reverse) { listInReverse_ = reverse; }

  // Inspection.
  bool Exists(const std::string& path) const;
  std::string Content(const std::string& path) const;
  std::size_t OpenHandles() const;
  // Sizes of the writes that reached the files, in order.
  std::vector<std::size_t> WriteSizes() const;
  int Calls(FakeOperation operation) const;

  int OpenForReading(const std::string& path) override;
  int OpenExistingForWriting(const std::string& path) override;
  RuleRefusal LastRuleRefusal() override;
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
  struct Node {
    EntryKind kind = EntryKind::kFile;
    std::string content;
    bool ownerWritable = true;
    bool locked = false;
    std::uint64_t inode = 0;
    SpecialKind special = SpecialKind::kNone;
    std::uint32_t owner = 0;
    std::optional<std::uint32_t> permissions = std::nullopt;
    int lockPid = 0;
    bool dangling = false;
    int lockHolder = 0;  // the handle that holds its LockForWriting lock
    std::optional<std::size_t> readFaultAt = std::nullopt;
    int readFaultError = 0;
    bool readFaultShortFirst = false;
    std::optional<std::size_t> writeFaultAt = std::nullopt;
    int writeFaultError = 0;
    bool writeFaultShortFirst = false;
    std::size_t writeFaultLongerThan = 0;
    RuleRefusal refusal{};
  };
  struct Handle {
    std::string path;
    std::size_t position = 0;
    bool writing = false;
    bool keyboard = false;
  };
  struct Injection {
    int error = 0;
    int skip = 0;
    bool outOfMemory = false;
  };

  std::string Normalize(const std::string& path) const;
  std::string Parent(const std::string& path) const;
  // -errno when the path's directories do not lead to where it points.
  int CheckParents(const std::string& path) const;
  std::optional<int> Injected(FakeOperation operation);
  // -errno when the path is not a file that an open can use; 0 when it is.
  int OpenRefusal(const std::string& normalized) const;
  // Whether a handle other than `handle` holds a lock on the node.
  static bool LockedAgainst(const Node& node, int handle);
  std::size_t UsedBytes() const;
  // How many of size bytes a write at position of the node takes before
  // it stops, and the errno of the stop (0 when none or it gives none).
  std::pair<std::size_t, int> WriteStop(const Node& node, std::size_t position,
                                        std::size_t size) const;
  int NewHandle(const std::string& path, bool writing);
  // The bytes of the file from position on, as a read of size takes them.
  long ReadFile(const Node& node, std::size_t position, char* buffer, std::size_t size) const;

  // Some public calls call others, so one thread may take it twice.
  mutable std::recursive_mutex mutex_;

  std::map<std::string, Node> nodes_;
  std::map<int, Handle> handles_;
  std::map<FakeOperation, Injection> injections_;
  std::map<FakeOperation, int> calls_;
  std::vector<std::size_t> writeSizes_;
  RuleRefusal lastRefusal_{};
  std::string keyboard_;
  std::size_t keyboardPosition_ = 0;
  std::string cwd_ = "/work";
  std::size_t capacity_ = static_cast<std::size_t>(-1);
  std::size_t quota_ = static_cast<std::size_t>(-1);
  std::size_t sizeLimit_ = static_cast<std::size_t>(-1);
  std::uint64_t nextInode_ = 1;
  int nextHandle_ = 3;
  bool listInReverse_ = false;
};

}  // namespace vornalix
