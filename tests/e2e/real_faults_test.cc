// Runs that meet real faults of the file system: a disk that fills up, a
// read-only batch file, too few file handles, files locked by another
// process, device names and the report's own file typed as the source;
// each with its reason on standard error. Faults this machine cannot make
// are skipped with the reason.

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/expected_text.h"
#include "platform/posix_files.h"
#include "support/failure_number.h"
#include "support/sanitizers.h"
#include "support/scratch_disk.h"
#include "textio/run_time_error.h"
#include "textio/text_channel.h"

namespace vornalix::e2e {
namespace {

// The sanitizer runtimes open files of their own while a program runs, so
// under them a run with hardly a free handle fails inside the runtime.
constexpr std::string_view kNoHandlesUnderSanitizers =
    "the sanitizer runtime needs file handles of its own, so a lowered open-file limit fails "
    "inside it";

constexpr std::string_view kOldReport = "report of an earlier run\r\n";
constexpr std::string_view kOldBatch = "  LINK /NOE EARLIER.OBJ+SMALLERR;\r\n";
constexpr std::string_view kLastResort =
    "Error 61 occurred in line 301 of module VORNALIX at address ";
constexpr std::size_t kChannelBuffer = 512;
// A character device number that no driver serves (one kept for local use).
constexpr unsigned kUnusedMajor = 240;
constexpr Usable kInputUsed{false, false, true, true};

// What the system calls this process, as it names the holder of a lock.
std::string OwnCommandName() {
  std::string name = ReadWholeFile("/proc/self/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

std::string UntrappedLine(int number) {
  return Line(std::string(kUntrapped) + " " + std::to_string(number) + " " + std::string(kSorry));
}

// A source of `lines` lines that each give a NOFLTIN and a NOEDIT line.
std::string InputLines(int lines, std::size_t padding) {
  std::string source;
  for (int line = 0; line < lines; ++line) source += "input " + std::string(padding, 'x') + "\r\n";
  return source;
}

std::string ExpectedReport(std::string_view sourceName, int lines, std::size_t padding) {
  std::string report = ReportHead(sourceName);
  std::string statement = "INPUT " + std::string(padding, 'X');
  for (int line = 1; line <= lines; ++line) {
    report += ConflictLine(line, Stub::kNoFltin, statement) +
              ConflictLine(line, Stub::kNoEdit, statement);
  }
  return report;
}

// The report of a source whose one line is input a$.
std::string InputAReport(std::string_view sourceName) {
  return ReportHead(sourceName) + ConflictLine(1, Stub::kNoFltin, "INPUT A$") +
         ConflictLine(1, Stub::kNoEdit, "INPUT A$");
}

// ---- A disk of 16 KB: a tmpfs mounted for one test in the directory DISK.

constexpr std::string_view kDiskDirectory = "DISK";
constexpr std::string_view kSourceAboveDisk = "..\\prog.bas";
constexpr std::string_view kSourceAboveDiskName = "..\\PROG.BAS";
constexpr std::size_t kPage = 4096;

class SmallDisk {
 public:
  explicit SmallDisk(const TempDir& dir) : path_(dir.PathOf(kDiskDirectory)) {
    if (geteuid() != 0) {
      problem_ = "mounting a tmpfs for a full disk needs root";
      return;
    }
    dir.MakeDirectory(kDiskDirectory);
    if (mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=16k") != 0) {
      problem_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Why the disk is not there; empty when it is.
  const std::string& Problem() const { return problem_; }

  // Fills the disk with a file, then gives `bytes` (whole pages) back;
  // returns the bytes free afterwards.
  std::size_t LeaveFree(std::size_t bytes) const {
    std::string filler = path_ + "/FILLER";
    int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    std::string page(kPage, 'f');
    std::size_t size = 0;
    while (write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size()))
      size += page.size();
    if (ftruncate(fd, static_cast<off_t>(size >= bytes ? size - bytes : 0)) != 0) size = 0;
    close(fd);
    struct statvfs disk {};
    if (statvfs(path_.c_str(), &disk) != 0) return 0;
    return static_cast<std::size_t>(disk.f_bavail) * disk.f_frsize;
  }

 private:
  std::string path_;
  std::string problem_;
  bool mounted_ = false;
};

// The number of the source line whose conflict lines were being written
// when a report with room bytes left on the disk failed: the first buffer
// that does not fit whole is sent when the byte behind it is stored.
long FailingSourceLine(std::size_t headSize, std::size_t conflictLineSize, std::size_t room) {
  std::size_t failingBuffer = room / kChannelBuffer + 1;
  std::size_t sendingByte = failingBuffer * kChannelBuffer + 1;
  std::size_t conflictLine = (sendingByte - headSize + conflictLineSize - 1) / conflictLineSize;
  return static_cast<long>((conflictLine + 1) / 2);
}

TEST(E2eFullDisk, WhileAConflictLineIsWrittenGivesTheReportMessageBehindTheGlyph) {
  TempDir dir;
  SmallDisk disk(dir);
  if (!disk.Problem().empty()) GTEST_SKIP() << disk.Problem();
  constexpr int kLines = 12;
  constexpr std::size_t kPadding = 200;  // conflict lines well below the buffer size
  dir.WriteFile("PROG.BAS", InputLines(kLines, kPadding));
  std::size_t room = disk.LeaveFree(kPage);
  ASSERT_EQ(room, kPage) << "the tmpfs does not count its space in pages";

  ChildResult run = RunVornalix(dir, std::string(kSourceAboveDisk) + "\r", kDiskDirectory);

  std::string full = ExpectedReport(kSourceAboveDiskName, kLines, kPadding);
  std::size_t head = ReportHead(kSourceAboveDiskName).size();
  std::size_t lineSize =
      ConflictLine(1, Stub::kNoFltin, "INPUT " + std::string(kPadding, 'X')).size();
  long glyphs = FailingSourceLine(head, lineSize, room);
  ASSERT_LT(glyphs, kLines);
  // The disk was full at a buffer's first byte: the system said so.
  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("61: VORNALIX.RPT: no space is left on the file system of "
                               "{dir}/DISK while it was written (No space left on device); the "
                               "file keeps the 4096 bytes that reached the disk; free some space "
                               "and run again",
                               dir)));
  // Behind a few glyphs the 50 columns of the message still fit.
  EXPECT_TRUE(SameBytes(run.out, Accepted(kSourceAboveDisk) + Spinner(glyphs) + Line(kReportError),
                        "standard output"));
  std::string report = dir.ReadFile("DISK/VORNALIX.RPT");
  EXPECT_EQ(report.size(), room) << "the report keeps what reached the disk";
  EXPECT_TRUE(SameBytes(MaskReportClock(report, kSourceAboveDiskName, run), full.substr(0, room),
                        "VORNALIX.RPT"));
  EXPECT_FALSE(dir.Exists("DISK/STUB.BAT"));
}

// The report's first kilobyte went to the disk during the scan and holds
// the only page; STUB.BAT finds no room, and the rest of the report still
// fits in its page when the handler closes it.
TEST(E2eFullDisk, WhileTheBatchFileIsWrittenIsAnUntrappedError61) {
  TempDir dir;
  SmallDisk disk(dir);
  if (!disk.Problem().empty()) GTEST_SKIP() << disk.Problem();
  constexpr std::size_t kPadding = 200;
  dir.WriteFile("PROG.BAS", InputLines(2, kPadding));
  ASSERT_EQ(disk.LeaveFree(kPage), kPage);

  ChildResult run = RunVornalix(dir, std::string(kSourceAboveDisk) + "\r", kDiskDirectory);

  std::string report = ExpectedReport(kSourceAboveDiskName, 2, kPadding);
  ASSERT_GT(report.size(), 2 * kChannelBuffer);
  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("61: STUB.BAT: no space is left on the file system of {dir}/DISK "
                               "while it was written (No space left on device); the file is left "
                               "empty; free some space and run again",
                               dir)));
  EXPECT_TRUE(SameBytes(
      run.out, Accepted(kSourceAboveDisk) + Spinner(2) + Summary(2, kInputUsed) + UntrappedLine(61),
      "standard output"));
  EXPECT_TRUE(
      SameBytes(MaskReportClock(dir.ReadFile("DISK/VORNALIX.RPT"), kSourceAboveDiskName, run),
                report, "VORNALIX.RPT"));
  EXPECT_TRUE(dir.Exists("DISK/STUB.BAT"));
  EXPECT_EQ(dir.ReadFile("DISK/STUB.BAT"), "");
}

// STUB.BAT takes the only page; the report's whole text is still in its
// buffer when the normal end closes it.
TEST(E2eFullDisk, AtTheFinalCloseIsAnUntrappedError61ReportedOnce) {
  TempDir dir;
  SmallDisk disk(dir);
  if (!disk.Problem().empty()) GTEST_SKIP() << disk.Problem();
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  ASSERT_EQ(disk.LeaveFree(kPage), kPage);

  ChildResult run = RunVornalix(dir, std::string(kSourceAboveDisk) + "\r", kDiskDirectory);

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("61: VORNALIX.RPT: no space is left on the file system of "
                               "{dir}/DISK while it was written (No space left on device); the "
                               "file is left empty; free some space and run again",
                               dir)));
  EXPECT_TRUE(SameBytes(
      run.out, Accepted(kSourceAboveDisk) + NormalEnd(1, 1, kInputUsed, "PROG") + UntrappedLine(61),
      "standard output"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("DISK/STUB.BAT"), StubBat("PROG", kInputUsed), "STUB.BAT"));
  EXPECT_TRUE(dir.Exists("DISK/VORNALIX.RPT"));
  EXPECT_EQ(dir.ReadFile("DISK/VORNALIX.RPT"), "");
}

