#pragma once
// What a parallel pass did, seen from outside it: the threads that ran
// beside the main thread, and the segments whose lines the workers'
// scans took. The probe hands the pass the workers' scans, the pass's own
// WorkerScan each wrapped in a scan that notes its segments; a test can
// also make one of the scans run out of memory as it begins.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "scanner/parallel/parallel_pass.h"

namespace vornalix {

class ParallelProbe {
 public:
  ParallelProbe();
  ParallelProbe(const ParallelProbe&) = delete;
  ParallelProbe& operator=(const ParallelProbe&) = delete;

  MakeSegmentJob Jobs();
  // The workers' scan number n (from 0, in the order they are taken)
  // fails at once with std::bad_alloc.
  void RunOutOfMemoryAtScan(std::int64_t n) { outOfMemoryAt_ = n; }

  // Notes the threads beside the calling one, which is the main thread of
  // a scan in progress (the spinner's call, say).
  void LookAtThreads();
  // The most threads seen beside the main thread.
  int WorkersSeen() const { return mostThreads_ - threadsBefore_; }
  // The segments that the workers' scans took, by their offsets, in the
  // order taken.
  std::vector<std::uint64_t> SegmentsScanned() const;
  bool NoSegmentScannedTwice() const;
  // Waits until a worker's scan has taken a segment, for at most the
  // time given; whether one has.
  bool AwaitAScan(std::chrono::milliseconds most) const;
  // Whether a scan ran out of memory, and the first line that starts in
  // its segment.
  bool RanOutOfMemory() const { return failed_; }
  std::uint64_t OutOfMemoryAt() const { return failedAt_; }

  // For the wrapped scans: notes the scan of the segment at an offset;
  // true when it is to fail.
  bool NoteScan(std::uint64_t segment, std::uint64_t from);

 private:
  int threadsBefore_;
  int mostThreads_;
  std::int64_t outOfMemoryAt_ = -1;
  mutable std::mutex mutex_;
  mutable std::condition_variable scanNoted_;
  std::vector<std::uint64_t> scanned_;
  std::atomic<bool> failed_{false};
  std::atomic<std::uint64_t> failedAt_{0};
};

}  // namespace vornalix
