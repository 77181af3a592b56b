#pragma once
// The run state: one instance for the whole run, owned by the driver.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "driver/name_entry.h"
#include "platform/clock.h"
#include "platform/host_facts.h"
#include "platform/host_files.h"
#include "reasons/run_facts.h"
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
  // The source's name given on the command line: the first prompt's answer.
  std::optional<std::string> givenAnswer = std::nullopt;
  // What the reason for a failure may ask of the system; with none, only
  // the files are looked at.
  HostFacts* facts = nullptr;
  // The most bytes of the report's disk writes made in one call.
  std::size_t writeBatchSize = kWriteBatchSize;
};

// The run's state beside the scan's (scanner/scan_state.h), which holds
// the line counter and the stubs' flags.
struct RunState {
  std::string sourceFileName;
  // The Linux path the source was opened by; empty for the keyboard.
  std::string sourcePath;
  ChannelTable channels;
  ErrorRegion region = ErrorRegion::kBeforeFiles;
  // Whether the scan read the source to its end.
  bool scanFinished = false;
  bool inHandler = false;
  // What the name entry knew, and the failures of the run: the first, and
  // the one that arose while it was handled.
  AnswerFacts answer;
  FailureRecord firstFailure;
  FailureRecord secondFailure;
  std::int16_t spinnerIndex = 1;
  std::int16_t spinnerRow = 1;
};

}  // namespace vornalix
