/*
 * Checks how ReadSourceLine cuts a source into lines and when SourceAtEnd reports its end. The
 * table cases go through LinesOf, which opens the bytes in a fresh fixture and reads until the
 * end, so they exercise both calls together. The block tests place a line end or a long line
 * across offset kBlock, where the reader's state has to survive the change of block. The length
 * and failure tests look at the longest line accepted, the failure numbers raised, and what the
 * caller's variables hold after a failure.
 */
#include "scanner/line_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/channel_lines.h"
#include "support/failure_number.h"
#include "support/scan_fixture.h"
#include "textio/run_time_error.h"

namespace vornalix {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

// The end is tested before each read, so an empty source gives no lines at all. rawLine is reused,
// so the expected lines hold only if each read replaces its content instead of appending to it.
std::vector<std::string> ReadAllLines(ScanFixture& fixture) {
  std::vector<std::string> lines;
  std::string rawLine;
  std::uint64_t lineFeeds = 0;
  while (!SourceAtEnd(fixture.channels, kSourceChannel)) {
    ReadSourceLine(fixture.channels, kSourceChannel, rawLine, lineFeeds);
    lines.push_back(rawLine);
  }
  return lines;
}

std::vector<std::string> LinesOf(const std::string& bytes) {
  ScanFixture fixture;
  fixture.OpenSource(bytes);
  return ReadAllLines(fixture);
}

struct LineCase {
  const char* title;
  std::string bytes;
  std::vector<std::string> lines;
};

// GoogleTest finds this overload by its name and prints the title for a failing case instead of
// dumping the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.title; }

class LineReaderTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineReaderTest, SplitsBytesIntoLines) {
  EXPECT_EQ(LinesOf(GetParam().bytes), GetParam().lines);
}

using namespace std::string_literals;

// A CR ends a line and takes one following LF with it, but a CR straight after a collected LF is
// collected too: in "A\n\n\r\rB" the first CR stays in the line and the second ends it. A dropped
// NUL still clears that state, and a source of nothing but NULs gives one empty line, not none.
// Literals holding a NUL need the s suffix, since a plain literal would stop there. "\x1A" stands
// apart from "CD" because the hex escape would swallow those letters.
INSTANTIATE_TEST_SUITE_P(
    StateTable, LineReaderTest,
    testing::Values(
        LineCase{"EmptyFile", "", {}},
        LineCase{"EndMarkFirst",
                 "\x1A"
                 "10 PRINT\r\n",
                 {}},
        LineCase{"UsualDosEnd", "10 A\r\n20 B\r\n\x1A", {"10 A", "20 B"}},
        LineCase{"LoneCarriageReturn", "AB\rCD", {"AB", "CD"}},
        LineCase{"LineFeedStaysInTheLine", "AB\nCD\r\n", {"AB\nCD"}},
        LineCase{"CarriageReturnAfterLineFeedIsCollected", "AB\n\rCD\r\n", {"AB\n\rCD"}},
        LineCase{"EmptyLineBetween", "A\r\r\nB", {"A", "", "B"}},
        LineCase{"NulDropped", "A\0B"s, {"AB"}}, LineCase{"OnlyNuls", "\0\0"s, {""}},
        LineCase{"NulEndsTheAfterLineFeedState", "A\n\0\rB"s, {"A\n", "B"}},
        LineCase{"LineFeedsInARow", "A\n\n\r\rB", {"A\n\n\r", "B"}},
        LineCase{"EndMarkInsideALine",
                 "AB\x1A"
                 "CD\r\nEF\r\n",
                 {"AB"}},
        LineCase{"EndMarkAfterCarriageReturn", "A\r\x1A\n", {"A"}},
        LineCase{"LineFeedAfterTheConsumedOne", "A\r\n\n", {"A", "\n"}},
        LineCase{"LineFeedOnlySource", "10 A\n20 B\n30 C\n", {"10 A\n20 B\n30 C\n"}},
        LineCase{"EmptyLines", "\r\n\r\n", {"", ""}},
        LineCase{"LastLineWithoutEnd", "X\r\nY", {"X", "Y"}},
        LineCase{"OtherControlBytesCollected", "\t\x01\x1B\xFF\r\n", {"\t\x01\x1B\xFF"}}));

