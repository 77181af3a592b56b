/*
 * Checks the exact bytes of the report's header and conflict lines. Header tests pass a fixed or
 * recording clock and a capturing destination straight to the writer. Conflict line tests go
 * through a scan fixture instead, because that writer takes its line number from the scan state
 * and also moves the error region.
 */
#include "scanner/report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "support/capture_destination.h"
#include "support/fixed_clock.h"
#include "support/scan_fixture.h"

namespace vornalix {
namespace {

// The statement heading starts in column 18, where conflict lines put the statement after 4 count,
// 11 stub and 2 blank characters.
constexpr const char* kHeaderTail =
    " \r\n"
    "Line  --Stub--   Source statement which may conflict...\r\n"
    "----  --------   --------------------------------------\r\n";

TEST(ReportHeaderTest, FiveLinesWithNameDateAndTime) {
  CaptureDestination report;
  FixedClock clock({2024, 3, 7}, {9, 5, 3, 20});
  WriteReportHeader(report, "PROG.BAS", clock);
  EXPECT_EQ(report.text,
            std::string(" \r\n"
                        "PROG.BAS BASIC source file as of 03-07-2024 at 09:05 o`clock.\r\n") +
                kHeaderTail);
}

// The half second carries 23:59:59.50 up to 24:00, while cutting alone would give 23:59. The date
// does not move on with it.
TEST(ReportHeaderTest, TimeIsRoundedBeforeItIsCut) {
  CaptureDestination report;
  FixedClock clock({1999, 12, 31}, {23, 59, 59, 50});
  WriteReportHeader(report, "C:\\SRC\\MAIN.BAS", clock);
  EXPECT_EQ(report.text,
            std::string(" \r\n"
                        "C:\\SRC\\MAIN.BAS BASIC source file as of 12-31-1999 at 24:00 "
                        "o`clock.\r\n") +
                kHeaderTail);
}

// Records the order in which the clock is read.
class RecordingClock : public Clock {
 public:
  CalendarDate Today() override {
    readings += 'D';
    return {2024, 1, 1};
  }
  TimeOfDay Now() override {
    readings += 'T';
    return {0, 0, 0, 0};
  }
  // One letter per reading in call order, so a repeated reading would fail the comparison as well
  // as a swapped one.
  std::string readings;
};

TEST(ReportHeaderTest, DateIsReadBeforeTime) {
  CaptureDestination report;
  RecordingClock clock;
  WriteReportHeader(report, "PROG.BAS", clock);
  EXPECT_EQ(clock.readings, "DT");
}

struct ConflictLineCase {
  std::int32_t line;
  std::string workingLine;
  std::string bytes;
};

void PrintTo(const ConflictLineCase& c, std::ostream* os) { *os << c.line; }

class ConflictLineTest : public testing::TestWithParam<ConflictLineCase> {};

TEST_P(ConflictLineTest, CountFieldStubColumnTwoBlanksStatement) {
  ScanFixture fixture;
  fixture.state.lineCounter = GetParam().line;
  WriteConflictLine(fixture.state, "  NOFLTIN  ", GetParam().workingLine);
  EXPECT_EQ(fixture.report.text, GetParam().bytes);
  EXPECT_EQ(fixture.region, ErrorRegion::kConflictLineReturn);
}

// The count is right-aligned in four places. 9999 just fills them, while 10000 is written whole
// behind a percent sign and 123456789 shrinks to three digits and an exponent. Line feeds within a
// statement pass through unchanged, and trailing blanks stay.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConflictLineTest,
    testing::Values(ConflictLineCase{12, "INPUT A$", "  12  NOFLTIN    INPUT A$\r\n"},
                    ConflictLineCase{9999, "X  ", "9999  NOFLTIN    X  \r\n"},
                    ConflictLineCase{10000, "READ X", "%10000  NOFLTIN    READ X\r\n"},
                    ConflictLineCase{123456789, "VAL(", "% 123E+06  NOFLTIN    VAL(\r\n"},
                    ConflictLineCase{1, "INPUT A\nINPUT B\n",
                                     "   1  NOFLTIN    INPUT A\nINPUT B\n\r\n"}));

// The 5005-byte statement must come out with no wrapping or cut.
TEST(ConflictLineTest, LongStatementIsWrittenWhole) {
  ScanFixture fixture;
  fixture.state.lineCounter = 7;
  std::string statement = "READ " + std::string(5000, 'Z');
  WriteConflictLine(fixture.state, "  NOFLTIN  ", statement);
  EXPECT_EQ(fixture.report.text, "   7  NOFLTIN    " + statement + "\r\n");
}

}  // namespace
}  // namespace vornalix
