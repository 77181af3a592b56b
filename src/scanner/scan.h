#pragma once
// The scan loop: every line of the source is counted; each line that
// passes the pre-filter turns the spinner and goes to the conflict rules.

#include <cstdint>

#include "scanner/scan_state.h"

namespace vornalix {

void ScanSource(ScanState& state);

// One turn of the loop on the line-by-line path: reads the next line,
// counts it, and turns the spinner and applies the rules when it passes
// the pre-filter. Called only when the source is not at its end.
void ScanNextLine(ScanState& state);

// Adds one line to the counter; a source of more lines than it holds
// fails with error 6.
void CountLine(std::int32_t& lineCounter);

}  // namespace vornalix
