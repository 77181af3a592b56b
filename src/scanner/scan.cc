#include "scanner/scan.h"

#include "scanner/conflict_rules.h"
#include "scanner/line_reader.h"
#include "scanner/working_line.h"

namespace vornalix {

void ScanSource(ScanState& state) {
  while (!SourceAtEnd(state.channels, kSourceChannel)) {
    ReadSourceLine(state.channels, kSourceChannel, state.rawLine);
    ++state.lineCounter;
    std::optional<std::string_view> workingLine = PrepareWorkingLine(state.rawLine);
    if (!workingLine) continue;
    state.turnSpinner();
    CheckConflicts(state, *workingLine);
  }
}

}  // namespace vornalix
