#include "scanner/segment_pool.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "scanner/line_reader.h"
#include "scanner/segment_scan.h"

namespace vornalix {

namespace {

constexpr std::int64_t kMostLines = std::numeric_limits<std::int32_t>::max();
// Shared blocks that only the segment the main thread is at may take; the
// segment after it may take the others, and the segments after that none,
// so that the main thread finds the next segment's records ready too.
constexpr std::size_t kKeptForTheFirst = 3;
// A worker that had to wait for a block goes on once so many are free, or
// once the main thread is about to run out of its blocks, so that it is
// not woken for every block the main thread plays.
constexpr std::size_t kBlocksPerWake = 2;

// The first line that starts in the segment and the lines before it; none
// when a Ctrl-Z came before, or when the first line end in it has its CR
// on its last byte, so that the next segment tells whether a LF follows.
bool FirstLineStart(const SegmentStart& start, const LineEnds& ends, std::string_view bytes,
                    std::int64_t& place, std::int64_t& linesBefore) {
  linesBefore = start.linesBefore;
  if (start.ended) return false;
  if (start.atLineStart) {
    place = 0;
    return true;
  }
  if (start.entry == ReaderEntry::kAfterLineEnd) {
    place = bytes.front() == kLineFeed ? 1 : 0;
    return true;
  }
  std::int64_t next = ends.first + 1;
  if (ends.first < 0 || next >= static_cast<std::int64_t>(bytes.size())) return false;
  place = next + (bytes[static_cast<std::size_t>(next)] == kLineFeed ? 1 : 0);
  linesBefore += 1;
  return true;
}

// The end of the last line that ends in the segment with the byte after
// its CR, or, with a Ctrl-Z, the place just past the mark.
bool LastLineEnd(const StretchLineEnds& found, const LineEnds& ends, std::string_view bytes,
                 std::int64_t& place) {
  if (found.endMark >= 0) {
    place = found.endMark + 1;
    return true;
  }
  if (ends.lastFollowed < 0) return false;
  std::int64_t next = ends.lastFollowed + 1;
  place = next + (bytes[static_cast<std::size_t>(next)] == kLineFeed ? 1 : 0);
  return true;
}

SegmentWork WorkOf(const SegmentStart& start, const Segment& segment) {
  SegmentWork work{segment.offset, segment.offset, start.linesBefore};
  const LineEnds& ends = segment.ends.For(start.entry);
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::int64_t linesBefore = 0;
  if (!FirstLineStart(start, ends, segment.Bytes(), from, linesBefore)) return work;
  if (!LastLineEnd(segment.ends, ends, segment.Bytes(), to)) return work;
  // Lines past the counter's end are never reached: the count fails first.
  if (from >= to || linesBefore > kMostLines) return work;
  work.from = segment.offset + static_cast<std::uint64_t>(from);
  work.to = segment.offset + static_cast<std::uint64_t>(to);
  work.linesBefore = linesBefore;
  return work;
}

SegmentStart NextStart(const SegmentStart& start, const StretchLineEnds& found) {
  const LineEnds& ends = found.For(start.entry);
  SegmentStart next;
  next.ended = start.ended || found.endMark >= 0;
  next.linesBefore = start.linesBefore + ends.count;
  next.entry = ends.exit;
  next.atLineStart = ends.exitAtLineStart;
  return next;
}

void ResetSegment(Segment& segment, std::int64_t index, const PoolShape& shape) {
  segment.index = index;
  segment.offset = static_cast<std::uint64_t>(index) * shape.segmentBytes;
  segment.size = static_cast<std::size_t>(
      std::min<std::uint64_t>(shape.segmentBytes, shape.plannedBytes - segment.offset));
  segment.read = SegmentRead::kPending;
  segment.readFailure = nullptr;
  segment.counted = false;
  segment.started = false;
  segment.work = SegmentWork{};
  segment.queued.clear();
  segment.firstQueued = 0;
  segment.ownBlockFree = true;
  segment.workerWaits = false;
  segment.done = false;
  segment.dropped = false;
  segment.played = false;
  segment.scanTaken = false;
  segment.scannedByMain = false;
  segment.result = SegmentResult{};
}

}  // namespace

SegmentPool::SegmentPool(HostFiles& files, int handle, const PoolShape& shape)
    : files_(files),
      handle_(handle),
      shape_(shape),
      segmentCount_(static_cast<std::int64_t>((shape.plannedBytes + shape.segmentBytes - 1) /
                                              shape.segmentBytes)),
      segments_(shape.segmentsHeld),
      sharedRecords_(shape.sharedRecordBlocks) {
  nextStart_.linesBefore = shape.linesBefore;
  // All buffers in one allocation, left as it comes: a page is taken when
  // a read or a record first writes to it.
  const std::size_t perSegment = shape.segmentBytes + shape.recordBlockBytes;
  memory_.reset(
      new char[segments_.size() * perSegment + sharedRecords_.size() * shape.recordBlockBytes]);
  char* place = memory_.get();
  for (Segment& segment : segments_) {
    segment.bytes = place;
    segment.ownRecords = place + shape.segmentBytes;
    segment.queued.reserve(shape.sharedRecordBlocks + 1);
    place += perSegment;
  }
  freeShared_.reserve(sharedRecords_.size());
  for (char*& block : sharedRecords_) {
    block = place;
    freeShared_.push_back(block);
    place += shape.recordBlockBytes;
  }
}

SegmentPool::~SegmentPool() { Stop(); }

void SegmentPool::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    stopping_ = true;
  }
  jobWakes_.notify_all();
  for (Segment& segment : segments_) segment.workerWakes.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void SegmentPool::Work() {
  SegmentScanner scanner(*this, shape_.blockSize, shape_.recordBlockBytes);
  const std::int64_t held = static_cast<std::int64_t>(segments_.size());
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // The scan of the segment the main thread is at is left to it.
    auto canScan = [&] { return std::max(nextScan_, released_ + 1) < chained_; };
    auto canRead = [&] { return readAhead_ && CanRead(held); };
    jobWakes_.wait(lock, [&] { return stop_ || canScan() || canRead(); });
    if (stop_) return;
    if (canScan()) {
      nextScan_ = std::max(nextScan_, released_ + 1);
      Segment& segment = Held(nextScan_++);
      segment.scanTaken = true;
      SegmentWork work = segment.work;
      lock.unlock();
      if (work.from < work.to) {
        scanner.Scan(segment, work);
      } else {
        HandOverLast(segment, RecordBlock{});
      }
      lock.lock();
      continue;
    }
    TakeRead(lock);
  }
}

