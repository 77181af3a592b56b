#pragma once
// The region of the run in which an operation lies; the failure handler
// picks its message by it.

namespace vornalix {

enum class ErrorRegion : int {
  kBeforeFiles = 0,           // start-up, name entry, completion
  kOpenSource = 100,          // closing channel 1, opening the source
  kOpenReport = 200,          // closing channel 2, opening the report
  kScan = 201,                // header, scan, summary, batch file, note
  kConflictLine = 300,        // writing one conflict line
  kConflictLineReturn = 301,  // its return
  kEndOfRun = 301,            // the failure handler and the end of the run, in the same region
};

constexpr int RegionNumber(ErrorRegion region) { return static_cast<int>(region); }

}  // namespace vornalix
