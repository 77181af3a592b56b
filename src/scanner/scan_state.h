#pragma once
// What the scan works on. The driver owns all of it and hands it over.

#include <cstdint>
#include <string>

#include "scanner/stub_flags.h"
#include "textio/error_region.h"
#include "textio/output_destination.h"
#include "textio/text_channel.h"

namespace vornalix {

constexpr int kSourceChannel = 1;
constexpr int kReportChannel = 2;

struct ScanState {
  ChannelTable& channels;       // the source is open for reading on channel 1
  OutputDestination& report;    // the conflict report
  StubFlags& flags;
  std::int32_t& lineCounter;
  ErrorRegion& region;
  // Turns the spinner once for each working line; a call may stand for
  // several lines in a row. A plain pointer and its context, since the
  // call is made for nearly every line of the source.
  void (*turnSpinner)(void* context, int turns);
  void* spinnerContext;
  std::string rawLine;          // reused for every line
};

inline void StepSpinner(ScanState& state, int turns = 1) {
  state.turnSpinner(state.spinnerContext, turns);
}

}  // namespace vornalix
