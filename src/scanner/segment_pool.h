#pragma once
// The worker threads of the parallel pass and the segments they hold. A
// segment is held from the moment a worker takes it until the main thread
// gives it back, and only a fixed number are ever held. Workers take two
// kinds of job, the scans first: to read the next segment with one
// positional read and count its line ends, and, once every segment before
// it is counted, to scan its lines into records. The main thread takes the
// segments in turn: it waits for a segment's read, plays its records back
// and gives it back. Records go in blocks: each segment has one of its
// own, and a few more are shared, the last of them kept for the segment
// the main thread is at, so that the segments ahead can never hold every
// block while the one it waits for has none.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/host_files.h"
#include "scanner/line_ends.h"
#include "scanner/segment_records.h"
#include "textio/error_region.h"

namespace vornalix {

// Where the scan of a segment starts: the reader's state before its first
// byte, whether a line starts there, whether a Ctrl-Z came before, and the
// lines before it.
struct SegmentStart {
  ReaderEntry entry = ReaderEntry::kNormal;
  bool atLineStart = true;
  bool ended = false;
  std::int64_t linesBefore = 0;
};

// The lines of a segment that its worker scans, as file offsets: from the
// first line that starts in it to the end of the last line whose end,
// with the byte after its CR, lies in it (or to its Ctrl-Z). The lines
// around them cross into the segments on either side.
struct SegmentWork {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::int64_t linesBefore = 0;  // the lines before from
};

// Where the worker's scan stopped, and its scan state there.
struct SegmentResult {
  std::uint64_t end = 0;
  std::int32_t lineCounter = 0;
  std::uint64_t lineFeeds = 0;
  std::size_t longLineBytes = 0;  // when a line too long stopped it
  ErrorRegion region = ErrorRegion::kScan;
  std::exception_ptr failure;  // what stopped it early
};

enum class SegmentRead { kPending, kWhole, kCut };

struct Segment {
  std::int64_t index = -1;
  std::uint64_t offset = 0;
  std::size_t size = 0;
  char* bytes = nullptr;  // in the pool's memory
  SegmentRead read = SegmentRead::kPending;
  std::exception_ptr readFailure;  // a read that did not return
  bool counted = false;
  StretchLineEnds ends;
  bool started = false;
  SegmentWork work;
  // Its records: the blocks handed over and not yet played, oldest first.
  char* ownRecords = nullptr;
  std::vector<RecordBlock> queued;
  std::size_t firstQueued = 0;
  bool ownBlockFree = true;
  bool workerWaits = false;          // for a block to write records into
  bool done = false;                 // the worker is through with it
  std::atomic<bool> dropped{false};  // its records will not be played
  bool played = false;
  bool scanTaken = false;
  bool scannedByMain = false;  // the main thread took its scan itself
  SegmentResult result;
  // Each side waits for the other here, so that a change wakes only the
  // thread it concerns.
  std::condition_variable workerWakes;
  std::condition_variable mainWakes;

  std::string_view Bytes() const { return std::string_view(bytes, size); }
};

struct PoolShape {
  std::int64_t linesBefore = 0;    // counted before the file's first line
  std::uint64_t plannedBytes = 0;  // the whole blocks of the file, which the segments hold
  std::size_t blockSize = 0;       // the source channel's reading block
  std::size_t segmentBytes = 0;    // a whole number of blocks
  std::size_t segmentsHeld = 0;
  std::size_t recordBlockBytes = 0;
  std::size_t sharedRecordBlocks = 0;
};

class SegmentPool {
 public:
  SegmentPool(HostFiles& files, int handle, const PoolShape& shape);
  ~SegmentPool();
  SegmentPool(const SegmentPool&) = delete;
  SegmentPool& operator=(const SegmentPool&) = delete;

  // The workers that ReadAhead starts: up to so many, as many as can be.
  void SetWorkers(int workers) { workersWanted_ = workers; }
  // Stops the workers and waits for them; the segments stay as they are.
  void Stop();

  const PoolShape& Shape() const { return shape_; }
  std::int64_t SegmentCount() const { return segmentCount_; }

  // The main thread's side, one segment after the other. The workers are
  // started, and read ahead, only once the main thread is through its
  // first segment, which it reads itself, so that a scan that ends there
  // starts no thread and no reading. Where no thread could be started,
  // the main thread reads and scans every segment itself.
  void ReadAhead();
  std::int64_t WorkersStarted() const { return workersStarted_; }
  Segment& AwaitRead(std::int64_t index);
  // True when the main thread scans the segment's lines itself: the scan of
  // the segment it is at is left to it, when no worker took it before.
  bool ScannedByMain(Segment& segment);
  std::int64_t SegmentsScannedByMain() const { return scannedByMain_; }
  const SegmentWork& AwaitWork(Segment& segment);
  // The next block of the segment's records; false when there is none
  // left and the worker is through.
  bool NextRecords(Segment& segment, RecordBlock& block);
  void RecordsPlayed(Segment& segment);
  // Gives the segment back once its worker is through with it.
  void Release(Segment& segment);

  // The worker's side: the block to write the segment's first records
  // into; hands a full block over and returns the next one to fill,
  // waiting while there is none, or none once the records are not wanted.
  char* FirstBlock(Segment& segment);
  char* HandOver(Segment& segment, const RecordBlock& full);
  // Hands the last block over: the worker is through.
  void HandOverLast(Segment& segment, const RecordBlock& last);
  bool Stopping() const { return stopping_; }

 private:
  void Work();
  Segment& Held(std::int64_t index) {
    return segments_[static_cast<std::size_t>(index) % segments_.size()];
  }
  bool CanRead(std::int64_t held) const;
  // Takes the next segment to read, reads it and counts its line ends.
  void TakeRead(std::unique_lock<std::mutex>& lock);
  bool ReadAndCount(Segment& segment, std::unique_lock<std::mutex>& lock);
  void Chain();
  // How many blocks the segment's worker may take now, and whether one
  // that had to wait may go on.
  std::size_t BlocksFor(const Segment& segment) const;
  bool WriterMayGoOn(const Segment& segment) const;
  void WakeWaitingWriters();
  void GiveBack(Segment& segment, char* block);

  HostFiles& files_;
  int handle_;
  PoolShape shape_;
  std::int64_t segmentCount_;
  std::vector<Segment> segments_;
  std::unique_ptr<char[]> memory_;  // every segment's bytes and records
  std::vector<char*> sharedRecords_;
  std::vector<char*> freeShared_;
  std::vector<std::thread> threads_;
  int workersWanted_ = 0;
  std::int64_t workersStarted_ = 0;

  std::mutex mutex_;
  // Workers wait here for a job.
  std::condition_variable jobWakes_;
  bool stop_ = false;
  std::atomic<bool> stopping_{false};
  bool readCut_ = false;  // a segment was not read whole: none after it is read
  bool readAhead_ = false;
  std::int64_t nextRead_ = 0;  // the next segment to read
  std::int64_t nextScan_ = 0;  // the next segment for a worker to scan
  std::int64_t released_ = 0;  // every segment before it was given back
  std::int64_t chained_ = 0;   // every segment before it has its work
  std::int64_t scannedByMain_ = 0;
  SegmentStart nextStart_;  // the start of segment chained_
};

}  // namespace vornalix
