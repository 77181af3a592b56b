#include "scanner/plain_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "scanner/conflict_rules.h"
#include "scanner/line_reader.h"
#include "scanner/scan.h"
#include "scanner/working_line.h"
#include "support/printable.h"
#include "support/scan_fixture.h"
#include "textio/run_time_error.h"

namespace vornalix {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

// What a scan leaves behind; the failure number is 0 when none was raised.
struct Outcome {
  std::int32_t lines = 0;
  int turns = 0;
  std::string report;
  StubFlags flags;
  int failure = 0;
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.lines == b.lines && a.turns == b.turns && a.report == b.report &&
         a.flags.usable == b.flags.usable && a.failure == b.failure;
}

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << o.lines << " lines, " << o.turns << " turns, failure " << o.failure << ", report "
      << Printable(o.report.substr(0, 400));
}

Outcome ScanOutcome(const std::string& bytes, const std::function<void(ScanFixture&)>& scan) {
  ScanFixture fixture;
  fixture.OpenSource(bytes);
  Outcome outcome;
  try {
    scan(fixture);
  } catch (const RunTimeError& failure) {
    outcome.failure = failure.number;
  }
  outcome.lines = fixture.lineCounter;
  outcome.turns = fixture.spinnerTurns;
  outcome.report = fixture.report.text;
  outcome.flags = fixture.flags;
  return outcome;
}

// The scan as the rules state it, one line at a time, with no fast path.
void ScanLineByLine(ScanFixture& fixture) {
  ScanState& state = fixture.state;
  while (!SourceAtEnd(state.channels, kSourceChannel)) {
    ReadSourceLine(state.channels, kSourceChannel, state.rawLine);
    CountLine(state.lineCounter);
    std::optional<std::string_view> workingLine = PrepareWorkingLine(state.rawLine);
    if (!workingLine) continue;
    StepSpinner(state);
    CheckConflicts(state, *workingLine);
  }
}

void ScanWhole(ScanFixture& fixture) { ScanSource(fixture.state); }

void ExpectSameAsLineByLine(const std::string& bytes) {
  EXPECT_EQ(ScanOutcome(bytes, ScanWhole), ScanOutcome(bytes, ScanLineByLine))
      << Printable(bytes.substr(0, 200));
}

// Sources built from pieces that stress the line ends, the pre-filter and
// the patterns, in any mix and case, long enough to cross blocks.
std::string RandomSource(std::uint32_t seed, std::size_t size) {
  static const std::vector<std::string> kPieces = {
      "INPUT ", "input ", "FOR INPUT ", "for input ", "VAL(", "val(", "READ ", "LPT1: ",
      "LPRINT", "COM1:", "COM2:", "PU", "L(", "AD", "LP", "M1", "PRINT X", "10 ", " ", "    ",
      "\t", "'", "REM", "rem", "x", "=", "\"", "\r", "\r", "\r\n", "\r\n", "\r\n", "\n", "\n\r",
      std::string(1, '\0'), "\xE9\xFF", std::string(70, 'a'), std::string(300, ' ')};
  std::mt19937 random(seed);
  std::string bytes;
  while (bytes.size() < size) bytes += kPieces[random() % kPieces.size()];
  return bytes;
}

TEST(PlainLinesTest, ScanOfRandomSourcesMatchesLineByLineReading) {
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    ExpectSameAsLineByLine(RandomSource(seed, 3 * kBlock + seed * 1000));
  }
}

TEST(PlainLinesTest, ScanOfGeneratedProgramMatchesLineByLineReading) {
  std::string bytes;
  std::mt19937 random(7);
  const std::vector<std::string> kLines = {
      "10 PRINT \"HELLO\"", "    input a$", "  x = val(b$) ' value", "READ A, B",
      "lprint total", "OPEN \"COM1:9600\" AS #1", "OPEN F$ FOR INPUT AS #1", "' comment",
      "rem note", "", "   ", "\tLINE INPUT #1, L$", "y = 1: z = 2"};
  while (bytes.size() < 5 * kBlock) bytes += kLines[random() % kLines.size()] + "\r\n";
  bytes += "\x1A" "INPUT X\r\n";
  ExpectSameAsLineByLine(bytes);
}

struct BoundaryCase {
  const char* title;
  std::string bytes;
};

void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.title; }

