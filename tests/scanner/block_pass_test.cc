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
#include "scanner/parallel/parallel_pass.h"
#include "scanner/scan.h"
#include "scanner/scan_turn.h"
#include "support/channel_scan.h"
#include "support/failure_number.h"
#include "support/fake_files.h"
#include "support/printable.h"
#include "support/scan_fixture.h"
#include "support/scan_sources.h"
#include "textio/run_time_error.h"
#include "textio/text_channel.h"

namespace vornalix {
namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::int32_t kMostLines = std::numeric_limits<std::int32_t>::max();

// The scan as the rules state it, one line at a time, with no fast path.
void ScanLineByLine(ScanState& state) {
  ChannelBytes source(state.channels, kSourceChannel);
  NoteFirstByte(state, source);
  while (!SourceAtEnd(source)) ScanNextLine(state, source);
}

// Sequentially: the parallel pass is the subject of tests of its own.
void ScanWhole(ScanState& state) { ScanSource(state, ParallelSettings{}); }

// The line-by-line path hands each line's step on by itself; the fast path
// hands them on in batches, which the console shows the same.
ScanResult ScanOutcome(const std::string& bytes, const std::function<void(ScanState&)>& scan,
                       const ScanSetUp& setUp = {}) {
  return WithStepsInOneCall(RunScan(ScanRun{bytes, kReadBlockSize, setUp}, scan));
}

// With the report's buffer written out at the end, so that every
// conflict line is compared.
void ExpectSameReportAsLineByLine(const std::string& bytes) {
  ScanRun run{bytes, kReadBlockSize, {}, true};
  EXPECT_EQ(WithStepsInOneCall(RunScan(run, ScanWhole)),
            WithStepsInOneCall(RunScan(run, ScanLineByLine)))
      << Printable(bytes.substr(0, 200));
}

TEST(BlockPassTest, ScanOfRandomSourcesMatchesLineByLineReading) {
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    ExpectSameReportAsLineByLine(RandomSource(seed, 3 * kBlock + seed * 1000));
  }
}

TEST(BlockPassTest, ScanOfGeneratedProgramMatchesLineByLineReading) {
  std::string bytes = ProgramSource(7, 5 * kBlock);
  bytes +=
      "\x1A"
      "INPUT X\r\n";
  ExpectSameReportAsLineByLine(bytes);
}

struct BoundaryCase {
  const char* title;
  std::string bytes;
};

void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.title; }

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
    testing::Values(BoundaryCase{"CarriageReturnLastInBlock", At(kBlock - 1, "\r\nINPUT X\r\n")},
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
                    BoundaryCase{"NulAfterEveryByte",
                                 WithNuls("10 INPUT A\r\n20 PRINT A\r\n  lprint\r\n")},
                    BoundaryCase{"PlainLinesBetweenNuls",
                                 "INPUT A\r\n" + WithNuls("B\r\n") + "READ C\r\nD\r\n"},
                    BoundaryCase{"LastLineWithoutLineEnd", "A = 1\r\nLPRINT A"},
                    BoundaryCase{"OnlyCarriageReturns", std::string(3 * kBlock, '\r')},
                    BoundaryCase{"BlanksUpToTheLineEnd",
                                 std::string(100, ' ') + "\r\n" + std::string(7, ' ') + "a\r\n"},
                    BoundaryCase{"LongestLineInOneBlock",
                                 std::string(kLongestLine - 6, 'x') + "INPUT \r\nA\r\n"}));

TEST(BlockPassTest, LineTooLongInsideABlockFailsWithFive) {
  std::string bytes = "10 PRINT\r\n" + std::string(kLongestLine + 1, 'a') + "\r\nINPUT X\r\n";
  ScanResult outcome = ScanOutcome(bytes, ScanWhole);
  EXPECT_EQ(outcome.failure, 5);
  EXPECT_EQ(outcome.tally.lineCounter, 1);
  EXPECT_EQ(outcome, ScanOutcome(bytes, ScanLineByLine));
}

