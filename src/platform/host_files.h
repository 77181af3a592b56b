#pragma once
// The host file system behind one interface, so that tests can replace it
// with an in-memory double and inject any failure at any operation.
// Every call reports a failure as a negative errno value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vornalix {

enum class EntryKind { kMissing, kFile, kDirectory, kOther };
// What an entry of kind kOther is.
enum class SpecialKind { kNone, kFifo, kSocket, kCharacterDevice, kBlockDevice };

struct EntryStatus {
  EntryKind kind = EntryKind::kMissing;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;  // bytes, for a regular file
  int error = 0;           // errno when the status could not be read
  SpecialKind special = SpecialKind::kNone;
  std::uint32_t owner = 0;        // the owner's user id
  std::uint32_t permissions = 0;  // the permission bits of the mode, 07777 at most
};

// How far a file open for writing can grow before a write to it stops.
struct WriteRoom {
  // Bytes free on the file's file system for a user without privileges.
  std::uint64_t freeBytes = 0;
  // The process's file-size limit in bytes; kNoSizeLimit when it has none.
  std::uint64_t sizeLimit = 0;
  int error = 0;  // errno when the free space could not be read
};

constexpr std::uint64_t kNoSizeLimit = UINT64_MAX;

// The rules by which these host files refuse an open that the system
// itself would make.
enum class OpenRule {
  kNone,
  // In a directory that others may write (its group or all may write it),
  // a symbolic link of neither this user nor the directory's owner, which
  // is not followed.
  kLinkOfAnotherUser,
  // There, a file that belongs to another user than this one (or, in a
  // sticky directory, the directory's owner), which is not written.
  kFileOfAnotherUser,
  // There, a file of this user's with other names besides the entry (hard
  // links), which another user may have made, and which is not written.
  kMoreThanOneName,
  // A file of a pseudo file system of the kernel (proc, sysfs, ...), which
  // may never end or may wait for more, and which is not read.
  kPseudoFileSystem,
};

// Which rule refused an open, and the facts that the rule went by.
struct RuleRefusal {
  OpenRule rule = OpenRule::kNone;
  std::uint32_t owner = 0;           // the user whose link or file it is
  bool throughLink = false;          // the file is the one that a link of the entry leads to
  const char* fileSystem = nullptr;  // for kPseudoFileSystem: the type's name, as "proc"
};

class HostFiles {
 public:
  virtual ~HostFiles() = default;

  // Open an existing regular file (a link to one is followed); the result
  // is a handle >= 0 or -errno. Nothing else is opened for long, and no
  // open waits: a directory is refused with -EISDIR, a FIFO, a socket or a
  // device with -ENODEV, and so is a file of a pseudo file system
  // (OpenRule::kPseudoFileSystem).
  virtual int OpenForReading(const std::string& path) = 0;
  // Open an existing regular file for writing from its start, without
  // cutting it; a missing one (a dangling link too) gives -ENOENT, other
  // objects are refused as for reading. A file whose owner-write permission
  // bit is clear is read-only in the DOS sense and refused with -EACCES,
  // also when the process runs as root. In a directory that others may
  // write (its group or all may write it, /tmp say), the rules of OpenRule
  // refuse with -EACCES a link of another user before it is followed, and a
  // file of another user or with more than one name before it is opened
  // and again on the handle.
  virtual int OpenExistingForWriting(const std::string& path) = 0;
  // The rule that refused the last of the two opens above, with its
  // facts; OpenRule::kNone when no rule refused it (it opened, or the
  // system refused it). The opens are made by one thread.
  virtual RuleRefusal LastRuleRefusal() = 0;
  // Create a new file for writing; fails with -EEXIST when it exists.
  virtual int CreateForWriting(const std::string& path) = 0;
  // The keyboard as a file to read: a handle of its own on standard input,
  // read from where the console's reading stopped; a handle >= 0 or -errno.
  virtual int OpenKeyboard() = 0;

  // Bytes read (0 at the end of the file) or -errno.
  virtual long Read(int handle, char* buffer, std::size_t size) = 0;
  // Up to size bytes of a regular file from offset on, leaving the
  // position of Read where it is: the count (0 past the end) or -errno.
  // Several threads may read one handle this way at once.
  virtual long ReadAt(int handle, char* buffer, std::size_t size, std::uint64_t offset) = 0;
  // Puts the position of the next Read of a regular file at offset: 0 or
  // -errno.
  virtual int Seek(int handle, std::uint64_t offset) = 0;
  // Writes all bytes or fails: the number written, or -errno. A result
  // smaller than size without an error means the disk filled after some
  // bytes; a full disk before any byte gives -ENOSPC (or -EDQUOT, -EFBIG).
  virtual long Write(int handle, const char* data, std::size_t size) = 0;
  // Cut the file to length 0: 0 or -errno.
  virtual int Truncate(int handle) = 0;
  // Cut the file back to length bytes and put the position of the next
  // Write there: 0 or -errno.
  virtual int CutBackTo(int handle, std::uint64_t length) = 0;
  // How far the file open for writing can grow: its file system's free
  // space and the process's file-size limit.
  virtual WriteRoom RoomToGrow(int handle) = 0;
  // 0 or -errno; the handle is gone afterwards in either case.
  virtual int Close(int handle) = 0;

  // The names in a directory, without "." and "..": 0 or -errno.
  virtual int ListDirectory(const std::string& path, std::vector<std::string>& names) = 0;
  // What stands at a path (following links).
  virtual EntryStatus Status(const std::string& path) = 0;
  // What an open handle refers to.
  virtual EntryStatus HandleStatus(int handle) = 0;
  // The process's working directory as an absolute path: 0 or -errno.
  virtual int CurrentDirectory(std::string& path) = 0;
  // Whether another process holds a lock on the open file that conflicts
  // with reading (forWriting false) or writing (forWriting true): a flock on
  // another open file description, or a record lock on any part of the file.
  virtual bool LockedByOther(int handle, bool forWriting) = 0;
  // Take an exclusive lock on the open file (a flock), held until the handle
  // is closed or the process ends: 0, -EWOULDBLOCK when another open file
  // holds a lock on it, another -errno when the file system keeps no locks.
  virtual int LockForWriting(int handle) = 0;
  // The process that holds a lock on the open file that conflicts with
  // writing (forWriting true) or reading, when the system tells it; 0 when
  // it does not, or when there is no such lock.
  virtual int LockHolder(int handle, bool forWriting) = 0;
};

}  // namespace vornalix
