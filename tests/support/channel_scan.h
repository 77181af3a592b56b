#pragma once
// A scan whose report goes through the report channel, with its 512-byte
// buffer, to the in-memory disk, so that a failing write surfaces where it
// does in a run, and what it leaves behind, for comparing two ways of
// scanning the same source.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scanner/report.h"
#include "scanner/scan_state.h"
#include "support/fake_files.h"
#include "textio/text_channel.h"

namespace vornalix {

constexpr const char* kScannedSource = "/work/PROG.BAS";
constexpr const char* kScannedReport = "/work/VORNALIX.RPT";

struct ChannelScan {
  // The channel reads the source in blocks of so many bytes.
  explicit ChannelScan(const std::string& source, std::size_t readBlockSize = kReadBlockSize);
  ChannelScan(const ChannelScan&) = delete;
  ChannelScan& operator=(const ChannelScan&) = delete;

  FakeFiles files;
  ChannelTable channels;
  ErrorRegion region = ErrorRegion::kScan;
  // The steps of each call to the spinner, in order.
  std::vector<int> spinnerCalls;
  // Called at each call to the spinner, on the thread of the scan.
  std::function<void()> onSpinner;
  ChannelReportSink sink{channels, kReportChannel, [this](int steps) {
                           spinnerCalls.push_back(steps);
                           if (onSpinner) onSpinner();
                         }};
  ScanState state{channels, sink, region};
};

// What a scan leaves behind; the failure number is 0 when none was raised,
// 7 for running out of memory. The spinner's calls are those made by the
// time the scan returned or failed, which is all the console can have
// shown; the report is what reached the disk, in its writes.
struct ScanResult {
  ScanTally tally;  // compared whole, every field the scan keeps
  std::vector<int> spinnerCalls;
  std::string report;
  std::vector<std::size_t> reportWrites;
  int failure = 0;
  ErrorRegion region = ErrorRegion::kScan;

  int Steps() const;
};

bool operator==(const ScanResult& a, const ScanResult& b);
void PrintTo(const ScanResult& result, std::ostream* os);

// The same with the spinner's steps handed on in one call: for comparing
// ways of scanning that hand them on in batches of other sizes.
ScanResult WithStepsInOneCall(ScanResult result);

using ScanSetUp = std::function<void(ChannelScan&)>;

struct ScanRun {
  std::string source;
  std::size_t readBlockSize = kReadBlockSize;
  ScanSetUp setUp = {};
  // Closes the report at the end, so that its last buffer is compared too.
  bool closeReport = false;
};

// Runs the scan over the run's source after its set-up.
ScanResult RunScan(const ScanRun& run, const std::function<void(ScanState&)>& scan);

}  // namespace vornalix
