#pragma once
// A scan state over an in-memory source file and a captured report.

#include <cstdint>
#include <string>

#include "scanner/report.h"
#include "scanner/scan_state.h"
#include "support/capture_destination.h"
#include "support/fake_files.h"
#include "textio/text_channel.h"

namespace vornalix {

struct ScanFixture {
  ScanFixture() { channels.files = &files; }
  ScanFixture(const ScanFixture&) = delete;
  ScanFixture& operator=(const ScanFixture&) = delete;

  // Puts the bytes into a file and opens it as the source on channel 1.
  void OpenSource(const std::string& bytes) {
    files.AddFile("/work/PROG.BAS", bytes);
    OpenForReading(channels, kSourceChannel, "PROG.BAS");
  }

  FakeFiles files;
  ChannelTable channels;
  CaptureDestination report;
  ErrorRegion region = ErrorRegion::kScan;
  int spinnerSteps = 0;
  ReportSink sink{report, [this](int steps) { spinnerSteps += steps; }};
  ScanState state{channels, sink, region};
};

}  // namespace vornalix
