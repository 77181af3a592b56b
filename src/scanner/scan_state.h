#pragma once
// What the scan works on. The driver owns all of it and hands it over.
// Its values are one plain struct, ScanTally: the run reads them after the
// scan, and a worker of the parallel pass hands them to the main thread
// whole.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "scanner/conflict_sink.h"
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
// goes here, and its way of joining in JoinedTally below: nothing else is
// needed for it to travel from a worker to the main thread.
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

  bool operator==(const ScanTally&) const = default;
};

// A stretch of lines scanned apart from the lines before it, from
// ScanTally{} with the counter at the lines before it, ends with the
// stretch's tally; joined to the tally of the lines before, it gives the
// tally of one scan over both.
inline ScanTally JoinedTally(const ScanTally& before, const ScanTally& stretch) {
  // Every field is named here: one added to ScanTally does not build until
  // it is joined.
  const auto& [lineCounter, flags, pendingSteps, lineFeedsInLines, firstByte, longLineBytes] =
      stretch;
  StubFlags usable;
  for (std::size_t stub = 0; stub < kStubCount; ++stub)
    usable.usable[stub] = before.flags.usable[stub] && flags.usable[stub];
  return ScanTally{
      .lineCounter = lineCounter,  // counted on from the lines before
      .flags = usable,
      .pendingSteps = before.pendingSteps + pendingSteps,
      .lineFeedsInLines = before.lineFeedsInLines + lineFeedsInLines,
      .firstByte = before.firstByte ? before.firstByte : firstByte,
      .longLineBytes = longLineBytes != 0 ? longLineBytes : before.longLineBytes,
  };
}

// The tally, and what the scan works with and the run never reads: the
// channels, the sink, the run's error region and the storage of a line.
struct ScanState : ScanTally {
  ScanState(ChannelTable& channels, ConflictSink& sink, ErrorRegion& region)
      : channels(channels), sink(sink), region(region) {}

  ChannelTable& channels;  // the source is open for reading on channel 1
  ConflictSink& sink;      // the report and the spinner
  ErrorRegion& region;
  std::string rawLine{};  // reused for every line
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
