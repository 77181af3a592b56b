/*
 * Passes a file's segments through a fixed set of slots, so that worker threads read and scan
 * ahead while the main thread takes the segments in order. A segment is read and its line ends
 * found in any order, planned strictly in order, then scanned by a worker or left to the main
 * thread. The main thread calls ReadOrAwait, ClaimScan, then AwaitRecords until it returns false
 * if a worker has the scan, and Release, which frees the slot for a later segment. One mutex
 * guards the stages and the record blocks; reads and scans run with it let go.
 */
#include "scanner/parallel/segment_ring.h"

#include <algorithm>
#include <new>

#include "platform/threads.h"

namespace vornalix {

class SegmentRing::WorkerFace : public SegmentForWorker {
 public:
  WorkerFace(SegmentRing& ring, Slot& slot) : ring_(ring), slot_(slot) {}

  std::string_view Bytes() const override { return ring_.BytesOf(slot_.state.segment); }
  std::uint64_t Offset() const override { return SegmentOffset(ring_.shape_, slot_.state.segment); }
  SegmentLines Lines() const override { return slot_.state.lines; }
  bool Wanted() const override { return !ring_.stop_ && !slot_.dropped; }
  SettledNotes Settled() const override {
    // One load brings both sets, so they belong to the same NoteSettled call: inUse in the low 32
    // bits, ruledOut in the high ones.
    std::uint64_t settled = ring_.settled_.load(std::memory_order_relaxed);
    return SettledNotes{static_cast<StubSet>(settled), static_cast<StubSet>(settled >> 32)};
  }

  // The slot's own block, taken for the scan as the worker took the job.
  char* FirstBlock() override { return slot_.ownRecords; }

  char* NextBlock(const RecordBlock& full) override {
    std::unique_lock<std::mutex> lock(ring_.mutex_);
    SlotState& state = slot_.state;
    if (!Wanted()) {
      ring_.GiveBack(slot_, full.bytes);
      return nullptr;
    }
    Queue(state, full);
    // The main thread is woken with the lock let go, so that it does not
    // wait for the lock at once.
    if (ring_.BlocksFor(slot_) > 0) {
      char* next = TakeBlock();
      lock.unlock();
      slot_.mainWakes.notify_one();
      return next;
    }
    lock.unlock();
    slot_.mainWakes.notify_one();
    lock.lock();
    // Set only with the lock taken again. A block freed while the lock was open is not missed,
    // because the wait tests its condition before it sleeps.
    state.workerWaits = true;
    slot_.workerWakes.wait(lock, [&] { return !Wanted() || ring_.WriterMayGoOn(slot_); });
    state.workerWaits = false;
    if (!Wanted()) return nullptr;
    return TakeBlock();
  }

  void Finish(const RecordBlock& last, const SegmentResult& result) override {
    {
      std::lock_guard<std::mutex> lock(ring_.mutex_);
      // An empty last block goes back instead of into the queue, since AwaitRecords takes a queued
      // block to mean that there are records to play.
      if (last.bytes != nullptr && last.records > 0 && Wanted()) {
        Queue(slot_.state, last);
      } else if (last.bytes != nullptr) {
        ring_.GiveBack(slot_, last.bytes);
      }
      slot_.state.result = result;
      slot_.state.stage = Stage::kScanned;
    }
    slot_.mainWakes.notify_one();
  }

 private:
  // Under the lock, with a block free for the slot: its own first.
  char* TakeBlock() {
    // Using the slot's own block first leaves the shared ones to other segments. The caller must
    // have seen BlocksFor above zero under this same lock, or freeShared_ may be empty here.
    if (slot_.state.ownBlockFree) {
      slot_.state.ownBlockFree = false;
      return slot_.ownRecords;
    }
    char* shared = ring_.freeShared_.back();
    ring_.freeShared_.pop_back();
    return shared;
  }

