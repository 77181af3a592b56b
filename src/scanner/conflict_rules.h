#pragma once
// The five stub conflict rules.

#include <cstdint>
#include <string_view>

#include "scanner/scan_state.h"

namespace vornalix {

// Applies the rules in order to one working line, clearing flags and
// writing one conflict line per conflict found.
void CheckConflicts(ScanState& state, std::string_view workingLine);

// A screen for the rules over text whose letters are capitals: bit i is
// set where one of a few two-byte sequences starts at text[i], for i from
// 0 to 63; text holds at least 65 bytes. Every pattern of the rules holds
// one of the sequences, so a line with no bit set conflicts with nothing.
std::uint64_t PatternCandidateBits(const char* text);

// The 11-character stub column of a conflict line ("  NOFLTIN  " ...).
std::string_view StubColumnText(StubKind kind);

}  // namespace vornalix
