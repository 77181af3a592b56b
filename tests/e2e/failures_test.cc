// Runs that end with one of the failure messages: a source that cannot be
// opened, a report that cannot be opened, a source line that is too long.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

constexpr std::string_view kOldReport = "report of an earlier run\r\n";
constexpr std::string_view kOldBatch = "  LINK /NOE EARLIER.OBJ+SMALLERR;\r\n";

struct UnopenableSourceCase {
  const char* label;
  std::string typed;
  std::string completed;
};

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

  EXPECT_TRUE(EndedWith(run, 1));
  EXPECT_TRUE(SameBytes(
      run.out, Accepted(GetParam().typed) + Line(GetParam().completed + std::string(kNotFound)),
      "standard output"));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"DIR.BAS", "STUB.BAT", "VORNALIX.RPT"}));
  EXPECT_EQ(dir.ReadFile("VORNALIX.RPT"), kOldReport);
  EXPECT_EQ(dir.ReadFile("STUB.BAT"), kOldBatch);
  EXPECT_TRUE(dir.IsAged("VORNALIX.RPT")) << "VORNALIX.RPT was written";
  EXPECT_TRUE(dir.IsAged("STUB.BAT")) << "STUB.BAT was written";
}

INSTANTIATE_TEST_SUITE_P(
    E2e, UnopenableSource,
    ::testing::Values(UnopenableSourceCase{"Missing", "prog", "PROG.BAS"},
                      UnopenableSourceCase{"MissingDirectory", "src\\prog", "SRC\\PROG.BAS"},
                      UnopenableSourceCase{"OtherDrive", "d:prog", "D:PROG.BAS"},
                      UnopenableSourceCase{"Directory", "dir", "DIR.BAS"}),
    [](const auto& info) { return std::string(info.param.label); });

// The report's own name opens as the source; the report then cannot be
// opened while channel 1 holds that name.
TEST(E2eReportNameAsSource, HaltsAndLeavesTheReportUnchanged) {
  for (const char* existing : {"VORNALIX.RPT", "vornalix.rpt"}) {
    SCOPED_TRACE(existing);
    TempDir dir;
    dir.WriteFile(existing, "input a$\r\n");
    dir.AgeFile(existing);

    ChildResult run = RunVornalix(dir, "vornalix.rpt\r");

    EXPECT_TRUE(EndedWith(run, 1));
    EXPECT_TRUE(
        SameBytes(run.out, Accepted("vornalix.rpt") + Line(kReportError), "standard output"));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{existing}));
    EXPECT_EQ(dir.ReadFile(existing), "input a$\r\n");
    EXPECT_TRUE(dir.IsAged(existing)) << "the report was written";
  }
}

TEST(E2eUnwritableOutput, DirectoryNamedLikeTheReportHaltsBeforeTheScan) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  dir.MakeDirectory("VORNALIX.RPT");

  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 1));
  EXPECT_TRUE(SameBytes(run.out, Accepted("prog") + Line(kReportError), "standard output"));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"PROG.BAS", "VORNALIX.RPT"}));
}

// The batch file cannot be opened (75) after the summary; the report is
// still closed with everything written to it.
TEST(E2eUnwritableOutput, DirectoryNamedLikeTheBatchFileFailsAfterTheSummary) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  dir.MakeDirectory("STUB.BAT");

  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 1));
  Usable usable{false, false, true, true};
  EXPECT_TRUE(SameBytes(run.out,
                        Accepted("prog") + Spinner(1) + Summary(1, usable) +
                            Line(std::string(kUntrapped) + " 75 " + std::string(kSorry)),
                        "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "PROG.BAS", run),
                        ReportHead("PROG.BAS") + ConflictLine(1, Stub::kNoFltin, "INPUT A$") +
                            ConflictLine(1, Stub::kNoEdit, "INPUT A$"),
                        "VORNALIX.RPT"));
  EXPECT_TRUE(dir.Entries("STUB.BAT").empty());
}

struct LongLineCase {
  const char* label;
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

  EXPECT_TRUE(EndedWith(run, 1));
  EXPECT_TRUE(SameBytes(run.out, Accepted("long") + GetParam().message, "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "LONG.BAS", run),
                        ReportHead("LONG.BAS") + ConflictLine(1, Stub::kNoFltin, "INPUT A$") +
                            ConflictLine(1, Stub::kNoEdit, "INPUT A$"),
                        "VORNALIX.RPT"));
  EXPECT_EQ(dir.ReadFile("STUB.BAT"), kOldBatch);
}

const std::string kWhole = Line(std::string(kUntrapped) + " 5 " + std::string(kSorry));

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
  dir.WriteFile("LONG.BAS", std::string(40000, 'y') + "\r\n");

  ChildResult run = RunVornalix(dir, "long\r");

  EXPECT_TRUE(EndedWith(run, 1));
  EXPECT_TRUE(SameBytes(
      run.out, Accepted("long") + Line(std::string(kUntrapped) + " 5 " + std::string(kSorry)),
      "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "LONG.BAS", run),
                        ReportHead("LONG.BAS"), "VORNALIX.RPT"));
  EXPECT_FALSE(dir.Exists("STUB.BAT"));
}

}  // namespace
}  // namespace vornalix::e2e
