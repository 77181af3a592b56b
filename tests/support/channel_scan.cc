/*
 * Runs a scan against in-memory files and gathers its outcome into one comparable value. RunScan
 * builds a fresh ChannelScan, applies the set-up, calls the given scan, turns a failure into a
 * number and copies the results out before the fixture is destroyed.
 */
#include "support/channel_scan.h"

#include <new>
#include <numeric>

#include "support/printable.h"
#include "textio/run_time_error.h"

namespace vornalix {

namespace {

constexpr int kOutOfMemory = 7;
constexpr std::size_t kReportShown = 400;

}  // namespace

// The source must be on the disk before its channel is opened for reading. The files are opened by
// bare name but stored and read back by full path, so both spellings must change together.
ChannelScan::ChannelScan(const std::string& source, std::size_t readBlockSize) {
  channels.files = &files;
  channels.readBlockSize = readBlockSize;
  files.AddFile(kScannedSource, source);
  OpenForReading(channels, kSourceChannel, "PROG.BAS");
  OpenForWriting(channels, kReportChannel, "VORNALIX.RPT");
}

int ScanResult::Steps() const {
  return std::accumulate(spinnerCalls.begin(), spinnerCalls.end(), 0);
}

// Spinner calls are compared one by one: {2, 3} differs from {5} although both make 5 steps.
bool operator==(const ScanResult& a, const ScanResult& b) {
  return a.tally == b.tally && a.spinnerCalls == b.spinnerCalls && a.report == b.report &&
         a.reportWrites == b.reportWrites && a.failure == b.failure && a.region == b.region;
}

void PrintTo(const ScanResult& result, std::ostream* os) {
  const ScanTally& tally = result.tally;
  *os << tally.lineCounter << " lines, stubs usable";
  for (bool usable : tally.flags.usable) *os << (usable ? " y" : " n");
  *os << ", " << result.Steps() << " steps in " << result.spinnerCalls.size() << " calls, "
      << tally.pendingSteps << " pending, failure " << result.failure << ", region "
      << RegionNumber(result.region) << ", " << tally.lineFeedsInLines << " LFs, first byte "
      << (tally.firstByte ? static_cast<int>(*tally.firstByte) : -1) << ", long line of "
      << tally.longLineBytes << " bytes, " << result.reportWrites.size() << " writes, report of "
      << result.report.size() << " bytes " << Printable(result.report.substr(0, kReportShown));
}

ScanResult WithStepsInOneCall(ScanResult result) {
  int steps = result.Steps();
  result.spinnerCalls.clear();
  // Zero steps leave the list empty, the same as a scan that made no call.
  if (steps > 0) result.spinnerCalls.push_back(steps);
  return result;
}

ScanResult RunScan(const ScanRun& run, const std::function<void(ScanState&)>& scan) {
  ChannelScan fixture(run.source, run.readBlockSize);
  if (run.setUp) run.setUp(fixture);
  ScanResult result;
  try {
    scan(fixture.state);
    // Closing inside the try records a failing last write like any scan failure. A scan that
    // throws skips it, leaving unwritten bytes out of the report.
    if (run.closeReport) CloseChannel(fixture.channels, kReportChannel);
  } catch (const RunTimeError& failure) {
    result.failure = failure.number;
  } catch (const std::bad_alloc&) {
    result.failure = kOutOfMemory;
  }
  result.spinnerCalls = fixture.spinnerCalls;
  result.report = fixture.files.Content(kScannedReport);
  result.reportWrites = fixture.files.WriteSizes();
  result.region = fixture.region;
  result.tally = TallyOf(fixture.state);
  return result;
}

}  // namespace vornalix