// No room at all: STUB.BAT fails, and so does the report when the handler
// closes it, which ends in the last-resort report.
TEST(E2eFullDisk, TwiceEndsInTheLastResortReportWithStatus255) {
  TempDir dir;
  SmallDisk disk(dir);
  if (!disk.Problem().empty()) GTEST_SKIP() << disk.Problem();
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  ASSERT_EQ(disk.LeaveFree(0), 0u);

  ChildResult run = RunVornalix(dir, std::string(kSourceAboveDisk) + "\r", kDiskDirectory);

  // Both failures, the first and the one met while it was handled.
  EXPECT_TRUE(EndedWith(
      run, 255,
      Reason("61: STUB.BAT: no space is left on the file system of {dir}/DISK while it was "
             "written (No space left on device); the file is left empty; free some space and run "
             "again; then, while that failure was handled, error 61: VORNALIX.RPT: no space is "
             "left on the file system of {dir}/DISK while it was written (No space left on "
             "device); the file is left empty; free some space and run again",
             dir)));
  std::string before = Accepted(kSourceAboveDisk) + Spinner(1) + Summary(1, kInputUsed) +
                       UntrappedLine(61) + std::string(kLineEnd) + std::string(kLastResort);
  ASSERT_TRUE(SameBytes(run.out.substr(0, before.size()), before, "standard output"));
  // The address, and no key wait since the input and output are pipes.
  std::string rest = run.out.substr(before.size());
  ASSERT_EQ(rest.size(), 11u) << Printable(rest);
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 7, 8}) {
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(rest[i])) ||
                (rest[i] >= 'A' && rest[i] <= 'F'))
        << rest;
  }
  EXPECT_EQ(rest.substr(4, 1), ":");
  EXPECT_EQ(rest.substr(9), kLineEnd);
  EXPECT_EQ(dir.ReadFile("DISK/STUB.BAT"), "");
  EXPECT_EQ(dir.ReadFile("DISK/VORNALIX.RPT"), "");
}

