// Runs that end with one of the failure messages: a source that cannot be
// opened, a report that cannot be opened, a source line that is too long;
// each with its reason on standard error.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

// Seeded as VORNALIX.RPT before a run that must not reach the report. The same bytes afterwards
// show that the file was neither emptied nor replaced.
constexpr std::string_view kOldReport = "report of an earlier run\r\n";
// Seeded as STUB.BAT both where the source cannot be opened and where the scan fails, since
// neither run may get as far as writing the batch file.
constexpr std::string_view kOldBatch = "  LINK /NOE EARLIER.OBJ+SMALLERR;\r\n";

struct UnopenableSourceCase {
  // Becomes the last part of the test's name, so it has to be unique within the suite and made of
  // letters and digits.
  const char* label;
  // The answer without its carriage return. The test adds "\r" for the child's input but passes
  // the bare text to Accepted.
  std::string typed;
  // The name as the message shows it, in capitals and with the extension added: "src\prog" becomes
  // "SRC\PROG.BAS".
  std::string completed;
  // The body handed to Reason, which puts the temporary directory's path in place of "{dir}" and
  // adds the program's prefix and the newline.
  std::string reason;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print the parameter as raw bytes.
void PrintTo(const UnopenableSourceCase& c, std::ostream* os) { *os << c.label; }

class UnopenableSource : public ::testing::TestWithParam<UnopenableSourceCase> {};

TEST_P(UnopenableSource, HaltsWithTheNameAndTouchesNoFile) {
  TempDir dir;
  dir.WriteFile("VORNALIX.RPT", kOldReport);
  dir.WriteFile("STUB.BAT", kOldBatch);
  dir.MakeDirectory("DIR.BAS");
  dir.AgeFile("VORNALIX.RPT");
  dir.AgeFile("STUB.BAT");

  ChildResult run = RunVornalix(dir, GetParam().typed + "\r");

  EXPECT_TRUE(EndedWith(run, 1, Reason(GetParam().reason + std::string(kEarlierBatch), dir)));
  EXPECT_TRUE(SameBytes(
      run.out, Accepted(GetParam().typed) + Line(GetParam().completed + std::string(kNotFound)),
      "standard output"));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"DIR.BAS", "STUB.BAT", "VORNALIX.RPT"}));
  EXPECT_EQ(dir.ReadFile("VORNALIX.RPT"), kOldReport);
  EXPECT_EQ(dir.ReadFile("STUB.BAT"), kOldBatch);
  EXPECT_TRUE(dir.IsAged("VORNALIX.RPT")) << "VORNALIX.RPT was written";
  EXPECT_TRUE(dir.IsAged("STUB.BAT")) << "STUB.BAT was written";
}

// The four failures carry different numbers (53, 76, 68 and 75), yet standard output has the same
// wording for each. The number is checked through standard error.
INSTANTIATE_TEST_SUITE_P(
    E2e, UnopenableSource,
    ::testing::Values(
        UnopenableSourceCase{"Missing", "prog", "PROG.BAS",
                             "53: PROG.BAS: there is no file {dir}/PROG.BAS, under any case of "
                             "its letters or as a DOS 8.3 name; check the name and the directory"},
        UnopenableSourceCase{"MissingDirectory", "src\\prog", "SRC\\PROG.BAS",
                             "76: SRC\\PROG.BAS: there is no directory {dir}/SRC, under any case "
                             "of its letters or as a DOS 8.3 name"},
        UnopenableSourceCase{"OtherDrive", "d:prog", "D:PROG.BAS",
                             "68: D:PROG.BAS: D: is no drive here: C: is the only one, C:\\ the "
                             "Linux root and C: alone the working directory"},
        UnopenableSourceCase{"Directory", "dir", "DIR.BAS",
                             "75: DIR.BAS: {dir}/DIR.BAS is a directory, not a file; name a file "
                             "in it"}),
    [](const auto& info) { return std::string(info.param.label); });

// The report's own name opens as the source; the report then cannot be
// opened while channel 1 holds that name.
TEST(E2eReportNameAsSource, HaltsAndLeavesTheReportUnchanged) {
  // The answer is typed in small letters both times while the file on disk changes its case. The
  // reason has to give the DOS name in capitals and the path as it is spelled on disk.
  for (const char* existing : {"VORNALIX.RPT", "vornalix.rpt"}) {
    SCOPED_TRACE(existing);
    TempDir dir;
    dir.WriteFile(existing, "input a$\r\n");
    dir.AgeFile(existing);

    ChildResult run = RunVornalix(dir, "vornalix.rpt\r");

    EXPECT_TRUE(EndedWith(run, 1,
                          Reason("55: VORNALIX.RPT: {dir}/" + std::string(existing) +
                                     " is the source this run reads, and the report cannot be its "
                                     "own source; name another source",
                                 dir)));
    EXPECT_TRUE(
        SameBytes(run.out, Accepted("vornalix.rpt") + Line(kReportError), "standard output"));
    // For the lower-case file this also shows that no second VORNALIX.RPT was created beside it.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{existing}));
    EXPECT_EQ(dir.ReadFile(existing), "input a$\r\n");
    EXPECT_TRUE(dir.IsAged(existing)) << "the report was written";
  }
}

struct DirectoryAsOutputCase {
  const char* label;
  std::string output;  // the directory's name
  std::string out;     // standard output behind the answer
  // The report afterwards, its clock masked; none when it was not opened.
  std::string report;
};

void PrintTo(const DirectoryAsOutputCase& c, std::ostream* os) { *os << c.label; }

class DirectoryAsOutput : public ::testing::TestWithParam<DirectoryAsOutputCase> {};

