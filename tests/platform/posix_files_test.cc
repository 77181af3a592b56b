#include "platform/posix_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace vornalix {
namespace {

// Each test works in a fresh temporary directory; handles it keeps are
// closed at the end.
class PosixFilesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int fd : opened) ::close(fd);
  }

  std::string Path(const std::string& name) const { return directory.PathOf(name); }
  void WriteFile(const std::string& name, const std::string& content) {
    directory.WriteFile(name, content);
  }
  std::string ReadFile(const std::string& name) const { return directory.ReadFile(name); }
  int Keep(int fd) {
    if (fd >= 0) opened.push_back(fd);
    return fd;
  }

  TempDir directory;
  const std::string& root = directory.Path();
  PosixFiles files;
  std::vector<int> opened;
};

bool IsCloseOnExec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

TEST_F(PosixFilesTest, OpensExistingFilesForReading) {
  WriteFile("source.bas", "10 PRINT\r\n");
  int fd = Keep(files.OpenForReading(Path("source.bas")));
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(IsCloseOnExec(fd));
  char buffer[64];
  EXPECT_EQ(files.Read(fd, buffer, sizeof buffer), 10);
  EXPECT_EQ(std::string(buffer, 10), "10 PRINT\r\n");
  EXPECT_EQ(files.Read(fd, buffer, sizeof buffer), 0);
}

