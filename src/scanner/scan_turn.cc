/*
 * Moves a scan forward one turn at a time over the bytes a source has in hand. A turn takes a
 * stretch of plain lines at once, or else reads a single line, counts it and passes it to the
 * notes or the conflict rules. Both ways add to the same tally in the state.
 */
#include "scanner/scan_turn.h"

#include <optional>
#include <string_view>

#include "platform/error_numbers.h"
#include "scanner/conflicts.h"
#include "scanner/line_notes.h"
#include "scanner/line_reader.h"
#include "scanner/working_line.h"
#include "textio/run_time_error.h"

namespace vornalix {

void CountLine(std::int32_t& lineCounter) {
  // Tested before adding: at 2147483647 the counter stays put, since one more would overflow a
  // signed integer.
  if (lineCounter == kMostLines) Fail(error_number::kOverflow);
  ++lineCounter;
}

void ScanNextLine(ScanState& state, SourceBytes& source) {
  ReadSourceLine(source, state.rawLine, state.lineFeedsInLines, state.longLineBytes);
  CountLine(state.lineCounter);
  std::optional<std::string_view> workingLine = PrepareWorkingLine(state.rawLine);
  if (!workingLine) {
    // A comment line, upper-cased from its first byte that is no blank.
    std::size_t first = state.rawLine.find_first_not_of(working_text::kBlank);
    // An empty or all-blank line gives npos, on which substr would throw.
    if (first != std::string::npos)
      NoteCommentLine(state, std::string_view(state.rawLine).substr(first));
    return;
  }
  state.sink.PutSteps(state, 1);
  CheckConflicts(state, *workingLine);
}

void ScanNextTurn(ScanState& state, SourceBytes& source, PlainStretch& stretch) {
  // Most lines are plain and taken straight from the block in hand.
  FindPlainStretch(source.Peek(), kMostLines - state.lineCounter, stretch);
  if (stretch.taken == 0) {
    ScanNextLine(state, source);
    return;
  }
  TakePlainStretch(state, stretch);
  source.Consume(stretch.taken);
}

void NoteFirstByte(ScanState& state, SourceBytes& source) {
  // Peek consumes nothing, so the first turn still reads this byte; an empty source leaves
  // firstByte unset.
  std::string_view start = source.Peek();
  if (!start.empty()) state.firstByte = static_cast<unsigned char>(start.front());
}

}  // namespace vornalix
