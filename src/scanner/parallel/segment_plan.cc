#include "scanner/parallel/segment_plan.h"

#include <algorithm>
#include <limits>

#include "scanner/scan_state.h"

namespace vornalix {

namespace {

// Segments read ahead beyond one for each worker, so that the main thread
// finds them scanned and a worker that falls behind for a moment holds up
// no other.
constexpr std::size_t kSpareSegments = 8;

// The first line that starts in the segment and the lines before it; none
// when a Ctrl-Z came before, or when the first line end in it has its CR
// on its last byte, so that the next segment tells whether a LF follows.
bool FirstLineStart(const SegmentStart& start, const LineEnds& ends, std::string_view bytes,
                    std::int64_t& place, std::int64_t& linesBefore) {
  linesBefore = start.linesBefore;
  if (start.ended) return false;
  if (start.atLineStart) {
    place = 0;
    return true;
  }
  if (start.state == ReaderState::kAfterLineEnd) {
    place = bytes.front() == kLineFeed ? 1 : 0;
    return true;
  }
  std::int64_t next = ends.first + 1;
  if (ends.first < 0 || next >= static_cast<std::int64_t>(bytes.size())) return false;
  place = next + (bytes[static_cast<std::size_t>(next)] == kLineFeed ? 1 : 0);
  linesBefore += 1;
  return true;
}

// The end of the last line that ends in the segment with the byte after
// its CR, or, with a Ctrl-Z, the place just past the mark.
bool LastLineEnd(const StretchLineEnds& found, const LineEnds& ends, std::string_view bytes,
                 std::int64_t& place) {
  if (found.endMark >= 0) {
    place = found.endMark + 1;
    return true;
  }
  if (ends.lastFollowed < 0) return false;
  std::int64_t next = ends.lastFollowed + 1;
  place = next + (bytes[static_cast<std::size_t>(next)] == kLineFeed ? 1 : 0);
  return true;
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
  if (shape.plannedBytes == 0 ||
      shape.plannedBytes / shape.segmentBytes < std::max<std::size_t>(settings.leastSegments, 1)) {
    return std::nullopt;
  }
  shape.segments =
      static_cast<std::int64_t>((shape.plannedBytes + shape.segmentBytes - 1) / shape.segmentBytes);
  shape.workers = static_cast<int>(std::min<std::int64_t>(settings.workers, shape.segments));
  shape.segmentsHeld = settings.segmentsInFlight > 0
                           ? settings.segmentsInFlight
                           : static_cast<std::size_t>(settings.workers) + kSpareSegments;
  shape.recordBlockBytes = std::max(settings.recordBlockBytes, longestRecord);
  return shape;
}

std::uint64_t SegmentOffset(const PassShape& shape, std::int64_t index) {
  return static_cast<std::uint64_t>(index) * shape.segmentBytes;
}

std::size_t SegmentSize(const PassShape& shape, std::int64_t index) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(
      shape.segmentBytes, shape.plannedBytes - SegmentOffset(shape, index)));
}

SegmentLines PlanLines(const SegmentStart& start, const StretchLineEnds& found,
                       std::string_view bytes, std::uint64_t offset) {
  SegmentLines lines{offset, offset, start.linesBefore};
  const LineEnds& ends = found.For(start.state);
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::int64_t linesBefore = 0;
  if (!FirstLineStart(start, ends, bytes, from, linesBefore)) return lines;
  if (!LastLineEnd(found, ends, bytes, to)) return lines;
  if (from >= to || linesBefore > kMostLines) return lines;
  lines.from = offset + static_cast<std::uint64_t>(from);
  lines.to = offset + static_cast<std::uint64_t>(to);
  lines.linesBefore = linesBefore;
  return lines;
}

SegmentStart StartAfter(const SegmentStart& start, const StretchLineEnds& found) {
  const LineEnds& ends = found.For(start.state);
  SegmentStart next;
  next.ended = start.ended || found.endMark >= 0;
  next.linesBefore = start.linesBefore + ends.count;
  next.state = ends.exit;
  next.atLineStart = ends.exitAtLineStart;
  return next;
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
