// Runs in a directory where other users may put entries (one that all may
// write, or its group, with the sticky bit or without it, as /tmp is),
// where another user has put a link or a file under the name of an output:
// the run writes nothing of another user's and nothing through another
// user's entry. Three users: the runner (root), the directory's owner and
// a third user, made with setpriv without accounts; the tests are skipped
// where that cannot be done.

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

constexpr const char* kSetpriv = "/usr/bin/setpriv";
// Users and groups that need no account.
constexpr uid_t kDirectoryOwner = 23456;
constexpr uid_t kThirdUser = 12345;
constexpr std::string_view kShare = "share";
constexpr std::string_view kVictimText = "the runner's own file\r\n";
constexpr std::string_view kTheirText = "the other user's file\r\n";
constexpr Usable kExampleUsable{false, false, true, true};

// The report of examples/PROG.BAS.
std::string ExampleReport() {
  return ReportHead("PROG.BAS") + ConflictLine(12, Stub::kNoFltin, "INPUT A$") +
         ConflictLine(12, Stub::kNoEdit, "INPUT A$") +
         ConflictLine(15, Stub::kNoFltin, "LINE INPUT #1, L$") +
         ConflictLine(15, Stub::kNoEdit, "LINE INPUT #1, L$") +
         ConflictLine(16, Stub::kNoFltin, "TOTAL = TOTAL + VAL(L$)");
}

enum class Who { kRunner, kDirectoryOwner, kThirdUser };

uid_t IdOf(Who who) {
  switch (who) {
    case Who::kRunner: return geteuid();
    case Who::kDirectoryOwner: return kDirectoryOwner;
    case Who::kThirdUser: return kThirdUser;
  }
  return geteuid();
}

// The entry under an output's name: a link to the runner's file "victim"
// beside the share, a file that all may write, a link to the third user's
// file that all may write, beside the share or in it, or a hard link to
// the runner's victim.
enum class Planted {
  kLinkToVictim,
  kFile,
  kLinkToThirdUsersFileOutside,
  kLinkToThirdUsersFileInside,
  kHardLinkToVictim,
};

// The reasons of a refusal, after the output's path.
std::string LinkOfUser(uid_t user) {
  return " is a symbolic link of user " + std::to_string(user) +
         " in {dir}/share, a directory that others may write, so it is not followed; remove it, "
         "or run in a directory of your own";
}
std::string LinkToFileOfUser(uid_t user) {
  return " is a symbolic link to a file of user " + std::to_string(user) +
         ", in {dir}/share, a directory that others may write, so it is not followed; remove "
         "it, or run in a directory of your own";
}
std::string FileOfUser(uid_t user) {
  return " is a file of user " + std::to_string(user) +
         " in {dir}/share, a directory that others may write, so nothing is written into it; "
         "remove it, or run in a directory of your own";
}
const std::string kFileWithMoreNames =
    " is a file with more than one name (hard links) in {dir}/share, a directory that others may "
    "write, where another user may have linked it, so nothing is written into it; remove it, or "
    "run in a directory of your own";

struct SharedCase {
  const char* label;
  std::string output;  // the name of the entry
  Planted planted;
  Who maker;
  mode_t directoryMode;
  Who directoryOwner;
  std::string reason;  // the reason of the refusal after the path; empty when written
};

void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.label; }

