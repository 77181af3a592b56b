#pragma once
// The parallel pass: the scan of a large regular file with its segments
// read and scanned on worker threads ahead of the main thread, which alone
// writes. The one way into the parallel/ room, for scan.cc.
//
// The main thread reads and scans the first segment itself; then the
// workers start. Each segment is read with one positional read and its
// line ends counted for every state the segment may start in; chained in
// order, the counts tell where each segment's own lines start and end, and
// a worker scans those lines into records. The main thread turns the
// scan loop over the lines that cross from one segment into the next, and
// over any segment that no worker began, and plays each segment's records
// back where its lines begin: the glyphs, the report's bytes and writes,
// the flags, the counters and every failure come as the sequential pass
// has them. Where a segment could not be read whole, and at the end of the
// planned segments, the main thread reads the source channel on from
// there, as the sequential pass would.
//
// Workers and their memory are an optimisation: where the segments, a
// worker's memory or its thread cannot be had, the pass runs with fewer
// workers or none, or leaves the source to the sequential pass, and what
// it takes leaves room for the rest of the run.

#include <functional>
#include <memory>

#include "scanner/parallel/segment_plan.h"
#include "scanner/scan_state.h"

namespace vornalix {

class SegmentJob;

// The settings for a process that may use so many processors: one worker
// each, up to a few; none on one processor.
ParallelSettings ParallelSettingsFor(int allowedProcessors);
// The settings for this process (default_settings.cc).
ParallelSettings DefaultParallelSettings();

// Scans the source, open on channel 1 and not read yet, from its start as
// the sequential pass does. False, before anything is read, when the
// settings, the source or the memory do not allow it: no workers, a source
// that is no regular file or is small, no memory for the segments.
bool ScanInParallel(ScanState& state, const ParallelSettings& settings);

// Makes the scan of one worker: WorkerScan (worker_scan.h) for the pass;
// tests hand in scans of their own around it.
using MakeSegmentJob = std::function<std::unique_ptr<SegmentJob>(const PassShape& shape)>;
bool ScanInParallel(ScanState& state, const ParallelSettings& settings,
                    const MakeSegmentJob& makeJob);

}  // namespace vornalix
