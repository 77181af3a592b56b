/*
 * Builds the joined tally from a copy of the earlier one, while the helpers read both inputs
 * unchanged. False alarms and form lines are each settled by what the earlier lines left of a
 * stub. The form uses are cut down once all uses are known, and the count is taken last, from the
 * finished fields.
 */
#include "scanner/note_tally.h"

#include <bit>

namespace vornalix {

namespace {

void JoinFalseAlarms(NoteTally& joined, const NoteTally& before, const NoteTally& stretch) {
  for (StubKind stub : kStubKinds) {
    StubSet bit = StubBit(stub);
    if ((before.uses & bit) != 0) continue;
    const FalseAlarmLines& own = before.falseAlarms[static_cast<std::size_t>(stub)];
    const FalseAlarmLines& more = stretch.falseAlarms[static_cast<std::size_t>(stub)];
    FalseAlarmLines& lines = joined.falseAlarms[static_cast<std::size_t>(stub)];
    // Kind, pattern and name describe the first line noted, so the stretch's are taken only when
    // no earlier line has set them.
    if (own.lines.count == 0) lines = more;
    lines.lines = JoinedLines(own.lines, more.lines);
    joined.uses |= stretch.uses & bit;
  }
}

void JoinFormLines(NoteTally& joined, const NoteTally& before, const NoteTally& stretch,
                   StubSet usableBefore) {
  for (std::size_t f = 0; f < kMissedForms.size(); ++f) {
    const std::size_t usable = OwnStubsOf(f, usableBefore);
    const std::size_t sets = kFormListStarts[f + 1] - kFormListStarts[f];
    // The stretch's lines of each set, with the stubs ruled out before
    // taken away: several sets may become one.
    std::array<NoteLines, (std::size_t{1} << kMostRuledOutStubs) - 1> kept{};
    for (std::size_t own = 1; own <= sets; ++own) {
      const NoteLines& lines = stretch.formLines[FormListOf(f, own)];
      // With only bit 0 usable, a line under set 3 marks the second stub as a form use and moves
      // to list 1.
      if (lines.count != 0) joined.formUses |= kFormStubSets[f][own & ~usable];
      std::size_t still = own & usable;
      if (still == 0) continue;
      // Sets 1 and 3 can both land here, so the lines are merged by number, not appended.
      kept[still - 1] = MergedLines(kept[still - 1], lines);
    }
    for (std::size_t own = 1; own <= sets; ++own) {
      joined.formLines[FormListOf(f, own)] =
          JoinedLines(before.formLines[FormListOf(f, own)], kept[own - 1]);
    }
  }
}

void JoinIncludes(NoteTally& joined, const NoteTally& before, const NoteTally& stretch) {
  // The count may exceed the array, so it is capped before it serves as an index.
  std::size_t kept = std::min<std::size_t>(before.includeCount, kKeptIncludes);
  for (std::size_t i = 0; i < stretch.includeCount && kept < kKeptIncludes; ++i)
    joined.includes[kept++] = stretch.includes[i];
  joined.includeCount = before.includeCount + stretch.includeCount;
}

}  // namespace

std::uint32_t NotedCount(const NoteTally& notes) {
  std::uint32_t count = 2 * static_cast<std::uint32_t>(std::popcount(notes.uses)) +
                        static_cast<std::uint32_t>(std::popcount(notes.formUses)) +
                        notes.includeCount;
  for (const FalseAlarmLines& alarms : notes.falseAlarms) count += alarms.lines.count;
  for (const NoteLines& lines : notes.formLines) count += lines.count;
  return count;
}

NoteTally JoinedNotes(const NoteTally& before, const NoteTally& stretch,
                      const StubFlags& usableBefore) {
  NoteTally joined = before;
  JoinFalseAlarms(joined, before, stretch);
  joined.formUses |= stretch.formUses;
  JoinFormLines(joined, before, stretch, UsableStubs(usableBefore));
  // Either side may have found a use of a stub that the other holds as a form use.
  joined.formUses &= ~joined.uses;
  JoinIncludes(joined, before, stretch);
  // Adding the two counts would include notes that the join dropped.
  joined.noted = NotedCount(joined);
  return joined;
}

}  // namespace vornalix
