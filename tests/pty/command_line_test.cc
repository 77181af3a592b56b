// Arguments on a terminal: --help, -h and --version leave the terminal as
// it is; the notice for any other argument stands below the final screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty/pty_session.h"
#include "support/temp_dir.h"

namespace vornalix {
namespace {

constexpr int kExitNormal = 0;

TEST(PtyCommandLine, AnswersAsPlainLinesWithoutClearingTheScreen) {
  struct Case {
    std::vector<std::string> arguments;
    std::string firstLine;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: vornalix [--help | --version]"},
      {{"-h"}, "Usage: vornalix [--help | --version]"},
      {{"--version"}, "vornalix " VORNALIX_VERSION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    TempDir dir;
    PtyOptions options;
    options.arguments = c.arguments;
    PtySession session(VORNALIX_BINARY, dir.Path(), options);
    PtyEnd end = session.WaitForEnd();
    ASSERT_FALSE(end.timedOut);
    EXPECT_EQ(end.exitStatus, kExitNormal);
    EXPECT_EQ(session.Output().find('\x1b'), std::string::npos)
        << "an escape sequence: the screen was drawn";
    EXPECT_EQ(session.Screen().RowText(1), c.firstLine);
    EXPECT_TRUE(SameMode(session.ModeBefore(), session.ModeNow()));
    EXPECT_TRUE(dir.Entries().empty());
  }
}

TEST(PtyCommandLine, TheNoticeForAnIgnoredArgumentStandsBelowTheFinalScreen) {
  TempDir dir;
  PtyOptions options;
  options.arguments = {"prog.bas"};
  PtySession session(VORNALIX_BINARY, dir.Path(), options);
  ASSERT_TRUE(session.WaitForRow(4, "Enter  INPUT <.BAS> path\\filename:"))
      << ScreenDump(session.Screen());
  session.Type("\r");
  PtyEnd end = session.WaitForEnd();
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, kExitNormal);
  // The banner on rows 1 to 3, the prompt, the rule line, then the notice.
  EXPECT_EQ(session.Screen().RowText(2),
            "\u2500\u2500 VORNALIX parses .BAS for stub file conflicts \u2500\u2500");
  EXPECT_EQ(session.Screen().RowText(6),
            "vornalix takes no arguments; it asks for the source name (see --help)")
      << ScreenDump(session.Screen());
  EXPECT_EQ(session.Screen().RowText(7), "");
  EXPECT_TRUE(SameMode(session.ModeBefore(), session.ModeNow()));
}

}  // namespace
}  // namespace vornalix