TEST(LineReaderEndTest, EndMarkEndsTheFileForGood) {
  ScanFixture fixture;
  fixture.OpenSource(
      "AB\x1A"
      "CD\r\n");
  std::string rawLine;
  std::uint64_t lineFeeds = 0;
  ReadSourceLine(fixture.channels, kSourceChannel, rawLine, lineFeeds);
  EXPECT_EQ(rawLine, "AB");
  EXPECT_TRUE(SourceAtEnd(fixture.channels, kSourceChannel));
  EXPECT_TRUE(SourceAtEnd(fixture.channels, kSourceChannel));
  // The end mark is still the next byte of input, which is why asking again gives the same answer
  // and "CD" is never reached.
  EXPECT_EQ(PeekInput(fixture.channels, kSourceChannel).front(), kEndOfFileMark);
}

// Lines of 98 bytes and CR LF, then a line whose bytes run up to `offset`.
std::string FillUpTo(std::size_t offset, std::size_t& fullLines) {
  std::string bytes;
  fullLines = 0;
  // For offset 65,535 the loop stops after 654 lines, 65,400 bytes, and leaves 135 bytes of 'y'.
  // Stopping above 100 keeps the last line from being empty.
  while (offset - bytes.size() > 200) {
    bytes += std::string(98, 'x') + "\r\n";
    ++fullLines;
  }
  bytes += std::string(offset - bytes.size(), 'y');
  return bytes;
}

TEST(LineReaderBlockTest, CarriageReturnEndsOneBlockAndLineFeedStartsTheNext) {
  std::size_t fullLines = 0;
  std::string bytes = FillUpTo(kBlock - 1, fullLines) + "\r\nZ\r\n";
  ASSERT_EQ(bytes[kBlock - 1], '\r');
  ASSERT_EQ(bytes[kBlock], '\n');
  std::vector<std::string> lines = LinesOf(bytes);
  ASSERT_EQ(lines.size(), fullLines + 2);
  EXPECT_EQ(lines[fullLines].find_first_not_of('y'), std::string::npos);
  // A line feed not recognised as the second half of the pair would show up here as "\nZ"; the
  // number of lines would not change.
  EXPECT_EQ(lines.back(), "Z");
}

TEST(LineReaderBlockTest, LoneCarriageReturnAtTheEndOfABlock) {
  std::size_t fullLines = 0;
  std::string bytes = FillUpTo(kBlock - 1, fullLines) + "\rZ";
  std::vector<std::string> lines = LinesOf(bytes);
  ASSERT_EQ(lines.size(), fullLines + 2);
  EXPECT_EQ(lines.back(), "Z");
}

TEST(LineReaderBlockTest, LineFeedStateCarriesIntoTheNextBlock) {
  std::size_t fullLines = 0;
  std::string bytes = FillUpTo(kBlock - 1, fullLines) + "\n\rQ\r\n";
  ASSERT_EQ(bytes[kBlock - 1], '\n');
  std::vector<std::string> lines = LinesOf(bytes);
  // Had the reader forgotten the line feed at the block's end, the CR would end the line and "Q"
  // would be one line more.
  ASSERT_EQ(lines.size(), fullLines + 1);
  EXPECT_EQ(lines.back().substr(lines.back().size() - 3), "\n\rQ");
}

// The third line covers offsets 60,004 to 90,003, so it crosses 65,536.
TEST(LineReaderBlockTest, LineStraddlingTwoBlocksIsReadWhole) {
  std::string first(30000, 'a');
  std::string second(30000, 'b');
  std::string third(30000, 'c');
  std::vector<std::string> lines = LinesOf(first + "\r\n" + second + "\r\n" + third + "\r\nEND");
  EXPECT_EQ(lines, (std::vector<std::string>{first, second, third, "END"}));
}

TEST(LineReaderLengthTest, LongestLineIsReadWhole) {
  std::string longest(kLongestLine, 'a');
  EXPECT_EQ(LinesOf(longest + "\r\nB"), (std::vector<std::string>{longest, "B"}));
}

