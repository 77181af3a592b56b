#pragma once
// A worker's part in the parallel pass as the ring of segments hands it
// out: the scan of one segment's lines (a SegmentJob), and what that scan
// may ask of the segment (the worker's face of the ring). The ring knows
// nothing of scanning; worker_scan.h is the scan.

#include <cstdint>
#include <exception>
#include <string_view>

#include "scanner/parallel/records.h"
#include "scanner/parallel/segment_plan.h"
#include "textio/error_region.h"

namespace vornalix {

// Where a worker's scan of a segment stopped, and its scan state there.
struct SegmentResult {
  std::uint64_t end = 0;
  std::int32_t lineCounter = 0;
  std::uint64_t lineFeeds = 0;  // read into lines from the segment's lines on
  ErrorRegion region = ErrorRegion::kScan;
  std::exception_ptr failure;  // what stopped it early
};

// A segment as the worker that scans it sees it.
class SegmentForWorker : public RecordBlocks {
 public:
  virtual std::int64_t Index() const = 0;
  virtual std::string_view Bytes() const = 0;
  virtual std::uint64_t Offset() const = 0;
  virtual SegmentLines Lines() const = 0;
  // False once its records are no longer wanted: the pass is stopping, or
  // the main thread went past the segment.
  virtual bool Wanted() const = 0;
  // The block to write the first records into.
  virtual char* FirstBlock() = 0;
  // Hands the last block over with the scan's result: the worker is
  // through with the segment.
  virtual void Finish(const RecordBlock& last, const SegmentResult& result) = 0;
};

// The scan that a worker runs on each segment it takes.
class SegmentJob {
 public:
  virtual ~SegmentJob() = default;
  virtual void Scan(SegmentForWorker& segment) = 0;
};

}  // namespace vornalix
