#include "scanner/parallel/segment_plan.h"

#include <algorithm>
#include <limits>

#include "scanner/scan_state.h"

namespace vornalix {

namespace {

// One for each worker and kSpareSegments more, fewer with many workers but
// always one.
std::size_t SegmentsHeld(std::size_t workers) {
  std::size_t room = kMostSegmentsHeld - std::min(kMostSegmentsHeld, workers);
  return workers + std::max<std::size_t>(1, std::min(kSpareSegments, room));
}

// Where the line starts that follows the line end whose CR is at cr,
// which is -1 for the byte before the segment: behind the CR and its LF.
std::uint64_t Behind(std::string_view bytes, std::int64_t cr) {
  std::size_t next = static_cast<std::size_t>(cr + 1);
  return next + (bytes[next] == kLineFeed ? 1 : 0);
}

}  // namespace

std::optional<PassShape> PlanPass(const ParallelSettings& settings, std::int64_t linesBefore,
                                  std::size_t blockSize, std::uint64_t fileSize,
                                  std::size_t longestRecord) {
  PassShape shape;
  shape.linesBefore = linesBefore;
  shape.blockSize = blockSize;
  shape.segmentBytes = settings.segmentBlocks * blockSize;
  // A segment's counts are kept in 32 bits.
  if (settings.workers < 1 || shape.segmentBytes == 0 ||
      shape.segmentBytes > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  // The segments hold the file's whole blocks; the channel reads the rest
  // itself, to wherever the file ends by then.
  shape.plannedBytes = fileSize - fileSize % blockSize;
  if (shape.plannedBytes / shape.segmentBytes < std::max<std::size_t>(settings.leastSegments, 1))
    return std::nullopt;
  shape.segments =
      static_cast<std::int64_t>((shape.plannedBytes + shape.segmentBytes - 1) / shape.segmentBytes);
  shape.workers = static_cast<int>(std::min<std::int64_t>(settings.workers, shape.segments));
  shape.segmentsHeld = settings.segmentsInFlight > 0
                           ? settings.segmentsInFlight
                           : SegmentsHeld(static_cast<std::size_t>(settings.workers));
  shape.recordBlockBytes = std::max(settings.recordBlockBytes, longestRecord);
  return shape;
}

// The lines start behind the first line end, unless the segment starts a
// line or follows a CR, and none do after a Ctrl-Z or when that line end's
// CR is the last byte, where the next segment tells whether a LF follows.
// They end behind the last line end whose CR has a byte after it, or at a
// Ctrl-Z.
SegmentLines PlanLines(const SegmentStart& start, const StretchLineEnds& found,
                       std::string_view bytes, std::uint64_t offset) {
  SegmentLines none{offset, offset, start.linesBefore};
  const LineEnds& ends = found.For(start.state);
  std::int64_t linesBefore = start.linesBefore;
  std::int64_t firstEnd = -1;
  if (!start.atLineStart && start.state != ReaderState::kAfterLineEnd) {
    if (ends.first < 0 || ends.first + 1 >= static_cast<std::int64_t>(bytes.size())) return none;
    firstEnd = ends.first;
    ++linesBefore;
  }
  if (start.ended || (found.endMark < 0 && ends.lastFollowed < 0)) return none;
  std::uint64_t from = start.atLineStart ? 0 : Behind(bytes, firstEnd);
  std::uint64_t to = found.endMark >= 0 ? static_cast<std::uint64_t>(found.endMark) + 1
                                        : Behind(bytes, ends.lastFollowed);
  if (from >= to || linesBefore > kMostLines) return none;
  return SegmentLines{offset + from, offset + to, linesBefore};
}

SegmentStart StartAfter(const SegmentStart& start, const StretchLineEnds& found) {
  const LineEnds& ends = found.For(start.state);
  return SegmentStart{ends.exit, ends.exitAtLineStart, start.ended || found.endMark >= 0,
                      start.linesBefore + ends.count};
}

std::string_view BlockAt(std::string_view segment, std::uint64_t offset, std::size_t blockSize,
                         std::size_t place) {
  if (place >= segment.size()) return {};
  std::uint64_t blockEnd = ((offset + place) / blockSize + 1) * blockSize;
  std::size_t end =
      static_cast<std::size_t>(std::min<std::uint64_t>(blockEnd - offset, segment.size()));
  return segment.substr(place, end - place);
}

}  // namespace vornalix
