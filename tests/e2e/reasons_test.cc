// The reason line on standard error after a failure message, for failures
// a new user meets first, on the real file system: a long Linux name and
// the short link that then opens it, a file without the extension that
// completion adds, permission refused to another user, and an answer's
// input that ends before its carriage return. The screen is the run's as
// ever; the line says what Linux reported and what to do.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr const char* kLn = "/bin/ln";
constexpr uid_t kOtherUser = 12345;
constexpr Usable kInputUsed{false, false, true, true};

TEST(E2eReasons, ALongLinuxNameGetsAShortLinkThatThenOpensIt) {
  TempDir dir;
  dir.WriteFile("Zannick__CHESS.BAS", "input a$\r\n");

  ChildResult run = RunVornalix(dir, "Zannick__CHESS.BAS\r");

  EXPECT_TRUE(EndedWith(
      run, 1,
      Reason("64: ZANNICK__CHESS.BAS is not a valid DOS name: it has more than 8 characters "
             "before its dot, so DOS cuts it to ZANNICK_._CHESS.BAS, which has two dots; the file "
             "Zannick__CHESS.BAS in {dir} has no DOS 8.3 name: give it one with ln -s "
             "'Zannick__CHESS.BAS' CHESS.BAS, then type CHESS.BAS",
             dir)));
  EXPECT_TRUE(SameBytes(
      run.out, Accepted("Zannick__CHESS.BAS") + Line("ZANNICK__CHESS.BAS" + std::string(kNotFound)),
      "standard output"));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Zannick__CHESS.BAS"});

  // The remedy as the line gives it, and the name it says to type.
  ChildResult link =
      RunChildWithArguments(kLn, {"-s", "Zannick__CHESS.BAS", "CHESS.BAS"}, dir.Path(), "");
  ASSERT_EQ(link.exitStatus, 0) << link.err;
  ChildResult again = RunVornalix(dir, "CHESS.BAS\r");
  EXPECT_TRUE(EndedWith(again, 0, StringInputNote(1)));
  EXPECT_TRUE(SameBytes(again.out, Accepted("CHESS.BAS") + NormalEnd(1, 1, kInputUsed, "CHESS"),
                        "standard output"));
}

TEST(E2eReasons, AFileWithoutTheExtensionIsNamedWithTheWayToOpenIt) {
  TempDir dir;
  dir.WriteFile("prog", "input a$\r\n");

  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("53: PROG.BAS: there is no file {dir}/PROG.BAS, under any case of "
                               "its letters or as a DOS 8.3 name; there is a file prog without an "
                               "extension: type PROG. (with the final dot) to open it",
                               dir)));
  ChildResult again = RunVornalix(dir, "PROG.\r");
  EXPECT_TRUE(EndedWith(again, 0, StringInputNote(1)));
  EXPECT_TRUE(SameBytes(again.out, Accepted("PROG.") + NormalEnd(1, 1, kInputUsed, "PROG"),
                        "standard output"));
}

struct AnotherUserCase {
  const char* label;
  mode_t sourceMode;
  std::string out;  // standard output behind the answer
  std::string reason;
};

void PrintTo(const AnotherUserCase& c, std::ostream* os) { *os << c.label; }

// A run as another user, made with setpriv, in the test's directory of
// root's: what it may not do is named with the owner and the mode, and no
// file is made.
class E2eAnotherUser : public ::testing::TestWithParam<AnotherUserCase> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "running as another user through setpriv needs root";
    if (access(kSetpriv, X_OK) != 0) GTEST_SKIP() << kSetpriv << " (util-linux) is not installed";
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
  }
  ChildResult RunAsOtherUser(const std::string& typed) {
    std::string id = std::to_string(kOtherUser);
    return RunChildWithArguments(
        kSetpriv, {"--reuid=" + id, "--regid=" + id, "--clear-groups", std::string(kBinary)},
        dir_.Path(), typed);
  }
  TempDir dir_;
};

TEST_P(E2eAnotherUser, WhatItMayNotDoIsNamedWithTheOwner) {
  dir_.WriteFile("PROG.BAS", "input a$\r\n");
  ASSERT_EQ(chmod(dir_.PathOf("PROG.BAS").c_str(), GetParam().sourceMode), 0);

  ChildResult run = RunAsOtherUser("prog\r");

  EXPECT_TRUE(EndedWith(run, 1, Reason(GetParam().reason, dir_)));
  EXPECT_TRUE(SameBytes(run.out, Accepted("prog") + GetParam().out, "standard output"));
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"PROG.BAS"});
}

INSTANTIATE_TEST_SUITE_P(
    E2e, E2eAnotherUser,
    ::testing::Values(
        AnotherUserCase{"ADirectoryItMayNotWriteIn", 0644, Line(kReportError),
                        "75: VORNALIX.RPT: cannot create {dir}/VORNALIX.RPT (Permission denied); "
                        "the directory {dir} belongs to root (rwxr-xr-x), and user 12345 may not "
                        "write in it: run vornalix in a directory you may write to"},
        AnotherUserCase{"ASourceItMayNotRead", 0600, Line("PROG.BAS" + std::string(kNotFound)),
                        "75: PROG.BAS: Linux refused to open for reading {dir}/PROG.BAS "
                        "(Permission denied); it belongs to root (rw-------), and user 12345 may "
                        "not read it"}),
    [](const auto& info) { return std::string(info.param.label); });

struct EndedInputCase {
  const char* label;
  std::string inputPath;  // standard input, relative to the directory
  std::string content;    // written there first, when it is a file of the test's
  std::string reason;
};

void PrintTo(const EndedInputCase& c, std::ostream* os) { *os << c.label; }

class E2eEndedInput : public ::testing::TestWithParam<EndedInputCase> {};

// Standard input that ends before the answer's carriage return: the
// reason says what the input was and how an answer ends.
TEST_P(E2eEndedInput, SaysWhatTheInputWasAndHowAnAnswerEnds) {
  TempDir dir;
  if (!GetParam().content.empty()) dir.WriteFile(GetParam().inputPath, GetParam().content);

  ChildResult run = RunChildWithStreams(std::string(kBinary), {}, dir.Path(),
                                        ChildStreams{GetParam().inputPath, "", false});

  EXPECT_TRUE(EndedWith(run, 1, Reason(GetParam().reason, dir)));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, E2eEndedInput,
    ::testing::Values(
        EndedInputCase{"FileWithALinuxLineEnd", "answer.txt", "prog\n",
                       "62: standard input, the file {dir}/answer.txt, ended after 'prog' before "
                       "a carriage return ended the answer; the file ends its lines with line "
                       "feeds alone: end the answer with a carriage return (unix2dos converts the "
                       "file), or give the name on the command line: vornalix prog"},
        EndedInputCase{"NullDevice", "/dev/null", "",
                       "62: standard input, /dev/null, ended before an answer came; give the name "
                       "on the command line, as in vornalix prog, or pipe the answer in, as in "
                       "printf 'prog\\r' | vornalix"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vornalix::e2e