bool SegmentPool::CanRead(std::int64_t held) const {
  return !readCut_ && nextRead_ < segmentCount_ && nextRead_ < released_ + held;
}

void SegmentPool::TakeRead(std::unique_lock<std::mutex>& lock) {
  Segment& segment = Held(nextRead_);
  ResetSegment(segment, nextRead_, shape_);
  ++nextRead_;
  if (ReadAndCount(segment, lock)) Chain();
}

void SegmentPool::ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (readAhead_) return;
    readAhead_ = true;
  }
  // Only the main thread starts and stops the workers.
  for (int i = 0; i < workersWanted_; ++i) {
    try {
      threads_.emplace_back([this] { Work(); });
      ++workersStarted_;
    } catch (const std::system_error&) {
      break;
    }
  }
  jobWakes_.notify_all();
}

bool SegmentPool::ReadAndCount(Segment& segment, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  SegmentRead read = SegmentRead::kCut;
  std::exception_ptr failure;
  try {
    long count = files_.ReadAt(handle_, segment.bytes, segment.size, segment.offset);
    if (count == static_cast<long>(segment.size)) read = SegmentRead::kWhole;
  } catch (...) {
    failure = std::current_exception();
  }
  StretchLineEnds ends;
  if (read == SegmentRead::kWhole) ends = FindLineEnds(segment.Bytes());
  lock.lock();
  segment.read = read;
  segment.readFailure = failure;
  segment.mainWakes.notify_one();
  if (read != SegmentRead::kWhole) {
    // The main thread reads the source channel on from here.
    readCut_ = true;
    segment.done = true;
    return false;
  }
  segment.ends = ends;
  segment.counted = true;
  return true;
}

void SegmentPool::Chain() {
  while (chained_ < segmentCount_) {
    Segment& segment = Held(chained_);
    if (segment.index != chained_ || !segment.counted) break;
    segment.work = WorkOf(nextStart_, segment);
    segment.started = true;
    nextStart_ = NextStart(nextStart_, segment.ends);
    ++chained_;
    segment.mainWakes.notify_one();
    jobWakes_.notify_one();
  }
}

Segment& SegmentPool::AwaitRead(std::int64_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A read that no worker took, the main thread makes itself.
  if (nextRead_ == index && CanRead(static_cast<std::int64_t>(segments_.size()))) TakeRead(lock);
  Segment& segment = Held(index);
  segment.mainWakes.wait(
      lock, [&] { return segment.index == index && segment.read != SegmentRead::kPending; });
  return segment;
}

