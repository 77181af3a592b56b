// The notes on standard error after a normal run, over programs in the
// style of old BASIC sources: stubs that only likely false alarms ruled
// out, statements the rules' patterns miss and files that $INCLUDE
// metacommands include. The run itself, on standard output, in
// VORNALIX.RPT and STUB.BAT and in its exit status, is what the rules
// give; after a failed run, and where a source note fires, no note is
// written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/expected_text.h"
#include "support/notes_programs.h"

namespace vornalix::e2e {
namespace {

namespace programs = notes_programs;

const std::string kUsable = "; it may still be usable\n";
const std::string kScreenApart =
    "; screen it in a run of its own from another directory, so that this run's VORNALIX.RPT "
    "and STUB.BAT stay as they are\n";

// The directory's path as the system names it.
std::string RealPath(const TempDir& dir) {
  char* real = realpath(dir.Path().c_str(), nullptr);
  std::string path = real != nullptr ? real : dir.Path();
  std::free(real);
  return path;
}

// The inventory's conflict lines, as the rules write them.
std::string InventoryConflicts() {
  std::string lines;
  for (auto [line, statement] : std::initializer_list<std::pair<long, const char*>>{
           {3, "30 REM * INPUT FILE IS STEEL.DAT          *"},
           {6, "60 PRINT \"INPUT FILE IS NULL.\""},
           {8, "80 INPUT #1, N"},
           {10, "100 INPUT #1, NAME$(I)"}}) {
    lines += ConflictLine(line, Stub::kNoFltin, statement) +
             ConflictLine(line, Stub::kNoEdit, statement);
    if (line == 3) {
      lines += ConflictLine(5, Stub::kNoLpt, "50 DIM STEELPRINT(50), NAME$(50), WEIGHT(50)");
    } else if (line == 10) {
      lines += ConflictLine(11, Stub::kNoLpt, "110 STEELPRINT(I) = WEIGHT(I) * 2");
    }
  }
  return lines + ConflictLine(14, Stub::kNoFltin, "140 X = SPREAD * 2") +
         ConflictLine(15, Stub::kNoFltin, "150 DATA \"READ ME FIRST\", 12, 40");
}

// What the rules alone give a normal run, whatever the notes: the screen,
// VORNALIX.RPT and STUB.BAT.
struct RulesRun {
  std::string answer;      // as typed, without the CR
  std::string reportName;  // the source's name in the report's title
  std::string base;        // of the .OBJ and the announcement
  long steps;
  long lines;
  Usable usable;
  std::string conflicts;  // the report's conflict lines
};

void ExpectWhatTheRulesGive(const TempDir& dir, const ChildResult& run, const RulesRun& rules) {
  SCOPED_TRACE(rules.reportName);
  EXPECT_TRUE(SameBytes(
      run.out,
      Accepted(rules.answer) + NormalEnd(rules.steps, rules.lines, rules.usable, rules.base),
      "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), rules.reportName, run),
                        ReportHead(rules.reportName) + rules.conflicts, "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat(rules.base, rules.usable), "STUB.BAT"));
}

TEST(E2eScanNotes, StubsRuledOutOnlyByFalseAlarmsAreNamed) {
  TempDir dir;
  dir.WriteFile("INVENT.BAS", programs::DosText(programs::kInventory));

  ChildResult run = RunVornalix(dir, "invent\r");

  EXPECT_TRUE(EndedWith(
      run, 0,
      "vornalix: note: NOEDIT was ruled out only by lines 3, 6, 8 and 1 more of the source (as "
      "in VORNALIX.RPT), likely false alarms: on line 3, INPUT stands in a comment" +
          kUsable +
          "vornalix: note: NOLPT was ruled out only by lines 5 and 11 of the source (as in "
          "VORNALIX.RPT), likely false alarms: on line 5, LPRINT is part of the name STEELPRINT" +
          kUsable));
  ExpectWhatTheRulesGive(dir, run,
                         {"invent",
                          "INVENT.BAS",
                          "INVENT",
                          17,
                          17,
                          {false, false, true, false},
                          InventoryConflicts()});
}

// The printer and the keyboard are in use by forms the patterns miss:
// their false alarms ruled out stubs the program needs, and say nothing.
TEST(E2eScanNotes, StubsThatFormsUseGetNoNoteOfFalseAlarms) {
  TempDir dir;
  dir.WriteFile("LABELS.BAS", programs::DosText(programs::kLabels));

  ChildResult run = RunVornalix(dir, "labels\r");

  EXPECT_TRUE(EndedWith(run, 0,
                        "vornalix: note: NOFLTIN was ruled out only by line 1 of the source (as "
                        "in VORNALIX.RPT), where INPUT stands in a comment" +
                            kUsable));
  const char* const kRemLine = "10 REM LABELS: INPUT COMES FROM THE KEYBOARD";
  ExpectWhatTheRulesGive(
      dir, run,
      {"labels",
       "LABELS.BAS",
       "LABELS",
       6,
       6,
       {false, false, true, false},
       ConflictLine(1, Stub::kNoFltin, kRemLine) + ConflictLine(1, Stub::kNoEdit, kRemLine) +
           ConflictLine(3, Stub::kNoLpt, "30 PRINT #2, \"LPRINT LABELS\"")});
}

TEST(E2eScanNotes, StatementsThePatternsMissAreNamedForTheStubsOffered) {
  TempDir dir;
  dir.WriteFile("DIALER.BAS", programs::DosText(programs::kDialer));

  ChildResult run = RunVornalix(dir, "dialer\r");

  EXPECT_TRUE(EndedWith(
      run, 0,
      "vornalix: note: line 3 of the source reads the keyboard with INPUT; (no blank after "
      "INPUT), which the NOEDIT rule does not see; check it before you link NOEDIT\n"
      "vornalix: note: each of lines 4 and 5 of the source reads the keyboard with INPUT\" (no "
      "blank after INPUT), which the NOEDIT and NOFLTIN rules do not see; check them before you "
      "link NOEDIT or NOFLTIN\n"
      "vornalix: note: line 14 of the source reads a file with INPUT (on a line with FOR INPUT), "
      "which the NOFLTIN rule does not see; check it before you link NOFLTIN\n"
      "vornalix: note: line 10 of the source converts text to a number with VAL ( (blanks "
      "before the parenthesis), which the NOFLTIN rule does not see; check it before you link "
      "NOFLTIN\n"
      "vornalix: note: each of lines 11 and 12 of the source names the printer with LPT1: (no "
      "blank after the colon), which the NOLPT rule does not see; check them before you link "
      "NOLPT\n"
      "vornalix: note: line 8 of the source traps the serial port's events with ON COM(, which "
      "the NOCOM rule does not see; check it before you link NOCOM\n"
      "vornalix: note: line 9 of the source turns on the serial port's events with COM(n) ON, "
      "which the NOCOM rule does not see; check it before you link NOCOM\n"));
  ExpectWhatTheRulesGive(dir, run, {"dialer", "DIALER.BAS", "DIALER", 17, 17, kAllUsable, ""});
}

TEST(E2eScanNotes, IncludedFilesAreNamedWithWhetherTheyAreBesideTheSource) {
  TempDir dir;
  dir.MakeDirectory("src");
  dir.WriteFile("src/GRAPH.BAS", programs::DosText(programs::kGraph));
  dir.WriteFile("src/grafqbs.inc", "SUB DrawAxis\r\nLINE (0, 0)-(639, 0)\r\nEND SUB\r\n");

  ChildResult run = RunVornalix(dir, "src\\graph\r");

  std::string src = RealPath(dir) + "/src";
  EXPECT_TRUE(EndedWith(
      run, 0,
      "vornalix: note: line 1 of the source includes GRAFQBS.INC with $INCLUDE, which was not "
      "screened; a file of that name is in the source's directory: " +
          src + "/grafqbs.inc" + kScreenApart +
          "vornalix: note: line 2 of the source includes COLORS.BI with $INCLUDE, which was not "
          "screened; no file of that name is in the source's directory, " +
          src + kScreenApart));
  ExpectWhatTheRulesGive(dir, run, {"src\\graph", "SRC\\GRAPH.BAS", "GRAPH", 4, 7, kAllUsable, ""});
}

// The keyboard as the source has no directory to look in; a control byte
// of the file's name is shown as '?'.
TEST(E2eScanNotes, AMetacommandTypedAtTheKeyboardIsNamedAsShown) {
  TempDir dir;

  ChildResult run = RunVornalix(dir, "kybd:\r'$INCLUDE: 'A\x1B[2J.BI'\r\nSCREEN 9\r\n\x1A");

  EXPECT_TRUE(EndedWith(run, 0,
                        "vornalix: note: line 1 of the source includes A?[2J.BI with $INCLUDE, "
                        "which was not screened" +
                            kScreenApart));
}

TEST(E2eScanNotes, NoNoteAfterAFailedRun) {
  TempDir dir;
  dir.WriteFile("INVENT.BAS", programs::DosText(programs::kInventory));
  dir.MakeDirectory("STUB.BAT");

  ChildResult run = RunVornalix(dir, "invent\r");

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("75: STUB.BAT: {dir}/STUB.BAT is a directory, not a file; remove "
                               "it, or run in another directory",
                               dir)));
}

// With Linux line ends the program is one line, whose reading means
// nothing: the source note alone.
TEST(E2eScanNotes, NoNoteWhereASourceNoteFires) {
  TempDir dir;
  std::string text;
  for (const std::string& line : programs::kInventory) text += line + "\n";
  dir.WriteFile("INVENT.BAS", text);

  ChildResult run = RunVornalix(dir, "invent\r");

  EXPECT_TRUE(EndedWith(run, 3, LineFeedNote("INVENT.BAS", 17)));
}

}  // namespace
}  // namespace vornalix::e2e
