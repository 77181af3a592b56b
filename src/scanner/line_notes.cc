#include "scanner/line_notes.h"

#include <bit>
#include <cstdint>

namespace vornalix {

namespace {

// What a form needs, taken from its row once: the bits of its search text
// and of the text it needs beside it, and its stubs.
struct FormKey {
  FoundPatterns needed = 0;
  StubSet stubs = 0;
};

constexpr std::array<FormKey, kMissedForms.size()> ListFormKeys() {
  std::array<FormKey, kMissedForms.size()> keys{};
  for (std::size_t f = 0; f < kMissedForms.size(); ++f) {
    keys[f].needed =
        SearchTextBit(kMissedForms[f].search) | SearchTextBit(kMissedForms[f].onlyWith);
    keys[f].stubs = FormStubs(kMissedForms[f]);
  }
  return keys;
}
constexpr auto kFormKeys = ListFormKeys();

// For each text looked for, the forms searched for by it, as bits by their
// places in kMissedForms.
using FormSet = std::uint32_t;
static_assert(kMissedForms.size() <= sizeof(FormSet) * 8, "more forms than FormSet has bits");

constexpr std::array<FormSet, kSearchTextCount> ListFormsOfTexts() {
  std::array<FormSet, kSearchTextCount> forms{};
  for (std::size_t f = 0; f < kMissedForms.size(); ++f) {
    std::size_t id =
        static_cast<std::size_t>(std::countr_zero(SearchTextBit(kMissedForms[f].search)));
    forms[id] |= FormSet{1} << f;
  }
  return forms;
}
constexpr auto kFormsOfTexts = ListFormsOfTexts();

constexpr FoundPatterns ListFormSearchBits() {
  FoundPatterns bits = 0;
  for (const MissedForm& form : kMissedForms) bits |= SearchTextBit(form.search);
  return bits;
}
constexpr FoundPatterns kFormSearchBits = ListFormSearchBits();

// The forms whose texts the line holds.
FormSet FormsOfFound(FoundPatterns found) {
  FormSet forms = 0;
  for (FoundPatterns texts = found & kFormSearchBits; texts != 0; texts &= texts - 1)
    forms |= kFormsOfTexts[static_cast<std::size_t>(std::countr_zero(texts))];
  FormSet held = 0;
  for (; forms != 0; forms &= forms - 1) {
    std::size_t f = static_cast<std::size_t>(std::countr_zero(forms));
    FoundPatterns needed = kFormKeys[f].needed;
    if ((found & needed) == needed) held |= FormSet{1} << f;
  }
  return held;
}

StubSet StubsOfForms(FormSet forms) {
  StubSet stubs = 0;
  for (; forms != 0; forms &= forms - 1)
    stubs |= kFormKeys[static_cast<std::size_t>(std::countr_zero(forms))].stubs;
  return stubs;
}

constexpr std::array<StubSet, kConflictRules.size()> ListRuleStubs() {
  std::array<StubSet, kConflictRules.size()> stubs{};
  for (std::size_t r = 0; r < kConflictRules.size(); ++r) {
    for (std::string_view name : kConflictRules[r].stubs) {
      if (!name.empty()) stubs[r] |= StubBit(StubNamed(name));
    }
  }
  return stubs;
}
constexpr auto kRuleStubs = ListRuleStubs();

std::uint8_t TextPlace(std::string_view pattern) {
  return static_cast<std::uint8_t>(std::countr_zero(SearchTextBit(pattern)));
}

// The conflicts of the line's rules for the stub, none of it a use so far:
// a use, or the line's false alarm, that of the first rule.
void NoteVerdict(ScanState& state, FoundPatterns found, StubKind stub) {
  NoteTally& notes = state.notes;
  ConflictReading first;
  for (std::size_t r = 0; r < kConflictRules.size(); ++r) {
    if (!kRuleBits[r].FiresOn(found) || (kRuleStubs[r] & StubBit(stub)) == 0) continue;
    ConflictReading reading = ReadConflict(state.reading, kConflictRules[r], stub);
    // A conflict that the reading does not see counts as a use.
    if (reading.verdict != ConflictVerdict::kFalseAlarm) {
      notes.uses |= StubBit(stub);
      notes.formUses &= ~StubBit(stub);
      notes.noted = NotedCount(notes);
      return;
    }
    if (first.verdict == ConflictVerdict::kNoConflict) first = reading;
  }
  FalseAlarmLines& alarms = notes.falseAlarms[static_cast<std::size_t>(stub)];
  if (alarms.lines.count == 0) {
    alarms.kind = first.kind;
    alarms.pattern = TextPlace(first.match);
    alarms.name = KeepText<kKeptNameBytes>(first.name);
  }
  AddLine(alarms.lines, state.lineCounter);
  ++notes.noted;
}

// The forms the line holds the texts of and uses, for the stubs in
// checked: a line of the form for those still usable, a use by a form of
// those ruled out.
void NoteForms(ScanState& state, FormSet forms, StubSet checked) {
  NoteTally& notes = state.notes;
  const StubSet ruledOut = ~UsableStubs(state.flags) | state.settled.ruledOut;
  for (; forms != 0; forms &= forms - 1) {
    std::size_t f = static_cast<std::size_t>(std::countr_zero(forms));
    const MissedForm& form = kMissedForms[f];
    if ((kFormKeys[f].stubs & checked) == 0) continue;
    StubSet stubs = FindFormUse(state.reading, form).stubs & checked;
    StubSet newUses = stubs & ruledOut & ~notes.formUses;
    if (newUses != 0) {
      notes.formUses |= newUses;
      notes.noted += static_cast<std::uint32_t>(std::popcount(newUses));
    }
    stubs &= ~ruledOut;
    if (stubs == 0) continue;
    AddLine(notes.formLines[FormListOf(f, OwnStubsOf(f, stubs))], state.lineCounter);
    ++notes.noted;
  }
}

// The line read, and its verdicts and forms noted.
void ReadAndNote(ScanState& state, FoundPatterns found, StubSet verdictsDue, FormSet forms,
                 StubSet checked, std::string_view line) {
  ReadBasicLine(line, state.reading);
  for (StubKind stub : kStubKinds) {
    if ((verdictsDue & StubBit(stub)) != 0) NoteVerdict(state, found, stub);
  }
  // A stub the line's conflicts showed in use needs no form.
  checked &= ~state.notes.uses;
  if (checked != 0) NoteForms(state, forms, checked);
}

}  // namespace

void NoteFoundLine(ScanState& state, FoundPatterns found, StubSet verdictsDue, StubSet formStubs,
                   std::string_view line) {
  // Of the forms, those whose texts the line holds.
  FormSet forms = formStubs != 0 ? FormsOfFound(found) : 0;
  StubSet checked = forms != 0 ? formStubs & StubsOfForms(forms) : 0;
  if (verdictsDue == 0 && checked == 0) return;
  ReadAndNote(state, found, verdictsDue, forms, checked, line);
}

void NoteCommentLine(ScanState& state, std::string_view line) {
  std::string_view file = IncludedFileOfCommentLine(line);
  if (file.empty()) return;
  NoteTally& notes = state.notes;
  if (notes.includeCount < kKeptIncludes) {
    notes.includes[notes.includeCount] =
        IncludeLine{state.lineCounter, KeepText<kKeptFileBytes>(file)};
  }
  ++notes.includeCount;
  ++notes.noted;
}

}  // namespace vornalix