bool SegmentPool::ScannedByMain(Segment& segment) {
  std::unique_lock<std::mutex> lock(mutex_);
  segment.mainWakes.wait(lock, [&] { return segment.started; });
  if (!segment.scanTaken) {
    segment.scanTaken = true;
    segment.scannedByMain = true;
    segment.done = true;
    ++scannedByMain_;
  }
  return segment.scannedByMain;
}

const SegmentWork& SegmentPool::AwaitWork(Segment& segment) {
  std::unique_lock<std::mutex> lock(mutex_);
  segment.mainWakes.wait(lock, [&] { return segment.started; });
  return segment.work;
}

bool SegmentPool::NextRecords(Segment& segment, RecordBlock& block) {
  std::unique_lock<std::mutex> lock(mutex_);
  segment.mainWakes.wait(
      lock, [&] { return segment.firstQueued < segment.queued.size() || segment.done; });
  if (segment.firstQueued == segment.queued.size()) return false;
  block = segment.queued[segment.firstQueued];
  return true;
}

void SegmentPool::RecordsPlayed(Segment& segment) {
  std::lock_guard<std::mutex> lock(mutex_);
  GiveBack(segment, segment.queued[segment.firstQueued++].bytes);
  if (segment.firstQueued == segment.queued.size()) {
    segment.queued.clear();
    segment.firstQueued = 0;
  }
  WakeWaitingWriters();
}

void SegmentPool::Release(Segment& segment) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!segment.played) {
    segment.dropped = true;
    segment.workerWakes.notify_one();
  }
  // A segment that the main thread passed within a line, whose scan no
  // worker took, is scanned by no one.
  if (!segment.scanTaken) {
    segment.scanTaken = true;
    segment.done = true;
  }
  segment.mainWakes.wait(lock, [&] { return segment.done; });
  for (std::size_t i = segment.firstQueued; i < segment.queued.size(); ++i)
    GiveBack(segment, segment.queued[i].bytes);
  segment.queued.clear();
  segment.firstQueued = 0;
  released_ = std::max(released_, segment.index + 1);
  segment.index = -1;
  WakeWaitingWriters();
  jobWakes_.notify_one();
}

char* SegmentPool::FirstBlock(Segment& segment) {
  std::lock_guard<std::mutex> lock(mutex_);
  segment.ownBlockFree = false;
  return segment.ownRecords;
}

char* SegmentPool::HandOver(Segment& segment, const RecordBlock& full) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stop_ || segment.dropped) {
    GiveBack(segment, full.bytes);
    return nullptr;
  }
  segment.queued.push_back(full);
  segment.mainWakes.notify_one();
  if (BlocksFor(segment) == 0) {
    segment.workerWaits = true;
    segment.workerWakes.wait(lock,
                             [&] { return stop_ || segment.dropped || WriterMayGoOn(segment); });
    segment.workerWaits = false;
    if (stop_ || segment.dropped) return nullptr;
  }
  if (segment.ownBlockFree) {
    segment.ownBlockFree = false;
    return segment.ownRecords;
  }
  char* shared = freeShared_.back();
  freeShared_.pop_back();
  return shared;
}

void SegmentPool::HandOverLast(Segment& segment, const RecordBlock& last) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (last.bytes != nullptr && last.records > 0 && !stop_ && !segment.dropped) {
      segment.queued.push_back(last);
    } else if (last.bytes != nullptr) {
      GiveBack(segment, last.bytes);
    }
    segment.done = true;
  }
  segment.mainWakes.notify_one();
}

std::size_t SegmentPool::BlocksFor(const Segment& segment) const {
  std::int64_t place = segment.index - released_;
  std::size_t kept = place == 0 ? 0 : place == 1 ? kKeptForTheFirst : sharedRecords_.size();
  std::size_t shared = freeShared_.size() > kept ? freeShared_.size() - kept : 0;
  return (segment.ownBlockFree ? 1 : 0) + shared;
}

bool SegmentPool::WriterMayGoOn(const Segment& segment) const {
  std::size_t free = BlocksFor(segment);
  std::size_t unplayed = segment.queued.size() - segment.firstQueued;
  return free >= kBlocksPerWake || (free > 0 && unplayed <= 1);
}

void SegmentPool::GiveBack(Segment& segment, char* block) {
  if (block == segment.ownRecords) {
    segment.ownBlockFree = true;
  } else {
    freeShared_.push_back(block);
  }
}

void SegmentPool::WakeWaitingWriters() {
  const std::int64_t held = static_cast<std::int64_t>(segments_.size());
  for (std::int64_t index = released_; index < released_ + held; ++index) {
    Segment& segment = Held(index);
    if (segment.index == index && segment.workerWaits && WriterMayGoOn(segment)) {
      segment.workerWakes.notify_one();
    }
  }
}

}  // namespace vornalix