// A NUL after every byte, as in a source saved as UTF-16.
std::string WithNuls(const std::string& text) {
  std::string bytes;
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// Filler lines of 62 bytes and CR LF up to offset, then the rest.
std::string At(std::size_t offset, const std::string& rest) {
  std::string bytes;
  while (offset - bytes.size() >= 64) bytes += std::string(62, 'f') + "\r\n";
  bytes += std::string(offset - bytes.size(), 'g');
  return bytes + rest;
}

class PlainLinesBoundaryTest : public testing::TestWithParam<BoundaryCase> {};

TEST_P(PlainLinesBoundaryTest, ScanMatchesLineByLineReading) {
  ExpectSameAsLineByLine(GetParam().bytes);
}

// Places where the fast path hands over to the line-by-line path, or where
// its 64-byte chunks and growing pieces meet.
INSTANTIATE_TEST_SUITE_P(
    Places, PlainLinesBoundaryTest,
    testing::Values(
        BoundaryCase{"CarriageReturnLastInBlock", At(kBlock - 1, "\r\nINPUT X\r\n")},
        BoundaryCase{"LineFeedFirstInNextBlock", At(kBlock - 2, "\r\n\nINPUT X\r\n")},
        BoundaryCase{"LoneCarriageReturnLastInBlock", At(kBlock - 1, "\rINPUT X\r")},
        BoundaryCase{"PatternAcrossBlocks", At(kBlock - 3, "\r\nINPUT X\r\n")},
        BoundaryCase{"PatternAcrossChunk", At(61, "\r\nINPUT X\r\n")},
        BoundaryCase{"PatternAcrossFirstPiece", At(1020, "INPUT X\r\n")},
        BoundaryCase{"PairAcrossFirstPiece", At(1023, "VAL(X\r\n")},
        BoundaryCase{"PatternAcrossSecondPiece", At(2046, "LPRINT\r\n")},
        BoundaryCase{"LineFeedInsideALine", "INPUT\nX\r\nREAD X\r\n"},
        BoundaryCase{"LineFeedCarriageReturnInsideALine", "X\n\rINPUT A\r\nB\r\n"},
        BoundaryCase{"NulInsideAPattern", std::string("INP\0UT X\r\nY\r\n", 12)},
        BoundaryCase{"EndMarkInsideALine", "READ A\r\nREAD\x1A B\r\n"},
        BoundaryCase{"NulAfterEveryByte", WithNuls("10 INPUT A\r\n20 PRINT A\r\n  lprint\r\n")},
        BoundaryCase{"PlainLinesBetweenNuls", "INPUT A\r\n" + WithNuls("B\r\n") + "READ C\r\nD\r\n"},
        BoundaryCase{"LastLineWithoutLineEnd", "A = 1\r\nLPRINT A"},
        BoundaryCase{"OnlyCarriageReturns", std::string(3 * kBlock, '\r')},
        BoundaryCase{"BlanksUpToTheLineEnd", std::string(100, ' ') + "\r\n" + std::string(7, ' ') + "a\r\n"},
        BoundaryCase{"LongestLineInOneBlock", std::string(kLongestLine - 6, 'x') + "INPUT \r\nA\r\n"}));

TEST(PlainLinesTest, LineTooLongInsideABlockFailsWithFive) {
  std::string bytes = "10 PRINT\r\n" + std::string(kLongestLine + 1, 'a') + "\r\nINPUT X\r\n";
  Outcome outcome = ScanOutcome(bytes, ScanWhole);
  EXPECT_EQ(outcome.failure, 5);
  EXPECT_EQ(outcome.lines, 1);
  EXPECT_EQ(outcome, ScanOutcome(bytes, ScanLineByLine));
}

// The spinner's step for the working line before the overflow goes out
// before the failure, as it does line by line.
TEST(PlainLinesTest, CounterOverflowInsideABlockFailsWithSixAfterTheSpinnerSteps) {
  ScanFixture fixture;
  fixture.OpenSource("AB\r\nCD\r\nEF\r\nGH\r\n");
  fixture.lineCounter = std::numeric_limits<std::int32_t>::max() - 1;
  try {
    ScanSource(fixture.state);
    FAIL() << "the counter went past its largest value";
  } catch (const RunTimeError& failure) {
    EXPECT_EQ(failure.number, 6);
  }
  EXPECT_EQ(fixture.lineCounter, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(fixture.spinnerTurns, 1);
}

// A failing conflict line stops the scan at once: no later line turns the
// spinner, and the region stays 300.
TEST(PlainLinesTest, FailedConflictLineStopsTheScan) {
  ScanFixture fixture;
  fixture.OpenSource("PRINT 1\r\nLPRINT 2\r\nPRINT 3\r\n");
  fixture.report.beforeEachWrite = [] { Fail(61); };
  EXPECT_THROW(ScanSource(fixture.state), RunTimeError);
  EXPECT_EQ(fixture.lineCounter, 2);
  EXPECT_EQ(fixture.spinnerTurns, 2);
  EXPECT_EQ(fixture.region, ErrorRegion::kConflictLine);
}

}  // namespace
}  // namespace vornalix
