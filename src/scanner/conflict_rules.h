#pragma once
// The five stub conflict rules.

#include <string_view>

#include "scanner/scan_state.h"

namespace vornalix {

// Applies the rules in order to one working line, clearing flags and
// writing one conflict line per conflict found.
void CheckConflicts(ScanState& state, std::string_view workingLine);

// The 11-character stub column of a conflict line ("  NOFLTIN  " ...).
std::string_view StubColumnText(StubKind kind);

}  // namespace vornalix
