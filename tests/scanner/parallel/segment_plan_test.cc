// The plan of the parallel pass: when it takes a source and the shape of
// its segments, and where each segment's own lines start and end, against
// the lines of the whole source as the DOS text rules read them one byte
// at a time.

#include "scanner/parallel/segment_plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scanner/scan_state.h"
#include "support/printable.h"
#include "support/scan_sources.h"

namespace vornalix {

void PrintTo(const SegmentLines& lines, std::ostream* os) {
  *os << "[" << lines.from << ", " << lines.to << ") after " << lines.linesBefore << " lines";
}

// Any two plans of no lines are the same.
bool operator==(const SegmentLines& a, const SegmentLines& b) {
  if (a.Empty() && b.Empty()) return true;
  return a.from == b.from && a.to == b.to && a.linesBefore == b.linesBefore;
}

namespace {

// A line of the source: where it starts, the CR that ends it, and where
// the next one starts.
struct ModelLine {
  std::size_t start;
  std::size_t carriageReturn;
  std::size_t next;
};

struct ModelSource {
  std::vector<ModelLine> lines;  // the lines that end with a CR
  std::size_t endMark = std::string::npos;
};

ModelSource ReadModel(const std::string& bytes) {
  ModelSource model;
  std::size_t start = 0;
  bool afterLineFeed = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char byte = bytes[i];
    if (byte == '\x1A') {
      model.endMark = i;
      return model;
    }
    if (byte == '\r' && !afterLineFeed) {
      std::size_t next = i + 1 < bytes.size() && bytes[i + 1] == '\n' ? i + 2 : i + 1;
      model.lines.push_back(ModelLine{start, i, next});
      start = next;
      i = next - 1;
      afterLineFeed = false;
      continue;
    }
    afterLineFeed = byte == '\n';
  }
  return model;
}

// The lines of the segment [offset, offset + size) that a worker scans.
SegmentLines ExpectedLines(const ModelSource& model, std::size_t offset, std::size_t size,
                           std::int64_t linesBefore) {
  SegmentLines none{offset, offset, 0};
  if (model.endMark < offset) return none;
  // The first line that starts in the segment: line 0, or the line after
  // the first line end at or past the segment's start.
  std::size_t first = 0;
  std::size_t from = 0;
  if (offset > 0) {
    while (first < model.lines.size() && model.lines[first].next < offset) ++first;
    if (first == model.lines.size()) return none;
    const ModelLine& before = model.lines[first];
    // Whether a LF follows a CR on the segment's last byte is the next
    // segment's to tell.
    if (before.carriageReturn >= offset && before.carriageReturn + 1 >= offset + size) return none;
    from = before.next;
    ++first;
  }
  std::size_t to = 0;
  if (model.endMark < offset + size) {
    to = model.endMark + 1;
  } else {
    bool found = false;
    for (const ModelLine& line : model.lines) {
      if (line.carriageReturn >= offset && line.carriageReturn + 1 < offset + size) {
        to = line.next;
        found = true;
      }
    }
    if (!found) return none;
  }
  if (from >= to) return none;
  return SegmentLines{from, to, linesBefore + static_cast<std::int64_t>(first)};
}

// Cuts the source into segments of so many bytes and plans each from the
// start the ones before it give; false at the first that the model reads
// otherwise.
bool PlansAsTheModelReads(const std::string& bytes, std::size_t segmentSize) {
  const ModelSource model = ReadModel(bytes);
  constexpr std::int64_t kLinesBefore = 1000;
  SegmentStart start;
  start.linesBefore = kLinesBefore;
  for (std::size_t offset = 0; offset < bytes.size(); offset += segmentSize) {
    std::string_view segment = std::string_view(bytes).substr(offset, segmentSize);
    StretchLineEnds ends = FindLineEnds(segment);
    SegmentLines planned = PlanLines(start, ends, segment, offset);
    SegmentLines expected = ExpectedLines(model, offset, segment.size(), kLinesBefore);
    EXPECT_EQ(planned, expected) << "segment at " << offset << " of " << segmentSize << " bytes in "
                                 << Printable(bytes);
    if (!(planned == expected)) return false;
    start = StartAfter(start, ends);
  }
  return true;
}

TEST(SegmentPlanTest, PlansTheLinesOfEverySegmentAsTheLinesOfTheWholeSourceAre) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    std::string bytes = RandomSource(seed, 400);
    if (seed % 4 == 0) bytes.insert(bytes.size() / 2, "\x1A");
    if (seed % 5 == 0) bytes = WithNuls(bytes);
    for (std::size_t segmentSize = 1; segmentSize <= 9; ++segmentSize) {
      if (!PlansAsTheModelReads(bytes, segmentSize)) return;
    }
    if (!PlansAsTheModelReads(bytes, 64)) return;
  }
}

