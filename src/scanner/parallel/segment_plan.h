#pragma once
// The plan of the parallel pass, apart from any thread: whether it takes
// a source, the shape of its segments, and, from a segment's line ends and
// the start the segments before give it, where its own lines lie.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "scanner/line_reader.h"
#include "scanner/parallel/line_ends.h"
#include "scanner/parallel/tuning.h"

namespace vornalix {

// What may change from one program to the next (default_settings.cc) and
// in the tests; the defaults and the rest of the tuning are in tuning.h.
struct ParallelSettings {
  int workers = 0;  // threads that read and scan segments; 0 scans sequentially
  std::size_t segmentBlocks = kSegmentBlocks;  // a segment's reading blocks
  std::size_t leastSegments = kLeastSegments;  // a smaller source is scanned sequentially
  std::size_t segmentsInFlight = 0;  // held at once; 0: kSpareSegments more than the workers
  std::size_t recordBlockBytes = kRecordBlockBytes;  // a block of records, at least the longest
};

struct PassShape {
  std::int64_t linesBefore = 0;    // counted before the file's first line
  std::uint64_t plannedBytes = 0;  // the file's whole blocks, which the segments hold
  std::size_t blockSize = 0;       // the source channel's reading block
  std::size_t segmentBytes = 0;    // a whole number of blocks
  std::int64_t segments = 0;
  std::size_t segmentsHeld = 0;
  std::size_t recordBlockBytes = 0;
  int workers = 0;
};

// The shape of the pass over a regular file of fileSize bytes, read in
// blocks of blockSize, after linesBefore lines; nothing when the file is
// to be scanned sequentially. A block of records has room for at least
// the longest record.
std::optional<PassShape> PlanPass(const ParallelSettings& settings, std::int64_t linesBefore,
                                  std::size_t blockSize, std::uint64_t fileSize,
                                  std::size_t longestRecord);

// Where segment index lies in the file, and its size.
inline std::uint64_t SegmentOffset(const PassShape& shape, std::int64_t index) {
  return static_cast<std::uint64_t>(index) * shape.segmentBytes;
}
inline std::size_t SegmentSize(const PassShape& shape, std::int64_t index) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(
      shape.segmentBytes, shape.plannedBytes - SegmentOffset(shape, index)));
}

// Where the scan of a segment starts: the reader's state before its first
// byte, whether a line starts there, whether a Ctrl-Z came before, and the
// lines before it.
struct SegmentStart {
  ReaderState state = ReaderState::kNormal;
  bool atLineStart = true;
  bool ended = false;
  std::int64_t linesBefore = 0;
};

// The lines of a segment that a worker scans, as file offsets: from the
// first line that starts in it to the end of the last line whose end, with
// the byte after its CR, lies in it (or to its Ctrl-Z). The lines around
// them cross into the segments on either side, and the main thread scans
// them itself.
struct SegmentLines {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::int64_t linesBefore = 0;  // the lines before from

  bool Empty() const { return from >= to; }
};

// The lines of the segment of these bytes at offset, when it starts so;
// none past the counter's end, where the count fails first.
SegmentLines PlanLines(const SegmentStart& start, const StretchLineEnds& found,
                       std::string_view bytes, std::uint64_t offset);
// The start of the segment after it.
SegmentStart StartAfter(const SegmentStart& start, const StretchLineEnds& found);

// The bytes of a segment from place on up to the end of their reading
// block, as the source channel would hand them, so that the scan takes the
// same stretches; empty past the segment.
std::string_view BlockAt(std::string_view segment, std::uint64_t offset, std::size_t blockSize,
                         std::size_t place);

}  // namespace vornalix
