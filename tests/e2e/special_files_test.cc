// Runs that meet objects that are no regular file where a file is expected:
// named pipes, sockets and devices, or links to them, as the source or as an
// output file. Each is refused at once, without waiting for the other end
// of a pipe and without reading a device, and no file is touched.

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
enum class Fails { kAtTheSource, kAtTheReport, kAtTheBatchFile };

struct SpecialCase {
  const char* label;
  Kind kind;
  const char* name;   // where the object stands in the directory, if anywhere
  std::string typed;  // the answer
  Fails fails;
};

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

  ASSERT_TRUE(EndedWith(run, 1));
  EXPECT_EQ(dir.Entries(), before);
  std::string completed = c.typed;
  for (char& byte : completed)
    byte = (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 32) : byte;
  if (completed.find('.') == std::string::npos) completed += ".BAS";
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
    ::testing::Values(
        SpecialCase{"FifoAsTheSource", Kind::kFifo, "PROG.BAS", "prog", Fails::kAtTheSource},
        SpecialCase{"LinkToAFifoAsTheSource", Kind::kLinkToFifo, "PROG.BAS", "prog",
                    Fails::kAtTheSource},
        SpecialCase{"SocketAsTheSource", Kind::kSocket, "PROG.BAS", "prog", Fails::kAtTheSource},
        SpecialCase{"LinkToTheZeroDeviceAsTheSource", Kind::kLinkToZero, "PROG.BAS", "prog",
                    Fails::kAtTheSource},
        // A Linux device reached by its path, not by a DOS device name.
        SpecialCase{"ZeroDeviceByItsPath", Kind::kNothing, "", "C:\\DEV\\ZERO.",
                    Fails::kAtTheSource},
        SpecialCase{"NullDeviceByItsPath", Kind::kNothing, "", "\\dev\\null.", Fails::kAtTheSource},
        SpecialCase{"FifoAsTheReport", Kind::kFifo, "VORNALIX.RPT", "prog", Fails::kAtTheReport},
        SpecialCase{"FifoInLowerCaseAsTheReport", Kind::kFifo, "vornalix.rpt", "prog",
                    Fails::kAtTheReport},
        SpecialCase{"SocketAsTheReport", Kind::kSocket, "VORNALIX.RPT", "prog",
                    Fails::kAtTheReport},
        SpecialCase{"LinkToTheNullDeviceAsTheReport", Kind::kLinkToNull, "VORNALIX.RPT", "prog",
                    Fails::kAtTheReport},
        SpecialCase{"LinkToAFifoAsTheReport", Kind::kLinkToFifo, "VORNALIX.RPT", "prog",
                    Fails::kAtTheReport},
        SpecialCase{"FifoAsTheBatchFile", Kind::kFifo, "STUB.BAT", "prog", Fails::kAtTheBatchFile},
        SpecialCase{"LinkToTheNullDeviceAsTheBatchFile", Kind::kLinkToNull, "STUB.BAT", "prog",
                    Fails::kAtTheBatchFile}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vornalix::e2e
