#pragma once
// The parallel pass, the one way into the parallel/ room, for scan.cc: a
// large regular file read and scanned in segments on worker threads ahead
// of the main thread, which alone writes, and which gives every glyph,
// byte, write, count and failure of the sequential pass. Where memory or
// threads are short, it runs with fewer workers or none, or leaves the
// source to the sequential pass.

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

// Scans the source, open on channel 1 and not read yet; false, before
// anything is read, when the settings, the source or the memory do not
// allow the pass. Each worker's scan is made by makeJob: MakeWorkerScan
// (worker_scan.h), which tests wrap.
bool ScanInParallel(ScanState& state, const ParallelSettings& settings);
using MakeSegmentJob = std::function<std::unique_ptr<SegmentJob>(const PassShape& shape)>;
bool ScanInParallel(ScanState& state, const ParallelSettings& settings,
                    const MakeSegmentJob& makeJob);

}  // namespace vornalix