class SharedDirectory : public ::testing::TestWithParam<SharedCase> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "running as another user through setpriv needs root";
    if (access(kSetpriv, X_OK) != 0) GTEST_SKIP() << kSetpriv << " (util-linux) is not installed";
    // The other users pass through the test's directory into the share.
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
    dir_.MakeDirectory(kShare);
    dir_.WriteFile("victim", kVictimText);
    ASSERT_EQ(chmod(dir_.PathOf("victim").c_str(), 0600), 0);
    dir_.WriteFile("share/PROG.BAS", ReadWholeFile(std::string(kExamples) + "/PROG.BAS"));
    ASSERT_FALSE(dir_.ReadFile("share/PROG.BAS").empty()) << "examples/PROG.BAS is missing";
    ChildResult probe = AsUser(kThirdUser, {"true"});
    if (probe.exitStatus != 0) {
      GTEST_SKIP() << "setpriv cannot run a command as user " << kThirdUser
                   << " here: " << probe.err;
    }
  }

  // Runs a command in the share as the user, its group alone.
  ChildResult AsUser(uid_t user, const std::vector<std::string>& command) {
    std::string id = std::to_string(user);
    std::vector<std::string> arguments = {"--reuid=" + id, "--regid=" + id, "--clear-groups"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return RunChildWithArguments(kSetpriv, arguments, dir_.PathOf(kShare), "");
  }

  // The share as the case has it: its mode and its owner; a share that
  // only its group may write is the third user's group's, so that the
  // third user may plant entries in it.
  void MakeShare(const SharedCase& c) {
    gid_t group = (c.directoryMode & S_IWOTH) == 0 ? kThirdUser : IdOf(c.directoryOwner);
    ASSERT_EQ(chown(dir_.PathOf(kShare).c_str(), IdOf(c.directoryOwner), group), 0);
    ASSERT_EQ(chmod(dir_.PathOf(kShare).c_str(), c.directoryMode), 0);
  }

  // The third user's file that all may write, at a path of the test's
  // directory.
  void MakeThirdUsersFile(const std::string& relative) {
    dir_.WriteFile(relative, kTheirText);
    ASSERT_EQ(chown(dir_.PathOf(relative).c_str(), kThirdUser, kThirdUser), 0);
    ASSERT_EQ(chmod(dir_.PathOf(relative).c_str(), 0666), 0);
  }

  // The file that the entry leads to, which a refusal leaves as it was.
  std::string Target(const SharedCase& c) const {
    switch (c.planted) {
      case Planted::kLinkToVictim:
      case Planted::kHardLinkToVictim: return "victim";
      case Planted::kFile: return "share/" + c.output;
      case Planted::kLinkToThirdUsersFileOutside: return "theirs";
      case Planted::kLinkToThirdUsersFileInside: return "share/theirs";
    }
    return "";
  }

  // Puts the entry in place as its maker would: with setpriv as another
  // user, or as the runner.
  void Plant(const SharedCase& c) {
    if (c.planted == Planted::kLinkToThirdUsersFileOutside) MakeThirdUsersFile("theirs");
    if (c.planted == Planted::kLinkToThirdUsersFileInside) MakeThirdUsersFile("share/theirs");
    std::vector<std::string> command;
    switch (c.planted) {
      case Planted::kLinkToVictim: command = {"ln", "-s", dir_.PathOf("victim"), c.output}; break;
      case Planted::kFile:
        command = {
            "sh",    "-c", "umask 0 && printf '%s' \"$1\" > \"$2\"", "sh", std::string(kTheirText),
            c.output};
        break;
      case Planted::kLinkToThirdUsersFileOutside:
        command = {"ln", "-s", dir_.PathOf("theirs"), c.output};
        break;
      case Planted::kLinkToThirdUsersFileInside: command = {"ln", "-s", "theirs", c.output}; break;
      case Planted::kHardLinkToVictim: command = {"ln", dir_.PathOf("victim"), c.output}; break;
    }
    if (c.maker == Who::kRunner) {
      ChildResult made = RunChildWithArguments("/usr/bin/env", command, dir_.PathOf(kShare), "");
      ASSERT_EQ(made.exitStatus, 0) << made.err;
      return;
    }
    ChildResult made = AsUser(IdOf(c.maker), command);
    ASSERT_EQ(made.exitStatus, 0) << made.err;
  }

  // The run in the share as root, the answer prog: the entry is written
  // through, or refused with its reason, the file it leads to untouched.
  void RunAndCheck(const SharedCase& c) {
    std::string target = Target(c);
    std::string before = dir_.ReadFile(target);

    ChildResult run = RunVornalix(dir_, "prog\r", kShare);

    bool isBatch = strcasecmp(c.output.c_str(), "STUB.BAT") == 0;
    if (c.reason.empty()) {
      EXPECT_TRUE(EndedWith(run, 0));
      EXPECT_TRUE(SameBytes(run.out, Accepted("prog") + NormalEnd(18, 21, kExampleUsable, "PROG"),
                            "standard output"));
      std::string written = dir_.ReadFile(target);
      if (isBatch) {
        EXPECT_TRUE(SameBytes(written, StubBat("PROG", kExampleUsable), target));
      } else {
        EXPECT_TRUE(SameBytes(MaskReportClock(written, "PROG.BAS", run), ExampleReport(), target));
      }
      return;
    }
    std::string output = isBatch ? "STUB.BAT" : "VORNALIX.RPT";
    EXPECT_TRUE(
        EndedWith(run, 1, Reason("75: " + output + ": {dir}/share/" + c.output + c.reason, dir_)));
    EXPECT_EQ(dir_.ReadFile(target), before) << target << " was written";
    if (isBatch) {
      // The report is the runner's own, and written whole; STUB.BAT is
      // refused as a refused open is numbered.
      EXPECT_TRUE(SameBytes(
          run.out, Accepted("prog") + Spinner(18) + Summary(21, kExampleUsable) + Untrapped(75),
          "standard output"));
      EXPECT_TRUE(SameBytes(MaskReportClock(dir_.ReadFile("share/VORNALIX.RPT"), "PROG.BAS", run),
                            ExampleReport(), "VORNALIX.RPT"));
    } else {
      EXPECT_TRUE(SameBytes(run.out, Accepted("prog") + Line(kReportError), "standard output"));
      EXPECT_FALSE(dir_.Exists("share/STUB.BAT"));
    }
  }

  TempDir dir_;
};