// ---- Output files that cannot be written.

TEST(E2eReadOnlyBatchFile, IsAnUntrappedError75AndStaysUnchanged) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  dir.WriteFile("STUB.BAT", kOldBatch);
  dir.AgeFile("STUB.BAT");
  ASSERT_EQ(chmod(dir.PathOf("STUB.BAT").c_str(), 0444), 0);

  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("75: STUB.BAT: {dir}/STUB.BAT is read-only (its owner-write "
                               "permission is off); make it writable (chmod u+w {dir}/STUB.BAT) or "
                               "remove it",
                               dir)));
  EXPECT_TRUE(SameBytes(run.out,
                        Accepted("prog") + Spinner(1) + Summary(1, kInputUsed) + UntrappedLine(75),
                        "standard output"));
  EXPECT_EQ(dir.ReadFile("STUB.BAT"), kOldBatch);
  EXPECT_TRUE(dir.IsAged("STUB.BAT")) << "STUB.BAT was written";
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "PROG.BAS", run),
                        InputAReport("PROG.BAS"), "VORNALIX.RPT"));
}

// ---- A batch file that is no writable file.

// The batch file made read-only by a bind mount of itself: the system
// answers that the file system is read-only, a write-protected disk.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path) : path_(path) {
    if (geteuid() != 0) {
      problem_ = "a read-only bind mount needs root";
      return;
    }
    if (mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      problem_ = std::string("cannot bind-mount a file here: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
    if (mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      problem_ = std::string("cannot make a bind mount read-only here: ") + std::strerror(errno);
    }
  }
  ~ReadOnlyFile() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  const std::string& Problem() const { return problem_; }

 private:
  std::string path_;
  std::string problem_;
  bool mounted_ = false;
};

