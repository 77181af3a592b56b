#pragma once
// What the scan notes for the notes that follow a run, in small fields of
// a fixed size, so that the tally that holds them is copied whole and a
// worker of the parallel pass allocates nothing: the stubs ruled out only
// by likely false alarms, the lines that use a form the rules' patterns
// miss, and the $INCLUDE metacommands of comment lines. Each field keeps
// the first lines noted and counts the rest; joined, the notes of the lines
// before a stretch and of the stretch scanned apart are those of one scan
// over both.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scanner/basic_reading.h"
#include "scanner/rules.h"
#include "scanner/stubs.h"

namespace vornalix {

// The lines a note names, at most; it counts the rest.
constexpr std::size_t kNamedLines = 3;

// Lines in the order they were met: the first kNamedLines, and how many in
// all.
struct NoteLines {
  std::array<std::int32_t, kNamedLines> first{};
  std::uint32_t count = 0;

  std::size_t Named() const { return std::min<std::size_t>(count, kNamedLines); }
  bool operator==(const NoteLines&) const = default;
};

inline void AddLine(NoteLines& lines, std::int32_t line) {
  if (lines.count < kNamedLines) lines.first[lines.count] = line;
  ++lines.count;
}

// The lines of two runs of lines, the second's all after the first's.
inline NoteLines JoinedLines(const NoteLines& before, const NoteLines& after) {
  NoteLines joined = before;
  std::size_t named = before.Named();
  for (std::size_t i = 0; i < after.Named() && named < kNamedLines; ++i)
    joined.first[named++] = after.first[i];
  joined.count = before.count + after.count;
  return joined;
}

// The lines of two lists that share none, in the order of the source.
inline NoteLines MergedLines(const NoteLines& a, const NoteLines& b) {
  NoteLines merged;
  std::size_t i = 0;
  std::size_t k = 0;
  while (merged.Named() < kNamedLines && (i < a.Named() || k < b.Named())) {
    bool fromA = k == b.Named() || (i < a.Named() && a.first[i] < b.first[k]);
    merged.first[merged.count++] = fromA ? a.first[i++] : b.first[k++];
  }
  merged.count = a.count + b.count;
  return merged;
}

// A text of the line kept in a field of a fixed size, cut when longer.
template <std::size_t kBytes>
struct KeptText {
  std::array<char, kBytes> bytes{};
  std::uint8_t size = 0;
  bool cut = false;

  std::string_view View() const { return std::string_view(bytes.data(), size); }
  bool operator==(const KeptText&) const = default;
};

template <std::size_t kBytes>
KeptText<kBytes> KeepText(std::string_view text) {
  static_assert(kBytes <= 255, "a kept text's size is one byte");
  KeptText<kBytes> kept;
  kept.size = static_cast<std::uint8_t>(std::min(text.size(), kBytes));
  kept.cut = text.size() > kBytes;
  std::copy_n(text.data(), kept.size, kept.bytes.data());
  return kept;
}

// A longer name that a pattern stood in (STEELPRINT), and a file that a
// metacommand named (a DOS name, directories and all).
constexpr std::size_t kKeptNameBytes = 20;
constexpr std::size_t kKeptFileBytes = 40;

// The lines on which every conflict that ruled a stub out was a likely
// false alarm, up to the first line on which one was not; for the first of
// them, why, the pattern (its place in kSearchTexts) and the name it stood
// in.
struct FalseAlarmLines {
  NoteLines lines;
  FalseAlarmKind kind = FalseAlarmKind::kQuoted;
  std::uint8_t pattern = 0;
  KeptText<kKeptNameBytes> name;

  bool operator==(const FalseAlarmLines&) const = default;
};

// A $INCLUDE metacommand: its line and the file it names.
struct IncludeLine {
  std::int32_t line = 0;
  KeptText<kKeptFileBytes> file;