  SegmentRing& ring_;
  Slot& slot_;
};

SegmentRing::SegmentRing(HostFiles& files, int handle, const PassShape& shape)
    : files_(files), handle_(handle), shape_(shape), slots_(shape.segmentsHeld) {
  const std::size_t page = PageSize();
  // Rounds up to whole pages: with pages of 4096 bytes, 10000 would become 12288.
  stackBytes_ = (kWorkerStackBytes + page - 1) / page * page;
  const std::size_t perSlot = shape.segmentBytes + shape.recordBlockBytes;
  // The stacks first, on whole pages, then the segments and records.
  if (!memory_.Map(static_cast<std::size_t>(shape.workers) * stackBytes_ + slots_.size() * perSlot +
                   kSharedRecordBlocks * shape.recordBlockBytes)) {
    throw std::bad_alloc();
  }
  char* place = memory_.Bytes();
  stacks_ = place;
  for (int i = 0; i < shape.workers; ++i, place += stackBytes_) {
    // The guard is the lowest page of each stack and is part of stackBytes_, so it takes one page
    // from what the thread can use.
    if (!memory_.GuardPage(place)) throw std::bad_alloc();
  }
  for (Slot& slot : slots_) {
    slot.bytes = place;
    slot.ownRecords = place + shape.segmentBytes;
    place += perSlot;
  }
  freeShared_.reserve(kSharedRecordBlocks);
  for (std::size_t i = 0; i < kSharedRecordBlocks; ++i, place += shape.recordBlockBytes)
    freeShared_.push_back(place);
  // Each thread keeps a pointer to its Worker, so this vector must not reallocate once the first
  // one has started; StartWorker refuses more than shape_.workers.
  workers_.reserve(static_cast<std::size_t>(shape.workers));
  writersToWake_.reserve(slots_.size());
  nextStart_.linesBefore = shape.linesBefore;
}

SegmentRing::~SegmentRing() { Stop(); }

bool SegmentRing::StartWorker(std::unique_ptr<SegmentJob> job) {
  if (workers_.size() == static_cast<std::size_t>(shape_.workers) || stop_) return false;
  char* stack = stacks_ + workers_.size() * stackBytes_;
  workers_.push_back(Worker{this, std::move(job), pthread_t{}});
  Worker& worker = workers_.back();
  if (!StartThread(RunWorker, &worker, ThreadStack{stack, stackBytes_}, worker.thread)) {
    // Without this, Stop would join a thread that never started.
    workers_.pop_back();
    return false;
  }
  return true;
}

void* SegmentRing::RunWorker(void* worker) {
  Worker& self = *static_cast<Worker*>(worker);
  self.ring->Work(*self.job);
  return nullptr;
}

void SegmentRing::Stop() {
  {
    // Setting the flag under the lock keeps a worker from testing its condition just before the
    // change and then sleeping through the notification.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  jobWakes_.notify_all();
  for (Slot& slot : slots_) slot.workerWakes.notify_all();
  // joined_ keeps its value between calls, so a second Stop, such as the destructor's, joins no
  // thread twice.
  for (; joined_ < workers_.size(); ++joined_) JoinThread(workers_[joined_].thread);
}

void SegmentRing::Work(SegmentJob& job) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    jobWakes_.wait(lock, [&] { return stop_ || ScanDue() >= 0 || ReadDue(); });
    if (stop_) return;
    // Scans go before reads, so a worker reads further ahead only when no planned segment is
    // waiting for it.
    if (std::int64_t segment = ScanDue(); segment >= 0) {
      Slot& slot = SlotOf(segment);
      slot.state.stage = Stage::kScanning;
      // FirstBlock hands this block out without marking it, so it is marked as taken here, while
      // the lock is still held.
      slot.state.ownBlockFree = false;
      nextScan_ = segment + 1;
      lock.unlock();
      WorkerFace face(*this, slot);
      job.Scan(face);
      lock.lock();
      continue;
    }
    TakeRead(lock);
  }
}

bool SegmentRing::ReadDue() const { return ReadsDue() > 0; }

std::int64_t SegmentRing::ReadsDue() const {
  if (readCut_) return 0;
  // A segment may be read only once its slot is free. With 100 segments, 6 slots, the main thread
  // at 10 and 13 next to read, min(100, 16) - 13 allows 3 reads.
  return std::min(shape_.segments, mainAt_ + static_cast<std::int64_t>(slots_.size())) - nextRead_;
}

// The scan of the segment the main thread is at is left to it.
std::int64_t SegmentRing::ScanDue() {
  for (std::int64_t segment = std::max(nextScan_, mainAt_ + 1); segment < planned_; ++segment) {
    if (SlotOf(segment).state.stage == Stage::kPlanned) return segment;
  }
  return -1;
}

