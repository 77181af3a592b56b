// Runs that meet objects that are no regular file where a file is expected:
// named pipes, sockets and devices, or links to them, as the source or as an
// output file. Each is refused at once, without waiting for the other end
// of a pipe and without reading a device, and no file is touched; the
// reason on standard error says what stands there.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/expected_text.h"
#include "support/sanitizers.h"

namespace vornalix::e2e {
namespace {

constexpr std::string_view kOldReport = "report of an earlier run\r\n";
constexpr std::string_view kOldBatch = "  LINK /NOE EARLIER.OBJ+SMALLERR;\r\n";
constexpr Usable kInputUsed{false, false, true, true};
// A refusal takes a few milliseconds; a run that waits is killed at this
// point and fails.
constexpr auto kPromptly = std::chrono::milliseconds(kSanitized ? 3000 : 1000);

enum class Kind { kNothing, kFifo, kSocket, kLinkToFifo, kLinkToNull, kLinkToZero };
constexpr const char* kFifoIs = "a named pipe (FIFO)";
constexpr const char* kSocketIs = "a socket";
constexpr const char* kDeviceIs = "a character device";
enum class Fails { kAtTheSource, kAtTheReport, kAtTheBatchFile };

struct SpecialCase {
  const char* label;
  Kind kind;
  const char* name;   // where the object stands in the directory, if anywhere
  std::string typed;  // the answer
  Fails fails;
  const char* what;  // what the reason says stands there
  std::string path;  // where, as the reason shows it
};

// The reason for a special file where the source or an output file was
// to be: what it is, and what to do.
std::string SpecialReason(const SpecialCase& c, const std::string& completed) {
  std::string file = c.fails == Fails::kAtTheSource   ? completed
                     : c.fails == Fails::kAtTheReport ? "VORNALIX.RPT"
                                                      : "STUB.BAT";
  std::string tail = c.fails == Fails::kAtTheSource
                         ? "read: save what it gives in a file first, or type KYBD: and pipe it in"
                         : "written; remove it, or run in another directory";
  return "68: " + file + ": " + c.path + " is " + c.what +
         ", not a regular file; only regular files are " + tail;
}

void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.label; }

// Makes the object at `name`; a FIFO that a link leads to lies beside it.
::testing::AssertionResult Make(const TempDir& dir, Kind kind, const std::string& name) {
  std::string path = dir.PathOf(name);
  int result = 0;
  switch (kind) {
    case Kind::kNothing: break;
    case Kind::kFifo: result = mkfifo(path.c_str(), 0644); break;
    case Kind::kSocket: {
      struct sockaddr_un address {};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path)
        return ::testing::AssertionFailure() << "path too long";
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      result = fd < 0 ? -1 : bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address);
      if (fd >= 0) close(fd);  // the socket file stays
      break;
    }
    case Kind::kLinkToFifo:
      result = mkfifo(dir.PathOf("fifo").c_str(), 0644);
      if (result == 0) result = symlink("fifo", path.c_str());
      break;
    case Kind::kLinkToNull: result = symlink("/dev/null", path.c_str()); break;
    case Kind::kLinkToZero: result = symlink("/dev/zero", path.c_str()); break;
  }
  if (result != 0)
    return ::testing::AssertionFailure() << "cannot make " << name << ": " << std::strerror(errno);
  return ::testing::AssertionSuccess();
}

class E2eSpecialFile : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(E2eSpecialFile, IsRefusedAtOnceAndTouchesNoFile) {
  const SpecialCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> made;
  if (c.fails != Fails::kAtTheSource) {
    dir.WriteFile("PROG.BAS", "input a$\r\n");
    made.push_back("PROG.BAS");
  }
  if (c.fails != Fails::kAtTheReport) {
    dir.WriteFile("VORNALIX.RPT", kOldReport);
    dir.AgeFile("VORNALIX.RPT");
  }
  if (c.fails != Fails::kAtTheBatchFile) {
    dir.WriteFile("STUB.BAT", kOldBatch);
    dir.AgeFile("STUB.BAT");
  }
  ASSERT_TRUE(Make(dir, c.kind, c.name));
  std::vector<std::string> before = dir.Entries();

  ChildResult run = RunChild(std::string(kBinary), dir.Path(), c.typed + "\r", kPromptly);