// The raw line is 50 bytes over the limit; only collected bytes count towards it.
TEST(LineReaderLengthTest, DroppedNulsDoNotCount) {
  std::string longest(kLongestLine, 'a');
  std::string withNuls = longest;
  withNuls.insert(100, 50, '\0');
  EXPECT_EQ(LinesOf(withNuls + "\r"), (std::vector<std::string>{longest}));
}

TEST(LineReaderLengthTest, LongerLineFailsWithFive) {
  ScanFixture fixture;
  fixture.OpenSource(std::string(kLongestLine + 1, 'a') + "\r\n");
  std::string rawLine;
  std::uint64_t lineFeeds = 0;
  EXPECT_EQ(
      FailureNumber([&] { ReadSourceLine(fixture.channels, kSourceChannel, rawLine, lineFeeds); }),
      5);
}

// What the reader knew of the line's length when it gave up: the bytes it
// held and those of the run in hand up to the next special byte.
TEST(LineReaderLengthTest, ALineTooLongLeavesWhatWasReadOfIt) {
  struct Case {
    std::string source;
    std::size_t readBlock;
    std::size_t tooLong;
  };
  // The first three sources fit in one block, so the run reaches to the next special byte: "bc"
  // before the CR makes it two over. In the last one, 32 blocks are held as 32,000 bytes and the
  // 33rd passes the limit, giving 33,000 although 40,000 follow.
  const Case cases[] = {
      {std::string(40000, 'a') + "\r\n", kBlock, 40000},
      {std::string(kLongestLine, 'a') + "\n\r\n", kBlock, kLongestLine + 1},
      {std::string(kLongestLine, 'a') + "bc\r", kBlock, kLongestLine + 2},
      // In blocks of 1,000 bytes: the run stops at the end of the block.
      {std::string(40000, 'a'), 1000, 33000},
  };
  for (const Case& c : cases) {
    ScanFixture fixture;
    fixture.channels.readBlockSize = c.readBlock;
    fixture.OpenSource(c.source);
    std::string rawLine;
    std::uint64_t lineFeeds = 0;
    std::size_t tooLong = 0;
    ChannelBytes bytes(fixture.channels, kSourceChannel);
    EXPECT_EQ(FailureNumber([&] { ReadSourceLine(bytes, rawLine, lineFeeds, tooLong); }), 5);
    EXPECT_EQ(tooLong, c.tooLong) << c.source.size() << " bytes in blocks of " << c.readBlock;
  }
}

TEST(LineReaderLengthTest, LineFeedCanBeTheByteTooMany) {
  ScanFixture fixture;
  fixture.OpenSource(std::string(kLongestLine, 'a') + "\n\r\n");
  std::string rawLine;
  std::uint64_t lineFeeds = 0;
  EXPECT_EQ(
      FailureNumber([&] { ReadSourceLine(fixture.channels, kSourceChannel, rawLine, lineFeeds); }),
      5);
}

TEST(LineReaderLengthTest, HugeLineFailsWithoutReadingTheRestOfTheFile) {
  ScanFixture fixture;
  fixture.OpenSource(std::string(8 * 1024 * 1024, 'a'));
  std::string rawLine;
  std::uint64_t lineFeeds = 0;
  EXPECT_EQ(
      FailureNumber([&] { ReadSourceLine(fixture.channels, kSourceChannel, rawLine, lineFeeds); }),
      5);
  // The line is 128 times kBlock long, so the failure has to come from the first block read, and
  // the buffer must not grow with the line.
  EXPECT_LE(fixture.files.Calls(FakeOperation::kRead), 1);
  EXPECT_LE(rawLine.capacity(), 2 * kBlock);
}

TEST(LineReaderFailureTest, RefusedReadRaisesItsNumber) {
  ScanFixture fixture;
  fixture.OpenSource("10 PRINT\r\n");
  // Set after the source is opened, so the failure meets the first read, which the end test itself
  // sets off.
  fixture.files.FailNext(FakeOperation::kRead, EIO);
  EXPECT_EQ(FailureNumber([&] { SourceAtEnd(fixture.channels, kSourceChannel); }), 57);
}

}  // namespace
}  // namespace vornalix
