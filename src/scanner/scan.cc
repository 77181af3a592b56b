#include "scanner/scan.h"

#include <limits>

#include "platform/error_numbers.h"
#include "scanner/block_pass.h"
#include "scanner/line_reader.h"
#include "scanner/rules.h"
#include "scanner/working_line.h"
#include "textio/run_time_error.h"

namespace vornalix {

namespace {

constexpr std::int32_t kMostLines = std::numeric_limits<std::int32_t>::max();

void NoteFirstByte(ScanState& state) {
  std::string_view start = PeekInput(state.channels, kSourceChannel);
  if (!start.empty()) state.firstByte = static_cast<unsigned char>(start.front());
}

}  // namespace

void CountLine(std::int32_t& lineCounter) {
  if (lineCounter == kMostLines) Fail(error_number::kOverflow);
  ++lineCounter;
}

void ScanNextLine(ScanState& state) {
  ReadSourceLine(state.channels, kSourceChannel, state.rawLine, state.lineFeedsInLines);
  CountLine(state.lineCounter);
  std::optional<std::string_view> workingLine = PrepareWorkingLine(state.rawLine);
  if (!workingLine) return;
  state.turnSpinner(1);
  CheckConflicts(state, *workingLine);
}

void ScanSource(ScanState& state) {
  NoteFirstByte(state);
  PlainStretch stretch;
  while (!SourceAtEnd(state.channels, kSourceChannel)) {
    // Most lines are plain and taken straight from the block in hand.
    FindPlainStretch(PeekInput(state.channels, kSourceChannel), kMostLines - state.lineCounter, stretch);
    if (stretch.taken > 0) {
      TakePlainStretch(state, stretch);
      ConsumeInput(state.channels, kSourceChannel, stretch.taken);
      continue;
    }
    ScanNextLine(state);
  }
}

}  // namespace vornalix
