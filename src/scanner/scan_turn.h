#pragma once
// One turn of the scan loop on any source of bytes: the plain lines at the
// front of the block in hand, or else one line on the line-by-line path.
// The sequential pass turns it over the source channel; the parallel pass
// turns it on its workers over segments of the file and on its main thread
// over the lines between them.

#include <cstdint>

#include "scanner/block_pass.h"
#include "scanner/scan_state.h"
#include "scanner/source_bytes.h"

namespace vornalix {

// Adds one line to the counter; a source of more lines than it holds,
// kMostLines, fails with error 6.
void CountLine(std::int32_t& lineCounter);

// The line-by-line path: reads the next line, counts it, and steps the
// spinner and applies the rules when it passes the pre-filter. Called only
// when the source is not at its end.
void ScanNextLine(ScanState& state, SourceBytes& source);

// One turn: the plain lines at the front of the block in hand, or one
// line. Called only when the source is not at its end; the stretch's
// storage is kept from turn to turn.
void ScanNextTurn(ScanState& state, SourceBytes& source, PlainStretch& stretch);

// Keeps the source's first byte, when it has one, in the state.
void NoteFirstByte(ScanState& state, SourceBytes& source);

}  // namespace vornalix