// A directory where an output would be cannot be opened (75): the report
// before the scan, the batch file after the summary, when the report is
// still closed with everything written to it.
TEST_P(DirectoryAsOutput, FailsWith75AndLeavesTheDirectory) {
  const DirectoryAsOutputCase& c = GetParam();
  TempDir dir;
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  dir.MakeDirectory(c.output);

  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("75: " + c.output + ": {dir}/" + c.output +
                                   " is a directory, not a file; remove it, or run in another "
                                   "directory",
                               dir)));
  EXPECT_TRUE(SameBytes(run.out, Accepted("prog") + c.out, "standard output"));
  if (c.report.empty()) {
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"PROG.BAS", "VORNALIX.RPT"}));
  } else {
    EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "PROG.BAS", run), c.report,
                          "VORNALIX.RPT"));
  }
  EXPECT_TRUE(dir.Entries(c.output).empty());
}

INSTANTIATE_TEST_SUITE_P(
    E2e, DirectoryAsOutput,
    ::testing::Values(DirectoryAsOutputCase{"Report", "VORNALIX.RPT", Line(kReportError), ""},
                      DirectoryAsOutputCase{
                          "BatchFile", "STUB.BAT",
                          Spinner(1) + Summary(1, Usable{false, false, true, true}) +
                              Line(std::string(kUntrapped) + " 75 " + std::string(kSorry)),
                          ReportHead("PROG.BAS") + ConflictLine(1, Stub::kNoFltin, "INPUT A$") +
                              ConflictLine(1, Stub::kNoEdit, "INPUT A$")}),
    [](const auto& info) { return std::string(info.param.label); });

struct LongLineCase {
  const char* label;
  // Counts the opening "input a$" line too, so the smallest meaningful value is 1.
  int linesBefore;      // lines in front of the long one, each turning the spinner
  std::string message;  // standard output after the rule line below the answer
};

void PrintTo(const LongLineCase& c, std::ostream* os) { *os << c.label; }

class TooLongLine : public ::testing::TestWithParam<LongLineCase> {};

// A line of 32,768 bytes fails with 5 in the scan. The three pieces of the
// message (16, 3 and 25 columns) each start a new line when they do not fit
// behind the spinner glyphs.
TEST_P(TooLongLine, FailsWith5AndKeepsTheReportWrittenSoFar) {
  TempDir dir;
  std::string source = "input a$\r\n";
  for (int line = 1; line < GetParam().linesBefore; ++line) source += "x = 1\r\n";
  source += std::string(32768, 'y') + "\r\ninput b$\r\n";
  dir.WriteFile("LONG.BAS", source);
  dir.WriteFile("STUB.BAT", kOldBatch);

  ChildResult run = RunVornalix(dir, "long\r");

  // The line in hand when it failed: the whole of it, up to its CR.
  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("5: LONG.BAS: line " + std::to_string(GetParam().linesBefore + 1) +
                               " is at least 32768 bytes long, and a line holds 32767 at most; "
                               "split the line" +
                               std::string(kEarlierBatch))));
  EXPECT_TRUE(SameBytes(run.out, Accepted("long") + GetParam().message, "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "LONG.BAS", run),
                        ReportHead("LONG.BAS") + ConflictLine(1, Stub::kNoFltin, "INPUT A$") +
                            ConflictLine(1, Stub::kNoEdit, "INPUT A$"),
                        "VORNALIX.RPT"));
  EXPECT_EQ(dir.ReadFile("STUB.BAT"), kOldBatch);
}

// The message when its pieces stay together on one row, 16 + 3 + 25 = 44 columns.
const std::string kWhole = Line(std::string(kUntrapped) + " 5 " + std::string(kSorry));

// The glyph counts sit at the edges of an 80-column row. 36 + 44 = 80 just fits; 37 + 44 = 81
// pushes the last piece down; 62 + 16 = 78 leaves no room for the 3 columns of the number; 70 + 16
// = 86 moves the whole message to a new row.
INSTANTIATE_TEST_SUITE_P(
    E2e, TooLongLine,
    ::testing::Values(
        LongLineCase{"BehindOneGlyph", 1, "/" + kWhole},
        LongLineCase{"FillingTheLineBehind36Glyphs", 36, Spinner(36) + kWhole},
        LongLineCase{"LastPieceWrapsBehind37Glyphs", 37,
                     Spinner(37) + Line(std::string(kUntrapped) + " 5 ") + Line(kSorry)},
        LongLineCase{"NumberWrapsBehind62Glyphs", 62,
                     Spinner(62) + Line(kUntrapped) + Line(" 5 " + std::string(kSorry))},
        LongLineCase{"WholeMessageWrapsBehind70Glyphs", 70, Line(Spinner(70)) + kWhole}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(E2eTooLongLine, FirstLineTooLongFailsAtTheStartOfTheLine) {
  TempDir dir;
  // Well past the limit, so the reason must give the full 40000 bytes and not the 32768 at which
  // the line became too long.
  dir.WriteFile("LONG.BAS", std::string(40000, 'y') + "\r\n");

  ChildResult run = RunVornalix(dir, "long\r");

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("5: LONG.BAS: line 1 is at least 40000 bytes long, and a line "
                               "holds 32767 at most; split the line")));
  // No line was completed, so no glyph precedes the message and it starts at the left edge.
  EXPECT_TRUE(SameBytes(
      run.out, Accepted("long") + Line(std::string(kUntrapped) + " 5 " + std::string(kSorry)),
      "standard output"));
  // The header was written before the scan began, and closing the report after the failure keeps
  // it.
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "LONG.BAS", run),
                        ReportHead("LONG.BAS"), "VORNALIX.RPT"));
  // No batch file was seeded here, so this shows that the failed run does not create one.
  EXPECT_FALSE(dir.Exists("STUB.BAT"));
}

}  // namespace
}  // namespace vornalix::e2e
