#pragma once
// The five stub conflict rules.

#include <cstdint>
#include <string_view>
#include <vector>

#include "scanner/byte_words.h"
#include "scanner/scan_state.h"

namespace vornalix {

// Applies the rules in order to one working line, clearing flags and
// writing one conflict line per conflict found.
void CheckConflicts(ScanState& state, std::string_view workingLine);

// Which of the rules' patterns a line holds: bit n for pattern n.
using FoundPatterns = std::uint32_t;

// The patterns that occur in line with the screen's sequence that they
// hold starting at place, a place that PatternCandidateBits marks. Every
// occurrence of a pattern is found at one such place.
FoundPatterns PatternsAtScreenPlace(std::string_view line, std::size_t place);

// CheckConflicts for a line whose patterns are known.
void ReportConflicts(ScanState& state, FoundPatterns found, std::string_view workingLine);

// A screen for the rules over text of any case: bit i is set where one of
// a few two-byte sequences, its letters in either case, starts at text[i],
// for i from 0 to 63; text holds at least 65 bytes. A few other places may
// be marked as well. Every pattern of the rules holds one of the
// sequences, so a line with no bit set conflicts with nothing once it is
// upper-cased. The fastest form that the machine can run.
std::uint64_t PatternCandidateBits(const char* text);
// The same one byte at a time, on any machine.
std::uint64_t PatternCandidateBitsByteWise(const char* text);
// Every form the machine can run, the byte-wise one first.
const std::vector<ChunkMapForm>& PatternCandidateBitsForms();

// The 11-character stub column of a conflict line ("  NOFLTIN  " ...).
std::string_view StubColumnText(StubKind kind);

}  // namespace vornalix
