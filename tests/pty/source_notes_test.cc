// On a terminal, the word about a source with Linux line ends stands below
// the final screen, written once the terminal is back in its own mode, and
// broken at blanks to the terminal's width.

#include <gtest/gtest.h>

#include <string>

#include "pty/pty_session.h"
#include "support/temp_dir.h"

namespace vornalix {
namespace {

TEST(PtySourceNotes, TheLineFeedWordStandsBelowTheFinalScreenBrokenAtBlanks) {
  TempDir dir;
  dir.WriteFile("GUESS.BAS", "10 PRINT \"hi\"\n20 END\n");
  PtySession session(VORNALIX_BINARY, dir.Path(), PtyOptions{});
  ASSERT_TRUE(session.WaitForRow(4, "Enter  INPUT <.BAS> path\\filename:"))
      << ScreenDump(session.Screen());
  session.Type("guess\r");
  PtyEnd end = session.WaitForEnd();
  ASSERT_FALSE(end.timedOut);
  // No success over a source that is not DOS text.
  EXPECT_EQ(end.exitStatus, 3);
  // The closing note's last rule line is on row 20 (every stub usable), and
  // the cursor stood at the start of row 21, where the word begins; it is
  // broken at the last blank that lets a row hold 80 columns.
  std::string rule;
  for (int i = 0; i < 50; ++i) rule += "\u2500";
  const EmulatedTerminal& screen = session.Screen();
  EXPECT_EQ(screen.RowText(20), rule) << ScreenDump(screen);
  EXPECT_EQ(screen.RowText(21),
            "vornalix: GUESS.BAS has 2 line feeds without a carriage return; it was read as")
      << ScreenDump(screen);
  EXPECT_EQ(screen.RowText(22),
            "DOS text, so those lines ran together. Convert it first: unix2dos GUESS.BAS")
      << ScreenDump(screen);
  EXPECT_EQ(screen.RowText(23),
            "changes the file in place (unix2dos is in the Debian package dos2unix).")
      << ScreenDump(screen);
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_TRUE(SameMode(session.ModeBefore(), session.ModeNow()));
}

// On a narrower terminal the rows are narrower: the width is the one
// standard error's terminal has.
TEST(PtySourceNotes, TheWordIsBrokenToTheTerminalsWidth) {
  TempDir dir;
  dir.WriteFile("GUESS.BAS", "10 PRINT \"hi\"\n20 END\n");
  PtyOptions options;
  options.columns = 40;
  options.rows = 40;
  options.arguments = {"guess"};
  PtySession session(VORNALIX_BINARY, dir.Path(), options);
  PtyEnd end = session.WaitForEnd();
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 3);
  const EmulatedTerminal& screen = session.Screen();
  int row = 1;
  while (row <= 40 && screen.RowText(row).rfind("vornalix: GUESS.BAS", 0) != 0) ++row;
  ASSERT_LE(row, 34) << ScreenDump(screen);
  const char* expected[] = {"vornalix: GUESS.BAS has 2 line feeds",
                            "without a carriage return; it was read",
                            "as DOS text, so those lines ran",
                            "together. Convert it first: unix2dos",
                            "GUESS.BAS changes the file in place",
                            "(unix2dos is in the Debian package",
                            "dos2unix)."};
  for (const char* text : expected) EXPECT_EQ(screen.RowText(row++), text) << ScreenDump(screen);
}

}  // namespace
}  // namespace vornalix
