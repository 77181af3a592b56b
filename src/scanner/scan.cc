#include "scanner/scan.h"

#include "scanner/conflict_rules.h"
#include "scanner/line_reader.h"
#include "scanner/plain_lines.h"
#include "scanner/working_line.h"

namespace vornalix {

void ScanSource(ScanState& state) {
  BlockMaps window;
  while (!SourceAtEnd(state.channels, kSourceChannel)) {
    // Most lines are plain and scanned straight from the block in hand.
    std::size_t taken = ScanPlainLines(state, PeekInput(state.channels, kSourceChannel), window);
    if (taken > 0) {
      ConsumeInput(state.channels, kSourceChannel, taken);
      continue;
    }
    ReadSourceLine(state.channels, kSourceChannel, state.rawLine);
    // The counter is 32 bits wide: a source of more lines overflows it.
    CountLine(state.lineCounter);
    std::optional<std::string_view> workingLine = PrepareWorkingLine(state.rawLine);
    if (!workingLine) continue;
    StepSpinner(state);
    CheckConflicts(state, *workingLine);
  }
}

}  // namespace vornalix
