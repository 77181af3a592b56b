#include "scanner/block_pass.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "scanner/line_reader.h"
#include "scanner/scan.h"
#include "support/failure_number.h"
#include "support/fake_files.h"
#include "support/printable.h"
#include "support/scan_fixture.h"
#include "textio/run_time_error.h"
#include "textio/text_channel.h"

namespace vornalix {
namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::int32_t kMostLines = std::numeric_limits<std::int32_t>::max();

// A scan whose report goes through the report channel, with its 512-byte
// buffer, to the in-memory disk, so that a failing write surfaces where it
// does in a run. The spinner's steps are summed as they are handed on.
struct ChannelScan {
  explicit ChannelScan(const std::string& source) {
    channels.files = &files;
    files.AddFile("/work/PROG.BAS", source);
    OpenForReading(channels, kSourceChannel, "PROG.BAS");
    OpenForWriting(channels, kReportChannel, "VORNALIX.RPT");
  }
  ChannelScan(const ChannelScan&) = delete;
  ChannelScan& operator=(const ChannelScan&) = delete;

  FakeFiles files;
  ChannelTable channels;
  ChannelDestination report{channels, kReportChannel};
  StubFlags flags;
  std::int32_t lineCounter = 0;
  ErrorRegion region = ErrorRegion::kScan;
  int spinnerTurns = 0;
  ScanState state{channels, report, flags, lineCounter, region, [this](int turns) { spinnerTurns += turns; }};
};

// What a scan leaves behind; the failure number is 0 when none was raised.
// The spinner's steps are those handed on by the time the scan returned
// or failed, which is all the console can have shown.
struct Outcome {
  std::int32_t lines = 0;
  int turns = 0;
  std::string report;
  StubFlags flags;
  int failure = 0;
  ErrorRegion region = ErrorRegion::kScan;
  std::uint64_t lineFeeds = 0;
  std::optional<unsigned char> firstByte;
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.lines == b.lines && a.turns == b.turns && a.report == b.report &&
         a.flags.usable == b.flags.usable && a.failure == b.failure && a.region == b.region &&
         a.lineFeeds == b.lineFeeds;
}

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << o.lines << " lines, " << o.turns << " turns, failure " << o.failure << ", region "
      << static_cast<int>(o.region) << ", " << o.lineFeeds << " LFs, report " << Printable(o.report.substr(0, 400));
}

// The scan as the rules state it, one line at a time, with no fast path.
void ScanLineByLine(ScanState& state) {
  while (!SourceAtEnd(state.channels, kSourceChannel)) ScanNextLine(state);
}

void ScanWhole(ScanState& state) { ScanSource(state); }

using ScanSetUp = std::function<void(ChannelScan&)>;

// The scan of the bytes after the set-up, which may write to the report
// first or arrange for a failure. The report is what reached the disk:
// the channel is not closed.
Outcome ScanOutcome(const std::string& bytes, const std::function<void(ScanState&)>& scan,
                    const ScanSetUp& setUp = {}) {
  ChannelScan fixture(bytes);
  if (setUp) setUp(fixture);
  Outcome outcome;
  outcome.failure = FailureNumber([&] { scan(fixture.state); });
  outcome.lines = fixture.lineCounter;
  outcome.turns = fixture.spinnerTurns;
  outcome.report = fixture.files.Content("/work/VORNALIX.RPT");
  outcome.flags = fixture.flags;
  outcome.region = fixture.region;
  outcome.lineFeeds = fixture.state.lineFeedsInLines;
  return outcome;
}

// With the report's buffer written out at the end, so that every
// conflict line is compared.
void ExpectSameReportAsLineByLine(const std::string& bytes) {
  auto withClose = [](const std::function<void(ScanState&)>& scan) {
    return [scan](ScanState& state) {
      scan(state);
      CloseChannel(state.channels, kReportChannel);
    };
  };
  EXPECT_EQ(ScanOutcome(bytes, withClose(ScanWhole)), ScanOutcome(bytes, withClose(ScanLineByLine)))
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

TEST(BlockPassTest, ScanOfRandomSourcesMatchesLineByLineReading) {
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    ExpectSameReportAsLineByLine(RandomSource(seed, 3 * kBlock + seed * 1000));
  }
}

