#include "scanner/parallel_pass.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>

#include "platform/processors.h"
#include "scanner/line_reader.h"
#include "scanner/scan_turn.h"
#include "scanner/segment_pool.h"
#include "scanner/segment_records.h"
#include "scanner/segment_scan.h"

namespace vornalix {

namespace {

// More workers than this gain little, since the main thread's writes set
// the pace, and each holds segments in memory.
constexpr int kMostWorkers = 6;
// Segments read ahead beyond one for each worker, so that the main thread
// finds them scanned and a worker that falls behind for a moment holds up
// no other.
constexpr std::size_t kSpareSegments = 8;
// Blocks of records shared by the segments, beyond one each.
constexpr std::size_t kSharedRecordBlocks = 6;

// The source as the main thread takes it: the segments one after the
// other, while each was read whole, and from where one was not, or where
// they end, the source channel itself, read on from that offset as the
// sequential pass would read it.
class ParallelSource : public SourceBytes {
 public:
  ParallelSource(SegmentPool& pool, ChannelTable& channels) : pool_(pool), channels_(channels) {}

  std::string_view Peek() override {
    if (!onChannel_ && (segment_ == nullptr || place_ == segment_->size)) TakeNextSegment();
    if (onChannel_) return PeekInput(channels_, kSourceChannel);
    return BlockAt(segment_->Bytes(), segment_->offset, pool_.Shape().blockSize, place_);
  }

  void Consume(std::size_t count) override {
    if (onChannel_) {
      ConsumeInput(channels_, kSourceChannel, count);
    } else {
      place_ += count;
    }
  }

  // The segment in hand, or none once the channel is read.
  Segment* InHand() { return onChannel_ ? nullptr : segment_; }
  std::uint64_t Offset() const { return segment_->offset + place_; }
  void SkipTo(std::uint64_t offset) {
    place_ = static_cast<std::size_t>(offset - segment_->offset);
  }

  // Leaves the channel where the scan stopped, at a Ctrl-Z in a segment.
  void Finish() {
    if (!onChannel_ && segment_ != nullptr) ReadChannelFrom(Offset(), Peek());
  }

 private:
  void TakeNextSegment() {
    std::int64_t next = segment_ == nullptr ? 0 : segment_->index + 1;
    if (segment_ != nullptr) {
      pool_.Release(*segment_);
      pool_.ReadAhead();
    }
    segment_ = nullptr;
    if (next == pool_.SegmentCount()) {
      ReadChannelFrom(pool_.Shape().plannedBytes, {});
      return;
    }
    Segment& segment = pool_.AwaitRead(next);
    if (segment.read == SegmentRead::kWhole) {
      segment_ = &segment;
      place_ = 0;
      return;
    }
    std::exception_ptr failure = segment.readFailure;
    ReadChannelFrom(segment.offset, {});
    if (failure != nullptr) std::rethrow_exception(failure);
  }

  void ReadChannelFrom(std::uint64_t offset, std::string_view held) {
    pool_.Stop();
    onChannel_ = true;
    ResumeInputAt(channels_, kSourceChannel, offset, held);
  }

