#include "scanner/parallel/worker_scan.h"

#include <exception>
#include <string_view>

#include "scanner/line_reader.h"
#include "scanner/scan_turn.h"
#include "scanner/source_bytes.h"

namespace vornalix {

namespace {

// A segment's bytes from a place on, a reading block at a time.
class SegmentBytes : public SourceBytes {
 public:
  SegmentBytes(std::string_view segment, std::uint64_t offset, std::size_t blockSize,
               std::size_t place)
      : segment_(segment), offset_(offset), blockSize_(blockSize), place_(place) {}
  std::string_view Peek() override { return BlockAt(segment_, offset_, blockSize_, place_); }
  void Consume(std::size_t count) override { place_ += count; }
  std::uint64_t Offset() const { return offset_ + place_; }

 private:
  std::string_view segment_;
  std::uint64_t offset_;
  std::size_t blockSize_;
  std::size_t place_;
};

}  // namespace

WorkerScan::WorkerScan(std::size_t blockSize, std::size_t recordBlockBytes)
    : blockSize_(blockSize),
      sink_(recordBlockBytes),
      state_{noChannels_, sink_, flags_, lineCounter_, region_} {
  state_.rawLine.reserve(kLongestLine);
  PrepareStretch(stretch_, blockSize);
}

void WorkerScan::Scan(SegmentForWorker& segment) {
  const SegmentLines lines = segment.Lines();
  SegmentBytes source(segment.Bytes(), segment.Offset(), blockSize_,
                      static_cast<std::size_t>(lines.from - segment.Offset()));
  flags_ = StubFlags{};
  lineCounter_ = static_cast<std::int32_t>(lines.linesBefore);
  region_ = ErrorRegion::kScan;
  state_.pendingSteps = 0;
  state_.lineFeedsInLines = 0;
  SegmentResult result;
  try {
    sink_.Begin(segment, segment.FirstBlock());
    while (source.Offset() < lines.to && segment.Wanted() && !SourceAtEnd(source)) {
      ScanNextTurn(state_, source, stretch_);
    }
  } catch (...) {
    // Carried to the main thread, which raises it where the sequential
    // pass would meet it.
    result.failure = std::current_exception();
  }
  result.end = source.Offset();
  result.lineCounter = lineCounter_;
  result.lineFeeds = state_.lineFeedsInLines;
  result.region = region_;
  segment.Finish(sink_.End(), result);
}

}  // namespace vornalix