TEST(BlockPassTest, ScanOfGeneratedProgramMatchesLineByLineReading) {
  std::string bytes;
  std::mt19937 random(7);
  const std::vector<std::string> kLines = {
      "10 PRINT \"HELLO\"", "    input a$", "  x = val(b$) ' value", "READ A, B",
      "lprint total", "OPEN \"COM1:9600\" AS #1", "OPEN F$ FOR INPUT AS #1", "' comment",
      "rem note", "", "   ", "\tLINE INPUT #1, L$", "y = 1: z = 2"};
  while (bytes.size() < 5 * kBlock) bytes += kLines[random() % kLines.size()] + "\r\n";
  bytes += "\x1A" "INPUT X\r\n";
  ExpectSameReportAsLineByLine(bytes);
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

class BlockPassBoundaryTest : public testing::TestWithParam<BoundaryCase> {};

TEST_P(BlockPassBoundaryTest, ScanMatchesLineByLineReading) {
  ExpectSameReportAsLineByLine(GetParam().bytes);
}

// Places where the fast path hands over to the line-by-line path, or where
// its 64-byte chunks and growing pieces meet.
INSTANTIATE_TEST_SUITE_P(
    Places, BlockPassBoundaryTest,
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

TEST(BlockPassTest, LineTooLongInsideABlockFailsWithFive) {
  std::string bytes = "10 PRINT\r\n" + std::string(kLongestLine + 1, 'a') + "\r\nINPUT X\r\n";
  Outcome outcome = ScanOutcome(bytes, ScanWhole);
  EXPECT_EQ(outcome.failure, 5);
  EXPECT_EQ(outcome.lines, 1);
  EXPECT_EQ(outcome, ScanOutcome(bytes, ScanLineByLine));
}

// A source whose conflict lines fill the report's buffer several times.
std::string ConflictingSource() {
  std::string bytes;
  const std::vector<std::string> lines = {"10 PRINT A", "  input a$", "x = val(b$): read c", "' lprint",
                                          "LPRINT \"COM1:\"", "y = 2", "", "   open f$ for input as 1"};
  for (int i = 0; i < 120; ++i) bytes += lines[static_cast<std::size_t>(i) % lines.size()] + "\r\n";
  return bytes;
}

// The write that empties the report's buffer fails, with the report's
// earlier bytes putting each byte of the buffer in turn at the start of
// the failing conflict line: the console has had every step of the lines
// up to that one, as when the spinner turns once per line.
TEST(BlockPassFailureTest, FailedConflictLineAtEveryByteOfTheBufferGivesTheSameSteps) {
  std::string bytes = ConflictingSource();
  for (std::size_t before = 0; before < kChannelBufferSize; ++before) {
    for (int write : {0, 2}) {
      SCOPED_TRACE(testing::Message() << before << " bytes before, write " << write);
      ScanSetUp setUp = [&](ChannelScan& fixture) {
        WriteToChannel(fixture.channels, kReportChannel, std::string(before, '-'));
        fixture.files.FailNext(FakeOperation::kWrite, ENOSPC, write);
      };
      Outcome outcome = ScanOutcome(bytes, ScanWhole, setUp);
      ASSERT_EQ(outcome.failure, 61);
      ASSERT_EQ(outcome.region, ErrorRegion::kConflictLine);
      ASSERT_EQ(outcome, ScanOutcome(bytes, ScanLineByLine, setUp));
    }
  }
}

// A read of the source fails at each block in turn.
TEST(BlockPassFailureTest, FailedReadAtEveryBlockGivesTheSameSteps) {
  std::string bytes;
  while (bytes.size() < 5 * kBlock) bytes += ConflictingSource();
  for (int read = 0; read <= 6; ++read) {
    SCOPED_TRACE(read);
    ScanSetUp setUp = [&](ChannelScan& fixture) { fixture.files.FailNext(FakeOperation::kRead, EIO, read); };
    Outcome outcome = ScanOutcome(bytes, ScanWhole, setUp);
    if (read <= 5) {
      EXPECT_EQ(outcome.failure, 57);
    }
    EXPECT_EQ(outcome, ScanOutcome(bytes, ScanLineByLine, setUp));
  }
}

// The counter reaches its largest value at each line of a few chunks.
TEST(BlockPassFailureTest, CounterOverflowAtEveryLineGivesTheSameSteps) {
  std::string bytes = ConflictingSource();
  for (std::int32_t room = 0; room <= 100; ++room) {
    SCOPED_TRACE(room);
    ScanSetUp setUp = [&](ChannelScan& fixture) { fixture.lineCounter = kMostLines - room; };
    Outcome outcome = ScanOutcome(bytes, ScanWhole, setUp);
    EXPECT_EQ(outcome.failure, 6);
    EXPECT_EQ(outcome.lines, kMostLines);
    EXPECT_EQ(outcome, ScanOutcome(bytes, ScanLineByLine, setUp));
  }
}

// The spinner's step for the working line before the overflow goes out
// before the failure, as it does line by line.
TEST(BlockPassTest, CounterOverflowInsideABlockFailsWithSixAfterTheSpinnerSteps) {
  ChannelScan fixture("AB\r\nCD\r\nEF\r\nGH\r\n");
  fixture.lineCounter = kMostLines - 1;
  EXPECT_EQ(FailureNumber([&] { ScanSource(fixture.state); }), 6);
  EXPECT_EQ(fixture.lineCounter, kMostLines);
  EXPECT_EQ(fixture.spinnerTurns, 1);
}

// A failing conflict line stops the scan at once: no later line turns the
// spinner, and the region stays 300.
TEST(BlockPassTest, FailedConflictLineStopsTheScan) {
  ScanFixture fixture;
  fixture.OpenSource("PRINT 1\r\nLPRINT 2\r\nPRINT 3\r\n");
  fixture.report.beforeEachWrite = [] { Fail(61); };
  EXPECT_THROW(ScanSource(fixture.state), RunTimeError);
  EXPECT_EQ(fixture.lineCounter, 2);
  EXPECT_EQ(fixture.spinnerTurns, 2);
  EXPECT_EQ(fixture.region, ErrorRegion::kConflictLine);
}

// The fast path hands the steps of a whole stretch on in one call, not
// one call per conflict line, when the report's buffer takes the lines.
TEST(BlockPassTest, SpinnerStepsGoOutOncePerStretch) {
  ChannelScan fixture("INPUT A\r\nREAD B\r\nLPRINT C\r\nX\r\n");
  int calls = 0;
  fixture.state.turnSpinner = [&](int turns) {
    ++calls;
    fixture.spinnerTurns += turns;
  };
  ScanSource(fixture.state);
  EXPECT_EQ(fixture.spinnerTurns, 3);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vornalix