TEST(E2eWriteProtectedBatchFile, IsAnUntrappedError70AndStaysUnchanged) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  dir.WriteFile("STUB.BAT", kOldBatch);
  ReadOnlyFile readOnly(dir.PathOf("STUB.BAT"));
  if (!readOnly.Problem().empty()) GTEST_SKIP() << readOnly.Problem();

  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("70: STUB.BAT: {dir}/STUB.BAT lies on a read-only file system: run "
                               "vornalix in a directory on a writable one",
                               dir)));
  EXPECT_TRUE(SameBytes(run.out,
                        Accepted("prog") + Spinner(1) + Summary(1, kInputUsed) + UntrappedLine(70),
                        "standard output"));
  EXPECT_EQ(dir.ReadFile("STUB.BAT"), kOldBatch);
}

// STUB.BAT is something that cannot be opened as a file: the device is
// not available, 68; the reason names what it is.
void ExpectBatchFileUnavailable(const TempDir& dir, std::string_view what) {
  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("68: STUB.BAT: {dir}/STUB.BAT is " + std::string(what) +
                                   ", not a regular file; only regular files are written; remove "
                                   "it, or run in another directory",
                               dir)));
  EXPECT_TRUE(SameBytes(run.out,
                        Accepted("prog") + Spinner(1) + Summary(1, kInputUsed) + UntrappedLine(68),
                        "standard output"));
}

TEST(E2eDeviceAsBatchFile, NodeOfADeviceThatDoesNotExistIsAnUntrappedError68) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  if (mknod(dir.PathOf("STUB.BAT").c_str(), S_IFCHR | 0644, makedev(kUnusedMajor, 0)) != 0) {
    GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
  }
  ExpectBatchFileUnavailable(dir, "a character device");
}

TEST(E2eDeviceAsBatchFile, SocketIsAnUntrappedError68) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  std::string batch = dir.PathOf("STUB.BAT");
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(batch.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, batch.c_str(), batch.size() + 1);
  int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(socketFd, 0) << std::strerror(errno);
  int bound = bind(socketFd, reinterpret_cast<struct sockaddr*>(&address), sizeof address);
  close(socketFd);  // the socket file stays
  ASSERT_EQ(bound, 0) << std::strerror(errno);
  ExpectBatchFileUnavailable(dir, "a socket");
}

// ---- A source whose reading fails on the device.

// The device that a directory is mounted from, as the system's table of
// mounts names it; empty when it is no mount point.
std::string MountedDevice(const std::string& directory) {
  std::ifstream mounts("/proc/self/mounts");
  std::string device;
  std::string point;
  std::string rest;
  while (mounts >> device >> point && std::getline(mounts, rest)) {
    if (point == directory) return device;
  }
  return "";
}

