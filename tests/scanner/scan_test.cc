/*
 * Runs ScanSource over complete small programs and compares what it leaves behind with
 * expectations written out by hand. Each test builds its own ScanFixture, puts the bytes on the
 * source channel with OpenSource, and only then scans; the results are read back from that same
 * fixture. The first part checks counting, reporting, stub flags, reuse of the line buffer and two
 * failures that stop a scan. The second part checks two facts kept about the source itself, its
 * line feeds inside lines and its first byte.
 */
#include "scanner/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/line_reader.h"
#include "support/channel_lines.h"
#include "support/failure_number.h"
#include "support/scan_fixture.h"
#include "support/scan_sources.h"
#include "textio/run_time_error.h"

namespace vornalix {
namespace {

struct ScanCase {
  const char* title;
  std::string bytes;
  std::int32_t lines;
  // The sum of spinner steps, one for each line that is checked; empty lines, one-character lines
  // and comments add to the line count but not to this.
  int steps;
  std::string report;
  std::vector<std::string_view> ruledOut;  // the stubs whose flags the scan clears
};

// GoogleTest finds this overload by argument-dependent lookup. Without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.title; }

class ScanSourceCaseTest : public testing::TestWithParam<ScanCase> {};

// Every line is counted, only the working lines step the spinner and are
// checked, and the source is read to its end or its Ctrl-Z.
TEST_P(ScanSourceCaseTest, CountsStepsAndReportsTheLines) {
  const ScanCase& c = GetParam();
  ScanFixture fixture;
  fixture.OpenSource(c.bytes);
  ScanSource(fixture.state);
  EXPECT_EQ(fixture.state.lineCounter, c.lines);
  EXPECT_EQ(fixture.spinnerSteps, c.steps);
  EXPECT_EQ(fixture.report.text, c.report);
  // Goes through all stub kinds, not just the listed ones, so a flag cleared by mistake fails the
  // test as surely as one left set.
  for (StubKind kind : kStubKinds) {
    bool ruledOut =
        std::find(c.ruledOut.begin(), c.ruledOut.end(), StubName(kind)) != c.ruledOut.end();
    EXPECT_EQ(fixture.state.flags[kind], !ruledOut) << StubName(kind);
  }
  EXPECT_TRUE(SourceAtEnd(fixture.channels, kSourceChannel));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ScanSourceCaseTest,
    testing::Values(ScanCase{"Empty", "", 0, 0, "", {}},
                    ScanCase{"EndMarkFirst",
                             "\x1A"
                             "INPUT X\r\n",
                             0,
                             0,
                             "",
                             {}},
                    ScanCase{"EveryKindOfLine",
                             "10 PRINT \"HI\"\r\n"  // 1: checked
                             "\r\n"                 // 2: empty
                             "     \r\n"            // 3: blanks
                             "  x\r\n"              // 4: one character
                             "' input a$\r\n"       // 5: comment
                             "  rem input b$\r\n"   // 6: comment
                             "    input a$  \r\n"   // 7: checked, conflicts
                             "lprint x"             // 8: checked, conflicts, no line end
                             "\r\n\x1A",
                             8,
                             3,
                             "   7  NOFLTIN    INPUT A$  \r\n"
                             "   7  NOEDIT     INPUT A$  \r\n"
                             "   8  NOLPT      LPRINT X\r\n",
                             {"NOFLTIN", "NOEDIT", "NOLPT"}},
                    ScanCase{"LineNumbersPastFourDigitsWidenTheField",
                             Repeated("10 PRINT I\r\n", 10000) + "LPRINT X\r\n",
                             10001,
                             10001,
                             "%10001  NOLPT      LPRINT X\r\n",
                             {"NOLPT"}},
                    ScanCase{"LineFeedOnlySourceIsOneLine",
                             "10 INPUT A\n20 PRINT A\n",
                             1,
                             1,
                             "   1  NOFLTIN    10 INPUT A\n20 PRINT A\n\r\n"
                             "   1  NOEDIT     10 INPUT A\n20 PRINT A\n\r\n",
                             {"NOFLTIN", "NOEDIT"}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.title); });

TEST(ScanSourceTest, RawLineStorageIsReused) {
  ScanFixture fixture;
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += "10 PRINT \"" + std::string(200, 'x') + "\"\r\n";
  fixture.OpenSource(bytes);
  // Each line is 211 bytes without its line end (10 before the x's, 200 x's, one quote), so 300
  // leaves no reason to grow. The pointer is taken after reserve, which may itself move the
  // storage.
  fixture.state.rawLine.reserve(300);
  const char* storage = fixture.state.rawLine.data();
  ScanSource(fixture.state);
  EXPECT_EQ(fixture.state.lineCounter, 1000);
  // An equal address shows that the buffer was neither reallocated nor swapped for another during
  // the 1000 lines.
  EXPECT_EQ(fixture.state.rawLine.data(), storage);
}

TEST(ScanSourceTest, FailureInsideTheScanStopsIt) {
  ScanFixture fixture;
  // The second line is one byte over the limit. It fails with 5 before it is counted, so the
  // counter stays at 1 from the first line.
  fixture.OpenSource("10 PRINT\r\n" + std::string(kLongestLine + 1, 'a'));
  EXPECT_EQ(FailureNumber([&] { ScanSource(fixture.state); }), 5);
  EXPECT_EQ(fixture.state.lineCounter, 1);
  EXPECT_EQ(fixture.region, ErrorRegion::kScan);
}

TEST(ScanSourceTest, LineCounterOverflowFailsWith6) {
  ScanFixture fixture;
  fixture.OpenSource("A\rB\rC\r");
  // ScanSource counts on from the value it finds. A raises 2147483646 to 2147483647, B would
  // overflow and raises error 6, and the counter keeps the maximum instead of wrapping.
  fixture.state.lineCounter = std::numeric_limits<std::int32_t>::max() - 1;
  EXPECT_EQ(FailureNumber([&] { ScanSource(fixture.state); }), 6);
  EXPECT_EQ(fixture.state.lineCounter, std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace vornalix

namespace vornalix {
namespace {

struct SourceFactsCase {
  const char* title;
  std::string bytes;
  std::uint64_t lineFeeds;
  // Empty only for a source without bytes. The unsigned type keeps 0xFF as 255, where a signed
  // char would compare as -1.
  std::optional<unsigned char> firstByte;
};

void PrintTo(const SourceFactsCase& c, std::ostream* os) { *os << c.title; }

class SourceFactsTest : public testing::TestWithParam<SourceFactsCase> {};

// The LFs read into lines and the first byte, kept for a message after the
// scan; the counts, the report and the spinner are those of any scan.
TEST_P(SourceFactsTest, CountsLineFeedsInLinesAndKeepsTheFirstByte) {
  ScanFixture fixture;
  fixture.OpenSource(GetParam().bytes);
  ScanSource(fixture.state);
  EXPECT_EQ(fixture.state.lineFeedsInLines, GetParam().lineFeeds);
  EXPECT_EQ(fixture.state.firstByte, GetParam().firstByte);
}

// An LF directly after a CR belongs to the line end and is not counted; a second LF there, or one
// before a CR, is part of a line and is. Nothing behind the Ctrl-Z counts, yet a leading Ctrl-Z is
// still kept as the first byte. Some literals are split because a hex escape takes in every hex
// digit that follows: joined, \x1A and A would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Sources, SourceFactsTest,
    testing::Values(SourceFactsCase{"LineFeedOnly", "10 INPUT A\n20 PRINT A\n30 END\n", 3, '1'},
                    SourceFactsCase{"Mixed", "10 A\r\n20 B\n30 C\r\n40 D\r\n", 1, '1'},
                    SourceFactsCase{"CrLfOnly", "10 A\r\n20 B\r\n\r\n\x1A", 0, '1'},
                    SourceFactsCase{"LineFeedAfterTheLineEnd", "A\r\n\nB\r\n", 1, 'A'},
                    SourceFactsCase{"LineFeedCarriageReturnInALine", "AB\n\rCD\r\n", 1, 'A'},
                    SourceFactsCase{"LineFeedsBehindTheEndMark", "A\r\n\x1A\n\n", 0, 'A'},
                    SourceFactsCase{"FirstByteFF",
                                    "\xFF\xFE"
                                    "1\r\n",
                                    0, 0xFF},
                    SourceFactsCase{"FirstByteEndMark",
                                    "\x1A"
                                    "A\nB\n",
                                    0, 0x1A},
                    SourceFactsCase{"Empty", "", 0, std::nullopt}));

// Across blocks, where the fast path and the line-by-line path take turns.
TEST(SourceFactsTest, CountsLineFeedsOfLinesInEveryBlock) {
  std::string bytes;
  std::uint64_t lineFeeds = 0;
  // Both kinds of line are 12 bytes long, so the loop stops at exactly 307200 bytes after 25600
  // lines. Every seventh, starting with the first, holds one LF inside its text, which makes 3658
  // expected.
  for (int i = 0; bytes.size() < 300 * 1024; ++i) {
    bytes += i % 7 == 0 ? "10 PRINT\nX\r\n" : "20 INPUT A\r\n";
    if (i % 7 == 0) ++lineFeeds;
  }
  ScanFixture fixture;
  fixture.OpenSource(bytes);
  ScanSource(fixture.state);
  EXPECT_EQ(fixture.state.lineFeedsInLines, lineFeeds);
}

}  // namespace
}  // namespace vornalix
