#pragma once
// The scan loop: every line of the source is counted; each line that
// passes the pre-filter steps the spinner and goes to the conflict rules.
// A large regular file is scanned by the parallel pass, every other source
// sequentially; both give the same glyphs, report, counts and failures.

#include "scanner/scan_state.h"

namespace vornalix {

struct ParallelSettings;

// With the parallel pass's settings for this process.
void ScanSource(ScanState& state);
// With settings of the caller's (parallel/segment_plan.h): no workers
// scans sequentially.
void ScanSource(ScanState& state, const ParallelSettings& settings);

}  // namespace vornalix