// Where the file's first byte lies on its disk, once it is written there.
std::optional<std::uint64_t> FirstByteOnTheDisk(int fd) {
  alignas(struct fiemap) char request[sizeof(struct fiemap) + sizeof(struct fiemap_extent)] = {};
  auto* map = reinterpret_cast<struct fiemap*>(request);
  map->fm_length = FIEMAP_MAX_OFFSET;
  map->fm_flags = FIEMAP_FLAG_SYNC;
  map->fm_extent_count = 1;
  if (ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0) return std::nullopt;
  return map->fm_extents[0].fe_physical;
}

// The source is a link to a file of an ext4 image on a loop device, whose
// blocks are cut away under the mounted file system once the file is out
// of the page cache: reading it fails with an I/O error, a device
// failure: 57 in the scan.
TEST(E2eSourceReadFails, IoErrorIsAnUntrappedError57) {
  TempDir dir;
  dir.MakeDirectory("disk");
  std::string image = dir.PathOf("disk.img");
  ScratchDisk disk = ScratchDisk::Image(DiskKind::kExt4, image, 16u << 20, dir.PathOf("disk"));
  if (!disk.Problem().empty()) GTEST_SKIP() << disk.Problem();
  std::string losetup = SystemTool("losetup");
  if (losetup.empty()) GTEST_SKIP() << "losetup (util-linux) is not installed";
  std::string device = MountedDevice(dir.PathOf("disk"));
  ASSERT_FALSE(device.empty()) << "the image is not in the table of mounts";
  dir.WriteFile("disk/PROG.BAS", "input a$\r\n");
  int fd = open(dir.PathOf("disk/PROG.BAS").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  std::optional<std::uint64_t> first = FirstByteOnTheDisk(fd);
  bool dropped = fsync(fd) == 0 && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  close(fd);
  if (!first) GTEST_SKIP() << "the file system does not tell where the file lies";
  ASSERT_TRUE(dropped) << "the file stays in the page cache";
  ASSERT_EQ(truncate(image.c_str(), static_cast<off_t>(*first)), 0) << std::strerror(errno);
  ChildResult resized = RunChildWithArguments(losetup, {"-c", device}, dir.Path(), "");
  ASSERT_EQ(resized.exitStatus, 0) << "losetup -c " << device << ": " << resized.err;
  ASSERT_EQ(symlink(dir.PathOf("disk/PROG.BAS").c_str(), dir.PathOf("PROG.BAS").c_str()), 0)
      << std::strerror(errno);

  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("57: PROG.BAS: an I/O error, a disk or device failure, on "
                               "{dir}/PROG.BAS (Input/output error)",
                               dir)));
  EXPECT_TRUE(SameBytes(run.out, Accepted("prog") + UntrappedLine(57), "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "PROG.BAS", run),
                        ReportHead("PROG.BAS"), "VORNALIX.RPT"));
  EXPECT_FALSE(dir.Exists("STUB.BAT"));
}

// ---- Too few file handles.

struct FileLimitCase {
  const char* label;
  unsigned long openFiles;
  bool reportOpens;
};

void PrintTo(const FileLimitCase& c, std::ostream* os) { *os << c.label; }

class E2eFileLimit : public ::testing::TestWithParam<FileLimitCase> {};

