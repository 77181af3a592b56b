#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/fd_io.h"

namespace vornalix {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask
constexpr std::size_t kFirstDirectoryBufferSize = 256;

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? -errno : fd;
}

int OpenAtRetrying(int directory, const std::string& entry, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(directory, entry.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? -errno : fd;
}

EntryStatus StatusFrom(const struct stat& info) {
  EntryStatus status;
  if (S_ISREG(info.st_mode)) {
    status.kind = EntryKind::kFile;
  } else if (S_ISDIR(info.st_mode)) {
    status.kind = EntryKind::kDirectory;
  } else {
    status.kind = EntryKind::kOther;
  }
  status.special = S_ISFIFO(info.st_mode)   ? SpecialKind::kFifo
                   : S_ISSOCK(info.st_mode) ? SpecialKind::kSocket
                   : S_ISCHR(info.st_mode)  ? SpecialKind::kCharacterDevice
                   : S_ISBLK(info.st_mode)  ? SpecialKind::kBlockDevice
                                            : SpecialKind::kNone;
  status.owner = info.st_uid;
  status.permissions = info.st_mode & 07777;
  status.device = info.st_dev;
  status.inode = info.st_ino;
  status.size =
      S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  return status;
}

EntryStatus StatusFailure(int error) {
  EntryStatus status;
  status.error = error;
  return status;
}

// Closes fd and hands back error as the result of the open that made it.
int CloseAndFail(int fd, int error) {
  ::close(fd);
  return -error;
}

// Linux opens a directory for reading; DOS refuses it as a file. Anything
// else that is no regular file (a FIFO, a socket, a device) is a device
// that cannot be used here.
int NotARegularFileError(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return 0;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  return ENODEV;
}

// The handle of a file opened without waiting blocks again as usual.
int BlockingAgain(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) return CloseAndFail(fd, errno);
  return fd;
}

