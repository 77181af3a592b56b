#pragma once
// What the scan works on. The driver owns all of it and hands it over.

#include <cstdint>
#include <functional>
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
  std::function<void()> turnSpinner;
  std::string rawLine;          // reused for every line
};

}  // namespace vornalix
