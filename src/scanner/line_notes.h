#pragma once
// What a line gives the notes that follow a run, noted in the scan's tally
// (note_tally.h) as the line is in hand. The reading of BASIC runs only
// where it can change a note: on a conflict line for a stub that no
// conflict has yet shown in use, on a line that holds a form's text while
// a stub it concerns can still be used, and on a comment line that begins
// as a metacommand does.

#include <array>
#include <bit>
#include <cstddef>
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

// For each text of kFormHints, the stubs of the forms it may let a line
// use.
constexpr std::array<StubSet, kSearchTextCount> ListHintStubs() {
  std::array<StubSet, kSearchTextCount> stubs{};
  for (const MissedForm& form : kMissedForms) {
    FoundPatterns hint = SearchTextBit(form.onlyWith.empty() ? form.search : form.onlyWith);
    std::size_t id = 0;
    while ((hint >> id) != 1) ++id;
    stubs[id] |= FormStubs(form);
  }
  return stubs;
}
inline constexpr auto kHintStubs = ListHintStubs();

// NoteLine's work on a line that may give a note: verdictsDue are the
// stubs whose conflicts on it are to be read, formStubs those not yet
// known in use that the forms it may use concern.
void NoteFoundLine(ScanState& state, FoundPatterns found, StubSet verdictsDue, StubSet formStubs,
                   std::string_view line);

// A working line, after the rules: found are the texts it holds, ruledOut
// the stubs that its rules ruled out. Most lines give no note and are let
// go here.
inline void NoteLine(ScanState& state, FoundPatterns found, StubSet ruledOut,
                     std::string_view line) {
  StubSet verdictsDue = ruledOut & ~(state.notes.uses | state.settled.inUse);
  StubSet formStubs = 0;
  for (FoundPatterns hints = found & kFormHints; hints != 0; hints &= hints - 1)
    formStubs |= kHintStubs[static_cast<std::size_t>(std::countr_zero(hints))];
  // A form matters for a stub still usable, and for one that only false
  // alarms ruled out so far.
  if (formStubs != 0) formStubs &= ~(state.notes.uses | state.notes.formUses | state.settled.inUse);
  if (verdictsDue == 0 && formStubs == 0) return;
  NoteFoundLine(state, found, verdictsDue, formStubs, line);
}

// A line that the pre-filter dropped, upper-cased, from its first byte that
// is no blank.
void NoteCommentLine(ScanState& state, std::string_view line);

}  // namespace vornalix
