// Texts on standard error that come from outside the program (the working
// directory's name, a link's target, the source's name in a note) show
// every control a terminal could obey as '?', C1 controls too, raw or in
// UTF-8; other UTF-8 characters stay as they are.

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

// A working directory whose name holds an 8-bit CSI, the same in UTF-8,
// and an umlaut: the missing source's path shows the controls as '?'.
TEST(E2eShownBytes, TheWorkingDirectorysControlsShowAsQuestionMarks) {
  TempDir dir;
  const std::string name =
      "w\x9B"
      "2J\xC2\x9B"
      "2J\xC3\x9C";
  dir.MakeDirectory(name);

  ChildResult run = RunVornalix(dir, "prog\r", name);

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("53: PROG.BAS: there is no file {dir}/w?2J?2J\xC3\x9C/PROG.BAS, "
                               "under any case of its letters or as a DOS 8.3 name; check the "
                               "name and the directory",
                               dir)));
}

// A dangling link's target is another user's text as much as a name.
TEST(E2eShownBytes, ALinksTargetShowsItsControlsAsQuestionMarks) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "x = 1\r\n");
  ASSERT_EQ(symlink("gone\x1B[2J\x9B"
                    "2J\xC2\x85.rpt",
                    dir.PathOf("VORNALIX.RPT").c_str()),
            0);

  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("67: VORNALIX.RPT: {dir}/VORNALIX.RPT is a symbolic link to "
                               "gone?[2J?2J?.rpt, which does not exist; remove the link, or "
                               "create what it leads to",
                               dir)));
}

// The source's name in a note passes the same filter: DEL, which the
// prompt takes, shows as '?'.
TEST(E2eShownBytes, TheSourceNoteShowsDeleteAsAQuestionMark) {
  TempDir dir;
  dir.WriteFile("P\x7F.BAS", "10 PRINT\n20 END\n");

  ChildResult run = RunVornalix(dir, "p\x7F\r");

  EXPECT_EQ(run.exitStatus, 3);
  EXPECT_EQ(run.err,
            "vornalix: P?.BAS has 2 line feeds without a carriage return; it was read as DOS "
            "text, so those lines ran together. Convert it first: unix2dos 'P?.BAS' changes the "
            "file in place (unix2dos is in the Debian package dos2unix).\n");
}

}  // namespace
}  // namespace vornalix::e2e