// A source whose conflict lines fill the report's buffer several times.
std::string ConflictingSource() {
  std::string bytes;
  const std::vector<std::string> lines = {
      "10 PRINT A", "  input a$", "x = val(b$): read c",      "' lprint", "LPRINT \"COM1:\"",
      "y = 2",      "",           "   open f$ for input as 1"};
  for (int i = 0; i < 120; ++i) bytes += lines[static_cast<std::size_t>(i) % lines.size()] + "\r\n";
  return bytes;
}

// The write that empties the report's buffer fails, with the report's
// earlier bytes putting each byte of the buffer in turn at the start of
// the failing conflict line: the console has had every step of the lines
// up to that one, as when the spinner steps once per line.
TEST(BlockPassFailureTest, FailedConflictLineAtEveryByteOfTheBufferGivesTheSameSteps) {
  std::string bytes = ConflictingSource();
  for (std::size_t before = 0; before < kChannelBufferSize; ++before) {
    for (int write : {0, 2}) {
      SCOPED_TRACE(testing::Message() << before << " bytes before, write " << write);
      ScanSetUp setUp = [&](ChannelScan& fixture) {
        // Each disk write a call of its own, so that the injection meets
        // the write of one buffer; a channel takes its batch size when it
        // opens the file.
        fixture.channels.writeBatchSize = kChannelBufferSize;
        CloseChannel(fixture.channels, kReportChannel);
        OpenForWriting(fixture.channels, kReportChannel, "VORNALIX.RPT");
        WriteToChannel(fixture.channels, kReportChannel, std::string(before, '-'),
                       ErrorRegion::kScan);
        fixture.files.FailNext(FakeOperation::kWrite, ENOSPC, write);
      };
      ScanResult outcome = ScanOutcome(bytes, ScanWhole, setUp);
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
    ScanSetUp setUp = [&](ChannelScan& fixture) {
      fixture.files.FailNext(FakeOperation::kRead, EIO, read);
    };
    ScanResult outcome = ScanOutcome(bytes, ScanWhole, setUp);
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
    ScanSetUp setUp = [&](ChannelScan& fixture) { fixture.state.lineCounter = kMostLines - room; };
    ScanResult outcome = ScanOutcome(bytes, ScanWhole, setUp);
    EXPECT_EQ(outcome.failure, 6);
    EXPECT_EQ(outcome.tally.lineCounter, kMostLines);
    EXPECT_EQ(outcome, ScanOutcome(bytes, ScanLineByLine, setUp));
  }
}

// The spinner's step for the working line before the overflow goes out
// before the failure, as it does line by line.
TEST(BlockPassTest, CounterOverflowInsideABlockFailsWithSixAfterTheSpinnerSteps) {
  ChannelScan fixture("AB\r\nCD\r\nEF\r\nGH\r\n");
  fixture.state.lineCounter = kMostLines - 1;
  EXPECT_EQ(FailureNumber([&] { ScanSource(fixture.state); }), 6);
  EXPECT_EQ(fixture.state.lineCounter, kMostLines);
  EXPECT_EQ(fixture.spinnerCalls, std::vector<int>{1});
}

// A failing conflict line stops the scan at once: no later line steps the
// spinner, and the region stays 300.
TEST(BlockPassTest, FailedConflictLineStopsTheScan) {
  ScanFixture fixture;
  fixture.OpenSource("PRINT 1\r\nLPRINT 2\r\nPRINT 3\r\n");
  fixture.report.beforeEachWrite = [] { Fail(61); };
  EXPECT_THROW(ScanSource(fixture.state), RunTimeError);
  EXPECT_EQ(fixture.state.lineCounter, 2);
  EXPECT_EQ(fixture.spinnerSteps, 2);
  EXPECT_EQ(fixture.region, ErrorRegion::kConflictLine);
}

// The fast path hands the steps of a whole stretch on in one call, not
// one call per conflict line, when the report's buffer takes the lines.
TEST(BlockPassTest, SpinnerStepsGoOutOncePerStretch) {
  ChannelScan fixture("INPUT A\r\nREAD B\r\nLPRINT C\r\nX\r\n");
  ScanSource(fixture.state);
  EXPECT_EQ(fixture.spinnerCalls, std::vector<int>{3});
}

}  // namespace
}  // namespace vornalix
