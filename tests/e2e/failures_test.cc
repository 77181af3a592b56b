// Runs that end with one of the failure messages: a source that cannot be
// opened, a report that cannot be opened, a source line that is too long.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

constexpr std::string_view kOldReport = "report of an earlier run\r\n";
constexpr std::string_view kOldBatch = "  LINK /NOE EARLIER.OBJ+SMALLERR;\r\n";

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

struct UnopenableSourceCase {
  const char* label;
  std::string typed;
  std::string completed;
};

class UnopenableSource : public ::testing::TestWithParam<UnopenableSourceCase> {};

TEST_P(UnopenableSource, HaltsWithTheNameAndTouchesNoFile) {
  TempDir dir;
  dir.WriteFile("VORNALIX.RPT", kOldReport);
  dir.WriteFile("STUB.BAT", kOldBatch);
  dir.MakeDirectory("DIR.BAS");
  dir.AgeFile("VORNALIX.RPT");
  dir.AgeFile("STUB.BAT");
  struct timespec aged = dir.ModificationTime("STUB.BAT");

  ChildResult run = RunVornalix(dir, GetParam().typed + "\r");

  ExpectEnd(run, 1);
  ExpectBytes(run.out, Accepted(GetParam().typed) + Line(GetParam().completed + std::string(kNotFound)),
              "standard output");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"DIR.BAS", "STUB.BAT", "VORNALIX.RPT"}));
  EXPECT_EQ(dir.ReadFile("VORNALIX.RPT"), kOldReport);
  EXPECT_EQ(dir.ReadFile("STUB.BAT"), kOldBatch);
  EXPECT_TRUE(SameTime(dir.ModificationTime("VORNALIX.RPT"), aged)) << "VORNALIX.RPT was written";
  EXPECT_TRUE(SameTime(dir.ModificationTime("STUB.BAT"), aged)) << "STUB.BAT was written";
}

INSTANTIATE_TEST_SUITE_P(E2e, UnopenableSource,
                         ::testing::Values(UnopenableSourceCase{"Missing", "prog", "PROG.BAS"},
                                           UnopenableSourceCase{"MissingDirectory", "src\\prog", "SRC\\PROG.BAS"},
                                           UnopenableSourceCase{"OtherDrive", "d:prog", "D:PROG.BAS"},
                                           UnopenableSourceCase{"Directory", "dir", "DIR.BAS"}),
                         [](const auto& info) { return std::string(info.param.label); });

// The report's own name opens as the source; the report then cannot be
// opened while channel 1 holds that name.
TEST(ReportNameAsSource, HaltsAndLeavesTheReportUnchanged) {
  for (const char* existing : {"VORNALIX.RPT", "vornalix.rpt"}) {
    SCOPED_TRACE(existing);
    TempDir dir;
    dir.WriteFile(existing, "input a$\r\n");
    dir.AgeFile(existing);
    struct timespec aged = dir.ModificationTime(existing);

    ChildResult run = RunVornalix(dir, "vornalix.rpt\r");

    ExpectEnd(run, 1);
    ExpectBytes(run.out, Accepted("vornalix.rpt") + Line(kReportError), "standard output");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{existing}));
    EXPECT_EQ(dir.ReadFile(existing), "input a$\r\n");
    EXPECT_TRUE(SameTime(dir.ModificationTime(existing), aged)) << "the report was written";
  }
}

struct LongLineCase {
  const char* label;
  int linesBefore;      // lines in front of the long one, each turning the spinner
  std::string message;  // standard output after the rule line below the answer
};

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

  ExpectEnd(run, 1);
  ExpectBytes(run.out, Accepted("long") + GetParam().message, "standard output");
  ExpectBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "LONG.BAS", run),
              ReportHead("LONG.BAS") + ConflictLine(1, Stub::kNoFltin, "INPUT A$") +
                  ConflictLine(1, Stub::kNoEdit, "INPUT A$"),
              "VORNALIX.RPT");
  EXPECT_EQ(dir.ReadFile("STUB.BAT"), kOldBatch);
}

const std::string kWhole = Line(std::string(kUntrapped) + " 5 " + std::string(kSorry));

INSTANTIATE_TEST_SUITE_P(
    E2e, TooLongLine,
    ::testing::Values(LongLineCase{"BehindOneGlyph", 1, "/" + kWhole},
                      LongLineCase{"FillingTheLineBehind36Glyphs", 36, Spinner(36) + kWhole},
                      LongLineCase{"LastPieceWrapsBehind37Glyphs", 37,
                                   Spinner(37) + Line(std::string(kUntrapped) + " 5 ") + Line(kSorry)},
                      LongLineCase{"NumberWrapsBehind62Glyphs", 62,
                                   Spinner(62) + Line(kUntrapped) + Line(" 5 " + std::string(kSorry))},
                      LongLineCase{"WholeMessageWrapsBehind70Glyphs", 70, Line(Spinner(70)) + kWhole}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TooLongLine, FirstLineTooLongFailsAtTheStartOfTheLine) {
  TempDir dir;
  dir.WriteFile("LONG.BAS", std::string(40000, 'y') + "\r\n");

  ChildResult run = RunVornalix(dir, "long\r");

  ExpectEnd(run, 1);
  ExpectBytes(run.out, Accepted("long") + Line(std::string(kUntrapped) + " 5 " + std::string(kSorry)),
              "standard output");
  ExpectBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "LONG.BAS", run), ReportHead("LONG.BAS"),
              "VORNALIX.RPT");
  EXPECT_FALSE(dir.Exists("STUB.BAT"));
}

}  // namespace
}  // namespace vornalix::e2e
