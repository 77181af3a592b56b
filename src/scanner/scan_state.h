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
  // Called once for every working line; a plain pointer and its context,
  // since the call is made for nearly every line of the source.
  void (*turnSpinner)(void* context);
  void* spinnerContext;
  std::string rawLine;          // reused for every line
};

inline void StepSpinner(ScanState& state) { state.turnSpinner(state.spinnerContext); }

}  // namespace vornalix
