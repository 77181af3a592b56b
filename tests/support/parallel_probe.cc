#include "support/parallel_probe.h"

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <new>

#include "scanner/parallel/segment_ring.h"
#include "scanner/parallel/worker_scan.h"

namespace vornalix {

namespace {

int ThreadsOfThisProcess() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  int count = 0;
  while (struct dirent* entry = readdir(tasks)) {
    // Skips "." and ".."; the other entries are one per thread.
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
}

// The segment as the scan sees it, whose first block cannot be had.
class WithoutMemory : public SegmentForWorker {
 public:
  explicit WithoutMemory(SegmentForWorker& segment) : segment_(segment) {}
  std::string_view Bytes() const override { return segment_.Bytes(); }
  std::uint64_t Offset() const override { return segment_.Offset(); }
  SegmentLines Lines() const override { return segment_.Lines(); }
  bool Wanted() const override { return segment_.Wanted(); }
  SettledNotes Settled() const override { return segment_.Settled(); }
  char* FirstBlock() override { throw std::bad_alloc(); }
  char* NextBlock(const RecordBlock& full) override { return segment_.NextBlock(full); }
  void Finish(const RecordBlock& last, const SegmentResult& result) override {
    segment_.Finish(last, result);
  }

 private:
  SegmentForWorker& segment_;
};

class NotingScan : public SegmentJob {
 public:
  NotingScan(ParallelProbe& probe, const PassShape& shape)
      : probe_(probe), scan_(MakeWorkerScan(shape)) {}
  void Scan(SegmentForWorker& segment) override {
    if (probe_.NoteScan(segment.Offset(), segment.Lines().from)) {
      WithoutMemory failing(segment);
      scan_->Scan(failing);
      return;
    }
    scan_->Scan(segment);
  }

 private:
  ParallelProbe& probe_;
  std::unique_ptr<SegmentJob> scan_;
};

}  // namespace

// The room for the segments is taken here, so that the workers' notes
// allocate nothing.
ParallelProbe::ParallelProbe()
    : threadsBefore_(ThreadsOfThisProcess()), mostThreads_(threadsBefore_) {
  scanned_.reserve(1 << 16);
}

MakeSegmentJob ParallelProbe::Jobs() {
  // The job maker and its scans hold this probe by pointer or reference, so it must outlive them.
  return [this](const PassShape& shape) { return std::make_unique<NotingScan>(*this, shape); };
}

// mostThreads_ has no lock, so calls must not overlap each other or WorkersSeen.
void ParallelProbe::LookAtThreads() {
  mostThreads_ = std::max(mostThreads_, ThreadsOfThisProcess());
}

std::vector<std::uint64_t> ParallelProbe::SegmentsScanned() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return scanned_;
}

bool ParallelProbe::NoSegmentScannedTwice() const {
  // Sorting a copy brings equal offsets together and leaves scanned_ in the order taken.
  std::vector<std::uint64_t> segments = SegmentsScanned();
  std::sort(segments.begin(), segments.end());
  return std::adjacent_find(segments.begin(), segments.end()) == segments.end();
}

bool ParallelProbe::AwaitAScan(std::chrono::milliseconds most) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate also catches a scan noted before the wait began.
  return scanNoted_.wait_for(lock, most, [&] { return !scanned_.empty(); });
}

bool ParallelProbe::NoteScan(std::uint64_t segment, std::uint64_t from) {
  std::lock_guard<std::mutex> lock(mutex_);
  scanned_.push_back(segment);
  scanNoted_.notify_all();
  // The size already counts this scan: with outOfMemoryAt_ at 2, the third scan fails (3 == 2 +
  // 1). The default -1 gives 0, which the size never is here.
  if (static_cast<std::int64_t>(scanned_.size()) != outOfMemoryAt_ + 1) return false;
  failed_ = true;
  failedAt_ = from;
  return true;
}

}  // namespace vornalix
