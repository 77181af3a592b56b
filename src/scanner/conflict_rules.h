#pragma once
// The five stub conflict rules.

#include <cstddef>
#include <string_view>

#include "scanner/scan_state.h"

namespace vornalix {

// Applies the rules in order to one working line, clearing flags and
// writing one conflict line per conflict found.
void CheckConflicts(ScanState& state, std::string_view workingLine);

// A screen for the rules over text whose letters are capitals: sets marks[i]
// to 1 where one of a few two-byte sequences starts at text[i], and to 0
// elsewhere, for i from 0 to size - 2. Every pattern of the rules holds
// one of the sequences, so a line without a mark conflicts with nothing.
void MarkPatternCandidates(const char* text, std::size_t size, unsigned char* marks);

// The 11-character stub column of a conflict line ("  NOFLTIN  " ...).
std::string_view StubColumnText(StubKind kind);

}  // namespace vornalix
