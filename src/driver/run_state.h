#pragma once
// The run state: one instance for the whole run, owned by the driver.

#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/console.h"
#include "platform/clock.h"
#include "platform/host_files.h"
#include "scanner/stubs.h"
#include "textio/error_region.h"
#include "textio/text_channel.h"

namespace vornalix {

// What the run works with from outside.
struct Environment {
  HostFiles& files;
  Clock& clock;
  Console& console;
  // Whether both standard input and output are the terminal, for the key
  // wait of the last-resort report.
  bool interactive = false;
  // Lines for standard error that wait until the run is over and the
  // terminal is restored; none are kept when it is null.
  std::string* afterRunNotes = nullptr;
  // The most bytes of the report's disk writes made in one call.
  std::size_t writeBatchSize = kWriteBatchSize;
};

struct RunState {
  StubFlags flags;
  std::int32_t lineCounter = 0;
  std::string sourceFileName;
  ChannelTable channels;
  ErrorRegion region = ErrorRegion::kBeforeFiles;
  // Whether the scan read the source to its end.
  bool scanFinished = false;
  bool inHandler = false;
  std::int16_t spinnerIndex = 1;
  std::int16_t spinnerRow = 1;
};

}  // namespace vornalix
