// The word on standard error after a run over a source that cannot be what
// the user meant, with programs shaped like real ones: Linux line ends,
// a mix, DOS text (no word), and a tokenized file. The run itself, on
// standard output and in both files, is the run without the word; a run
// that ends normally then ends with status 3, no success.

#include <gtest/gtest.h>

#include <string>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

constexpr int kExitNotDosText = 3;

// A small program as it is found in public repositories, one line a string.
const std::vector<std::string> kProgram = {
    "10 REM guess the number",
    "20 RANDOMIZE TIMER",
    "30 N = INT(RND * 100) + 1",
    "40 INPUT \"Your guess\"; G",
    "50 IF G < N THEN PRINT \"Higher\": GOTO 40",
    "60 IF G > N THEN PRINT \"Lower\": GOTO 40",
    "70 PRINT \"Right!\"",
    "80 END",
};

std::string Joined(const std::vector<std::string>& lines, std::string_view lineEnd) {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(lineEnd);
  return text;
}

TEST(E2eSourceNotes, LinuxLineEndsGetTheLineFeedWordAfterAnOtherwiseUnchangedRun) {
  TempDir dir;
  dir.WriteFile("GUESS.BAS", Joined(kProgram, "\n"));

  ChildResult run = RunVornalix(dir, "guess\r");

  // The whole file is one line that starts with "10 REM", no comment line.
  EXPECT_TRUE(EndedWith(run, kExitNotDosText, LineFeedNote("GUESS.BAS", 8)));
  Usable usable{false, false, true, true};
  EXPECT_TRUE(
      SameBytes(run.out, Accepted("guess") + NormalEnd(1, 1, usable, "GUESS"), "standard output"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("GUESS", usable), "STUB.BAT"));
}

TEST(E2eSourceNotes, AMixedFileCountsOnlyTheLineFeedsWithoutACarriageReturn) {
  TempDir dir;
  std::string source = Joined({kProgram.begin(), kProgram.begin() + 3}, "\r\n") +
                       Joined({kProgram.begin() + 3, kProgram.begin() + 6}, "\n") +
                       Joined({kProgram.begin() + 6, kProgram.end()}, "\r\n");
  dir.WriteFile("GUESS.BAS", source);

  ChildResult run = RunVornalix(dir, "guess\r");

  EXPECT_TRUE(EndedWith(run, kExitNotDosText, LineFeedNote("GUESS.BAS", 3)));
}

TEST(E2eSourceNotes, DosTextGetsNoWord) {
  TempDir dir;
  dir.WriteFile("GUESS.BAS", Joined(kProgram, "\r\n") + '\x1A');

  ChildResult run = RunVornalix(dir, "guess\r");

  EXPECT_TRUE(EndedWith(run, 0, ""));
  Usable usable{false, false, true, true};
  EXPECT_TRUE(
      SameBytes(run.out, Accepted("guess") + NormalEnd(8, 8, usable, "GUESS"), "standard output"));
}

// A GW-style tokenized file: 0xFF, then lines of link pointer, line number
// and tokens, none of which the scan reads as statements.
TEST(E2eSourceNotes, ATokenizedFileGetsTheSaveAsTextWord) {
  TempDir dir;
  std::string tokenized(
      "\xFF\x0D\x12\x0A\x00\x8F\x20\x67\x75\x65\x73\x73\x00\x1A\x12\x14\x00\x90\x00\x00\x00\x1A",
      22);
  dir.WriteFile("GUESS.BAS", tokenized);

  ChildResult run = RunVornalix(dir, "guess\r");

  EXPECT_TRUE(EndedWith(run, kExitNotDosText, TokenizedNote("GUESS.BAS", "GUESS")));
}

// A long program with Linux line ends is one line too long: the run fails
// as before, and its reason tells why, in place of the word. The scan
// stopped inside the file, so the count is of the line feeds read up to
// there, and the reason says so.
TEST(E2eSourceNotes, ALinuxFileTooLongForOneLineFailsAsBeforeWithTheWord) {
  TempDir dir;
  std::string source;
  long lineFeeds = 0;
  while (source.size() < 40000) {
    source += "PRINT \"" + std::string(70, '*') + "\"\n";
    ++lineFeeds;
  }
  dir.WriteFile("BIG.BAS", source);

  ChildResult run = RunVornalix(dir, "big\r");

  // The line gives up at 32,767 bytes; the LFs up to there were read into
  // it, and the 78 bytes in hand behind them were too many.
  long readIntoTheLine = 32767 / 79;
  ASSERT_LT(readIntoTheLine, lineFeeds);
  EXPECT_TRUE(EndedWith(
      run, 1,
      Reason("5: BIG.BAS: line 1 is at least " + std::to_string(readIntoTheLine * 79 + 78) +
             " bytes long, and a line holds 32767 at most; the file holds at least " +
             std::to_string(readIntoTheLine) +
             " line feeds without a carriage return, read into its lines: it has Linux line "
             "ends; convert it first: unix2dos BIG.BAS changes the file in place (unix2dos is in "
             "the Debian package dos2unix)")));
  EXPECT_TRUE(SameBytes(run.out, Accepted("big") + Untrapped(5), "standard output"));
}

// A failure after the scan leaves the count whole: the source was read to
// its end before STUB.BAT, a directory, could not be written.
TEST(E2eSourceNotes, AFailureAfterTheScanKeepsTheExactCount) {
  TempDir dir;
  dir.WriteFile("GUESS.BAS", Joined(kProgram, "\n"));
  dir.MakeDirectory("STUB.BAT");

  ChildResult run = RunVornalix(dir, "guess\r");

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("75: STUB.BAT: {dir}/STUB.BAT is a directory, not a file; remove "
                               "it, or run in another directory",
                               dir) +
                            LineFeedNote("GUESS.BAS", 8)));
  EXPECT_NE(run.out.find(" 75 "), std::string::npos) << Printable(run.out);
}

// The keyboard as the source leaves no program name for the SAVE command.
TEST(E2eSourceNotes, ATokenizedKeyboardSourceGetsAStandInName) {
  TempDir dir;

  ChildResult run = RunVornalix(dir, std::string("kybd:\r\xFF\x0D\x12\x0A\x00\x8F\x1A", 13));

  EXPECT_TRUE(EndedWith(run, kExitNotDosText, TokenizedNote("KYBD:.BAS", "NAME")));
}

// The name given on the command line: the same word and status.
TEST(E2eSourceNotes, ASourceNamedOnTheCommandLineGetsTheSameWord) {
  TempDir dir;
  dir.WriteFile("GUESS.BAS", Joined(kProgram, "\n"));

  ChildResult run = RunChildWithArguments(std::string(kBinary), {"guess"}, dir.Path(), "");

  EXPECT_TRUE(EndedWith(run, kExitNotDosText, LineFeedNote("GUESS.BAS", 8)));
  Usable usable{false, false, true, true};
  EXPECT_TRUE(
      SameBytes(run.out, Accepted("guess") + NormalEnd(1, 1, usable, "GUESS"), "standard output"));
}

}  // namespace
}  // namespace vornalix::e2e
