#pragma once
// What the scan works on. The driver owns all of it and hands it over.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "scanner/stubs.h"
#include "textio/error_region.h"
#include "textio/items.h"
#include "textio/output_destination.h"
#include "textio/text_channel.h"

namespace vornalix {

constexpr int kSourceChannel = 1;
constexpr int kReportChannel = 2;

struct ScanState {
  ChannelTable& channels;     // the source is open for reading on channel 1
  OutputDestination& report;  // the conflict report
  StubFlags& flags;
  std::int32_t& lineCounter;
  ErrorRegion& region;
  // Turns the spinner once for each of so many working lines in a row.
  std::function<void(int turns)> turnSpinner;
  // Spinner steps counted and not yet handed on: they go before anything
  // that may fail, so the console shows the same glyphs as with one call
  // per line.
  int pendingTurns = 0;
  // The LF bytes read into lines: every LF that is not the LF of a CR LF
  // line end.
  std::uint64_t lineFeedsInLines = 0;
  // The source's first byte, when it has one.
  std::optional<unsigned char> firstByte{};
  // After a line too long: the bytes of it read when the scan stopped.
  std::size_t longLineBytes = 0;
  std::string rawLine{};  // reused for every line
  // The count field of the line counter for the conflict lines, and the
  // counter it was built for; -1 before the first.
  CountField lineField{};
  std::int32_t lineFieldNumber = -1;
};

inline void PutPendingTurns(ScanState& state) {
  if (state.pendingTurns == 0) return;
  int turns = state.pendingTurns;
  state.pendingTurns = 0;
  state.turnSpinner(turns);
}

}  // namespace vornalix
