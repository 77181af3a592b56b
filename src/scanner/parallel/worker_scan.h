#pragma once
// A worker's scan of a segment's lines: the ordinary scan loop over the
// segment's bytes, a reading block at a time as the source channel would
// hand them, with a scan state of the worker's own whose sink writes
// records. Its memory is taken when it is made, on the main thread, so
// that a worker's scan allocates nothing: a worker that runs never runs
// out of memory where the sequential pass would not.

#include <cstddef>
#include <cstdint>

#include "scanner/block_pass.h"
#include "scanner/parallel/records.h"
#include "scanner/parallel/segment_job.h"
#include "scanner/scan_state.h"

namespace vornalix {

class WorkerScan : public SegmentJob {
 public:
  WorkerScan(std::size_t blockSize, std::size_t recordBlockBytes);
  WorkerScan(const WorkerScan&) = delete;
  WorkerScan& operator=(const WorkerScan&) = delete;

  // Scans the segment's lines into its records and hands them over with
  // the result; a failure (5, 6) stops the scan and goes with the result.
  void Scan(SegmentForWorker& segment) override;

 private:
  std::size_t blockSize_;
  // The worker reads no channel: a scan that tried would fail.
  ChannelTable noChannels_;
  RecordSink sink_;
  StubFlags flags_;
  std::int32_t lineCounter_ = 0;
  ErrorRegion region_ = ErrorRegion::kScan;
  ScanState state_;
  PlainStretch stretch_;
};

}  // namespace vornalix