TEST(SegmentPlanTest, RunsOfLineEndsOnEveryBoundary) {
  for (const char* run : {"\r\n", "\n\r", "\r\r", "\n\n", "\r\n\r\n", "\n\r\n\r"}) {
    for (std::size_t shift = 0; shift < 6; ++shift) {
      std::string bytes = std::string(shift, 'x') + run + "ab" + run + "\r\nc\rd\n\re";
      for (std::size_t segmentSize = 1; segmentSize <= 5; ++segmentSize) {
        if (!PlansAsTheModelReads(bytes, segmentSize)) return;
      }
    }
  }
}

// Lines past the counter's end are never scanned: the count fails first.
TEST(SegmentPlanTest, LinesPastTheCountersEndAreNone) {
  SegmentStart start;
  start.linesBefore = kMostLines;
  start.atLineStart = false;
  const std::string bytes = "x\r\nINPUT A\r\nB";
  SegmentLines lines = PlanLines(start, FindLineEnds(bytes), bytes, 100);
  EXPECT_TRUE(lines.Empty());
  start.linesBefore = kMostLines - 1;
  lines = PlanLines(start, FindLineEnds(bytes), bytes, 100);
  EXPECT_EQ(lines.from, 103u);
  EXPECT_EQ(lines.linesBefore, kMostLines);
}

TEST(SegmentPlanTest, TheStartAfterASegmentCountsItsLinesAndItsEndMark) {
  SegmentStart start;
  start.linesBefore = 5;
  SegmentStart after = StartAfter(start, FindLineEnds("a\r\nb\rc\n"));
  EXPECT_EQ(after.linesBefore, 7);
  EXPECT_EQ(after.state, ReaderState::kAfterLineFeed);
  EXPECT_FALSE(after.atLineStart);
  EXPECT_FALSE(after.ended);
  EXPECT_EQ(StartAfter(start, FindLineEnds("a\r\n")).atLineStart, true);
  EXPECT_EQ(StartAfter(start, FindLineEnds("a\r")).state, ReaderState::kAfterLineEnd);
  SegmentStart ended = StartAfter(start, FindLineEnds("a\x1A\r\n"));
  EXPECT_TRUE(ended.ended);
  EXPECT_TRUE(StartAfter(ended, FindLineEnds("b\r\n")).ended);
}

// Blocks end where the source channel's would: at multiples of the block
// size in the file, and at the segment's end.
TEST(SegmentPlanTest, BlocksEndWhereTheChannelsBlocksEnd) {
  const std::string segment = "0123456789abcdef";
  EXPECT_EQ(BlockAt(segment, 32, 8, 0), "01234567");
  EXPECT_EQ(BlockAt(segment, 32, 8, 3), "34567");
  EXPECT_EQ(BlockAt(segment, 32, 8, 8), "89abcdef");
  EXPECT_EQ(BlockAt(segment, 32, 8, 16), "");
  EXPECT_EQ(BlockAt(segment, 36, 8, 0), "0123");
  EXPECT_EQ(BlockAt(segment, 36, 8, 14), "ef");
}

struct PlanCase {
  const char* title;
  ParallelSettings settings;
  std::size_t blockSize;
  std::uint64_t fileSize;
  std::optional<std::int64_t> segments;  // nothing: the pass does not take the file
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.title; }

ParallelSettings Workers(int workers, std::size_t segmentBlocks = 2) {
  ParallelSettings settings;
  settings.workers = workers;
  settings.segmentBlocks = segmentBlocks;
  return settings;
}

class PlanPassTest : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanPassTest, TakesTheFilesOfEnoughWholeSegments) {
  const PlanCase& c = GetParam();
  std::optional<PassShape> shape = PlanPass(c.settings, 7, c.blockSize, c.fileSize, 1000);
  ASSERT_EQ(shape.has_value(), c.segments.has_value());
  if (!shape) return;
  EXPECT_EQ(shape->segments, *c.segments);
  EXPECT_EQ(shape->plannedBytes, c.fileSize - c.fileSize % c.blockSize);
  EXPECT_EQ(shape->segmentBytes, c.settings.segmentBlocks * c.blockSize);
  EXPECT_EQ(shape->linesBefore, 7);
  EXPECT_LE(shape->workers, c.settings.workers);
  EXPECT_GT(shape->segmentsHeld, static_cast<std::size_t>(shape->workers));
  EXPECT_GE(shape->recordBlockBytes, 1000u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlanPassTest,
    testing::Values(PlanCase{"NoWorkers", Workers(0), 100, 100000, std::nullopt},
                    PlanCase{"NoBlocks", Workers(2), 0, 100000, std::nullopt},
                    PlanCase{"FewerThanFourSegments", Workers(2), 100, 799, std::nullopt},
                    PlanCase{"FourSegments", Workers(2), 100, 800, 4},
                    PlanCase{"APartBlockAfterThem", Workers(2), 100, 899, 4},
                    PlanCase{"AHalfSegmentAtTheEnd", Workers(3), 100, 1150, 6},
                    PlanCase{"MoreWorkersThanSegments", Workers(9, 1), 100, 400, 4},
                    PlanCase{"SegmentsTooLargeToCount", Workers(2, std::size_t{1} << 32), 64,
                             std::uint64_t{1} << 40, std::nullopt}));

}  // namespace
}  // namespace vornalix