// With four handles the source takes the last one and the report cannot be
// opened (67, which the message of region 200 does not show); with five
// the run goes through, since STUB.BAT takes the handle of the source.
TEST_P(E2eFileLimit, DecidesWhetherTheReportCanBeOpened) {
  if (kSanitized) GTEST_SKIP() << kNoHandlesUnderSanitizers;
  TempDir dir;
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  dir.WriteFile("VORNALIX.RPT", kOldReport);
  dir.AgeFile("VORNALIX.RPT");

  ChildLimits limits;
  limits.openFiles = GetParam().openFiles;
  ChildResult run = RunChild(std::string(kBinary), dir.Path(), "prog\r", limits);

  if (GetParam().reportOpens) {
    EXPECT_TRUE(EndedWith(run, 0, StringInputNote(1)));
    EXPECT_TRUE(SameBytes(run.out, Accepted("prog") + NormalEnd(1, 1, kInputUsed, "PROG"),
                          "standard output"));
    EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("PROG", kInputUsed), "STUB.BAT"));
  } else {
    EXPECT_TRUE(EndedWith(run, 1,
                          Reason("67: VORNALIX.RPT: no file handle is free to list the "
                                 "directory {dir} (Too many open files); the open-files limit "
                                 "(ulimit -n) is 4: raise it",
                                 dir)));
    EXPECT_TRUE(SameBytes(run.out, Accepted("prog") + Line(kReportError), "standard output"));
    EXPECT_EQ(dir.ReadFile("VORNALIX.RPT"), kOldReport);
    EXPECT_TRUE(dir.IsAged("VORNALIX.RPT")) << "VORNALIX.RPT was written";
    EXPECT_FALSE(dir.Exists("STUB.BAT"));
  }
}