// Opens path only when it leads to a regular file: opening a FIFO waits for
// the other end, and opening a device may act on it. The kind is checked
// before the open and again on the handle, since the object may be swapped
// in between; the open does not wait and takes no controlling terminal, in
// case it meets such an object all the same. info is what the handle
// refers to.
int OpenRegularFile(const std::string& path, int accessMode, struct stat& info) {
  if (::stat(path.c_str(), &info) < 0) return -errno;
  if (int error = NotARegularFileError(info)) return -error;
  int fd = OpenRetrying(path, accessMode | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fd;
  if (::fstat(fd, &info) < 0) return CloseAndFail(fd, errno);
  if (int error = NotARegularFileError(info)) return CloseAndFail(fd, error);
  return BlockingAgain(fd);
}

// A directory that is sticky and that others may write, such as /tmp:
// anyone may put a link or a file into it, and only the entry's owner and
// the directory's owner may remove or replace it.
bool SharedDirectory(const struct stat& directory) {
  return (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
}

bool TrustedOwner(uid_t owner, const struct stat& directory) {
  return owner == ::geteuid() || owner == directory.st_uid;
}

// In a shared directory, an output is written only through an entry of
// this user or of the directory's owner: writing through another user's
// link would cut whatever file it leads to, and writing into another
// user's file would hand that user the output. These are the kernel's
// fs.protected_symlinks and fs.protected_regular rules (the latter at its
// level 1, directories that all may write), applied whatever the system's
// settings, with the kernel's answer to them.
int SharedDirectoryRefusal(const struct stat& directory, const struct stat& entry) {
  if (!SharedDirectory(directory) || TrustedOwner(entry.st_uid, directory)) return 0;
  return S_ISLNK(entry.st_mode) || S_ISREG(entry.st_mode) ? EACCES : 0;
}

// The directory an entry is looked up in and the entry's name in it. The
// directory is empty for the working directory; a path that ends with "/"
// names a directory.
struct PathParts {
  std::string directory;
  std::string entry;
};

PathParts SplitLastPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  PathParts parts{slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
  if (parts.entry.empty()) parts.entry = ".";
  return parts;
}

// Opens an existing entry of the directory for writing, as OpenRegularFile
// does, once the shared-directory rules allow it. Nothing is cut or written
// here. A link is followed only after its owner was checked; any other
// entry is opened without following a link, so that the handle is the
// entry that was checked, and its owner is checked again on the handle.
// The open passes O_CREAT, so that the kernel's own rules apply where they
// are on; an entry removed in the meantime is then created anew. info is
// what the handle refers to.
int OpenEntryForWriting(int directory, const std::string& entry, struct stat& info) {
  struct stat place {};
  if (::fstatat(directory, ".", &place, 0) < 0) return -errno;
  struct stat found {};
  if (::fstatat(directory, entry.c_str(), &found, AT_SYMLINK_NOFOLLOW) < 0) return -errno;
  if (int error = SharedDirectoryRefusal(place, found)) return -error;
  bool link = S_ISLNK(found.st_mode);
  info = found;
  if (link && ::fstatat(directory, entry.c_str(), &info, 0) < 0) return -errno;
  if (int error = NotARegularFileError(info)) return -error;
  int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | (link ? 0 : O_NOFOLLOW);
  int fd = OpenAtRetrying(directory, entry, flags, kNewFileMode);
  if (fd < 0) return fd;
  if (::fstat(fd, &info) < 0) return CloseAndFail(fd, errno);
  if (int error = NotARegularFileError(info)) return CloseAndFail(fd, error);
  if (!link) {
    if (int error = SharedDirectoryRefusal(place, info)) return CloseAndFail(fd, error);
  }
  return BlockingAgain(fd);
}

bool IsFullDiskError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// A flock held on another open file description that conflicts: probed
// without waiting, and given back at once when the probe gets it.
bool FlockHeldByOther(int fd, bool forWriting) {
  int result;
  do {
    result = ::flock(fd, (forWriting ? LOCK_EX : LOCK_SH) | LOCK_NB);
  } while (result < 0 && errno == EINTR);
  if (result < 0) return errno == EWOULDBLOCK;
  ::flock(fd, LOCK_UN);
  return false;
}

// A record lock of another process on any part of the file that conflicts.
bool RecordLockHeldByOther(int fd, bool forWriting) {
  struct flock probe {};
  probe.l_type = forWriting ? F_WRLCK : F_RDLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;  // to the end of the file, however long
  if (::fcntl(fd, F_GETLK, &probe) < 0) return false;
  return probe.l_type != F_UNLCK;
}

// The process that holds a record lock on the file that conflicts, or 0.
int RecordLockHolder(int fd, bool forWriting) {
  struct flock probe {};
  probe.l_type = forWriting ? F_WRLCK : F_RDLCK;
  probe.l_whence = SEEK_SET;
  if (::fcntl(fd, F_GETLK, &probe) < 0 || probe.l_type == F_UNLCK) return 0;
  return probe.l_pid > 0 ? static_cast<int>(probe.l_pid) : 0;
}

constexpr const char* kLockTable = "/proc/locks";
constexpr int kLockHolderLooks = 5;
constexpr useconds_t kLockHolderPause = 1000;

// The process of another flock on the same file that conflicts, as the
// system's lock table shows it: lines such as
// "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF", the device in
// hexadecimal; lines of processes waiting for a lock begin with "->".
int FlockHolder(int fd, bool forWriting) {
  struct stat info {};
  if (::fstat(fd, &info) < 0) return 0;
  std::FILE* table = std::fopen(kLockTable, "re");
  if (table == nullptr) return 0;
  int holder = 0;
  char line[256];
  while (holder == 0 && std::fgets(line, sizeof line, table) != nullptr) {
    char kind[16] = {};
    char access[16] = {};
    int pid = 0;
    unsigned int major = 0;
    unsigned int minor = 0;
    unsigned long inode = 0;
    if (std::sscanf(line, "%*d: %15s %*s %15s %d %x:%x:%lu", kind, access, &pid, &major, &minor,
                    &inode) != 6) {
      continue;
    }
    bool conflicts = forWriting || std::strcmp(access, "WRITE") == 0;
    if (std::strcmp(kind, "FLOCK") == 0 && conflicts && pid > 0 && pid != ::getpid() &&
        major == ::major(info.st_dev) && minor == ::minor(info.st_dev) && inode == info.st_ino) {
      holder = pid;
    }
  }
  std::fclose(table);
  return holder;
}

}  // namespace

int PosixFiles::OpenForReading(const std::string& path) {
  struct stat info {};
  return OpenRegularFile(path, O_RDONLY, info);
}

// The entry is looked up and opened relative to its directory, so that the
// directory checked is the one the file is opened in: the working
// directory itself for a name without a directory (the outputs' case,
// which so takes no handle more than the file's own), else a handle on the
// directory.
int PosixFiles::OpenExistingForWriting(const std::string& path) {
  PathParts parts = SplitLastPart(path);
  int directory = AT_FDCWD;
  if (!parts.directory.empty()) {
    directory = OpenRetrying(parts.directory, O_PATH | O_DIRECTORY);
    if (directory < 0) return directory;
  }
  struct stat info {};
  int fd = OpenEntryForWriting(directory, parts.entry, info);
  if (directory != AT_FDCWD) ::close(directory);
  if (fd < 0) return fd;
  // A clear owner-write bit makes the file read-only, even for root.
  if ((info.st_mode & S_IWUSR) == 0) return CloseAndFail(fd, EACCES);
  return fd;
}

int PosixFiles::CreateForWriting(const std::string& path) {
  return OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL, kNewFileMode);
}