  bool operator==(const IncludeLine&) const = default;
};

// The metacommands kept, at most; the rest are counted.
constexpr std::size_t kKeptIncludes = 3;

// A form's lines are kept by the stubs that their use concerned while the
// stubs could still be used: one list for each set of the form's own
// stubs, numbered by its bits (bit 0 for the first stub of the row, bit 1
// for the second), 1 up.
constexpr std::size_t FormStubCount(const MissedForm& form) {
  std::size_t count = 0;
  for (std::string_view name : form.stubs) count += name.empty() ? 0 : 1;
  return count;
}

constexpr std::array<std::size_t, kMissedForms.size() + 1> ListFormListStarts() {
  std::array<std::size_t, kMissedForms.size() + 1> starts{};
  for (std::size_t f = 0; f < kMissedForms.size(); ++f)
    starts[f + 1] = starts[f] + (std::size_t{1} << FormStubCount(kMissedForms[f])) - 1;
  return starts;
}
constexpr auto kFormListStarts = ListFormListStarts();
constexpr std::size_t kFormListCount = kFormListStarts.back();

// Each form's own stubs, by their bits.
constexpr std::array<std::array<StubSet, kMostRuledOutStubs>, kMissedForms.size()>
ListFormOwnStubs() {
  std::array<std::array<StubSet, kMostRuledOutStubs>, kMissedForms.size()> stubs{};
  for (std::size_t f = 0; f < kMissedForms.size(); ++f) {
    for (std::size_t i = 0; i < kMostRuledOutStubs; ++i) {
      std::string_view name = kMissedForms[f].stubs[i];
      stubs[f][i] = name.empty() ? 0 : StubBit(StubNamed(name));
    }
  }
  return stubs;
}
constexpr auto kFormOwnStubs = ListFormOwnStubs();

// The set of form f's own stubs, by their bits, of the stubs in stubs.
constexpr std::size_t OwnStubsOf(std::size_t form, StubSet stubs) {
  std::size_t own = 0;
  for (std::size_t i = 0; i < kMostRuledOutStubs; ++i) {
    if ((stubs & kFormOwnStubs[form][i]) != 0) own |= std::size_t{1} << i;
  }
  return own;
}

// For each form, the stubs of each set of its own stubs, by their bits.
constexpr std::array<std::array<StubSet, std::size_t{1} << kMostRuledOutStubs>, kMissedForms.size()>
ListFormStubSets() {
  std::array<std::array<StubSet, std::size_t{1} << kMostRuledOutStubs>, kMissedForms.size()> sets{};
  for (std::size_t f = 0; f < kMissedForms.size(); ++f) {
    for (std::size_t own = 0; own < sets[f].size(); ++own) {
      for (std::size_t i = 0; i < kMostRuledOutStubs; ++i) {
        if ((own >> i & 1) != 0) sets[f][own] |= kFormOwnStubs[f][i];
      }
    }
  }
  return sets;
}
constexpr auto kFormStubSets = ListFormStubSets();

// The list of form f's lines for a nonempty set of its own stubs.
constexpr std::size_t FormListOf(std::size_t form, std::size_t own) {
  return kFormListStarts[form] + own - 1;
}

struct NoteTally {
  // What is noted, counted: each line of a list, each metacommand and each
  // stub found in use. The notes of one scan grow with every change, so
  // that two tallies of it with the same count hold the same notes.
  std::uint32_t noted = 0;
  // The stubs that a conflict which is no likely false alarm ruled out.
  StubSet uses = 0;
  // The stubs not in uses that a line used by a form the patterns miss
  // while they were ruled out: their false alarms ruled out a stub the
  // program needs, and say nothing. Lines of forms used while a stub could
  // still be used are kept in formLines instead.
  StubSet formUses = 0;
  std::array<FalseAlarmLines, kStubCount> falseAlarms{};
  std::array<NoteLines, kFormListCount> formLines{};
  std::array<IncludeLine, kKeptIncludes> includes{};
  std::uint32_t includeCount = 0;

  bool operator==(const NoteTally&) const = default;
};

// The stubs that can still be used.
inline StubSet UsableStubs(const StubFlags& flags) {
  StubSet usable = 0;
  for (std::size_t stub = 0; stub < kStubCount; ++stub)
    usable |= StubSet{flags.usable[stub]} << stub;
  return usable;
}

// What noted counts for the notes as they are. A stub found in use counts
// two, since it takes its bit out of formUses.
std::uint32_t NotedCount(const NoteTally& notes);

// The notes of a scan over the lines before a stretch and the stretch,
// from those of each; usableBefore are the flags the lines before left.
// One scan notes no more false alarms for a stub once it met a use of it,
// and notes a form's line only for the stubs still usable there: a stub
// found in use before takes nothing of the stretch, and a form's line of
// the stretch keeps only the stubs that were still usable before it; for
// the others, it is a use by a form (formUses).
NoteTally JoinedNotes(const NoteTally& before, const NoteTally& stretch,
                      const StubFlags& usableBefore);

}  // namespace vornalix