INSTANTIATE_TEST_SUITE_P(E2e, E2eFileLimit,
                         ::testing::Values(FileLimitCase{"FourHandles", 4, false},
                                           FileLimitCase{"FiveHandles", 5, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Files locked by another process: this test.

enum class LockKind { kFlock, kRecordLock };

// An exclusive lock on a file, held by this process until it goes.
class HeldLock {
 public:
  HeldLock(const std::string& path, LockKind kind) : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    if (fd_ < 0) return;
    if (kind == LockKind::kFlock) {
      held_ = flock(fd_, LOCK_EX | LOCK_NB) == 0;
    } else {
      struct flock whole {};
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      held_ = fcntl(fd_, F_SETLK, &whole) == 0;
    }
  }
  ~HeldLock() {
    if (fd_ >= 0) close(fd_);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool Held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

struct LockCase {
  const char* label;
  LockKind kind;
  const char* lockedFile;
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.label; }

class E2eLockedFile : public ::testing::TestWithParam<LockCase> {};

// A locked source is 70 in region 100, whose message hides the number; a
// locked STUB.BAT is the untrapped error 70. The system names the process
// that holds the lock, this test, for both kinds of lock.
TEST_P(E2eLockedFile, IsASharingViolation) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  dir.WriteFile("VORNALIX.RPT", kOldReport);
  dir.WriteFile("STUB.BAT", kOldBatch);
  dir.AgeFile("VORNALIX.RPT");
  dir.AgeFile("STUB.BAT");
  bool sourceLocked = std::string_view(GetParam().lockedFile) == "PROG.BAS";
  HeldLock lock(dir.PathOf(GetParam().lockedFile), GetParam().kind);
  ASSERT_TRUE(lock.Held());

  ChildResult run = RunVornalix(dir, "prog\r");

  std::string holder = "(process " + std::to_string(getpid()) + ", " + OwnCommandName() + ")";
  std::string lockedFile = GetParam().lockedFile;
  EXPECT_TRUE(EndedWith(
      run, 1,
      Reason("70: " + lockedFile + ": {dir}/" + lockedFile + " is locked by another process " +
                 holder +
                 (sourceLocked ? "; wait until that program lets it go" + std::string(kEarlierBatch)
                               : "; wait for it to end, or run in another directory"),
             dir)));
  EXPECT_EQ(dir.ReadFile("STUB.BAT"), kOldBatch);
  EXPECT_TRUE(dir.IsAged("STUB.BAT")) << "STUB.BAT was written";
  if (sourceLocked) {
    EXPECT_TRUE(SameBytes(run.out, Accepted("prog") + Line("PROG.BAS" + std::string(kNotFound)),
                          "standard output"));
    EXPECT_EQ(dir.ReadFile("VORNALIX.RPT"), kOldReport);
    EXPECT_TRUE(dir.IsAged("VORNALIX.RPT")) << "VORNALIX.RPT was written";
  } else {
    EXPECT_TRUE(SameBytes(
        run.out, Accepted("prog") + Spinner(1) + Summary(1, kInputUsed) + UntrappedLine(70),
        "standard output"));
    EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "PROG.BAS", run),
                          InputAReport("PROG.BAS"), "VORNALIX.RPT"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    E2e, E2eLockedFile,
    ::testing::Values(LockCase{"SourceFlock", LockKind::kFlock, "PROG.BAS"},
                      LockCase{"SourceRecordLock", LockKind::kRecordLock, "PROG.BAS"},
                      LockCase{"BatchFlock", LockKind::kFlock, "STUB.BAT"},
                      LockCase{"BatchRecordLock", LockKind::kRecordLock, "STUB.BAT"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- The numbers that the messages of regions 100 and 200 hide, read
// from the channel layer over the real file system in a child process.

enum class HostFault { kNoFreeHandle, kFlock, kRecordLock };

struct HiddenNumberCase {
  const char* label;
  HostFault fault;
  bool forWriting;
  const char* name;
  int number;
};

void PrintTo(const HiddenNumberCase& c, std::ostream* os) { *os << c.label; }

class E2eHiddenNumber : public ::testing::TestWithParam<HiddenNumberCase> {};

// Opens the name in a child process (a lock of this process is then one of
// another process) and gives back the run-time error number, or 0.
int OpenInChild(const std::string& directory, const HiddenNumberCase& c) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (c.fault == HostFault::kNoFreeHandle) {
      int lowestFree = dup(STDIN_FILENO);
      close(lowestFree);
      struct rlimit files {};
      getrlimit(RLIMIT_NOFILE, &files);
      files.rlim_cur = static_cast<rlim_t>(lowestFree);
      if (setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(126);
    }
    PosixFiles files;
    ChannelTable table;
    table.files = &files;
    _exit(FailureNumber([&] {
      if (c.forWriting) {
        OpenForWriting(table, 2, c.name);
      } else {
        OpenForReading(table, 1, c.name);
      }
    }));
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_P(E2eHiddenNumber, IsTheNumberOfTheFault) {
  const HiddenNumberCase& c = GetParam();
  if (kSanitized && c.fault == HostFault::kNoFreeHandle) GTEST_SKIP() << kNoHandlesUnderSanitizers;
  TempDir dir;
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  dir.WriteFile("VORNALIX.RPT", kOldReport);
  std::optional<HeldLock> lock;
  if (c.fault == HostFault::kFlock) lock.emplace(dir.PathOf("PROG.BAS"), LockKind::kFlock);
  if (c.fault == HostFault::kRecordLock)
    lock.emplace(dir.PathOf("PROG.BAS"), LockKind::kRecordLock);
  if (lock) {
    ASSERT_TRUE(lock->Held());
  }
  EXPECT_EQ(OpenInChild(dir.Path(), c), c.number);
  EXPECT_EQ(dir.ReadFile("VORNALIX.RPT"), kOldReport);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, E2eHiddenNumber,
    ::testing::Values(
        HiddenNumberCase{"NoHandleForTheSource", HostFault::kNoFreeHandle, false, "PROG.BAS", 67},
        HiddenNumberCase{"NoHandleForTheReport", HostFault::kNoFreeHandle, true, "VORNALIX.RPT",
                         67},
        HiddenNumberCase{"NoHandleForANewFile", HostFault::kNoFreeHandle, true, "STUB.BAT", 67},
        HiddenNumberCase{"FlockedSource", HostFault::kFlock, false, "PROG.BAS", 70},
        HiddenNumberCase{"RecordLockedSource", HostFault::kRecordLock, false, "PROG.BAS", 70}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Device names typed as the source.

// The keyboard is standard input: the source is what follows the answer,
// up to the end of the input or a Ctrl-Z.
TEST(E2eDeviceName, KeyboardReadsTheSourceFromStandardInput) {
  TempDir dir;
  ChildResult run = RunVornalix(dir,
                                "kybd:\rinput a$\r\nlprint x\r\n\x1a"
                                "com1:\r\n");

  Usable usable{false, false, true, false};
  EXPECT_TRUE(EndedWith(run, 0, StringInputNote(1)));
  EXPECT_TRUE(
      SameBytes(run.out, Accepted("kybd:") + NormalEnd(2, 2, usable, ""), "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "KYBD:.BAS", run),
                        InputAReport("KYBD:.BAS") + ConflictLine(2, Stub::kNoLpt, "LPRINT X"),
                        "VORNALIX.RPT"));
  // What follows the last colon names the object file: nothing here.
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("", usable), "STUB.BAT"));
}

class E2eUnopenableDevice : public ::testing::TestWithParam<const char*> {};

// The reason for a device name that cannot be the source.
std::string DeviceReason(const std::string& completed) {
  std::string word = completed.substr(0, 5);
  std::string tail = "; only KYBD: (standard input) can be read as a source";
  if (word == "PIPE:") return "68: " + completed + ": PIPE: is no device here" + tail;
  if (word == "SCRN:" || word == "CONS:")
    return "54: " + completed + ": " + word + " is a DOS device that only takes output" + tail;
  return "80: " + completed + ": " + word + " is a DOS device that cannot be opened here" + tail;
}

// SCRN: and CONS: take only output (54), the ports and printers cannot be
// opened (80), PIPE: is no device here (68); region 100 hides the number,
// the reason shows it.
TEST_P(E2eUnopenableDevice, GivesTheOpeningMessageAndTouchesNoFile) {
  TempDir dir;
  dir.WriteFile("VORNALIX.RPT", kOldReport);
  dir.AgeFile("VORNALIX.RPT");
  std::string typed = GetParam();
  std::string completed = typed;
  for (char& c : completed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (completed.find('.') == std::string::npos) completed += ".BAS";

  ChildResult run = RunVornalix(dir, typed + "\r");

  EXPECT_TRUE(EndedWith(run, 1, Reason(DeviceReason(completed))));
  EXPECT_TRUE(SameBytes(run.out, Accepted(typed) + Line(completed + std::string(kNotFound)),
                        "standard output"));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"VORNALIX.RPT"}));
  EXPECT_TRUE(dir.IsAged("VORNALIX.RPT")) << "VORNALIX.RPT was written";
}

INSTANTIATE_TEST_SUITE_P(E2e, E2eUnopenableDevice,
                         ::testing::Values("scrn:", "CONS:", "com1:", "COM2:", "lpt1:", "LPT2:",
                                           "Lpt3:", "pipe:", "com1:prog.bas"));

// ---- The report's own file typed as the source, under other spellings.

class E2eReportSpelling : public ::testing::TestWithParam<std::string> {};

// The source is opened first; the report then finds its file held by
// channel 1 (55 in region 200) and is left unchanged.
TEST_P(E2eReportSpelling, HaltsInRegion200AndLeavesTheReportUnchanged) {
  TempDir dir;
  dir.MakeDirectory("SUB");
  dir.WriteFile("SUB/VORNALIX.RPT", "input a$\r\n");
  dir.AgeFile("SUB/VORNALIX.RPT");
  std::string typed = GetParam();
  if (typed.empty()) typed = dir.PathOf("sub/vornalix.rpt");

  ChildResult run = RunVornalix(dir, typed + "\r", "SUB");

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("55: VORNALIX.RPT: {dir}/SUB/VORNALIX.RPT is the source this run "
                               "reads, and the report cannot be its own source; name another "
                               "source",
                               dir)));
  EXPECT_TRUE(SameBytes(run.out, Accepted(typed) + Line(kReportError), "standard output"));
  EXPECT_EQ(dir.Entries("SUB"), (std::vector<std::string>{"VORNALIX.RPT"}));
  EXPECT_EQ(dir.ReadFile("SUB/VORNALIX.RPT"), "input a$\r\n");
  EXPECT_TRUE(dir.IsAged("SUB/VORNALIX.RPT")) << "the report was written";
}

// The empty case stands for the absolute path of the file.
INSTANTIATE_TEST_SUITE_P(E2e, E2eReportSpelling,
                         ::testing::Values(".\\vornalix.rpt", "c:VORNALIX.RPT",
                                           "..\\sub\\vornalix.rpt", "C:.\\.\\VORNALIX.RPT", ""));

}  // namespace
}  // namespace vornalix::e2e
