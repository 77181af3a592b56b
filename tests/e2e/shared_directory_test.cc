// Runs in a directory that every user may write, with the sticky bit, as
// /tmp is, where another user has put a link or a file under the name of an
// output: the run writes nothing through them. The other user is made with
// setpriv; the tests are skipped where that cannot be done.

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

constexpr const char* kSetpriv = "/usr/bin/setpriv";
// A user and a group that need no account.
constexpr uid_t kOtherUser = 12345;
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

// Who made the entry under an output's name.
enum class Maker { kOtherUser, kRunner };
// The entry: a link to the runner's file "victim" beside the directory, or
// a file that everyone may write.
enum class Planted { kLinkToVictim, kFile };

struct SharedCase {
  const char* label;
  std::string output;  // the name of the entry
  Planted planted;
  Maker maker;
  mode_t directoryMode;
  bool directoryOfOtherUser;  // else the runner's
  bool refused;
};

void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.label; }

class SharedDirectory : public ::testing::TestWithParam<SharedCase> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "running as another user through setpriv needs root";
    if (access(kSetpriv, X_OK) != 0) GTEST_SKIP() << kSetpriv << " (util-linux) is not installed";
    // The other user passes through the test's directory into the share.
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
    dir_.MakeDirectory(kShare);
    dir_.WriteFile("victim", kVictimText);
    dir_.WriteFile("share/PROG.BAS", ReadWholeFile(std::string(kExamples) + "/PROG.BAS"));
    ASSERT_FALSE(dir_.ReadFile("share/PROG.BAS").empty()) << "examples/PROG.BAS is missing";
    ChildResult probe = AsOtherUser({"true"});
    if (probe.exitStatus != 0) {
      GTEST_SKIP() << "setpriv cannot run a command as user " << kOtherUser
                   << " here: " << probe.err;
    }
  }

  // Runs a command in the share as the other user, its group alone.
  ChildResult AsOtherUser(const std::vector<std::string>& command) {
    std::string id = std::to_string(kOtherUser);
    std::vector<std::string> arguments = {"--reuid=" + id, "--regid=" + id, "--clear-groups"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return RunChildWithArguments(kSetpriv, arguments, dir_.PathOf(kShare), "");
  }

  // Puts the entry in place as its maker would: with setpriv as the other
  // user, or as the runner.
  void Plant(const SharedCase& c) {
    std::vector<std::string> command =
        c.planted == Planted::kLinkToVictim
            ? std::vector<std::string>{"ln", "-s", dir_.PathOf("victim"), c.output}
            : std::vector<std::string>{"sh",
                                       "-c",
                                       "umask 0 && printf '%s' \"$1\" > \"$2\"",
                                       "sh",
                                       std::string(kTheirText),
                                       c.output};
    if (c.maker == Maker::kOtherUser) {
      ChildResult made = AsOtherUser(command);
      ASSERT_EQ(made.exitStatus, 0) << made.err;
    } else if (c.planted == Planted::kLinkToVictim) {
      ASSERT_EQ(symlink(dir_.PathOf("victim").c_str(), dir_.PathOf("share/" + c.output).c_str()),
                0);
    } else {
      dir_.WriteFile("share/" + c.output, kTheirText);
    }
  }

  TempDir dir_;
};

// The reproduction: the run in the share as root, the answer prog.
TEST_P(SharedDirectory, WritesThroughNoEntryOfAnotherUser) {
  const SharedCase& c = GetParam();
  ASSERT_EQ(chmod(dir_.PathOf(kShare).c_str(), c.directoryMode), 0);
  if (c.directoryOfOtherUser) {
    ASSERT_EQ(chown(dir_.PathOf(kShare).c_str(), kOtherUser, kOtherUser), 0);
  }
  Plant(c);
  std::string planted = "share/" + c.output;
  std::string target = c.planted == Planted::kLinkToVictim ? "victim" : planted;
  std::string before = dir_.ReadFile(target);

  ChildResult run = RunVornalix(dir_, "prog\r", kShare);

  bool isBatch = strcasecmp(c.output.c_str(), "STUB.BAT") == 0;
  if (!c.refused) {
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
  // The reason says whose entry it is, and why it is not written.
  std::string output = isBatch ? "STUB.BAT" : "VORNALIX.RPT";
  EXPECT_TRUE(EndedWith(
      run, 1,
      Reason("75: " + output + ": {dir}/share/" + c.output + " is a " +
                 (c.planted == Planted::kLinkToVictim ? "symbolic link" : "file") + " of user " +
                 std::to_string(kOtherUser) +
                 " in {dir}/share, a directory that all may write, with the sticky bit: an output "
                 "is written there only through a link, or into a file, of your own or of the "
                 "directory's owner; remove it, or run in a directory of your own",
             dir_)));
  EXPECT_EQ(dir_.ReadFile(target), before) << target << " was written";
  if (isBatch) {
    // The report is the runner's own, and written whole; STUB.BAT is refused
    // as a refused open is numbered.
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

constexpr mode_t kSticky = 01777;

INSTANTIATE_TEST_SUITE_P(
    E2e, SharedDirectory,
    ::testing::Values(SharedCase{"OtherUsersLinkAsBatch", "STUB.BAT", Planted::kLinkToVictim,
                                 Maker::kOtherUser, kSticky, false, true},
                      SharedCase{"OtherUsersLinkAsReport", "VORNALIX.RPT", Planted::kLinkToVictim,
                                 Maker::kOtherUser, kSticky, false, true},
                      SharedCase{"OtherUsersFileAsReport", "VORNALIX.RPT", Planted::kFile,
                                 Maker::kOtherUser, kSticky, false, true},
                      SharedCase{"OtherUsersFileAsBatch", "STUB.BAT", Planted::kFile,
                                 Maker::kOtherUser, kSticky, false, true},
                      // A lower-case spelling is the output all the same.
                      SharedCase{"OtherUsersLinkInLowerCase", "stub.bat", Planted::kLinkToVictim,
                                 Maker::kOtherUser, kSticky, false, true},
                      SharedCase{"RunnersOwnLinkIsFollowed", "STUB.BAT", Planted::kLinkToVictim,
                                 Maker::kRunner, kSticky, false, false},
                      SharedCase{"RunnersOwnFileIsReplaced", "VORNALIX.RPT", Planted::kFile,
                                 Maker::kRunner, kSticky, false, false},
                      // The directory's owner may replace any entry of it anyway.
                      SharedCase{"DirectoryOwnersLinkIsFollowed", "STUB.BAT",
                                 Planted::kLinkToVictim, Maker::kOtherUser, kSticky, true, false},
                      SharedCase{"DirectoryOwnersFileIsReplaced", "VORNALIX.RPT", Planted::kFile,
                                 Maker::kOtherUser, kSticky, true, false},
                      SharedCase{"WithoutTheStickyBitTheLinkIsFollowed", "STUB.BAT",
                                 Planted::kLinkToVictim, Maker::kOtherUser, 0777, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vornalix::e2e
