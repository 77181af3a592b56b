// Whole runs of the program over pipes on ordinary sources.

#include <gtest/gtest.h>

#include <string>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

// Plays whole runs on small sources: each test writes its source into a fresh TempDir, types the
// base name and a carriage return, waits for the end, and compares what the run left, its exit and
// report and, where the test asks, the screen and STUB.BAT. The flags in Usable feed both the
// expected screen summary and the expected batch file, so the two are held to the same stubs.
// NormalEnd takes the count of spinner turns first and the count of lines second.
TEST(E2eTypicalRun, ExampleSourceGivesTheDocumentedOutputs) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", ReadWholeFile(std::string(kExamples) + "/PROG.BAS"));
  // An empty source is a valid run too, so a missing example has to stop the test here rather than
  // show up as wrong counts.
  ASSERT_FALSE(dir.ReadFile("PROG.BAS").empty()) << "examples/PROG.BAS is missing";

  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 0));
  Usable usable{false, false, true, true};
  // 21 lines; the comment, the REM line and the blank line do not turn the spinner.
  EXPECT_TRUE(
      SameBytes(run.out, Accepted("prog") + NormalEnd(18, 21, usable, "PROG"), "standard output"));
  // The clock in the report differs from run to run, so it is masked before the comparison.
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "PROG.BAS", run),
                        ReportHead("PROG.BAS") + ConflictLine(12, Stub::kNoFltin, "INPUT A$") +
                            ConflictLine(12, Stub::kNoEdit, "INPUT A$") +
                            ConflictLine(15, Stub::kNoFltin, "LINE INPUT #1, L$") +
                            ConflictLine(15, Stub::kNoEdit, "LINE INPUT #1, L$") +
                            ConflictLine(16, Stub::kNoFltin, "TOTAL = TOTAL + VAL(L$)"),
                        "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("PROG", usable), "STUB.BAT"));
}

// The run of the overview: only line 12, indented and in lower case, conflicts.
TEST(E2eTypicalRun, IndentedInputLineClearsNoFltinAndNoEdit) {
  TempDir dir;
  std::string source;
  for (int line = 1; line <= 11; ++line)
    source += "x" + std::to_string(line) + " = " + std::to_string(line) + "\r\n";
  source += "    input a$\r\n";
  source += "print a$\r\n";
  // The Ctrl-Z follows the last line end and adds no line: the count stays at 11 + 2 = 13.
  dir.WriteFile("PROG.BAS", source + kCtrlZ);

  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 0, StringInputNote(12)));
  Usable usable{false, false, true, true};
  EXPECT_TRUE(
      SameBytes(run.out, Accepted("prog") + NormalEnd(13, 13, usable, "PROG"), "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "PROG.BAS", run),
                        ReportHead("PROG.BAS") + ConflictLine(12, Stub::kNoFltin, "INPUT A$") +
                            ConflictLine(12, Stub::kNoEdit, "INPUT A$"),
                        "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("PROG", usable), "STUB.BAT"));
  // The exact list also fails on any further file left behind.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"PROG.BAS", "STUB.BAT", "VORNALIX.RPT"}));
}

TEST(E2eTypicalRun, EmptySourceLinksAllFiveStubs) {
  TempDir dir;
  dir.WriteFile("EMPTY.BAS", "");

  ChildResult run = RunVornalix(dir, "empty\r");

  EXPECT_TRUE(EndedWith(run, 0));
  // No glyph: the summary's line end leaves one empty line below the rule line.
  EXPECT_TRUE(SameBytes(run.out, Accepted("empty") + NormalEnd(0, 0, kAllUsable, "EMPTY"),
                        "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "EMPTY.BAS", run),
                        ReportHead("EMPTY.BAS"), "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("EMPTY", kAllUsable), "STUB.BAT"));
}

TEST(E2eTypicalRun, CommentsAndShortLinesAreCountedButTurnNoSpinner) {
  TempDir dir;
  // Seven lines, none of which turns the spinner: the indented y is short once its blanks are left
  // out, and REMARK counts as a comment because it begins with REM. The statements inside the
  // comments must raise no conflict.
  dir.WriteFile(
      "NOTES.BAS",
      "' input a$\r\nREM lprint\r\n  rem open \"com1:\"\r\n\r\nx\r\n   y\r\nREMARK = 1\r\n");

  ChildResult run = RunVornalix(dir, "notes\r");

  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_TRUE(SameBytes(run.out, Accepted("notes") + NormalEnd(0, 7, kAllUsable, "NOTES"),
                        "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "NOTES.BAS", run),
                        ReportHead("NOTES.BAS"), "VORNALIX.RPT"));
}

TEST(E2eTypicalRun, EveryRuleFiringLeavesOnlySmallErr) {
  TempDir dir;
  dir.WriteFile("ALL.BAS",
                "input x: y = val(a$): read z: lprint x: open \"com1:\" as #1\r\n"
                "open \"lpt1: \" for output as #2\r\n"
                "x = 1\r\n");

  ChildResult run = RunVornalix(dir, "all\r");

  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_TRUE(SameBytes(run.out, Accepted("all") + NormalEnd(3, 3, kOnlySmallErr, "ALL"),
                        "standard output"));
  std::string first = "INPUT X: Y = VAL(A$): READ Z: LPRINT X: OPEN \"COM1:\" AS #1";
  EXPECT_TRUE(
      SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "ALL.BAS", run),
                ReportHead("ALL.BAS") + ConflictLine(1, Stub::kNoFltin, first) +
                    ConflictLine(1, Stub::kNoEdit, first) + ConflictLine(1, Stub::kNoFltin, first) +
                    ConflictLine(1, Stub::kNoFltin, first) + ConflictLine(1, Stub::kNoLpt, first) +
                    ConflictLine(1, Stub::kNoCom, first) +
                    ConflictLine(2, Stub::kNoLpt, "OPEN \"LPT1: \" FOR OUTPUT AS #2"),
                "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("ALL", kOnlySmallErr), "STUB.BAT"));
}

// Two runs over the same directory: the second replaces both files whole.
TEST(E2eTypicalRun, SecondRunReplacesTheFilesOfTheFirst) {
  TempDir dir;
  // The run with the longer report comes first, so leftover bytes would show if the second run did
  // not cut the file.
  dir.WriteFile("BIG.BAS", "input a$\r\nlprint a$\r\nopen \"com2:1200\" as #1\r\n");
  dir.WriteFile("SMALL.BAS", "x = 1\r\n");

  ChildResult first = RunVornalix(dir, "big\r");
  EXPECT_TRUE(EndedWith(first, 0, StringInputNote(1)));
  ChildResult second = RunVornalix(dir, "small\r");

  EXPECT_TRUE(EndedWith(second, 0));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "SMALL.BAS", second),
                        ReportHead("SMALL.BAS"), "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("SMALL", kAllUsable), "STUB.BAT"));
}

}  // namespace
}  // namespace vornalix::e2e