  SegmentPool& pool_;
  ChannelTable& channels_;
  Segment* segment_ = nullptr;
  std::size_t place_ = 0;
  bool onChannel_ = false;
};

// Where the scan stands at the first line of the segment in hand that its
// worker scanned, with the line count the worker started from, its records
// are played back and the scan goes on behind its lines. A segment whose
// scan no worker has taken yet the main thread scans itself rather than
// wait.
bool PlayBackSegment(ScanState& state, ParallelSource& source, SegmentPool& pool) {
  Segment* segment = source.InHand();
  if (segment == nullptr || pool.ScannedByMain(*segment)) return false;
  const SegmentWork& work = pool.AwaitWork(*segment);
  if (work.from >= work.to || work.from != source.Offset() || work.linesBefore != state.lineCounter)
    return false;
  segment->played = true;
  Playback playback;
  RecordBlock block;
  while (pool.NextRecords(*segment, block)) {
    PlayRecords(state, block, pool.Shape().recordBlockBytes, playback);
    pool.RecordsPlayed(*segment);
  }
  const SegmentResult& result = segment->result;
  state.lineCounter = result.lineCounter;
  state.lineFeedsInLines += result.lineFeeds;
  state.region = result.region;
  state.longLineBytes = result.longLineBytes;
  if (result.failure != nullptr) std::rethrow_exception(result.failure);
  source.SkipTo(result.end);
  return true;
}

// The shape of the pool for the source, or nothing when the source is to
// be scanned sequentially.
std::optional<PoolShape> ShapeFor(const ScanState& state, const ParallelSettings& settings,
                                  std::uint64_t fileSize) {
  PoolShape shape;
  shape.linesBefore = state.lineCounter;
  shape.blockSize = state.channels.readBlockSize;
  if (shape.blockSize == 0) return std::nullopt;
  // The segments hold the file's whole blocks; the channel reads the rest
  // itself, to wherever the file ends by then.
  shape.plannedBytes = fileSize - fileSize % shape.blockSize;
  shape.segmentBytes = settings.segmentBlocks * shape.blockSize;
  if (settings.workers < 1 || shape.segmentBytes == 0) return std::nullopt;
  if (shape.plannedBytes == 0 ||
      shape.plannedBytes / shape.segmentBytes < std::max<std::size_t>(settings.leastSegments, 1)) {
    return std::nullopt;
  }
  shape.segmentsHeld = settings.segmentsInFlight > 0
                           ? settings.segmentsInFlight
                           : static_cast<std::size_t>(settings.workers) + kSpareSegments;
  shape.recordBlockBytes = std::max(settings.recordBlockBytes, kLongestRecord);
  shape.sharedRecordBlocks = kSharedRecordBlocks;
  return shape;
}

}  // namespace

ParallelSettings ParallelSettingsFor(int allowedProcessors) {
  ParallelSettings settings;
  settings.workers = allowedProcessors > 1 ? std::min(allowedProcessors, kMostWorkers) : 0;
  return settings;
}

ParallelSettings DefaultParallelSettings() {
#if defined(VORNALIX_BENCH_SWITCHES)
  // The benchmark's build may be told to scan sequentially, to compare.
  if (std::getenv("VORNALIX_SEQUENTIAL_SCAN") != nullptr) return ParallelSettings{};
#endif
  return ParallelSettingsFor(AllowedProcessors());
}

bool ScanInParallel(ScanState& state, const ParallelSettings& settings, ParallelCounts* counts) {
  int handle = UnreadInputHandle(state.channels, kSourceChannel);
  if (handle < 0 || settings.workers < 1) return false;
  HostFiles& files = *state.channels.files;
  EntryStatus status = files.HandleStatus(handle);
  if (status.error != 0 || status.kind != EntryKind::kFile) return false;
  std::optional<PoolShape> shape = ShapeFor(state, settings, status.size);
  if (!shape) return false;
  std::optional<SegmentPool> pool;
  try {
    pool.emplace(files, handle, *shape);
  } catch (const std::bad_alloc&) {
    // Without room for the segments the sequential pass still runs.
    return false;
  }
  pool->SetWorkers(
      static_cast<int>(std::min<std::int64_t>(settings.workers, pool->SegmentCount())));

  ParallelCounts played;
  played.segments = pool->SegmentCount();
  ParallelSource source(*pool, state.channels);
  NoteFirstByte(state, source);
  PlainStretch stretch;
  while (!SourceAtEnd(source)) {
    if (PlayBackSegment(state, source, *pool)) {
      ++played.segmentsPlayed;
      continue;
    }
    ScanNextTurn(state, source, stretch);
  }
  source.Finish();
  played.segmentsScannedByMain = pool->SegmentsScannedByMain();
  played.workersStarted = pool->WorkersStarted();
  if (counts != nullptr) *counts = played;
  return true;
}

}  // namespace vornalix
