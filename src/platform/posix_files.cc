#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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

int SystemOpenAt(int directory, const char* name, int flags, mode_t mode) {
  return ::openat(directory, name, flags, mode);
}

int OpenAtRetrying(OpenAtCall openAt, int directory, const std::string& entry, int flags,
                   mode_t mode = 0) {
  int fd;
  do {
    fd = openAt(directory, entry.c_str(), flags | O_CLOEXEC, mode);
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

// The pseudo file systems of the kernel, by the type that statfs gives:
// their files are made as they are read, and some never end (pagemap) or
// wait for more (kmsg). The numbers are the kernel's; the system's headers
// do not name them all.
struct PseudoFileSystem {
  std::uint32_t type;
  const char* name;
};

constexpr PseudoFileSystem kPseudoFileSystems[] = {
    {0x9fa0, "proc"},         {0x62656572, "sysfs"},      {0x64626720, "debugfs"},
    {0x74726163, "tracefs"},  {0x73636673, "securityfs"}, {0x62656570, "configfs"},
    {0x0027e0eb, "cgroup"},   {0x63677270, "cgroup2"},    {0x6165676c, "pstore"},
    {0xde5e81e4, "efivarfs"}, {0xcafe4a11, "bpf"},
};

// A file of a pseudo file system is refused as a device is, the rule noted.
int PseudoFileRefusal(const struct statfs& fileSystem, RuleRefusal& refusal) {
  // f_type is signed and of the word's size: the kernel's numbers are 32 bits.
  auto type = static_cast<std::uint32_t>(fileSystem.f_type);
  for (const PseudoFileSystem& pseudo : kPseudoFileSystems) {
    if (pseudo.type != type) continue;
    refusal = RuleRefusal{OpenRule::kPseudoFileSystem, 0, false, pseudo.name};
    return ENODEV;
  }
  return 0;
}

// Opens path for reading only when it leads to a regular file that ends:
// opening a FIFO waits for the other end, opening a device may act on it,
// and a file of a pseudo file system may never end. The kind and the file
// system are checked before the open, so that nothing is opened on a
// refusal, and again on the handle, since the object may be swapped in
// between; the open does not wait and takes no controlling terminal, in
// case it meets such an object all the same.
int OpenFileForReading(OpenAtCall openAt, const std::string& path, RuleRefusal& refusal) {
  struct stat info {};
  if (::stat(path.c_str(), &info) < 0) return -errno;
  if (int error = NotARegularFileError(info)) return -error;
  struct statfs fileSystem {};
  if (::statfs(path.c_str(), &fileSystem) < 0) return -errno;
  if (int error = PseudoFileRefusal(fileSystem, refusal)) return -error;
  int fd = OpenAtRetrying(openAt, AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fd;
  if (::fstat(fd, &info) < 0) return CloseAndFail(fd, errno);
  if (int error = NotARegularFileError(info)) return CloseAndFail(fd, error);
  if (::fstatfs(fd, &fileSystem) < 0) return CloseAndFail(fd, errno);
  if (int error = PseudoFileRefusal(fileSystem, refusal)) return CloseAndFail(fd, error);
  return BlockingAgain(fd);
}

// A directory into which users other than its owner may put entries: its
// group or all may write it. Without the sticky bit they may also remove
// or replace any entry of it; with it, only their own.
bool OthersMayPlant(const struct stat& directory) {
  return (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool Sticky(const struct stat& directory) { return (directory.st_mode & S_ISVTX) != 0; }

// In a directory that others may write, a symbolic link is followed only
// when it is this user's or the directory's owner's: another user's could
// lead to any file of this user's, which the output would cut.
RuleRefusal LinkRefusal(const struct stat& directory, const struct stat& entry) {
  if (!S_ISLNK(entry.st_mode) || entry.st_uid == ::geteuid() || entry.st_uid == directory.st_uid) {
    return {};
  }
  return {OpenRule::kLinkOfAnotherUser, entry.st_uid, false, nullptr};
}

// Why an output is not opened through entry, an entry of a directory that
// others may write, when file is the file that it leads to. Besides the
// rule for a link, the file must be this user's, or in a sticky directory
// the directory's owner's (who may replace the entry anyway): writing into
// another user's file would hand that user the output. And it must have no
// other name: another user may have linked a file of this user's there
// with a hard link (where fs.protected_hardlinks is off), a file of root's
// own when root runs. These are the kernel's fs.protected_symlinks and
// fs.protected_regular rules and more, applied whatever the system's
// settings.
RuleRefusal OutputRefusal(const struct stat& directory, const struct stat& entry,
                          const struct stat& file) {
  RuleRefusal refusal = LinkRefusal(directory, entry);
  if (refusal.rule != OpenRule::kNone) return refusal;
  bool link = S_ISLNK(entry.st_mode);
  bool ownersFile = Sticky(directory) && file.st_uid == directory.st_uid;
  if (file.st_uid != ::geteuid() && !ownersFile) {
    return {OpenRule::kFileOfAnotherUser, file.st_uid, link, nullptr};
  }
  if (file.st_nlink != 1) return {OpenRule::kMoreThanOneName, file.st_uid, link, nullptr};
  return {};
}

// Keeps the refusal and says whether it refuses.
bool Refuses(const RuleRefusal& found, RuleRefusal& refusal) {
  refusal = found;
  return found.rule != OpenRule::kNone;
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

// Opens an existing entry of the directory for writing, as
// OpenFileForReading does for reading, once the rules of a directory that
// others may write allow it. Nothing is cut or written here. The entry is
// looked at without following a link; a link is followed only once it and
// the file it leads to were checked, and any other entry is opened without
// following one, so that the handle is the entry that was checked. The
// file opened is checked again on the handle, since the entry may be
// swapped in between. The open passes O_CREAT, so that the kernel's own
// rules apply where they are on; an entry removed in the meantime is then
// created anew. info is what the handle refers to.
int OpenEntryForWriting(OpenAtCall openAt, int directory, const std::string& entry,
                        struct stat& info, RuleRefusal& refusal) {
  struct stat place {};
  if (::fstatat(directory, ".", &place, 0) < 0) return -errno;
  bool shared = OthersMayPlant(place);
  struct stat found {};
  if (::fstatat(directory, entry.c_str(), &found, AT_SYMLINK_NOFOLLOW) < 0) return -errno;
  bool link = S_ISLNK(found.st_mode);
  if (shared && Refuses(LinkRefusal(place, found), refusal)) return -EACCES;
  info = found;
  if (link && ::fstatat(directory, entry.c_str(), &info, 0) < 0) return -errno;
  if (int error = NotARegularFileError(info)) return -error;
  if (shared && Refuses(OutputRefusal(place, found, info), refusal)) return -EACCES;
  int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | (link ? 0 : O_NOFOLLOW);
  int fd = OpenAtRetrying(openAt, directory, entry, flags, kNewFileMode);
  if (fd < 0) return fd;
  if (::fstat(fd, &info) < 0) return CloseAndFail(fd, errno);
  if (int error = NotARegularFileError(info)) return CloseAndFail(fd, error);
  if (shared && Refuses(OutputRefusal(place, found, info), refusal)) {
    return CloseAndFail(fd, EACCES);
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

PosixFiles::PosixFiles() : openAt_(SystemOpenAt) {}

int PosixFiles::OpenForReading(const std::string& path) {
  lastRefusal_ = RuleRefusal{};
  return OpenFileForReading(openAt_, path, lastRefusal_);
}

// The entry is looked up and opened relative to its directory, so that the
// directory checked is the one the file is opened in: the working
// directory itself for a name without a directory (the outputs' case,
// which so takes no handle more than the file's own), else a handle on the
// directory.
int PosixFiles::OpenExistingForWriting(const std::string& path) {
  lastRefusal_ = RuleRefusal{};
  PathParts parts = SplitLastPart(path);
  int directory = AT_FDCWD;
  if (!parts.directory.empty()) {
    directory = OpenRetrying(parts.directory, O_PATH | O_DIRECTORY);
    if (directory < 0) return directory;
  }
  struct stat info {};
  int fd = OpenEntryForWriting(openAt_, directory, parts.entry, info, lastRefusal_);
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
