// On a terminal, the word about a source with Linux line ends stands below
// the final screen, written once the terminal is back in its own mode.

#include <gtest/gtest.h>

#include <string>

#include "pty/pty_session.h"
#include "support/temp_dir.h"

namespace vornalix {
namespace {

TEST(PtySourceNotes, TheLineFeedWordStandsBelowTheFinalScreen) {
  TempDir dir;
  dir.WriteFile("GUESS.BAS", "10 PRINT \"hi\"\n20 END\n");
  PtySession session(VORNALIX_BINARY, dir.Path(), PtyOptions{});
  ASSERT_TRUE(session.WaitForRow(4, "Enter  INPUT <.BAS> path\\filename:"))
      << ScreenDump(session.Screen());
  session.Type("guess\r");
  PtyEnd end = session.WaitForEnd();
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0);
  // The closing note's last rule line is on row 20 (every stub usable), and
  // the cursor stood at the start of row 21, where the word begins; the
  // terminal wraps it onto the next row.
  std::string rule;
  for (int i = 0; i < 50; ++i) rule += "\u2500";
  EXPECT_EQ(session.Screen().RowText(20), rule) << ScreenDump(session.Screen());
  std::string word = session.Screen().RowText(21) + session.Screen().RowText(22);
  EXPECT_EQ(word.rfind("vornalix: GUESS.BAS has 2 line feeds without a carriage return;", 0), 0u)
      << ScreenDump(session.Screen());
  EXPECT_TRUE(SameMode(session.ModeBefore(), session.ModeNow()));
}

}  // namespace
}  // namespace vornalix