void SegmentRing::TakeRead(std::unique_lock<std::mutex>& lock) {
  // Advanced before the lock is let go, so no two threads read the same segment.
  const std::int64_t segment = nextRead_++;
  Slot& slot = SlotOf(segment);
  slot.state = SlotState{.segment = segment, .stage = Stage::kReading};
  slot.dropped = false;
  const std::size_t size = SegmentSize(shape_, segment);
  lock.unlock();
  long count = files_.ReadAt(handle_, slot.bytes, size, SegmentOffset(shape_, segment));
  // A failed read and a short one are treated alike: the segment counts as cut, planning cannot
  // pass it, and no further read begins.
  const bool whole = count == static_cast<long>(size);
  StretchLineEnds ends;
  if (whole) ends = FindLineEnds(std::string_view(slot.bytes, size));
  lock.lock();
  const std::int64_t firstPlanned = planned_;
  if (whole) {
    slot.state.ends = ends;
    slot.state.stage = Stage::kCounted;
    PlanCountedSegments();
  } else {
    slot.state.stage = Stage::kCut;
    readCut_ = true;
  }
  const std::int64_t endPlanned = planned_;
  // The threads that wait for these segments are woken with the lock let
  // go, so that they do not at once wait for it.
  lock.unlock();
  slot.mainWakes.notify_one();
  for (std::int64_t planned = firstPlanned; planned < endPlanned; ++planned) {
    SlotOf(planned).mainWakes.notify_one();
    jobWakes_.notify_one();
  }
  lock.lock();
}

// Each segment's lines depend on the start left by the one before. If segment 4 is counted before
// 3, it stays kCounted, and the thread that finishes 3 plans both. Called under the lock.
void SegmentRing::PlanCountedSegments() {
  while (planned_ < shape_.segments) {
    Slot& slot = SlotOf(planned_);
    // The slot may hold no segment yet or a different one, so the stage alone does not show that
    // planned_ has been counted.
    if (slot.state.segment != planned_ || slot.state.stage != Stage::kCounted) break;
    slot.state.lines =
        PlanLines(nextStart_, slot.state.ends, BytesOf(planned_), SegmentOffset(shape_, planned_));
    slot.state.stage = slot.state.lines.Empty() ? Stage::kUnscanned : Stage::kPlanned;
    nextStart_ = StartAfter(nextStart_, slot.state.ends);
    ++planned_;
  }
}

std::string_view SegmentRing::ReadOrAwait(std::int64_t segment) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The main thread does the read itself if nobody has taken it, so the pass moves on even with
  // every worker busy or none started. An empty result means the segment was cut; later ones may
  // never be read, so the caller must not wait for them.
  if (nextRead_ == segment && ReadDue()) TakeRead(lock);
  Slot& slot = SlotOf(segment);
  slot.mainWakes.wait(
      lock, [&] { return slot.state.segment == segment && slot.state.stage != Stage::kReading; });
  return slot.state.stage == Stage::kCut ? std::string_view() : BytesOf(segment);
}

bool SegmentRing::ClaimScan(std::int64_t segment, SegmentLines& lines) {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = SlotOf(segment);
  slot.mainWakes.wait(lock, [&] { return slot.state.stage != Stage::kCounted; });
  // Workers pick their scans under the same lock, so a segment is scanned by one side only. True
  // also comes back for a segment with no lines of its own, whose lines are then empty.
  if (slot.state.stage == Stage::kPlanned) slot.state.stage = Stage::kUnscanned;
  lines = slot.state.lines;
  return slot.state.stage == Stage::kUnscanned;
}

bool SegmentRing::AwaitRecords(std::int64_t segment, RecordBlock& block, SegmentResult& result) {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = SlotOf(segment);
  SlotState& state = slot.state;
  // The block handed out last time stays at the front of the queue while it is played and is given
  // back only now, so its bytes hold until the next call.
  if (state.blockInPlay) {
    GiveBack(slot, state.queued[state.firstQueued].bytes);
    state.firstQueued = (state.firstQueued + 1) % state.queued.size();
    --state.queuedCount;
    state.blockInPlay = false;
    NoteWritersToWake();
    // A worker waiting for the block goes on before this thread waits for
    // its records.
    if (!writersToWake_.empty()) {
      lock.unlock();
      WakeNotedWriters();
      lock.lock();
    }
  }
  // From here on Release no longer drops the segment, so a caller that has begun on the records
  // must take them until false; otherwise Release could wait for a worker that itself waits for a
  // block.
  state.played = true;
  slot.mainWakes.wait(lock,
                      [&] { return state.queuedCount > 0 || state.stage == Stage::kScanned; });
  block = state.queued[state.firstQueued];
  // The result is complete only once the stage is kScanned, so it is to be used when this returns
  // false; block then holds nothing to play.
  result = state.result;
  state.blockInPlay = state.queuedCount > 0;
  return state.blockInPlay;
}

