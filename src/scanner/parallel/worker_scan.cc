#include "scanner/parallel/worker_scan.h"

#include <exception>
#include <memory>

#include "scanner/block_pass.h"
#include "scanner/line_reader.h"
#include "scanner/scan_turn.h"

namespace vornalix {

namespace {

// The scan and, as its source, the segment's bytes from the first of its
// lines on, a reading block at a time.
class WorkerScan : public SegmentJob, public SourceBytes {
 public:
  WorkerScan(std::size_t blockSize, std::size_t recordBlockBytes)
      : blockSize_(blockSize), sink_(recordBlockBytes) {
    state_.rawLine.reserve(kLongestLine);
    PrepareReading(state_.reading, kLongestLine);
    PrepareStretch(stretch_, blockSize);
  }

  void Scan(SegmentForWorker& segment) override {
    const SegmentLines lines = segment.Lines();
    bytes_ = segment.Bytes();
    offset_ = segment.Offset();
    place_ = static_cast<std::size_t>(lines.from - offset_);
    // The segment's own tally, which the main thread joins to its own.
    TallyOf(state_) = ScanTally{.lineCounter = static_cast<std::int32_t>(lines.linesBefore)};
    state_.settled = segment.Settled();
    region_ = ErrorRegion::kScan;
    std::exception_ptr failure;
    try {
      sink_.Begin(segment, segment.FirstBlock());
      while (offset_ + place_ < lines.to && segment.Wanted() && !SourceAtEnd(*this))
        ScanNextTurn(state_, *this, stretch_);
    } catch (...) {
      // Carried to the main thread, which raises it where the sequential
      // pass would meet it.
      failure = std::current_exception();
    }
    segment.Finish(sink_.End(), SegmentResult{offset_ + place_, TallyOf(state_), failure});
  }

  std::string_view Peek() override { return BlockAt(bytes_, offset_, blockSize_, place_); }
  void Consume(std::size_t count) override { place_ += count; }

 private:
  std::size_t blockSize_;
  std::string_view bytes_;
  std::uint64_t offset_ = 0;
  std::size_t place_ = 0;
  ChannelTable noChannels_;  // the worker reads no channel: a scan that tried would fail
  RecordSink sink_;
  ErrorRegion region_ = ErrorRegion::kScan;
  ScanState state_{noChannels_, sink_, region_};
  PlainStretch stretch_;
};

}  // namespace

std::unique_ptr<SegmentJob> MakeWorkerScan(const PassShape& shape) {
  return std::make_unique<WorkerScan>(shape.blockSize, shape.recordBlockBytes);
}

}  // namespace vornalix
