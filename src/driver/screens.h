#pragma once
// The screens of the run: the start-up screen with its banner, and after
// the scan the summary and the closing note.

#include "console/console.h"
#include "scanner/scan_state.h"

namespace vornalix {

// Colours, a cleared screen and the three banner lines.
void ShowStartScreen(Console& console);
// The line total, the report's name and one line per usable stub.
void ShowSummary(const ScanTally& scan, Console& console);
void ShowClosingNote(Console& console);

}  // namespace vornalix
