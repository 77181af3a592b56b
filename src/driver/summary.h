#pragma once
// The screen texts after the scan: the summary and the closing note.

#include "driver/console.h"
#include "driver/run_state.h"

namespace vornalix {

// The line total, the report's name and one line per usable stub.
void ShowSummary(const RunState& state, Console& console);
void ShowClosingNote(Console& console);

}  // namespace vornalix