// Any value a worker reads is one the main thread had, which is all it
// needs: the stubs only grow.
void SegmentRing::NoteSettled(const SettledNotes& settled) {
  static_assert(sizeof(StubSet) * 2 <= sizeof(std::uint64_t));
  // One store keeps the pair together: inUse 1 and ruledOut 2 become 0x200000001.
  settled_.store(std::uint64_t{settled.inUse} | (std::uint64_t{settled.ruledOut} << 32),
                 std::memory_order_relaxed);
}

void SegmentRing::Release(std::int64_t segment) {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = SlotOf(segment);
  if (slot.state.stage == Stage::kScanning && !slot.state.played) {
    slot.dropped = true;
    slot.workerWakes.notify_one();
  }
  // A worker may still be reading the slot's bytes, even after a drop, so the slot is not reused
  // before Finish. kPlanned does not end the wait; ClaimScan moves a segment on from there.
  slot.mainWakes.wait(lock, [&] {
    Stage stage = slot.state.stage;
    return stage == Stage::kCut || stage == Stage::kScanned || stage == Stage::kUnscanned;
  });
  const SlotState& state = slot.state;
  for (std::size_t i = 0; i < state.queuedCount; ++i)
    GiveBack(slot, state.queued[(state.firstQueued + i) % state.queued.size()].bytes);
  slot.state = SlotState{};
  mainAt_ = std::max(mainAt_, segment + 1);
  NoteWritersToWake();
  const std::int64_t due = ReadsDue();
  // Wakes a reader for several reads at once, but near the file's end for as few as remain. If
  // kReadsPerWake were 2, one due read would wake a worker only when it is the last.
  const bool wakeReader = due > 0 && due >= std::min(kReadsPerWake, shape_.segments - nextRead_);
  lock.unlock();
  WakeNotedWriters();
  if (wakeReader) jobWakes_.notify_one();
}

std::size_t SegmentRing::BlocksFor(const Slot& slot) const {
  std::int64_t place = slot.state.segment - mainAt_;
  // Segments further ahead leave shared blocks for nearer ones, whose records are played sooner.
  // If kKeptPerPlace were 2, a segment three places ahead would leave 6, so with 8 free it could
  // take 2 besides its own.
  std::size_t kept = std::min(static_cast<std::size_t>(place) * kKeptPerPlace, kSharedRecordBlocks);
  std::size_t shared = freeShared_.size() > kept ? freeShared_.size() - kept : 0;
  return (slot.state.ownBlockFree ? 1 : 0) + shared;
}

// Once kBlocksPerWake are free for it, or one where the main thread has at
// most one block of its records left to play.
bool SegmentRing::WriterMayGoOn(const Slot& slot) const {
  std::size_t free = BlocksFor(slot);
  return free >= kBlocksPerWake || (free > 0 && slot.state.queuedCount <= 1);
}

void SegmentRing::Queue(SlotState& state, const RecordBlock& block) {
  // The queue wraps round: with 5 places, the first at 4 and 2 queued, the block goes to place 1.
  // Nothing here tests for a full queue, so it needs room for all the blocks one slot can hold.
  state.queued[(state.firstQueued + state.queuedCount) % state.queued.size()] = block;
  ++state.queuedCount;
}

void SegmentRing::GiveBack(Slot& slot, char* block) {
  if (block == slot.ownRecords) {
    slot.state.ownBlockFree = true;
  } else {
    freeShared_.push_back(block);
  }
}

void SegmentRing::NoteWritersToWake() {
  const std::int64_t held = static_cast<std::int64_t>(slots_.size());
  // Goes from the main thread's segment onwards, so the writer whose records are needed soonest is
  // noted first. No block is set aside for a noted writer.
  for (std::int64_t segment = mainAt_; segment < mainAt_ + held; ++segment) {
    Slot& slot = SlotOf(segment);
    if (slot.state.segment == segment && slot.state.workerWaits && WriterMayGoOn(slot)) {
      writersToWake_.push_back(&slot);
    }
  }
}

// A woken worker that finds its block taken meanwhile waits on.
void SegmentRing::WakeNotedWriters() {
  for (Slot* slot : writersToWake_) slot->workerWakes.notify_one();
  writersToWake_.clear();
}

}  // namespace vornalix