  std::string completed = c.typed;
  for (char& byte : completed)
    byte = (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 32) : byte;
  if (completed.find('.') == std::string::npos) completed += ".BAS";
  // The earlier run's STUB.BAT, when the failure is not STUB.BAT's, is said
  // to be no file of this run.
  std::string earlier = c.fails != Fails::kAtTheBatchFile ? std::string(kEarlierBatch) : "";
  ASSERT_TRUE(EndedWith(run, 1, Reason(SpecialReason(c, completed) + earlier, dir)));
  EXPECT_EQ(dir.Entries(), before);
  switch (c.fails) {
    case Fails::kAtTheSource:
      EXPECT_TRUE(SameBytes(run.out, Accepted(c.typed) + Line(completed + std::string(kNotFound)),
                            "standard output"));
      break;
    case Fails::kAtTheReport:
      EXPECT_TRUE(SameBytes(run.out, Accepted(c.typed) + Line(kReportError), "standard output"));
      break;
    case Fails::kAtTheBatchFile:
      EXPECT_TRUE(SameBytes(run.out,
                            Accepted(c.typed) + Spinner(1) + Summary(1, kInputUsed) +
                                Line(std::string(kUntrapped) + " 68 " + std::string(kSorry)),
                            "standard output"));
      EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "PROG.BAS", run),
                            ReportHead("PROG.BAS") + ConflictLine(1, Stub::kNoFltin, "INPUT A$") +
                                ConflictLine(1, Stub::kNoEdit, "INPUT A$"),
                            "VORNALIX.RPT"));
      break;
  }
  if (c.fails == Fails::kAtTheSource) {
    EXPECT_EQ(dir.ReadFile("VORNALIX.RPT"), kOldReport);
    EXPECT_TRUE(dir.IsAged("VORNALIX.RPT")) << "VORNALIX.RPT was written";
  }
  if (c.fails != Fails::kAtTheBatchFile) {
    EXPECT_EQ(dir.ReadFile("STUB.BAT"), kOldBatch);
    EXPECT_TRUE(dir.IsAged("STUB.BAT")) << "STUB.BAT was written";
  }
}

INSTANTIATE_TEST_SUITE_P(
    E2e, E2eSpecialFile,
    ::testing::Values(SpecialCase{"FifoAsTheSource", Kind::kFifo, "PROG.BAS", "prog",
                                  Fails::kAtTheSource, kFifoIs, "{dir}/PROG.BAS"},
                      SpecialCase{"LinkToAFifoAsTheSource", Kind::kLinkToFifo, "PROG.BAS", "prog",
                                  Fails::kAtTheSource, kFifoIs, "{dir}/PROG.BAS"},
                      SpecialCase{"SocketAsTheSource", Kind::kSocket, "PROG.BAS", "prog",
                                  Fails::kAtTheSource, kSocketIs, "{dir}/PROG.BAS"},
                      SpecialCase{"LinkToTheZeroDeviceAsTheSource", Kind::kLinkToZero, "PROG.BAS",
                                  "prog", Fails::kAtTheSource, kDeviceIs, "{dir}/PROG.BAS"},
                      // A Linux device reached by its path, not by a DOS device name.
                      SpecialCase{"ZeroDeviceByItsPath", Kind::kNothing, "", "C:\\DEV\\ZERO.",
                                  Fails::kAtTheSource, kDeviceIs, "/dev/zero"},
                      SpecialCase{"NullDeviceByItsPath", Kind::kNothing, "", "\\dev\\null.",
                                  Fails::kAtTheSource, kDeviceIs, "/dev/null"},
                      SpecialCase{"FifoAsTheReport", Kind::kFifo, "VORNALIX.RPT", "prog",
                                  Fails::kAtTheReport, kFifoIs, "{dir}/VORNALIX.RPT"},
                      SpecialCase{"FifoInLowerCaseAsTheReport", Kind::kFifo, "vornalix.rpt", "prog",
                                  Fails::kAtTheReport, kFifoIs, "{dir}/vornalix.rpt"},
                      SpecialCase{"SocketAsTheReport", Kind::kSocket, "VORNALIX.RPT", "prog",
                                  Fails::kAtTheReport, kSocketIs, "{dir}/VORNALIX.RPT"},
                      SpecialCase{"LinkToTheNullDeviceAsTheReport", Kind::kLinkToNull,
                                  "VORNALIX.RPT", "prog", Fails::kAtTheReport, kDeviceIs,
                                  "{dir}/VORNALIX.RPT"},
                      SpecialCase{"LinkToAFifoAsTheReport", Kind::kLinkToFifo, "VORNALIX.RPT",
                                  "prog", Fails::kAtTheReport, kFifoIs, "{dir}/VORNALIX.RPT"},
                      SpecialCase{"FifoAsTheBatchFile", Kind::kFifo, "STUB.BAT", "prog",
                                  Fails::kAtTheBatchFile, kFifoIs, "{dir}/STUB.BAT"},
                      SpecialCase{"LinkToTheNullDeviceAsTheBatchFile", Kind::kLinkToNull,
                                  "STUB.BAT", "prog", Fails::kAtTheBatchFile, kDeviceIs,
                                  "{dir}/STUB.BAT"}),
    [](const auto& info) { return std::string(info.param.label); });

