#pragma once
// The parallel pass: the scan of a large regular file with its segments
// read and scanned on worker threads ahead of the main thread, which alone
// writes. Each worker reads a segment with one positional read and counts
// its line ends for every state the segment may start in; once the
// segments before it are counted, it knows where its first line starts and
// that line's number, and turns the scan loop over the segment's lines,
// into records of the spinner steps and the conflict lines laid out in
// full. The main thread turns the same loop over the lines that cross from
// one segment into the next, and plays each segment's records back where
// its lines begin, through the spinner and the report's channel: the
// glyphs, the report's bytes and writes, the flags, the counters and every
// failure come as the sequential pass has them. Where a segment could not
// be read whole, and at the end of the planned segments, the main thread
// goes on reading the source channel from there, as the sequential pass
// would.

#include <cstddef>
#include <cstdint>

#include "scanner/scan_state.h"

namespace vornalix {

struct ParallelSettings {
  // Threads that read and scan segments; 0 keeps the scan sequential.
  int workers = 0;
  // A segment is so many of the source channel's reading blocks. A read
  // much longer than 128 KiB copies the page cache several times slower.
  std::size_t segmentBlocks = 2;
  // A source of fewer segments is scanned sequentially.
  std::size_t leastSegments = 4;
  // Segments held at once, read or being read; 0: a few more than the
  // workers.
  std::size_t segmentsInFlight = 0;
  // The records go to the main thread in blocks of so many bytes: one for
  // each segment held and a few shared ones.
  std::size_t recordBlockBytes = 32 * 1024;
};

// The settings for a process that may use so many processors: one worker
// each, up to a few; none on one processor.
ParallelSettings ParallelSettingsFor(int allowedProcessors);
// The settings for this process.
ParallelSettings DefaultParallelSettings();

// What the parallel pass did: the segments planned, those whose records
// were played back, those that the main thread scanned itself, and the
// workers that were started.
struct ParallelCounts {
  std::int64_t segments = 0;
  std::int64_t segmentsPlayed = 0;
  std::int64_t segmentsScannedByMain = 0;
  std::int64_t workersStarted = 0;
};

// Scans the source, open on channel 1 and not read yet, from its start as
// the sequential pass does. False, before anything is read, when the
// settings, the source or the machine do not allow it: no workers, a
// source that is no regular file or is small, no memory for the segments.
// Where no thread can be started, the main thread reads and scans every
// segment itself, which gives what the sequential pass gives.
bool ScanInParallel(ScanState& state, const ParallelSettings& settings,
                    ParallelCounts* counts = nullptr);

}  // namespace vornalix
