#pragma once
// The rules of rules.h applied to a working line: each rule that fires
// clears the flags of its stubs and writes their conflict lines, in the
// order of the table.

#include <string_view>

#include "scanner/rules.h"
#include "scanner/scan_state.h"

namespace vornalix {

// Applies the rules in order to a working line whose patterns are known,
// clearing flags and writing one conflict line per stub ruled out.
void ApplyRules(ScanState& state, FoundPatterns found, std::string_view workingLine);

// The same for a working line whose patterns are to be found.
void CheckConflicts(ScanState& state, std::string_view workingLine);

}  // namespace vornalix