// A file of one of the kernel's pseudo file systems as the source, through
// a link or by its path: refused before a byte is read, as a device is,
// whatever its kind (most are regular files, some endless, as pagemap's
// stream of NUL bytes).
struct PseudoCase {
  const char* label;
  const char* link;    // the link in the directory that leads to it, if any
  const char* target;  // the file of the pseudo file system
  std::string typed;
  std::string path;  // as the reason shows it
  const char* fileSystem;
};

void PrintTo(const PseudoCase& c, std::ostream* os) { *os << c.label; }

class E2ePseudoFileSource : public ::testing::TestWithParam<PseudoCase> {};

TEST_P(E2ePseudoFileSource, IsRefusedBeforeItIsRead) {
  const PseudoCase& c = GetParam();
  if (access(c.target, R_OK) != 0) GTEST_SKIP() << c.target << " is not there to read";
  TempDir dir;
  dir.WriteFile("VORNALIX.RPT", kOldReport);
  dir.AgeFile("VORNALIX.RPT");
  if (c.link != nullptr) {
    ASSERT_EQ(symlink(c.target, dir.PathOf(c.link).c_str()), 0);
  }
  std::vector<std::string> before = dir.Entries();

  ChildResult run = RunChild(std::string(kBinary), dir.Path(), c.typed + "\r", kPromptly);

  std::string completed = c.typed;
  for (char& byte : completed)
    byte = (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 32) : byte;
  if (completed.find('.') == std::string::npos) completed += ".BAS";
  ASSERT_TRUE(EndedWith(
      run, 1,
      Reason("68: " + completed + ": " + c.path + " is a file of the kernel's " + c.fileSystem +
                 " file system, which may never end or may wait for more, so it "
                 "is not read; copy what you need of it into a regular file "
                 "first",
             dir)));
  EXPECT_TRUE(SameBytes(run.out, Accepted(c.typed) + Line(completed + std::string(kNotFound)),
                        "standard output"));
  EXPECT_EQ(dir.Entries(), before);
  EXPECT_EQ(dir.ReadFile("VORNALIX.RPT"), kOldReport);
  EXPECT_TRUE(dir.IsAged("VORNALIX.RPT")) << "VORNALIX.RPT was written";
}

INSTANTIATE_TEST_SUITE_P(E2e, E2ePseudoFileSource,
                         ::testing::Values(
                             // The endless one: without the refusal the run never ends.
                             PseudoCase{"PagemapThroughALink", "PAGE.BAS", "/proc/self/pagemap",
                                        "page", "{dir}/PAGE.BAS", "proc"},
                             PseudoCase{"ProcVersionThroughALink", "VERSION.BAS", "/proc/version",
                                        "version", "{dir}/VERSION.BAS", "proc"},
                             PseudoCase{"ProcVersionByItsPath", nullptr, "/proc/version",
                                        "\\proc\\version.", "/proc/version", "proc"},
                             PseudoCase{"SysfsFileThroughALink", "SEQNUM.BAS",
                                        "/sys/kernel/uevent_seqnum", "seqnum", "{dir}/SEQNUM.BAS",
                                        "sysfs"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vornalix::e2e
