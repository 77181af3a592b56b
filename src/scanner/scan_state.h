#pragma once
// What the scan works on. The driver owns all of it and hands it over.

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

struct ScanState {
  ChannelTable& channels;  // the source is open for reading on channel 1
  ConflictSink& sink;      // the report and the spinner
  StubFlags& flags;
  std::int32_t& lineCounter;
  ErrorRegion& region;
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
  std::string rawLine{};  // reused for every line
  // The count field of the conflict lines, carried on from line to line.
  RunningCountField lineField{};
};

inline void PutPendingSteps(ScanState& state) {
  if (state.pendingSteps == 0) return;
  int steps = state.pendingSteps;
  state.pendingSteps = 0;
  state.sink.PutSteps(state, steps);
}

}  // namespace vornalix
