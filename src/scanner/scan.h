#pragma once
// The scan loop: every line of the source is counted; each line that
// passes the pre-filter turns the spinner and goes to the conflict rules.
// A large regular file is scanned by the parallel pass, every other source
// sequentially; both give the same glyphs, report, counts and failures.

#include "scanner/parallel_pass.h"
#include "scanner/scan_state.h"
#include "scanner/scan_turn.h"

namespace vornalix {

// With the parallel pass's settings for this process.
void ScanSource(ScanState& state);
// With settings of the caller's: no workers scans sequentially.
void ScanSource(ScanState& state, const ParallelSettings& settings);

// One turn of the line-by-line path on the source channel. Called only
// when the source is not at its end.
void ScanNextLine(ScanState& state);

}  // namespace vornalix
