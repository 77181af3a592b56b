#pragma once
// What a line gives the notes that follow a run, noted in the scan's tally
// (note_tally.h) as the line is in hand. The reading of BASIC runs only
// where it can change a note: on a conflict line for a stub that no
// conflict has yet shown in use, on a line that holds a form's text while
// a stub it concerns can still be used, and on a comment line that begins
// as a metacommand does.

#include <string_view>

#include "scanner/basic_reading.h"
#include "scanner/rules.h"
#include "scanner/scan_state.h"

namespace vornalix {

// The texts without which a line uses no form: the search texts of the
// forms that need no other text, and the texts that the others need
// beside theirs.
constexpr FoundPatterns ListFormHints() {
  FoundPatterns hints = 0;
  for (const MissedForm& form : kMissedForms)
    hints |= SearchTextBit(form.onlyWith.empty() ? form.search : form.onlyWith);
  return hints;
}
inline constexpr FoundPatterns kFormHints = ListFormHints();

// NoteLine's work on a line that may give a note: verdictsDue are the
// stubs whose conflicts on it are to be read.
void NoteFoundLine(ScanState& state, FoundPatterns found, StubSet verdictsDue,
                   std::string_view line);

// A working line, after the rules: found are the texts it holds, ruledOut
// the stubs that its rules ruled out. Most conflict lines give no note and
// are let go here.
inline void NoteLine(ScanState& state, FoundPatterns found, StubSet ruledOut,
                     std::string_view line) {
  StubSet verdictsDue = ruledOut & ~(state.notes.uses | state.settled.inUse);
  if (verdictsDue == 0 && (found & kFormHints) == 0) return;
  NoteFoundLine(state, found, verdictsDue, line);
}

// A line that the pre-filter dropped, upper-cased, from its first byte that
// is no blank.
void NoteCommentLine(ScanState& state, std::string_view line);

}  // namespace vornalix
