#include "scanner/scan.h"

#include <limits>

#include "platform/error_numbers.h"
#include "scanner/conflict_rules.h"
#include "scanner/line_reader.h"
#include "scanner/working_line.h"
#include "textio/run_time_error.h"

namespace vornalix {

void ScanSource(ScanState& state) {
  while (!SourceAtEnd(state.channels, kSourceChannel)) {
    ReadSourceLine(state.channels, kSourceChannel, state.rawLine);
    // The counter is 32 bits wide: a source of more lines overflows it.
    if (state.lineCounter == std::numeric_limits<std::int32_t>::max()) Fail(error_number::kOverflow);
    ++state.lineCounter;
    std::optional<std::string_view> workingLine = PrepareWorkingLine(state.rawLine);
    if (!workingLine) continue;
    state.turnSpinner();
    CheckConflicts(state, *workingLine);
  }
}

}  // namespace vornalix
