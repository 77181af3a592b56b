/*
 * Drives a scan to its end: the parallel pass is tried first, and only when it returns false are
 * turns run here over the source channel.
 */
#include "scanner/scan.h"

#include "scanner/block_pass.h"
#include "scanner/line_reader.h"
#include "scanner/parallel/parallel_pass.h"
#include "scanner/scan_turn.h"
#include "scanner/source_bytes.h"

namespace vornalix {

void ScanSource(ScanState& state) { ScanSource(state, DefaultParallelSettings()); }

void ScanSource(ScanState& state, const ParallelSettings& settings) {
  if (ScanInParallel(state, settings)) return;
  ChannelBytes source(state.channels, kSourceChannel);
  // Only peeks, so the first turn still gets this byte.
  NoteFirstByte(state, source);
  PlainStretch stretch;
  while (!SourceAtEnd(source)) ScanNextTurn(state, source, stretch);
}

}  // namespace vornalix
