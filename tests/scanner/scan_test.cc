#include "scanner/scan.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>

#include "scanner/line_reader.h"
#include "support/scan_fixture.h"
#include "textio/run_time_error.h"

namespace vornalix {
namespace {

TEST(ScanSourceTest, EmptySourceReadsNothing) {
  for (std::string bytes : {std::string(), std::string("\x1A" "INPUT X\r\n")}) {
    ScanFixture fixture;
    fixture.OpenSource(bytes);
    ScanSource(fixture.state);
    EXPECT_EQ(fixture.lineCounter, 0);
    EXPECT_EQ(fixture.spinnerTurns, 0);
    EXPECT_EQ(fixture.report.text, "");
  }
}

TEST(ScanSourceTest, CountsEveryLineButTurnsAndChecksOnlyFilteredOnes) {
  ScanFixture fixture;
  fixture.OpenSource(
      "10 PRINT \"HI\"\r\n"  // 1: checked
      "\r\n"                 // 2: empty
      "     \r\n"            // 3: blanks
      "  x\r\n"              // 4: one character
      "' input a$\r\n"       // 5: comment
      "  rem input b$\r\n"   // 6: comment
      "    input a$  \r\n"   // 7: checked, conflicts
      "lprint x"             // 8: checked, conflicts, no line end
      "\r\n\x1A");
  ScanSource(fixture.state);
  EXPECT_EQ(fixture.lineCounter, 8);
  EXPECT_EQ(fixture.spinnerTurns, 3);
  EXPECT_EQ(fixture.report.text,
            "   7  NOFLTIN    INPUT A$  \r\n"
            "   7  NOEDIT     INPUT A$  \r\n"
            "   8  NOLPT      LPRINT X\r\n");
  EXPECT_FALSE(fixture.flags[StubNamed("NOFLTIN")]);
  EXPECT_FALSE(fixture.flags[StubNamed("NOEDIT")]);
  EXPECT_TRUE(fixture.flags[StubNamed("NOCOM")]);
  EXPECT_FALSE(fixture.flags[StubNamed("NOLPT")]);
  EXPECT_TRUE(fixture.flags[StubNamed("SMALLERR")]);
  EXPECT_TRUE(SourceAtEnd(fixture.channels, kSourceChannel));
}

TEST(ScanSourceTest, LineNumbersPastFourDigitsWidenTheField) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += "10 PRINT I\r\n";
  bytes += "LPRINT X\r\n";
  ScanFixture fixture;
  fixture.OpenSource(bytes);
  ScanSource(fixture.state);
  EXPECT_EQ(fixture.lineCounter, 10001);
  EXPECT_EQ(fixture.spinnerTurns, 10001);
  EXPECT_EQ(fixture.report.text, "%10001  NOLPT      LPRINT X\r\n");
}

TEST(ScanSourceTest, LineFeedOnlySourceIsOneLine) {
  ScanFixture fixture;
  fixture.OpenSource("10 INPUT A\n20 PRINT A\n");
  ScanSource(fixture.state);
  EXPECT_EQ(fixture.lineCounter, 1);
  EXPECT_EQ(fixture.report.text,
            "   1  NOFLTIN    10 INPUT A\n20 PRINT A\n\r\n"
            "   1  NOEDIT     10 INPUT A\n20 PRINT A\n\r\n");
}

TEST(ScanSourceTest, RawLineStorageIsReused) {
  ScanFixture fixture;
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += "10 PRINT \"" + std::string(200, 'x') + "\"\r\n";
  fixture.OpenSource(bytes);
  fixture.state.rawLine.reserve(300);
  const char* storage = fixture.state.rawLine.data();
  ScanSource(fixture.state);
  EXPECT_EQ(fixture.lineCounter, 1000);
  EXPECT_EQ(fixture.state.rawLine.data(), storage);
}

TEST(ScanSourceTest, FailureInsideTheScanStopsIt) {
  ScanFixture fixture;
  fixture.OpenSource("10 PRINT\r\n" + std::string(kLongestLine + 1, 'a'));
  try {
    ScanSource(fixture.state);
    FAIL() << "the long line was read";
  } catch (const RunTimeError& failure) {
    EXPECT_EQ(failure.number, 5);
  }
  EXPECT_EQ(fixture.lineCounter, 1);
  EXPECT_EQ(fixture.region, ErrorRegion::kScan);
}

TEST(ScanSourceTest, LineCounterOverflowFailsWith6) {
  ScanFixture fixture;
  fixture.OpenSource("A\rB\rC\r");
  fixture.lineCounter = std::numeric_limits<std::int32_t>::max() - 1;
  try {
    ScanSource(fixture.state);
    FAIL() << "the counter went past its largest value";
  } catch (const RunTimeError& failure) {
    EXPECT_EQ(failure.number, 6);
  }
  EXPECT_EQ(fixture.lineCounter, std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace vornalix
