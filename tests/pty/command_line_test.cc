// Arguments on a terminal: --help, -h and --version and a usage error
// leave the terminal as it is; a name on the command line gives the screen
// of the same answer typed at the prompt.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty/pty_session.h"
#include "support/temp_dir.h"

namespace vornalix {
namespace {

constexpr int kExitNormal = 0;
constexpr int kExitUsageError = 2;

TEST(PtyCommandLine, AnswersAsPlainLinesWithoutClearingTheScreen) {
  struct Case {
    std::vector<std::string> arguments;
    std::string firstLine;
    int status;
  };
  // The usage error is broken at a blank to the terminal's width.
  const Case cases[] = {
      {{"--help"}, "Usage: vornalix [--plain] [--] [NAME]", kExitNormal},
      {{"-h"}, "Usage: vornalix [--plain] [--] [NAME]", kExitNormal},
      {{"--version"}, "vornalix " VORNALIX_VERSION, kExitNormal},
      {{"-x"},
       "vornalix: unknown option '-x'; usage: vornalix [--plain] [--] [NAME], vornalix",
       kExitUsageError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    TempDir dir;
    PtyOptions options;
    options.arguments = c.arguments;
    // Tall enough for the whole usage text.
    options.rows = 80;
    PtySession session(VORNALIX_BINARY, dir.Path(), options);
    PtyEnd end = session.WaitForEnd();
    ASSERT_FALSE(end.timedOut);
    EXPECT_EQ(end.exitStatus, c.status);
    EXPECT_EQ(session.Output().find('\x1b'), std::string::npos)
        << "an escape sequence: the screen was drawn";
    EXPECT_EQ(session.Screen().RowText(1), c.firstLine);
    EXPECT_TRUE(SameMode(session.ModeBefore(), session.ModeNow()));
    EXPECT_TRUE(dir.Entries().empty());
  }
}

// Without a key typed, the screen shows the name typed behind the prompt,
// the spinner beside it and the summary, as when the answer is typed.
TEST(PtyCommandLine, ANameGivesTheScreenOfTheSameAnswerTyped) {
  const std::string source = "CLS\r\nX = 1\r\nINPUT A$\r\n";
  TempDir typedDir;
  TempDir givenDir;
  typedDir.WriteFile("PROG.BAS", source);
  givenDir.WriteFile("PROG.BAS", source);

  PtySession typed(VORNALIX_BINARY, typedDir.Path());
  ASSERT_TRUE(typed.WaitForRow(4, "Enter  INPUT <.BAS> path\\filename:"))
      << ScreenDump(typed.Screen());
  typed.Type("prog\r");
  PtyEnd typedEnd = typed.WaitForEnd();
  PtyOptions options;
  options.arguments = {"prog"};
  PtySession given(VORNALIX_BINARY, givenDir.Path(), options);
  PtyEnd givenEnd = given.WaitForEnd();

  ASSERT_FALSE(typedEnd.timedOut);
  ASSERT_FALSE(givenEnd.timedOut) << ScreenDump(given.Screen());
  EXPECT_EQ(typedEnd.exitStatus, kExitNormal);
  EXPECT_EQ(givenEnd.exitStatus, kExitNormal);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(given.Screen().RowText(row), typed.Screen().RowText(row)) << "row " << row;
  }
  EXPECT_EQ(given.Screen().RowText(4), "Enter  INPUT <.BAS> path\\filename: \\ prog");
  EXPECT_EQ(given.Screen().CursorRow(), typed.Screen().CursorRow());
  EXPECT_TRUE(SameMode(given.ModeBefore(), given.ModeNow()));
  EXPECT_EQ(givenDir.ReadFile("STUB.BAT"), typedDir.ReadFile("STUB.BAT"));
}

}  // namespace
}  // namespace vornalix