// Reads by position leave the position of Read alone; Seek moves it; the
// status gives a regular file's size.
TEST_F(PosixFilesTest, ReadsByPositionBesideTheReadPosition) {
  WriteFile("source.bas", "0123456789");
  int fd = Keep(files.OpenForReading(Path("source.bas")));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(files.HandleStatus(fd).size, 10u);
  char buffer[16];
  EXPECT_EQ(files.Read(fd, buffer, 2), 2);
  EXPECT_EQ(files.ReadAt(fd, buffer, 4, 5), 4);
  EXPECT_EQ(std::string(buffer, 4), "5678");
  EXPECT_EQ(files.ReadAt(fd, buffer, 16, 8), 2);
  EXPECT_EQ(files.ReadAt(fd, buffer, 16, 10), 0);
  EXPECT_EQ(files.Read(fd, buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "234");
  EXPECT_EQ(files.Seek(fd, 7), 0);
  EXPECT_EQ(files.Read(fd, buffer, 16), 3);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(files.ReadAt(-1, buffer, 1, 0), -EBADF);
  EXPECT_EQ(files.Seek(-1, 0), -EBADF);
}

TEST_F(PosixFilesTest, OpenRefusalsComeBackAsErrno) {
  WriteFile("plain", "x");
  ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
  struct OpenCase {
    std::string name;
    int reading;
    int writing;
    int creating;
  };
  const OpenCase cases[] = {
      {"missing", -ENOENT, -ENOENT, 0},
      {"nodir/file", -ENOENT, -ENOENT, -ENOENT},
      {"plain/file", -ENOTDIR, -ENOTDIR, -ENOTDIR},
      {"folder", -EISDIR, -EISDIR, -EEXIST},
      {"plain", 0, 0, -EEXIST},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    int reading = Keep(files.OpenForReading(Path(c.name)));
    EXPECT_EQ(std::min(reading, 0), c.reading);
    int writing = Keep(files.OpenExistingForWriting(Path(c.name)));
    EXPECT_EQ(std::min(writing, 0), c.writing);
    int creating = Keep(files.CreateForWriting(Path(c.name)));
    EXPECT_EQ(std::min(creating, 0), c.creating);
  }
  EXPECT_EQ(ReadFile("plain"), "x");
}

TEST_F(PosixFilesTest, CreatesNewFilesOnly) {
  int fd = Keep(files.CreateForWriting(Path("NEW.TXT")));
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(IsCloseOnExec(fd));
  EXPECT_EQ(files.Write(fd, "abc", 3), 3);
  EXPECT_EQ(files.CreateForWriting(Path("NEW.TXT")), -EEXIST);
  EXPECT_EQ(ReadFile("NEW.TXT"), "abc");
}

TEST_F(PosixFilesTest, WritingAnExistingFileStartsAtItsStartWithoutCutting) {
  WriteFile("old.txt", "abcdefgh");
  int fd = Keep(files.OpenExistingForWriting(Path("old.txt")));
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(IsCloseOnExec(fd));
  EXPECT_EQ(ReadFile("old.txt"), "abcdefgh");
  EXPECT_EQ(files.Write(fd, "XY", 2), 2);
  EXPECT_EQ(ReadFile("old.txt"), "XYcdefgh");
  EXPECT_EQ(files.Truncate(fd), 0);
  EXPECT_EQ(ReadFile("old.txt"), "");
  // After the cut, writing goes on from the new start.
  EXPECT_EQ(files.Write(fd, "new", 3), 3);
  EXPECT_EQ(ReadFile("old.txt"), "new");
}

// An empty file is not cut again, yet writing after the cut starts at its
// start all the same.
TEST_F(PosixFilesTest, CuttingAnEmptyFileLeavesItEmptyAndWritesFromItsStart) {
  WriteFile("empty.txt", "");
  int fd = Keep(files.OpenExistingForWriting(Path("empty.txt")));
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
  EXPECT_EQ(files.Truncate(fd), 0);
  EXPECT_EQ(ReadFile("empty.txt"), "");
  EXPECT_EQ(files.Write(fd, "ab", 2), 2);
  EXPECT_EQ(ReadFile("empty.txt"), "ab");
}

TEST_F(PosixFilesTest, AClearOwnerWriteBitRefusesWritingEvenForRoot) {
  // Group and others may write, the owner may not: read-only all the same.
  WriteFile("readonly.bat", "keep");
  ASSERT_EQ(::chmod(Path("readonly.bat").c_str(), 0466), 0);
  EXPECT_EQ(Keep(files.OpenExistingForWriting(Path("readonly.bat"))), -EACCES)
      << (::geteuid() == 0 ? "running as root" : "not running as root");
  EXPECT_EQ(ReadFile("readonly.bat"), "keep");
  // Reading it is still allowed.
  EXPECT_GE(Keep(files.OpenForReading(Path("readonly.bat"))), 0);
}

// No open of these waits: a FIFO without its other end, a socket, devices
// (opening some of them acts on them), and links to them. A child does the
// opens, so that one that waits shows as the child's alarm.
TEST_F(PosixFilesTest, ObjectsThatAreNoRegularFileAreRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink(Path("fifo").c_str(), Path("link-to-fifo").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", Path("link-to-null").c_str()), 0);
  std::string socketPath = Path("socket");
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(socketFd, 0);
  ASSERT_EQ(::bind(socketFd, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
  ::close(socketFd);
  const std::string refused[] = {Path("fifo"), Path("link-to-fifo"), Path("link-to-null"),
                                 socketPath,   "/dev/zero",          "/dev/null",
                                 "/dev/tty"};
  int status = RunInChild([&] {
    ::alarm(10);
    for (const std::string& path : refused) {
      if (files.OpenForReading(path) != -ENODEV) return 2;
      if (files.OpenExistingForWriting(path) != -ENODEV) return 3;
    }
    return 0;
  });
  EXPECT_EQ(status, 0) << "an open was not refused (2 reading, 3 writing) or waited (-1)";
  // Nothing was opened at the other end of the FIFO, and a directory stays
  // a directory.
  EXPECT_EQ(files.OpenForReading(root), -EISDIR);
  EXPECT_EQ(files.OpenExistingForWriting(root), -EISDIR);
}

// The opens do not wait, yet the handles they give do.
TEST_F(PosixFilesTest, HandlesOfRegularFilesBlock) {
  WriteFile("file", "x");
  ASSERT_EQ(::symlink("file", Path("link").c_str()), 0);
  for (int fd : {Keep(files.OpenForReading(Path("file"))),
                 Keep(files.OpenExistingForWriting(Path("link")))}) {
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  }
}

// A link that leads nowhere: missing to an open, there to a creation,
// which makes nothing at its target.
TEST_F(PosixFilesTest, DanglingLinkIsMissingButCannotBeCreated) {
  ASSERT_EQ(::symlink("target", Path("dangling").c_str()), 0);
  EXPECT_EQ(files.OpenForReading(Path("dangling")), -ENOENT);
  EXPECT_EQ(files.OpenExistingForWriting(Path("dangling")), -ENOENT);
  EXPECT_EQ(Keep(files.CreateForWriting(Path("dangling"))), -EEXIST);
  EXPECT_FALSE(directory.Exists("target"));
}

// ---- Outputs in a directory that others may write.

// Two other users, who need no account: one owns the directory in some
// cases, the other puts entries into it.
constexpr uid_t kDirectoryOwner = 23456;
constexpr uid_t kOtherUser = 12345;

enum class Who { kRunner, kDirectoryOwner, kOtherUser };

uid_t IdOf(Who who) {
  switch (who) {
    case Who::kRunner: return ::geteuid();
    case Who::kDirectoryOwner: return kDirectoryOwner;
    case Who::kOtherUser: return kOtherUser;
  }
  return ::geteuid();
}

// shared/OUT: a file (with a second name beside the directory), or a link
// to a file beside the directory or in it (with a second name), or one
// that leads nowhere.
enum class SharedEntry {
  kFile,
  kFileWithTwoNames,
  kLinkOut,
  kLinkIn,
  kLinkToFileWithTwoNames,
  kDanglingLink,
};

bool IsLink(SharedEntry entry) {
  return entry != SharedEntry::kFile && entry != SharedEntry::kFileWithTwoNames;
}

struct SharedDirectoryCase {
  const char* label;
  mode_t directoryMode;
  Who directoryOwner;
  SharedEntry entry;
  Who entryOwner;
  Who fileOwner;  // of the file a link leads to; of the entry itself for a file
  int expected;   // the open's refusal, or 0 when it opens
  OpenRule rule = OpenRule::kNone;
  Who refusedOwner = Who::kRunner;  // whose link or file the refusal names
};

void PrintTo(const SharedDirectoryCase& c, std::ostream* os) { *os << c.label; }

class PosixFilesSharedDirectory : public PosixFilesTest,
                                  public ::testing::WithParamInterface<SharedDirectoryCase> {
 protected:
  // A file all may write, of the given owner.
  ::testing::AssertionResult MakeFile(const std::string& name, Who owner) {
    WriteFile(name, "kept");
    if (::chmod(Path(name).c_str(), 0666) != 0 || ::chown(Path(name).c_str(), IdOf(owner), 0) != 0)
      return ::testing::AssertionFailure() << "cannot give " << name << " away";
    return ::testing::AssertionSuccess();
  }

  // The entry as the case makes it; the file the open should reach.
  ::testing::AssertionResult MakeEntry(const SharedDirectoryCase& c, std::string& reached) {
    std::string entry = Path("shared/OUT");
    std::string target = c.entry == SharedEntry::kLinkIn ? "shared/target" : "target";
    reached = c.entry == SharedEntry::kFile || c.entry == SharedEntry::kFileWithTwoNames
                  ? entry
                  : Path(target);
    if (!IsLink(c.entry)) {
      if (auto made = MakeFile("shared/OUT", c.fileOwner); !made) return made;
    } else {
      if (c.entry != SharedEntry::kDanglingLink) {
        if (auto made = MakeFile(target, c.fileOwner); !made) return made;
      }
      std::string leadsTo = c.entry == SharedEntry::kDanglingLink ? "../nowhere"
                            : c.entry == SharedEntry::kLinkIn     ? "target"
                                                                  : "../target";
      if (::symlink(leadsTo.c_str(), entry.c_str()) != 0)
        return ::testing::AssertionFailure() << "cannot make the link";
    }
    if (c.entry == SharedEntry::kFileWithTwoNames ||
        c.entry == SharedEntry::kLinkToFileWithTwoNames) {
      if (::link(reached.c_str(), Path("second").c_str()) != 0)
        return ::testing::AssertionFailure() << "cannot give the file a second name";
    }
    if (::lchown(entry.c_str(), IdOf(c.entryOwner), 0) != 0)
      return ::testing::AssertionFailure() << "cannot give the entry away";
    return ::testing::AssertionSuccess();
  }
};

TEST_P(PosixFilesSharedDirectory, OpensAnOutputOnlyThroughTrustedEntries) {
  const SharedDirectoryCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
  ASSERT_EQ(::mkdir(Path("shared").c_str(), 0700), 0);
  ASSERT_EQ(::chmod(Path("shared").c_str(), c.directoryMode), 0);
  ASSERT_EQ(::chown(Path("shared").c_str(), IdOf(c.directoryOwner), 0), 0);
  std::string reached;
  ASSERT_TRUE(MakeEntry(c, reached));
  std::string entry = Path("shared/OUT");

  int fd = Keep(files.OpenExistingForWriting(entry));

  EXPECT_EQ(std::min(fd, 0), c.expected);
  RuleRefusal refusal = files.LastRuleRefusal();
  EXPECT_EQ(refusal.rule, c.rule);
  if (c.rule != OpenRule::kNone) {
    EXPECT_EQ(refusal.owner, IdOf(c.refusedOwner));
    EXPECT_EQ(refusal.throughLink, c.rule != OpenRule::kLinkOfAnotherUser && IsLink(c.entry));
  }
  EXPECT_FALSE(directory.Exists("nowhere"));
  if (fd >= 0) {
    EXPECT_EQ(files.HandleStatus(fd).inode, files.Status(reached).inode);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  }
  // Reading goes through any entry: a link read through writes nothing.
  if (c.entry != SharedEntry::kDanglingLink) {
    EXPECT_GE(Keep(files.OpenForReading(entry)), 0);
    EXPECT_EQ(files.LastRuleRefusal().rule, OpenRule::kNone);
  }
}

constexpr mode_t kAllWriteSticky = 01777;
constexpr mode_t kAllWrite = 0777;
constexpr mode_t kGroupWritesSticky = 01775;
constexpr mode_t kGroupWrites = 0775;
constexpr mode_t kPrivate = 0755;
constexpr Who kR = Who::kRunner;
constexpr Who kA = Who::kDirectoryOwner;
constexpr Who kB = Who::kOtherUser;
constexpr OpenRule kLinkRule = OpenRule::kLinkOfAnotherUser;
constexpr OpenRule kFileRule = OpenRule::kFileOfAnotherUser;
constexpr OpenRule kNamesRule = OpenRule::kMoreThanOneName;
using E = SharedEntry;

INSTANTIATE_TEST_SUITE_P(
    Platform, PosixFilesSharedDirectory,
    ::testing::Values(
        // Sticky, all may write, the runner's own directory.
        SharedDirectoryCase{"OtherUsersLink", kAllWriteSticky, kR, E::kLinkOut, kB, kR, -EACCES,
                            kLinkRule, kB},
        SharedDirectoryCase{"OtherUsersDanglingLink", kAllWriteSticky, kR, E::kDanglingLink, kB, kR,
                            -EACCES, kLinkRule, kB},
        SharedDirectoryCase{"OtherUsersFile", kAllWriteSticky, kR, E::kFile, kB, kB, -EACCES,
                            kFileRule, kB},
        SharedDirectoryCase{"RunnersLink", kAllWriteSticky, kR, E::kLinkOut, kR, kR, 0},
        SharedDirectoryCase{"RunnersDanglingLinkIsMissing", kAllWriteSticky, kR, E::kDanglingLink,
                            kR, kR, -ENOENT},
        SharedDirectoryCase{"RunnersFile", kAllWriteSticky, kR, E::kFile, kR, kR, 0},
        SharedDirectoryCase{"RunnersLinkToAnotherUsersFile", kAllWriteSticky, kR, E::kLinkOut, kR,
                            kB, -EACCES, kFileRule, kB},
        // A second name, which another user may have made: root's own file too.
        SharedDirectoryCase{"RunnersFileWithTwoNames", kAllWriteSticky, kR, E::kFileWithTwoNames,
                            kR, kR, -EACCES, kNamesRule, kR},
        SharedDirectoryCase{"RunnersLinkToAFileWithTwoNames", kAllWriteSticky, kR,
                            E::kLinkToFileWithTwoNames, kR, kR, -EACCES, kNamesRule, kR},
        // Sticky, all may write, another user's directory: its owner may
        // replace any entry anyway.
        SharedDirectoryCase{"DirectoryOwnersLink", kAllWriteSticky, kA, E::kLinkOut, kA, kR, 0},
        SharedDirectoryCase{"DirectoryOwnersFile", kAllWriteSticky, kA, E::kFile, kA, kA, 0},
        SharedDirectoryCase{"DirectoryOwnersLinkToTheirFileInside", kAllWriteSticky, kA, E::kLinkIn,
                            kA, kA, 0},
        SharedDirectoryCase{"DirectoryOwnersLinkToAThirdUsersFileOutside", kAllWriteSticky, kA,
                            E::kLinkOut, kA, kB, -EACCES, kFileRule, kB},
        SharedDirectoryCase{"DirectoryOwnersLinkToAThirdUsersFileInside", kAllWriteSticky, kA,
                            E::kLinkIn, kA, kB, -EACCES, kFileRule, kB},
        SharedDirectoryCase{"ThirdUsersLinkInAnotherUsersDirectory", kAllWriteSticky, kA,
                            E::kLinkOut, kB, kR, -EACCES, kLinkRule, kB},
        SharedDirectoryCase{"ThirdUsersFileInAnotherUsersDirectory", kAllWriteSticky, kA, E::kFile,
                            kB, kB, -EACCES, kFileRule, kB},
        // Without the sticky bit, anyone who may write the directory may
        // replace any entry: only the runner's own file is written.
        SharedDirectoryCase{"OtherUsersLinkWithoutTheStickyBit", kAllWrite, kA, E::kLinkOut, kB, kR,
                            -EACCES, kLinkRule, kB},
        SharedDirectoryCase{"OtherUsersFileWithoutTheStickyBit", kAllWrite, kA, E::kFile, kB, kB,
                            -EACCES, kFileRule, kB},
        SharedDirectoryCase{"DirectoryOwnersFileWithoutTheStickyBit", kAllWrite, kA, E::kFile, kA,
                            kA, -EACCES, kFileRule, kA},
        SharedDirectoryCase{"DirectoryOwnersLinkWithoutTheStickyBit", kAllWrite, kA, E::kLinkOut,
                            kA, kR, 0},
        SharedDirectoryCase{"RunnersFileWithoutTheStickyBit", kAllWrite, kA, E::kFile, kR, kR, 0},
        SharedDirectoryCase{"RunnersFileWithTwoNamesWithoutTheStickyBit", kAllWrite, kA,
                            E::kFileWithTwoNames, kR, kR, -EACCES, kNamesRule, kR},
        // Only the directory's group may write: the same rules.
        SharedDirectoryCase{"OtherUsersLinkWhereTheGroupWritesWithTheStickyBit", kGroupWritesSticky,
                            kA, E::kLinkOut, kB, kR, -EACCES, kLinkRule, kB},
        SharedDirectoryCase{"OtherUsersFileWhereOnlyTheGroupWritesWithTheStickyBit", 01770, kA,
                            E::kFile, kB, kB, -EACCES, kFileRule, kB},
        SharedDirectoryCase{"DirectoryOwnersFileWhereTheGroupWritesWithTheStickyBit",
                            kGroupWritesSticky, kA, E::kFile, kA, kA, 0},
        SharedDirectoryCase{"OtherUsersLinkWhereTheGroupWrites", kGroupWrites, kA, E::kLinkOut, kB,
                            kR, -EACCES, kLinkRule, kB},
        SharedDirectoryCase{"DirectoryOwnersFileWhereTheGroupWrites", kGroupWrites, kA, E::kFile,
                            kA, kA, -EACCES, kFileRule, kA},
        SharedDirectoryCase{"RunnersLinkWhereTheGroupWrites", kGroupWrites, kA, E::kLinkOut, kR, kR,
                            0},
        SharedDirectoryCase{"RunnersFileWithTwoNamesWhereTheGroupWrites", kGroupWrites, kA,
                            E::kFileWithTwoNames, kR, kR, -EACCES, kNamesRule, kR},
        // A directory that only its owner may write: every entry is followed
        // and opened as the system allows.
        SharedDirectoryCase{"OtherUsersLinkToTheirFileInAPrivateDirectory", kPrivate, kR,
                            E::kLinkOut, kB, kB, 0},
        SharedDirectoryCase{"OtherUsersFileInAPrivateDirectory", kPrivate, kR, E::kFile, kB, kB, 0},
        SharedDirectoryCase{"RunnersFileWithTwoNamesInAPrivateDirectory", kPrivate, kR,
                            E::kFileWithTwoNames, kR, kR, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- An entry swapped between its checks and its open.

// The swap that SwappingOpenAt makes before the open it lets through: the
// entry prepared at from is renamed over to, as another user could do in
// a directory without the sticky bit.
struct PendingSwap {
  std::string from;
  std::string to;
};
PendingSwap pendingSwap;

int SwappingOpenAt(int directory, const char* name, int flags, mode_t mode) {
  if (!pendingSwap.from.empty()) {
    if (::rename(pendingSwap.from.c_str(), pendingSwap.to.c_str()) != 0) return -1;
    pendingSwap = PendingSwap{};
  }
  return ::openat(directory, name, flags, mode);
}

// What stands at the entry until the open, and what is swapped in.
enum class Swapped {
  kRunnersFile,
  kRunnersLink,           // to the runner's file beside the directory
  kOtherUsersLink,        // to the runner's file beside the directory
  kOtherUsersFile,        // all may write it
  kFileWithTwoNames,      // the runner's, with a name beside the directory
  kLinkToOtherUsersFile,  // the other user's link to their file all may write
  kLinkToPseudoFile,      // the runner's link to /proc/version
  kLinkToDevice,          // the runner's link to /dev/null
};

struct SwapCase {
  const char* label;
  bool writing;  // else the open is for reading
  Swapped before;
  Swapped after;
  int expected;  // the open's refusal
  OpenRule rule;
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.label; }

class PosixFilesSwappedEntry : public PosixFilesTest,
                               public ::testing::WithParamInterface<SwapCase> {
 protected:
  void TearDown() override {
    pendingSwap = PendingSwap{};
    PosixFilesTest::TearDown();
  }

  ::testing::AssertionResult Make(Swapped kind, const std::string& name) {
    std::string path = Path(name);
    int result = 0;
    switch (kind) {
      case Swapped::kRunnersFile: WriteFile(name, "runner's"); break;
      case Swapped::kRunnersLink: result = ::symlink(Path("runners").c_str(), path.c_str()); break;
      case Swapped::kOtherUsersLink:
        result = ::symlink(Path("runners").c_str(), path.c_str());
        if (result == 0) result = ::lchown(path.c_str(), kOtherUser, kOtherUser);
        break;
      case Swapped::kOtherUsersFile:
        WriteFile(name, "theirs");
        result = ::chmod(path.c_str(), 0666);
        if (result == 0) result = ::chown(path.c_str(), kOtherUser, kOtherUser);
        break;
      case Swapped::kFileWithTwoNames:
        WriteFile(name, "runner's");
        result = ::link(path.c_str(), Path("second").c_str());
        break;
      case Swapped::kLinkToOtherUsersFile:
        WriteFile("theirs", "theirs");
        result = ::chmod(Path("theirs").c_str(), 0666);
        if (result == 0) result = ::chown(Path("theirs").c_str(), kOtherUser, kOtherUser);
        if (result == 0) result = ::symlink(Path("theirs").c_str(), path.c_str());
        if (result == 0) result = ::lchown(path.c_str(), kOtherUser, kOtherUser);
        break;
      case Swapped::kLinkToPseudoFile: result = ::symlink("/proc/version", path.c_str()); break;
      case Swapped::kLinkToDevice: result = ::symlink("/dev/null", path.c_str()); break;
    }
    if (result != 0)
      return ::testing::AssertionFailure()
             << "cannot make " << name << ": " << std::strerror(errno);
    return ::testing::AssertionSuccess();
  }
};

// The checks before the open find nothing to refuse; the entry that the
// open meets is another, and the open or the checks on its handle refuse
// it.
TEST_P(PosixFilesSwappedEntry, IsRefusedOnTheHandle) {
  const SwapCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
  WriteFile("runners", "kept");
  ASSERT_EQ(::mkdir(Path("shared").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(Path("shared").c_str(), 0777), 0);
  ASSERT_TRUE(Make(c.before, "shared/OUT"));
  ASSERT_TRUE(Make(c.after, "shared/new"));
  PosixFiles swapping(SwappingOpenAt);
  pendingSwap = PendingSwap{Path("shared/new"), Path("shared/OUT")};

  int fd = Keep(c.writing ? swapping.OpenExistingForWriting(Path("shared/OUT"))
                          : swapping.OpenForReading(Path("shared/OUT")));

  EXPECT_TRUE(pendingSwap.from.empty()) << "the open was not made";
  EXPECT_EQ(std::min(fd, 0), c.expected);
  EXPECT_EQ(swapping.LastRuleRefusal().rule, c.rule);
  EXPECT_EQ(ReadFile("runners"), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Platform, PosixFilesSwappedEntry,
    ::testing::Values(
        // A file opened without following a link: the link swapped in is
        // not followed to the runner's own file.
        SwapCase{"LinkForAFile", true, Swapped::kRunnersFile, Swapped::kOtherUsersLink, -ELOOP,
                 OpenRule::kNone},
        SwapCase{"OtherUsersFileForAFile", true, Swapped::kRunnersFile, Swapped::kOtherUsersFile,
                 -EACCES, OpenRule::kFileOfAnotherUser},
        SwapCase{"FileWithTwoNamesForAFile", true, Swapped::kRunnersFile,
                 Swapped::kFileWithTwoNames, -EACCES, OpenRule::kMoreThanOneName},
        SwapCase{"OtherUsersLinkForALink", true, Swapped::kRunnersLink,
                 Swapped::kLinkToOtherUsersFile, -EACCES, OpenRule::kFileOfAnotherUser},
        // A source: the kind and the file system are checked on the handle.
        SwapCase{"PseudoFileForASource", false, Swapped::kRunnersFile, Swapped::kLinkToPseudoFile,
                 -ENODEV, OpenRule::kPseudoFileSystem},
        SwapCase{"DeviceForASource", false, Swapped::kRunnersFile, Swapped::kLinkToDevice, -ENODEV,
                 OpenRule::kNone}),
    [](const auto& info) { return std::string(info.param.label); });

// The kernel's pseudo file systems are refused as a source, told by the
// type of the file system, and their name is kept for the reason.
TEST_F(PosixFilesTest, FilesOfPseudoFileSystemsAreNoSource) {
  struct PseudoCase {
    const char* path;
    const char* fileSystem;
  };
  const PseudoCase cases[] = {
      {"/proc/self/pagemap", "proc"},
      {"/proc/version", "proc"},
      {"/sys/kernel/uevent_seqnum", "sysfs"},
      {"/sys/fs/cgroup/cgroup.controllers", "cgroup2"},
      {"/sys/fs/cgroup/unified/cgroup.controllers", "cgroup2"},
      {"/sys/fs/cgroup/pids/cgroup.procs", "cgroup"},
  };
  int tried = 0;
  for (const PseudoCase& c : cases) {
    SCOPED_TRACE(c.path);
    if (::access(c.path, R_OK) != 0) continue;
    ++tried;
    EXPECT_EQ(Keep(files.OpenForReading(c.path)), -ENODEV);
    RuleRefusal refusal = files.LastRuleRefusal();
    EXPECT_EQ(refusal.rule, OpenRule::kPseudoFileSystem);
    EXPECT_STREQ(refusal.fileSystem, c.fileSystem);
  }
  if (tried == 0) GTEST_SKIP() << "no pseudo file system is mounted here";
  // A file on a disk's file system is read, and no rule is noted.
  WriteFile("PROG.BAS", "10 PRINT\r\n");
  EXPECT_GE(Keep(files.OpenForReading(Path("PROG.BAS"))), 0);
  EXPECT_EQ(files.LastRuleRefusal().rule, OpenRule::kNone);
}

// The lock belongs to the open file: a second open of the same file cannot
// take it, and the probe sees it, until the first handle is closed or its
// process ends.
TEST_F(PosixFilesTest, LockForWritingIsExclusiveUntilTheHandleGoes) {
  WriteFile("out", "");
  int first = files.OpenExistingForWriting(Path("out"));
  int second = Keep(files.OpenExistingForWriting(Path("out")));
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_EQ(files.LockForWriting(first), 0);
  EXPECT_EQ(files.LockForWriting(second), -EWOULDBLOCK);
  EXPECT_TRUE(files.LockedByOther(second, true));
  EXPECT_TRUE(files.LockedByOther(second, false));
  EXPECT_EQ(files.Close(first), 0);
  EXPECT_FALSE(files.LockedByOther(second, true));

  int status = RunInChild([&] {
    int held = files.OpenExistingForWriting(Path("out"));
    return held >= 0 && files.LockForWriting(held) == 0 ? 0 : 2;  // ends without a close
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(files.LockForWriting(second), 0);
}

TEST_F(PosixFilesTest, CloseReleasesTheHandle) {
  WriteFile("a", "");
  int fd = files.OpenForReading(Path("a"));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(files.Close(fd), 0);
  EXPECT_EQ(files.Close(fd), -EBADF);
  char byte;
  EXPECT_EQ(files.Read(fd, &byte, 1), -EBADF);
  EXPECT_EQ(files.Write(fd, "x", 1), -EBADF);
}

TEST_F(PosixFilesTest, ReadingAWritingHandleAndWritingAReadingHandleAreRefused) {
  WriteFile("a", "data");
  int reading = Keep(files.OpenForReading(Path("a")));
  int writing = Keep(files.OpenExistingForWriting(Path("a")));
  char byte;
  EXPECT_EQ(files.Write(reading, "x", 1), -EBADF);
  EXPECT_EQ(files.Read(writing, &byte, 1), -EBADF);
}

TEST_F(PosixFilesTest, ListsADirectoryWithoutTheDotEntries) {
  WriteFile("One.bas", "");
  WriteFile("two", "");
  ASSERT_EQ(::mkdir(Path("Dir").c_str(), 0755), 0);
  std::vector<std::string> names;
  ASSERT_EQ(files.ListDirectory(root, names), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Dir", "One.bas", "two"}));
  EXPECT_EQ(files.ListDirectory(Path("missing"), names), -ENOENT);
  EXPECT_EQ(files.ListDirectory(Path("two"), names), -ENOTDIR);
}

TEST_F(PosixFilesTest, StatusTellsKindsAndIdentity) {
  WriteFile("file", "");
  ASSERT_EQ(::mkdir(Path("dir").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::link(Path("file").c_str(), Path("other-name").c_str()), 0);
  ASSERT_EQ(::symlink("file", Path("link").c_str()), 0);

  EXPECT_EQ(files.Status(Path("file")).kind, EntryKind::kFile);
  EXPECT_EQ(files.Status(Path("dir")).kind, EntryKind::kDirectory);
  EXPECT_EQ(files.Status(Path("fifo")).kind, EntryKind::kOther);
  EXPECT_EQ(files.Status(Path("fifo")).special, SpecialKind::kFifo);
  EXPECT_EQ(files.Status(Path("file")).special, SpecialKind::kNone);
  EXPECT_EQ(files.Status("/dev/null").special, SpecialKind::kCharacterDevice);
  ASSERT_EQ(::chmod(Path("dir").c_str(), 0750), 0);
  EXPECT_EQ(files.Status(Path("dir")).permissions, 0750u);
  EXPECT_EQ(files.Status(Path("dir")).owner, ::geteuid());
  EXPECT_EQ(files.Status(Path("link")).kind, EntryKind::kFile);
  EntryStatus missing = files.Status(Path("missing"));
  EXPECT_EQ(missing.kind, EntryKind::kMissing);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(files.Status(Path("file/x")).error, ENOTDIR);

  // The same file under other names and through a handle.
  EntryStatus file = files.Status(Path("file"));
  int fd = Keep(files.OpenForReading(Path("link")));
  for (const EntryStatus& same : {files.Status(Path("other-name")),
                                  files.Status(Path("./dir/../file")), files.HandleStatus(fd)}) {
    EXPECT_EQ(same.device, file.device);
    EXPECT_EQ(same.inode, file.inode);
  }
  EXPECT_NE(files.Status(Path("dir")).inode, file.inode);
  EXPECT_EQ(files.HandleStatus(-1).error, EBADF);
}

TEST_F(PosixFilesTest, CurrentDirectoryReadsDeepPaths) {
  // Deeper than the first buffer, so the buffer has to grow.
  std::string deep = root;
  while (deep.size() < 1000) {
    deep += "/directory-with-a-long-name";
    ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
  }
  int status = RunInChild([&] {
    if (::chdir(deep.c_str()) != 0) return 2;
    std::string path;
    if (files.CurrentDirectory(path) != 0) return 3;
    return path == deep ? 0 : 4;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PosixFilesTest, CurrentDirectoryFailsWhenTheDirectoryIsGone) {
  ASSERT_EQ(::mkdir(Path("gone").c_str(), 0755), 0);
  std::string gone = Path("gone");
  int status = RunInChild([&] {
    if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) return 2;
    std::string path;
    return files.CurrentDirectory(path) == -ENOENT ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(PosixFilesTest, FlockOnAnotherOpenFileDescriptionIsSeen) {
  WriteFile("shared", "data");
  int ours = Keep(files.OpenForReading(Path("shared")));
  int theirs = Keep(::open(Path("shared").c_str(), O_RDONLY));
  ASSERT_GE(ours, 0);
  ASSERT_GE(theirs, 0);

  EXPECT_FALSE(files.LockedByOther(ours, false));
  EXPECT_FALSE(files.LockedByOther(ours, true));
  // The probe gives back what it took: the other side can still lock.
  ASSERT_EQ(::flock(theirs, LOCK_EX | LOCK_NB), 0);
  EXPECT_TRUE(files.LockedByOther(ours, false));
  EXPECT_TRUE(files.LockedByOther(ours, true));

  ASSERT_EQ(::flock(theirs, LOCK_SH), 0);
  EXPECT_FALSE(files.LockedByOther(ours, false));
  EXPECT_TRUE(files.LockedByOther(ours, true));
  // A shared lock on ours is not left behind after the probe.
  ASSERT_EQ(::flock(theirs, LOCK_UN), 0);
  EXPECT_FALSE(files.LockedByOther(ours, false));
  EXPECT_EQ(::flock(theirs, LOCK_EX | LOCK_NB), 0);
}

// A child process that holds a record lock (or, for kFlock, an exclusive
// flock) until told to go.
constexpr short kFlock = -1;
class RecordLockHolder {
 public:
  RecordLockHolder(const std::string& path, short type, off_t start, off_t length) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      int fd = ::open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      lock.l_start = start;
      lock.l_len = length;
      bool taken =
          type == kFlock ? ::flock(fd, LOCK_EX | LOCK_NB) == 0 : ::fcntl(fd, F_SETLK, &lock) == 0;
      char ok = (fd >= 0 && taken) ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      char ignored;
      (void)!::read(release[0], &ignored, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char ok = 'n';
    locked_ = ::read(ready[0], &ok, 1) == 1 && ok == 'y';
    ::close(ready[0]);
  }
  ~RecordLockHolder() { Release(); }
  bool Locked() const { return locked_; }
  pid_t Pid() const { return child_; }
  void Release() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

TEST_F(PosixFilesTest, RecordLocksOfAnotherProcessAreSeen) {
  WriteFile("locked", std::string(100, 'x'));
  int fd = Keep(files.OpenForReading(Path("locked")));
  ASSERT_GE(fd, 0);
  {
    RecordLockHolder holder(Path("locked"), F_WRLCK, 0, 0);
    ASSERT_TRUE(holder.Locked());
    EXPECT_TRUE(files.LockedByOther(fd, false));
    EXPECT_TRUE(files.LockedByOther(fd, true));
    holder.Release();
    EXPECT_FALSE(files.LockedByOther(fd, true));
  }
  {
    RecordLockHolder holder(Path("locked"), F_RDLCK, 0, 0);
    ASSERT_TRUE(holder.Locked());
    EXPECT_FALSE(files.LockedByOther(fd, false));
    EXPECT_TRUE(files.LockedByOther(fd, true));
  }
  {
    // A lock on a few bytes in the middle, and one beyond the end.
    RecordLockHolder middle(Path("locked"), F_WRLCK, 40, 10);
    ASSERT_TRUE(middle.Locked());
    EXPECT_TRUE(files.LockedByOther(fd, false));
  }
  {
    RecordLockHolder beyond(Path("locked"), F_WRLCK, 1000, 1);
    ASSERT_TRUE(beyond.Locked());
    EXPECT_TRUE(files.LockedByOther(fd, true));
  }
}

// The process that holds a conflicting lock, by the record lock's answer or
// by the system's table of flocks; none for a lock that does not conflict.
TEST_F(PosixFilesTest, TheHolderOfALockIsNamed) {
  WriteFile("locked", std::string(100, 'x'));
  int fd = Keep(files.OpenForReading(Path("locked")));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(files.LockHolder(fd, true), 0);
  {
    RecordLockHolder holder(Path("locked"), F_WRLCK, 0, 0);
    ASSERT_TRUE(holder.Locked());
    EXPECT_EQ(files.LockHolder(fd, true), holder.Pid());
    EXPECT_EQ(files.LockHolder(fd, false), holder.Pid());
  }
  {
    RecordLockHolder holder(Path("locked"), F_RDLCK, 0, 0);
    ASSERT_TRUE(holder.Locked());
    EXPECT_EQ(files.LockHolder(fd, true), holder.Pid());
    EXPECT_EQ(files.LockHolder(fd, false), 0);
  }
  {
    RecordLockHolder holder(Path("locked"), kFlock, 0, 0);
    ASSERT_TRUE(holder.Locked());
    EXPECT_EQ(files.LockHolder(fd, true), holder.Pid());
  }
  EXPECT_EQ(files.LockHolder(fd, true), 0);
}

TEST_F(PosixFilesTest, AFileSizeLimitMakesARealShortWrite) {
  std::string path = Path("limited");
  int fd = Keep(files.CreateForWriting(path));
  ASSERT_GE(fd, 0);
  // Exit 0: the first write stopped at the limit, the next wrote nothing.
  // Without IgnoreFileSizeSignal the write ends the child with SIGXFSZ.
  int status = RunInChild([&] {
    IgnoreFileSizeSignal();
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    limit.rlim_cur = 100;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    std::string data(250, 'd');
    if (files.Write(fd, data.data(), data.size()) != 100) return 2;
    if (files.Write(fd, data.data(), data.size()) != -EFBIG) return 3;
    return 0;
  });
  if (status == 10) GTEST_SKIP() << "this machine does not let the file size limit be lowered";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile("limited").size(), 100u);
}

// A device is no file to open, so the handle comes from the system itself.
TEST_F(PosixFilesTest, AFullDeviceBeforeAnyByteGivesNoSpace) {
  int fd = Keep(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  if (fd < 0) GTEST_SKIP() << "/dev/full cannot be opened for writing here";
  EXPECT_EQ(files.Write(fd, "abc", 3), -ENOSPC);
}

// Sends SIGALRM, with a handler that does not restart calls, to a child
// blocked in a read of an empty pipe, then feeds the pipe.
TEST(PosixFilesRead, IsRetriedAfterAnInterruption) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  pid_t child = ::fork();
  if (child == 0) {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    ::sigaction(SIGALRM, &action, nullptr);  // no SA_RESTART
    PosixFiles files;
    char byte = 0;
    long count = files.Read(pipeEnds[0], &byte, 1);
    ::_exit(count == 1 && byte == 'k' ? 0 : 1);
  }
  ::usleep(100 * 1000);
  ::kill(child, SIGALRM);
  ::usleep(50 * 1000);
  ASSERT_EQ(::write(pipeEnds[1], "k", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(PosixFilesTest, DosNamesResolveOnTheRealFileSystem) {
  ASSERT_EQ(::mkdir(Path("Sub").c_str(), 0755), 0);
  WriteFile("Sub/Prog.Bas", "");
  WriteFile("Sub/verylongname", "");
  HostPath resolved = ResolveDosName(files, root + "\\SUB\\PROG.BAS");
  EXPECT_EQ(resolved.errorNumber, 0);
  EXPECT_EQ(resolved.path, root + "/Sub/Prog.Bas");
  EXPECT_EQ(ResolveDosName(files, root + "\\sub\\VERYLONG.NAM").path, root + "/Sub/verylongname");
  EXPECT_EQ(ResolveDosName(files, root + "\\SUB\\PROG.BAS\\X").errorNumber, 76);
}

}  // namespace
}  // namespace vornalix
