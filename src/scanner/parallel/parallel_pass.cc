#include "scanner/parallel/parallel_pass.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>

#include "platform/mapped_memory.h"
#include "platform/memory_reserve.h"
#include "scanner/parallel/segment_ring.h"
#include "scanner/parallel/tuning.h"
#include "scanner/parallel/worker_scan.h"
#include "scanner/scan_turn.h"

namespace vornalix {

namespace {

// Runs take, which takes memory that the pass can do without, with the
// reserve set aside; true when it got it with room left for the run.
template <typename Take>
bool TakeSparingly(Take&& take) {
  try {
    ReserveSetAside aside;
    take();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return MemoryToSpare(kRoomForTheRun);
}

// The main thread's side: the source as it takes it, the segments in turn
// while each was read whole, and from where one was not, or they end, the
// source channel itself, read on from there as the sequential pass would.
class MainSide : public SourceBytes {
 public:
  MainSide(ScanState& state, SegmentRing& ring, const PassShape& shape,
           const MakeSegmentJob& makeJob)
      : state_(state), ring_(ring), shape_(shape), makeJob_(makeJob) {}

  // The scan loop of the sequential pass, but where a worker's records of
  // the segment in hand begin, it plays them and goes on behind them.
  void Scan() {
    NoteFirstByte(state_, *this);
    PlainStretch stretch;
    while (!SourceAtEnd(*this)) {
      if (AtRecords()) {
        PlayRecordsOfSegment();
        continue;
      }
      ScanNextTurn(state_, *this, stretch);
    }
    // At a Ctrl-Z in a segment the channel is left at it.
    if (!onChannel_) ResumeInputAt(state_.channels, kSourceChannel, Offset(), Peek());
  }

  std::string_view Peek() override {
    if (!onChannel_ && place_ == bytes_.size()) TakeNextSegment();
    if (onChannel_) return PeekInput(state_.channels, kSourceChannel);
    return BlockAt(bytes_, SegmentOffset(shape_, segment_), shape_.blockSize, place_);
  }

  void Consume(std::size_t count) override {
    if (onChannel_) {
      ConsumeInput(state_.channels, kSourceChannel, count);
    } else {
      place_ += count;
    }
  }

 private:
  std::uint64_t Offset() const { return SegmentOffset(shape_, segment_) + place_; }

  // Gives the segment in hand back and takes the next, deciding once
  // whether a worker's records of its lines are played.
  void TakeNextSegment() {
    const std::int64_t next = segment_ + 1;
    if (segment_ >= 0) ring_.Release(segment_);
    ring_.NoteSettled(SettledBy(state_));
    // Only a scan that gets past the first segment starts the workers.
    if (segment_ == 0) StartWorkers();
    segment_ = next;
    if (next == shape_.segments) {
      ReadChannelFrom(shape_.plannedBytes);
      return;
    }
    bytes_ = ring_.ReadOrAwait(next);
    if (bytes_.empty()) {
      ReadChannelFrom(SegmentOffset(shape_, next));
      return;
    }
    place_ = 0;
    byWorker_ = !ring_.ClaimScan(next, lines_);
  }

  void StartWorkers() {
    for (int i = 0; i < shape_.workers; ++i) {
      std::unique_ptr<SegmentJob> job;
      if (!TakeSparingly([&] { job = makeJob_(shape_); })) return;
      if (!ring_.StartWorker(std::move(job))) return;
    }
  }

  void ReadChannelFrom(std::uint64_t offset) {
    onChannel_ = true;
    ResumeInputAt(state_.channels, kSourceChannel, offset, {});
  }

  // At the first line of the segment's records, with the count its worker
  // started from; past it, the records are dropped and the lines scanned.
  bool AtRecords() const {
    return !onChannel_ && byWorker_ && Offset() == lines_.from &&
           state_.lineCounter == lines_.linesBefore;
  }

  void PlayRecordsOfSegment() {
    byWorker_ = false;
    Playback playback{TallyOf(state_)};
    RecordBlock block;
    SegmentResult result;
    while (ring_.AwaitRecords(segment_, block, result))
      PlayRecords(state_, block, shape_.recordBlockBytes, playback);
    RestoreTally(state_, playback.before, result.tally);
    if (result.failure != nullptr) std::rethrow_exception(result.failure);
    place_ = static_cast<std::size_t>(result.end - SegmentOffset(shape_, segment_));
  }

  ScanState& state_;
  SegmentRing& ring_;
  const PassShape& shape_;
  const MakeSegmentJob& makeJob_;
  std::int64_t segment_ = -1;  // the segment in hand
  std::string_view bytes_;     // its bytes
  std::size_t place_ = 0;
  bool byWorker_ = false;  // a worker's records of its lines are still to be played
  SegmentLines lines_;
  bool onChannel_ = false;
};

}  // namespace

ParallelSettings ParallelSettingsFor(int allowedProcessors) {
  return ParallelSettings{allowedProcessors > 1 ? std::min(allowedProcessors, kMostWorkers) : 0};
}

bool ScanInParallel(ScanState& state, const ParallelSettings& settings) {
  return ScanInParallel(state, settings, MakeWorkerScan);
}

bool ScanInParallel(ScanState& state, const ParallelSettings& settings,
                    const MakeSegmentJob& makeJob) {
  int handle = UnreadInputHandle(state.channels, kSourceChannel);
  if (handle < 0 || settings.workers < 1) return false;
  HostFiles& files = *state.channels.files;
  EntryStatus status = files.HandleStatus(handle);
  if (status.error != 0 || status.kind != EntryKind::kFile) return false;
  std::optional<PassShape> shape = PlanPass(
      settings, state.lineCounter, state.channels.readBlockSize, status.size, kLongestRecord);
  if (!shape) return false;
  std::optional<SegmentRing> ring;
  if (!TakeSparingly([&] { ring.emplace(files, handle, *shape); })) return false;
  MainSide(state, *ring, *shape, makeJob).Scan();
  return true;
}

}  // namespace vornalix