TEST_P(SharedDirectory, WritesNothingOfAnotherUsersAndThroughNoEntryOfAnotherUser) {
  const SharedCase& c = GetParam();
  MakeShare(c);
  Plant(c);
  RunAndCheck(c);
}

constexpr mode_t kSticky = 01777;
constexpr mode_t kAllWrite = 0777;
constexpr Who kR = Who::kRunner;
constexpr Who kA = Who::kDirectoryOwner;
constexpr Who kB = Who::kThirdUser;

INSTANTIATE_TEST_SUITE_P(
    E2e, SharedDirectory,
    ::testing::Values(
        // Sticky, all may write (/tmp).
        SharedCase{"OtherUsersLinkAsBatch", "STUB.BAT", Planted::kLinkToVictim, kB, kSticky, kR,
                   LinkOfUser(kThirdUser)},
        SharedCase{"OtherUsersLinkAsReport", "VORNALIX.RPT", Planted::kLinkToVictim, kB, kSticky,
                   kR, LinkOfUser(kThirdUser)},
        SharedCase{"OtherUsersFileAsReport", "VORNALIX.RPT", Planted::kFile, kB, kSticky, kR,
                   FileOfUser(kThirdUser)},
        SharedCase{"OtherUsersFileAsBatch", "STUB.BAT", Planted::kFile, kB, kSticky, kR,
                   FileOfUser(kThirdUser)},
        // A lower-case spelling is the output all the same.
        SharedCase{"OtherUsersLinkInLowerCase", "stub.bat", Planted::kLinkToVictim, kB, kSticky, kR,
                   LinkOfUser(kThirdUser)},
        SharedCase{"RunnersOwnLinkIsFollowed", "STUB.BAT", Planted::kLinkToVictim, kR, kSticky, kR,
                   ""},
        SharedCase{"RunnersOwnFileIsReplaced", "VORNALIX.RPT", Planted::kFile, kR, kSticky, kR, ""},
        // The directory's owner may replace any entry of it anyway; what
        // its link leads to is checked all the same.
        SharedCase{"DirectoryOwnersLinkIsFollowed", "STUB.BAT", Planted::kLinkToVictim, kA, kSticky,
                   kA, ""},
        SharedCase{"DirectoryOwnersFileIsReplaced", "VORNALIX.RPT", Planted::kFile, kA, kSticky, kA,
                   ""},
        SharedCase{"DirectoryOwnersLinkToAThirdUsersFileOutside", "VORNALIX.RPT",
                   Planted::kLinkToThirdUsersFileOutside, kA, kSticky, kA,
                   LinkToFileOfUser(kThirdUser)},
        SharedCase{"DirectoryOwnersLinkToAThirdUsersFileInside", "STUB.BAT",
                   Planted::kLinkToThirdUsersFileInside, kA, kSticky, kA,
                   LinkToFileOfUser(kThirdUser)},
        // All may write, without the sticky bit: anyone may replace any
        // entry, so only the runner's own file is written.
        SharedCase{"WithoutTheStickyBitAnotherUsersLinkIsRefused", "STUB.BAT",
                   Planted::kLinkToVictim, kB, kAllWrite, kR, LinkOfUser(kThirdUser)},
        SharedCase{"WithoutTheStickyBitAnotherUsersFileIsRefused", "VORNALIX.RPT", Planted::kFile,
                   kB, kAllWrite, kR, FileOfUser(kThirdUser)},
        SharedCase{"WithoutTheStickyBitTheDirectoryOwnersFileIsRefused", "VORNALIX.RPT",
                   Planted::kFile, kA, kAllWrite, kA, FileOfUser(kDirectoryOwner)},
        SharedCase{"WithoutTheStickyBitTheRunnersLinkIsFollowed", "STUB.BAT",
                   Planted::kLinkToVictim, kR, kAllWrite, kR, ""},
        SharedCase{"WithoutTheStickyBitTheRunnersFileIsReplaced", "VORNALIX.RPT", Planted::kFile,
                   kR, kAllWrite, kA, ""},
        // Only the group may write, the third user's.
        SharedCase{"GroupWritableStickyAnotherUsersLinkIsRefused", "STUB.BAT",
                   Planted::kLinkToVictim, kB, 01775, kA, LinkOfUser(kThirdUser)},
        SharedCase{"GroupWritableStickyAnotherUsersFileIsRefused", "VORNALIX.RPT", Planted::kFile,
                   kB, 01770, kA, FileOfUser(kThirdUser)},
        SharedCase{"GroupWritableStickyTheRunnersLinkIsFollowed", "STUB.BAT",
                   Planted::kLinkToVictim, kR, 01775, kA, ""},
        SharedCase{"GroupWritableStickyTheRunnersFileIsReplaced", "VORNALIX.RPT", Planted::kFile,
                   kR, 01770, kA, ""},
        SharedCase{"GroupWritableAnotherUsersLinkIsRefused", "VORNALIX.RPT", Planted::kLinkToVictim,
                   kB, 0775, kA, LinkOfUser(kThirdUser)},
        SharedCase{"GroupWritableAnotherUsersFileIsRefused", "STUB.BAT", Planted::kFile, kB, 0770,
                   kA, FileOfUser(kThirdUser)},
        SharedCase{"GroupWritableTheRunnersLinkIsFollowed", "VORNALIX.RPT", Planted::kLinkToVictim,
                   kR, 0775, kA, ""},
        SharedCase{"GroupWritableTheRunnersFileIsReplaced", "STUB.BAT", Planted::kFile, kR, 0770,
                   kA, ""}),
    [](const auto& info) { return std::string(info.param.label); });

