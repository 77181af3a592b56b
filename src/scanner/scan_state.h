#pragma once
// What the scan works on. The driver owns all of it and hands it over.
// Its values are one plain struct, ScanTally: the run reads them after the
// scan, and a worker of the parallel pass hands them to the main thread
// whole.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "scanner/basic_reading.h"
#include "scanner/conflict_sink.h"
#include "scanner/note_tally.h"
#include "scanner/stubs.h"
#include "textio/error_region.h"
#include "textio/items.h"
#include "textio/text_channel.h"

namespace vornalix {

constexpr int kSourceChannel = 1;
constexpr int kReportChannel = 2;

// The most lines the counter holds: one more fails with error 6.
constexpr std::int32_t kMostLines = std::numeric_limits<std::int32_t>::max();

// What the scan has counted and noted so far. A value that the scan keeps
// goes here, with its way of joining in JoinedTally below and its change
// in SaysMoreThan: nothing else is needed for it to travel from a worker to
// the main thread.
struct ScanTally {
  std::int32_t lineCounter = 0;  // the lines read
  StubFlags flags{};             // the stubs that no rule has ruled out yet
  // Spinner steps counted and not yet handed on: they go before anything
  // that may fail, so the console shows the same glyphs as with one step
  // per line handed on at once.
  int pendingSteps = 0;
  // The LF bytes read into lines: every LF that is not the LF of a CR LF
  // line end.
  std::uint64_t lineFeedsInLines = 0;
  // The source's first byte, when it has one.
  std::optional<unsigned char> firstByte{};
  // After a line too long: the bytes of it read when the scan stopped.
  std::size_t longLineBytes = 0;
  // What the notes after the run are made from.
  NoteTally notes{};

  bool operator==(const ScanTally&) const = default;
};

// The fields that every record of a worker's scan says in its head, the
// line counter and the steps, set as JoinedTally joins them: where only
// they changed in the stretch's tally since it was last joined, the join
// changed in them alone.
inline void JoinHeadFields(ScanTally& joined, const ScanTally& before, std::int32_t lineCounter,
                           int pendingSteps) {
  joined.lineCounter = lineCounter;
  joined.pendingSteps = before.pendingSteps + pendingSteps;
}

// A stretch of lines scanned apart from the lines before it, from
// ScanTally{} with the counter at the lines before it, ends with the
// stretch's tally; joined to the tally of the lines before, it gives the
// tally of one scan over both.
inline ScanTally JoinedTally(const ScanTally& before, const ScanTally& stretch) {
  // Every field is named here: one added to ScanTally does not build until
  // it is joined.
  const auto& [lineCounter, flags, pendingSteps, lineFeedsInLines, firstByte, longLineBytes,
               notes] = stretch;
  StubFlags usable;
  for (std::size_t stub = 0; stub < kStubCount; ++stub)
    usable.usable[stub] = before.flags.usable[stub] && flags.usable[stub];
  ScanTally joined{
      .flags = usable,
      .lineFeedsInLines = before.lineFeedsInLines + lineFeedsInLines,
      .firstByte = before.firstByte ? before.firstByte : firstByte,
      .longLineBytes = longLineBytes != 0 ? longLineBytes : before.longLineBytes,
      .notes = JoinedNotes(before.notes, notes, before.flags),
  };
  // The counter is counted on from the lines before; the steps add up.
  JoinHeadFields(joined, before, lineCounter, pendingSteps);
  return joined;
}

// Whether a tally of a scan says more than the same scan's earlier tally
// beyond the fields that every record head says. Its notes are told by
// their count, which grows with each of them, so that a long run of
// conflict lines costs no comparison of them. Every field is named here
// too.
inline bool SaysMoreThan(const ScanTally& later, const ScanTally& earlier) {
  const auto& [lineCounter, flags, pendingSteps, lineFeedsInLines, firstByte, longLineBytes,
               notes] = later;
  static_cast<void>(lineCounter);   // said by every head
  static_cast<void>(pendingSteps);  // said by every head
  bool flagsDiffer = false;
  for (std::size_t stub = 0; stub < kStubCount; ++stub)
    flagsDiffer = flagsDiffer || flags.usable[stub] != earlier.flags.usable[stub];
  return flagsDiffer || lineFeedsInLines != earlier.lineFeedsInLines ||
         firstByte != earlier.firstByte || longLineBytes != earlier.longLineBytes ||
         notes.noted != earlier.notes.noted;
}

// What the lines before a stretch scanned apart are known to have settled
// for the notes: the stubs found in use, whose false alarms are no longer
// noted, and those ruled out, for which no form is noted. Joined to the
// tally of those lines, a stretch's notes for them count for nothing, so
// that its scan need not read for them. The stubs only grow in a scan, so
// those of any tally before the stretch's start will do.
struct SettledNotes {
  StubSet inUse = 0;
  StubSet ruledOut = 0;

  bool operator==(const SettledNotes&) const = default;
};

inline SettledNotes SettledBy(const ScanTally& tally) {
  constexpr StubSet kEveryStub = (StubSet{1} << kStubCount) - 1;
  return SettledNotes{tally.notes.uses, kEveryStub & ~UsableStubs(tally.flags)};
}

// The tally, and what the scan works with and the run never reads: the
// channels, the sink, the run's error region and the storage of a line.
struct ScanState : ScanTally {
  ScanState(ChannelTable& channels, ConflictSink& sink, ErrorRegion& region)
      : channels(channels), sink(sink), region(region) {}

  ChannelTable& channels;  // the source is open for reading on channel 1
  ConflictSink& sink;      // the report and the spinner
  ErrorRegion& region;
  std::string rawLine{};   // reused for every line
  BasicReading reading{};  // of the lines the notes read, reused for each
  // For a stretch scanned apart: what the lines before it settled, as far
  // as is known; nothing for a scan from the start.
  SettledNotes settled{};
  // The count field of the conflict lines, carried on from line to line.
  RunningCountField lineField{};
};

inline ScanTally& TallyOf(ScanState& state) { return state; }
inline const ScanTally& TallyOf(const ScanState& state) { return state; }

inline void PutPendingSteps(ScanState& state) {
  if (state.pendingSteps == 0) return;
  int steps = state.pendingSteps;
  state.pendingSteps = 0;
  state.sink.PutSteps(state, steps);
}

}  // namespace vornalix
