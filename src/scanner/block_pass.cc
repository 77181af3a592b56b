#include "scanner/block_pass.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "scanner/basic_reading.h"
#include "scanner/byte_words.h"
#include "scanner/chunk_maps.h"
#include "scanner/conflicts.h"
#include "scanner/line_notes.h"
#include "scanner/line_reader.h"
#include "scanner/pattern_finder.h"
#include "scanner/working_line.h"

namespace vornalix {

namespace {

static_assert(kTopBit == kChunkBytes - 1);
// Chunks mapped in one call. A stretch maps one chunk first and twice as
// many each time after, so that a stretch that ends soon, as where the
// line-by-line path takes over every few lines, maps little past its end.
constexpr std::size_t kMostChunksPerCall = 16;

// The bits up to the highest bit set, which bits has.
std::uint64_t BitsThroughHighest(std::uint64_t bits) { return kAllBits >> std::countl_zero(bits); }

// Maps the chunks from base on, as many as are due and fit before the end
// of the block; the last chunk of a block is mapped from a copy with
// blanks behind it, and what the maps say of the places past the block is
// never used. Returns how many were mapped.
std::size_t MapNextChunks(std::string_view block, std::size_t base, std::size_t due,
                          ChunkMap* maps) {
  std::size_t left = block.size() - base;
  if (left >= kChunkMapReach) {
    std::size_t count = std::min((left - (kChunkMapReach - kChunkBytes)) / kChunkBytes, due);
    MapChunks(block.data() + base, count, maps);
    return count;
  }
  char rest[kChunkMapReach];
  std::memset(rest, ' ', sizeof rest);
  std::memcpy(rest, block.data() + base, left);
  MapChunks(rest, 1, maps);
  return 1;
}

// The marks of one chunk, drawn from its map and the chunk before it.
struct ChunkMarks {
  std::uint64_t lineEnds;  // the CR of each line end
  std::uint64_t firsts;    // the first byte of each line that is no blank (its CR for a blank line)
  std::uint64_t working;   // the firsts of the working lines
  std::uint64_t places;    // pattern places
  std::uint64_t crLfPairs;
  std::uint64_t stops;  // bytes that no plain line holds: NUL, Ctrl-Z, a LF not after a CR
};

// What carries over from one chunk to the next.
struct ChunkCarry {
  std::uint64_t lineFeedAfterCr = 0;  // bit 0: the chunk starts with the LF of a CR LF
  std::uint64_t lineStart = 1;        // bit 0: a line starts with the chunk, as with the block
  std::uint64_t blankRun = 0;         // 1 while the blanks that lead a line run on
};

ChunkMarks MarksOf(const ChunkMap& map, ChunkCarry& carry) {
  ChunkMarks marks;
  std::uint64_t lineFeedsAfterCr = (map.crLfPairs << 1) | carry.lineFeedAfterCr;
  // The last byte of each line end: a CR without a LF behind it, or that LF.
  std::uint64_t endLasts = (map.carriageReturns & ~map.crLfPairs) | lineFeedsAfterCr;
  std::uint64_t starts = (endLasts << 1) | carry.lineStart;
  // Adding each line's start to the blanks carries it over the blanks that
  // lead the line onto its first byte that is no blank.
  std::uint64_t sum = starts + map.blanks;
  std::uint64_t carryOut = sum < starts ? 1 : 0;
  std::uint64_t landed = sum + carry.blankRun;
  carryOut |= landed < sum ? 1 : 0;
  marks.firsts = landed & ~map.blanks;
  marks.working = marks.firsts & ~map.skipMarks;
  marks.lineEnds = map.carriageReturns;
  marks.places = map.patternPlaces & ~(map.carriageReturns | map.lineFeeds);
  marks.crLfPairs = map.crLfPairs;
  marks.stops = map.nulsAndEndMarks | (map.lineFeeds & ~lineFeedsAfterCr);
  carry.lineFeedAfterCr = map.crLfPairs >> kTopBit;
  carry.lineStart = endLasts >> kTopBit;
  carry.blankRun = carryOut;
  return marks;
}

constexpr std::size_t kNotSeen = ~std::size_t{0};

// The chunks that bytes of a block fall into.
constexpr std::size_t ChunksOf(std::size_t bytes) { return bytes / kChunkBytes + 1; }

// The line that has begun and not yet ended. The spinner step of a working
// line is counted as soon as its first byte that is no blank is met, and
// taken back when the stretch ends before the line does.
struct OpenLine {
  std::size_t start = 0;
  std::size_t first = kNotSeen;  // the place of its first byte that is no blank
  std::int32_t step = 0;         // 1 when that byte is met and the line is working
  bool marked = false;           // a pattern place lies in it
};

// The start of the line after the line end whose CR is at bit end.
std::size_t NextLineStart(const ChunkMarks& marks, std::size_t base, std::size_t end) {
  return base + end + 1 + ((marks.crLfPairs >> end) & 1);
}

// Takes the part of the line that lies in the chunk at base within the
// bits of segment, counting its step when its first byte is there.
void TakeLinePart(OpenLine& line, const ChunkMarks& marks, std::size_t base, std::uint64_t segment,
                  std::int32_t& steps) {
  std::uint64_t first = marks.firsts & segment;
  if (line.first == kNotSeen && first != 0) {
    line.first = base + LowestBit(first);
    line.step = (marks.working & segment) != 0 ? 1 : 0;
    steps += line.step;
  }
  line.marked = line.marked || (marks.places & segment) != 0;
}

// The patterns at the places of one word of a map, which stands for the
// bytes from base on; first is the place of the line's first byte.
FoundPatterns PatternsAtPlaces(std::string_view line, std::uint64_t places, std::size_t base,
                               std::size_t first) {
  FoundPatterns found = 0;
  for (; places != 0; places &= places - 1)
    found |= PatternsAtPlace(line, base + LowestBit(places) - first);
  return found;
}

// A marked working line, which ends at end in the chunk in hand: put in
// capitals, and kept when it holds patterns, which the places of its
// chunks tell (chunkPlaces: the places of each chunk of the block so far).
// lines and steps count the stretch up to this line.
void CheckMarkedLine(std::string_view block, const OpenLine& line, std::size_t end,
                     const std::uint64_t* chunkPlaces, std::int32_t lines, std::int32_t steps,
                     PlainStretch& stretch) {
  std::size_t size = end - line.first;
  std::size_t start = stretch.capitalsSize;
  CopyUpperCased(block.data() + line.first, size, stretch.capitals.data() + start);
  std::string_view text(stretch.capitals.data() + start, size);
  FoundPatterns found = 0;
  const std::size_t lastChunk = end / kChunkBytes;
  const std::size_t base = lastChunk * kChunkBytes;
  std::uint64_t below = BitsBelow(end - base);
  if (line.first >= base) {
    found = PatternsAtPlaces(text, chunkPlaces[lastChunk] & below & ~BitsBelow(line.first - base),
                             base, line.first);
  } else {
    // The first chunk's places from the line's start, every one of those
    // between, the last chunk's up to its end.
    std::size_t chunk = line.first / kChunkBytes;
    found = PatternsAtPlaces(text, chunkPlaces[chunk] & ~BitsBelow(line.first % kChunkBytes),
                             chunk * kChunkBytes, line.first);
    for (++chunk; chunk < lastChunk; ++chunk) {
      found |= PatternsAtPlaces(text, chunkPlaces[chunk], chunk * kChunkBytes, line.first);
    }
    found |= PatternsAtPlaces(text, chunkPlaces[lastChunk] & below, base, line.first);
  }
  if (found == 0) return;
  stretch.capitalsSize += size;
  stretch.foundLines.push_back(FoundLine{lines, steps, found, start, size});
}

// A marked comment line, which ends at end: kept, in capitals, when it
// holds a $INCLUDE metacommand.
void CheckCommentLine(std::string_view block, const OpenLine& line, std::size_t end,
                      std::int32_t lines, std::int32_t steps, PlainStretch& stretch) {
  std::size_t size = end - line.first;
  std::size_t start = stretch.capitalsSize;
  CopyUpperCased(block.data() + line.first, size, stretch.capitals.data() + start);
  if (IncludedFileOfCommentLine(std::string_view(stretch.capitals.data() + start, size)).empty())
    return;
  stretch.capitalsSize += size;
  stretch.foundLines.push_back(FoundLine{lines, steps, 0, start, size, true});
}

// The counts of a stretch so far.
struct StretchCounts {
  std::int32_t lines = 0;
  std::int32_t steps = 0;
};

// The line ends of a chunk one by one, for a chunk where a marked line
// ends or may end, or the last chunk of the stretch.
void WalkLines(std::string_view block, const ChunkMarks& marks, std::size_t base,
               std::uint64_t ends, OpenLine& line, StretchCounts& counts, PlainStretch& stretch) {
  std::size_t from = 0;
  for (; ends != 0; ends &= ends - 1) {
    std::size_t end = LowestBit(ends);
    TakeLinePart(line, marks, base, BitsBelow(end + 1) & ~BitsBelow(from), counts.steps);
    ++counts.lines;
    if (line.step != 0 && line.marked) {
      CheckMarkedLine(block, line, base + end, stretch.chunkPlaces.data(), counts.lines,
                      counts.steps, stretch);
    } else if (line.marked && line.first != kNotSeen) {
      CheckCommentLine(block, line, base + end, counts.lines, counts.steps, stretch);
    }
    line = OpenLine{NextLineStart(marks, base, end)};
    from = end + 1;
  }
  TakeLinePart(line, marks, base, ~BitsBelow(from), counts.steps);
}

// The same from the masks alone, for a chunk where no marked line ends:
// every first byte of a working line in the chunk is a step.
void CountLines(const ChunkMarks& marks, std::size_t base, std::uint64_t ends, OpenLine& line,
                StretchCounts& counts) {
  // A line has one first byte: when the open line's was met before, none
  // of these is its.
  std::uint64_t firsts = marks.firsts;
  std::uint64_t working = marks.working;
  counts.lines += CountBits(ends);
  counts.steps += CountBits(working);
  if (ends == 0) {
    if (firsts != 0) {
      line.first = base + LowestBit(firsts);
      line.step = working != 0 ? 1 : 0;
    }
    return;
  }
  std::uint64_t above = ~BitsThroughHighest(ends);
  line.start = NextLineStart(marks, base, HighestBit(ends));
  line.first = (firsts & above) != 0 ? base + LowestBit(firsts & above) : kNotSeen;
  line.step = (working & above) != 0 ? 1 : 0;
}

}  // namespace

void FindPlainStretch(std::string_view block, std::int32_t mostLines, PlainStretch& stretch) {
  stretch.foundLines.clear();
  // The capitals of the found lines take no more room than the block.
  if (stretch.capitals.size() < block.size()) stretch.capitals.resize(block.size());
  if (stretch.chunkPlaces.size() < ChunksOf(block.size()))
    stretch.chunkPlaces.resize(ChunksOf(block.size()));
  stretch.capitalsSize = 0;
  // A line end counts only before the block's last byte, so that the byte
  // after its CR is known.
  const std::size_t endLimit = block.empty() ? 0 : block.size() - 1;
  // Up to here no chunk can bring the count past mostLines.
  const std::int32_t roomyLines = mostLines - static_cast<std::int32_t>(kChunkBytes);
  ChunkCarry carry;
  OpenLine line;
  StretchCounts counts;
  ChunkMap maps[kMostChunksPerCall];
  std::size_t due = 1;
  std::size_t base = 0;
  // Set at the chunk that ends the stretch; a chunk that cannot be taken
  // at all ends it before it is walked.
  bool done = false;
  while (!done && base < endLimit) {
    std::size_t mapped = MapNextChunks(block, base, due, maps);
    due = std::min(2 * due, kMostChunksPerCall);
    for (std::size_t i = 0; i < mapped && !done; ++i, base += kChunkBytes) {
      ChunkMarks marks = MarksOf(maps[i], carry);
      stretch.chunkPlaces[base / kChunkBytes] = marks.places;
      std::uint64_t ends = marks.lineEnds;
      if (base + kChunkBytes >= endLimit) {
        ends &= BitsBelow(endLimit - base);
        done = true;
      }
      if (marks.stops != 0) {
        // The line that holds the first stop is not plain, nor any after it.
        ends &= BitsBelow(LowestBit(marks.stops));
        done = true;
      }
      // Only the chunk's first line can have begun long before it.
      bool tooLong = false;
      if (line.start + kLongestLine < base + kChunkBytes) {
        std::size_t reach = ends != 0 ? base + LowestBit(ends) : base + kChunkBytes;
        tooLong = reach - line.start > kLongestLine;
      }
      bool pastCounter = counts.lines > roomyLines && CountBits(ends) > mostLines - counts.lines;
      if (tooLong || pastCounter) {
        done = true;
      } else if (marks.places != 0 || line.marked || done) {
        // The last chunk is walked too: of its lines past the end of the
        // stretch, only the open one may have been counted.
        WalkLines(block, marks, base, ends, line, counts, stretch);
      } else {
        CountLines(marks, base, ends, line, counts);
      }
    }
  }
  // The open line is not in the stretch: its step is taken back.
  stretch.lines = counts.lines;
  stretch.steps = counts.steps - line.step;
  stretch.taken = line.start;
}

void PrepareStretch(PlainStretch& stretch, std::size_t blockBytes) {
  if (stretch.capitals.size() < blockBytes) stretch.capitals.resize(blockBytes);
  if (stretch.chunkPlaces.size() < ChunksOf(blockBytes))
    stretch.chunkPlaces.resize(ChunksOf(blockBytes));
  stretch.foundLines.reserve(MostFoundLines(blockBytes));
}

void TakePlainStretch(ScanState& state, const PlainStretch& stretch) {
  const std::int32_t linesBefore = state.lineCounter;
  std::int32_t stepsCounted = 0;
  for (const FoundLine& found : stretch.foundLines) {
    state.lineCounter = linesBefore + found.lines;
    state.pendingSteps += found.steps - stepsCounted;
    stepsCounted = found.steps;
    std::string_view text = std::string_view(stretch.capitals).substr(found.start, found.size);
    if (found.comment) {
      NoteCommentLine(state, text);
    } else {
      ApplyRules(state, found.found, text);
    }
  }
  state.lineCounter = linesBefore + stretch.lines;
  state.pendingSteps += stretch.steps - stepsCounted;
  PutPendingSteps(state);
}

}  // namespace vornalix