constexpr const char* kProtectedHardlinks = "/proc/sys/fs/protected_hardlinks";

// fs.protected_hardlinks off while the object lives, so that a user may
// link another user's file; back as it was when it goes, however the test
// ends. Error() says why it could not be turned off.
class HardLinksUnprotected {
 public:
  HardLinksUnprotected() {
    std::string before = ReadWholeFile(kProtectedHardlinks);
    if (before.empty()) {
      error_ = std::string(kProtectedHardlinks) + " cannot be read";
      return;
    }
    before_ = before;
    if (!Write("0\n")) {
      error_ = std::string(kProtectedHardlinks) + " cannot be written (" + std::strerror(errno) +
               "): /proc/sys is read-only here";
      return;
    }
    changed_ = true;
  }
  ~HardLinksUnprotected() {
    if (changed_) Write(before_);
  }
  HardLinksUnprotected(const HardLinksUnprotected&) = delete;
  HardLinksUnprotected& operator=(const HardLinksUnprotected&) = delete;
  const std::string& Error() const { return error_; }

 private:
  static bool Write(const std::string& value) {
    int fd = open(kProtectedHardlinks, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool written = write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
    int error = errno;
    close(fd);
    errno = error;
    return written;
  }

  std::string before_;
  std::string error_;
  bool changed_ = false;
};

// The third user links the runner's own file, only root's to read and
// write, under an output's name: the entry is the runner's as its file is,
// and only its second name tells it. The system's protection of hard links
// is off for the link alone; these tests hold a lock on it, so that no
// other test runs while it is off.
class SharedDirectoryHardLink : public SharedDirectory {};

TEST_P(SharedDirectoryHardLink, IsNotWrittenThrough) {
  const SharedCase& c = GetParam();
  MakeShare(c);
  std::string protection = ReadWholeFile(kProtectedHardlinks);
  {
    HardLinksUnprotected unprotected;
    if (!unprotected.Error().empty()) GTEST_SKIP() << unprotected.Error();
    Plant(c);
  }
  ASSERT_EQ(ReadWholeFile(kProtectedHardlinks), protection)
      << "fs.protected_hardlinks was not put back";
  RunAndCheck(c);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, SharedDirectoryHardLink,
    ::testing::Values(SharedCase{"StickyAsBatch", "STUB.BAT", Planted::kHardLinkToVictim, kB,
                                 kSticky, kR, kFileWithMoreNames},
                      SharedCase{"StickyAsReport", "VORNALIX.RPT", Planted::kHardLinkToVictim, kB,
                                 kSticky, kA, kFileWithMoreNames},
                      SharedCase{"AllWriteAsReport", "VORNALIX.RPT", Planted::kHardLinkToVictim, kB,
                                 kAllWrite, kR, kFileWithMoreNames},
                      SharedCase{"GroupWritableAsBatch", "STUB.BAT", Planted::kHardLinkToVictim, kB,
                                 0775, kA, kFileWithMoreNames}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vornalix::e2e
