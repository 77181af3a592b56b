#pragma once
// The scan loop: every line of the source is counted; each line that
// passes the pre-filter turns the spinner and goes to the conflict rules.

#include "scanner/scan_state.h"

namespace vornalix {

void ScanSource(ScanState& state);

}  // namespace vornalix
