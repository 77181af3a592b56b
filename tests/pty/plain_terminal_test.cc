// A terminal whose type cannot show the screen (TERM unset, empty or dumb),
// or any terminal with --plain: no cursor move, colour or mode sequence
// reaches it, so that what stood there (a build log) stays. It shows the lines a
// redirected run writes, in UTF-8, with the answer as it is typed, and Enter
// still ends the answer.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pty/pty_session.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace vornalix {
namespace {

constexpr int kExitNormal = 0;
// Tall enough that nothing scrolls away.
constexpr int kTallRows = 60;
const std::string kPromptShown = "Enter  INPUT <.BAS> path\\filename:";  // trailing blanks cut
const std::string kSource = "CLS\r\nX = 1\r\nINPUT A$\r\n";

struct PlainCase {
  const char* label;
  const char* term;  // null: unset
  std::vector<std::string> arguments = {};
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.label; }

// The lines of a run over pipes, as the terminal shows them.
std::vector<std::string> LinesOverPipes(const std::string& typed) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", kSource);
  std::string out = RunChild(VORNALIX_BINARY, dir.Path(), typed).out;
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < out.size();) {
    std::size_t end = out.find("\r\n", start);
    if (end == std::string::npos) end = out.size();
    std::string line = ShownAs(out.substr(start, end - start));
    lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    start = end + 2;
  }
  return lines;
}

class PlainTerminal : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainTerminal, ShowsTheRedirectedLinesAndTheAnswerAsItIsTyped) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", kSource);
  PtyOptions options;
  options.term = GetParam().term;
  options.arguments = GetParam().arguments;
  options.rows = kTallRows;
  PtySession session(VORNALIX_BINARY, dir.Path(), options);
  ASSERT_TRUE(session.WaitForRow(4, kPromptShown)) << ScreenDump(session.Screen());
  session.Type("prx");
  ASSERT_TRUE(session.WaitForRow(4, kPromptShown + "   prx")) << ScreenDump(session.Screen());
  session.Type("\x7fog\r");
  PtyEnd end = session.WaitForEnd();

  ASSERT_FALSE(end.timedOut) << ScreenDump(session.Screen());
  EXPECT_EQ(end.exitStatus, kExitNormal);
  EXPECT_EQ(session.Output().find('\x1b'), std::string::npos)
      << "an escape sequence reached the terminal";
  std::vector<std::string> lines = LinesOverPipes("prog\r");
  ASSERT_GE(lines.size(), 20u);
  for (std::size_t row = 1; row <= lines.size(); ++row) {
    EXPECT_EQ(session.Screen().RowText(static_cast<int>(row)), lines[row - 1]) << "row " << row;
  }
  // Below them, the note on standard error, broken at blanks to the width.
  const std::vector<std::string> note = {
      "vornalix: note: NOFLTIN was ruled out only by line 3 of the source (as in",
      "VORNALIX.RPT), where INPUT reads only strings; it may still be usable"};
  for (std::size_t i = 0; i < note.size(); ++i) {
    int row = static_cast<int>(lines.size() + 1 + i);
    EXPECT_EQ(session.Screen().RowText(row), note[i]) << "row " << row;
  }
  EXPECT_EQ(session.Screen().CursorRow(), static_cast<int>(lines.size() + note.size()) + 1);
  EXPECT_TRUE(SameMode(session.ModeBefore(), session.ModeNow()));
  EXPECT_TRUE(dir.Exists("STUB.BAT"));
}

INSTANTIATE_TEST_SUITE_P(Pty, PlainTerminal,
                         ::testing::Values(PlainCase{"Dumb", "dumb"}, PlainCase{"Empty", ""},
                                           PlainCase{"Unset", nullptr},
                                           PlainCase{
                                               "PlainOnAScreenTerminal", "xterm", {"--plain"}}),
                         [](const auto& info) { return std::string(info.param.label); });

// A failure message ends the plain lines, and its reason follows on
// standard error, broken at blanks to the terminal's width.
TEST(PlainTerminalFailure, TheReasonFollowsThePlainLines) {
  TempDir dir;
  PtyOptions options;
  options.term = "dumb";
  options.arguments = {"prog"};
  PtySession session(VORNALIX_BINARY, dir.Path(), options);
  PtyEnd end = session.WaitForEnd();

  ASSERT_FALSE(end.timedOut) << ScreenDump(session.Screen());
  EXPECT_EQ(end.exitStatus, 1);
  EXPECT_EQ(session.Output().find('\x1b'), std::string::npos);
  const EmulatedTerminal& screen = session.Screen();
  EXPECT_EQ(screen.RowText(4), kPromptShown + "   prog");
  EXPECT_EQ(screen.RowText(6), "PROG.BAS not found or error OPENing it.  Halting.");
  std::string first =
      "vornalix: error 53: PROG.BAS: there is no file " + dir.Path() + "/PROG.BAS, under any";
  ASSERT_EQ(first.size(), 80u) << "the directory's name is not of the length the test takes";
  EXPECT_EQ(screen.RowText(7), first) << ScreenDump(screen);
  EXPECT_EQ(screen.RowText(8),
            "case of its letters or as a DOS 8.3 name; check the name and the directory")
      << ScreenDump(screen);
  EXPECT_EQ(screen.CursorRow(), 9);
}

}  // namespace
}  // namespace vornalix