int PosixFiles::OpenKeyboard() {
  // A duplicate shares the position of standard input, so the bytes after
  // the typed answer are the first ones read; closing it leaves fd 0 open.
  int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  return fd < 0 ? -errno : fd;
}

// The keyboard's handle shares standard input's non-blocking flag, if the
// parent set one: a read then waits for the bytes still to come.
long PosixFiles::Read(int handle, char* buffer, std::size_t size) {
  return ReadWaiting(handle, buffer, size);
}

long PosixFiles::ReadAt(int handle, char* buffer, std::size_t size, std::uint64_t offset) {
  for (;;) {
    ssize_t count = ::pread(handle, buffer, size, static_cast<off_t>(offset));
    if (count >= 0) return static_cast<long>(count);
    if (errno != EINTR) return -errno;
  }
}

int PosixFiles::Seek(int handle, std::uint64_t offset) {
  return ::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0 ? -errno : 0;
}

long PosixFiles::Write(int handle, const char* data, std::size_t size) {
  WriteOutcome outcome = WriteAll(handle, data, size);
  // A disk that fills after some bytes is a short write; a write that took
  // none without an error stops the same way.
  if (outcome.error != 0 && !(IsFullDiskError(outcome.error) && outcome.written > 0))
    return -outcome.error;
  return static_cast<long>(outcome.written);
}

int PosixFiles::Truncate(int handle) {
  // An empty file is left as it is. Cutting a file to length 0 marks it on
  // ext4 as one being replaced, and its close then waits while all that was
  // written since goes to the disk at once; for a file that was empty the
  // cut would change nothing.
  struct stat info {};
  bool empty = ::fstat(handle, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
  if (!empty) {
    int result;
    do {
      result = ::ftruncate(handle, 0);
    } while (result < 0 && errno == EINTR);
    if (result < 0) return -errno;
  }
  if (::lseek(handle, 0, SEEK_SET) < 0) return -errno;
  return 0;
}

int PosixFiles::CutBackTo(int handle, std::uint64_t length) {
  int result;
  do {
    result = ::ftruncate(handle, static_cast<off_t>(length));
  } while (result < 0 && errno == EINTR);
  if (result < 0) return -errno;
  if (::lseek(handle, static_cast<off_t>(length), SEEK_SET) < 0) return -errno;
  return 0;
}

// The blocks free to a user without privileges: a write by root may find
// more, never less.
WriteRoom PosixFiles::RoomToGrow(int handle) {
  WriteRoom room;
  struct statvfs disk {};
  int result;
  do {
    result = ::fstatvfs(handle, &disk);
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    room.error = errno;
    return room;
  }
  room.freeBytes = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) < 0) {
    room.error = errno;
    return room;
  }
  room.sizeLimit =
      limit.rlim_cur == RLIM_INFINITY ? kNoSizeLimit : static_cast<std::uint64_t>(limit.rlim_cur);
  return room;
}

int PosixFiles::Close(int handle) {
  // Linux releases the descriptor even when close reports EINTR, so it is
  // not retried.
  if (::close(handle) < 0 && errno != EINTR) return -errno;
  return 0;
}

int PosixFiles::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return -errno;
  names.clear();
  int error = 0;
  for (;;) {
    errno = 0;
    struct dirent* entry = ::readdir(directory);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(directory);
  return -error;
}

EntryStatus PosixFiles::Status(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) < 0) return StatusFailure(errno);
  return StatusFrom(info);
}

EntryStatus PosixFiles::HandleStatus(int handle) {
  struct stat info {};
  if (::fstat(handle, &info) < 0) return StatusFailure(errno);
  return StatusFrom(info);
}

int PosixFiles::CurrentDirectory(std::string& path) {
  std::string buffer(kFirstDirectoryBufferSize, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return -errno;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  path = std::move(buffer);
  return 0;
}

bool PosixFiles::LockedByOther(int handle, bool forWriting) {
  return FlockHeldByOther(handle, forWriting) || RecordLockHeldByOther(handle, forWriting);
}

// A lock met may have been one taken for a moment only (another run's
// probe, just before it takes its lasting lock): the table is looked at a
// few times over some milliseconds.
int PosixFiles::LockHolder(int handle, bool forWriting) {
  for (int look = 0; look < kLockHolderLooks; ++look) {
    if (look > 0) ::usleep(kLockHolderPause);
    if (int holder = RecordLockHolder(handle, forWriting)) return holder;
    if (int holder = FlockHolder(handle, forWriting)) return holder;
  }
  return 0;
}

int PosixFiles::LockForWriting(int handle) {
  int result;
  do {
    result = ::flock(handle, LOCK_EX | LOCK_NB);
  } while (result < 0 && errno == EINTR);
  return result < 0 ? -errno : 0;
}

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace vornalix
