#pragma once
// The ring of segment slots of the parallel pass. A fixed number of slots
// each hold one segment from its read to its release: its bytes, its line
// ends, its lines and the blocks of records of its scan. A slot goes
// through its stages in order:
//   kFree -> kReading -> kCounted -> kPlanned -> kScanning -> kScanned
// or ends early in kCut (not read whole), or in kUnscanned (its lines are
// the main thread's to scan), and is free again once the main thread
// releases it.
//
// Workers take jobs, the scans first: to read the next segment with one
// positional read and count its line ends, and to scan a planned
// segment's lines with the SegmentJob they were started with. The main
// thread takes the segments in turn through the ring's public calls; a
// worker sees its segment only through the worker's face, a
// SegmentForWorker. Records go in blocks: each slot has one of its own,
// and a few more are shared, some of them kept for the segment the main
// thread is at and the one after it, so that the segments ahead can never
// leave the one it waits for without a block.

#include <pthread.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/host_files.h"
#include "platform/mapped_memory.h"
#include "scanner/parallel/line_ends.h"
#include "scanner/parallel/records.h"
#include "scanner/parallel/segment_job.h"
#include "scanner/parallel/segment_plan.h"

namespace vornalix {

// Blocks of records shared by the slots, beyond one each.
constexpr std::size_t kSharedRecordBlocks = 6;

enum class Stage {
  kFree,       // holds no segment
  kReading,    // its read is taken
  kCut,        // not read whole: the main thread reads the source channel on from it
  kCounted,    // read whole and its line ends counted; waits for its start
  kPlanned,    // its lines are known and wait for a scan
  kScanning,   // a worker scans its lines
  kScanned,    // the worker is through: its records are all handed over
  kUnscanned,  // no worker scans it: its lines are the main thread's
};

class SegmentRing {
 public:
  // Takes the memory of the segments, their records and the workers'
  // stacks; throws std::bad_alloc when it cannot be had.
  SegmentRing(HostFiles& files, int handle, const PassShape& shape);
  // Stops the workers and waits for them.
  ~SegmentRing();
  SegmentRing(const SegmentRing&) = delete;
  SegmentRing& operator=(const SegmentRing&) = delete;

  // ---- The main thread's face.

  // Starts a worker that scans segments with the job; false when no
  // thread can be had, or every stack is taken.
  bool StartWorker(std::unique_ptr<SegmentJob> job);
  // Stops the workers and waits for them; the slots and the jobs stay as
  // they are.
  void Stop();

  // Makes sure the segment is read, reading it on this thread when no
  // worker has taken its read; true when it was read whole. The main
  // thread takes the segments in order, and has released those before.
  bool ReadOrAwait(std::int64_t segment);
  // The bytes of a segment read whole.
  std::string_view BytesOf(std::int64_t segment) const;
  // Waits until the segment's lines are known, and takes their scan for
  // the main thread when no worker has taken it: true when the main thread
  // is to scan them itself, false when a worker scans them and the main
  // thread plays its records.
  bool ClaimScan(std::int64_t segment);
  SegmentLines LinesOf(std::int64_t segment);
  // The next block of the segment's records, waiting for the worker;
  // false once the worker is through and every block was played.
  bool AwaitRecords(std::int64_t segment, RecordBlock& block);
  void RecordsPlayed(std::int64_t segment);
  // The result of a scan whose records were all played.
  SegmentResult ResultOf(std::int64_t segment);
  // Gives the segment's slot back once no worker works on it any more;
  // records not played are dropped.
  void Release(std::int64_t segment);

 private:
  class WorkerFace;

  // The part of a slot that changes with the segment it holds, set by
  // assignment when it takes one. Guarded by mutex_.
  struct SlotState {
    std::int64_t segment = -1;
    Stage stage = Stage::kFree;
    StretchLineEnds ends;  // from kCounted on
    SegmentLines lines;    // from kPlanned on
    SegmentResult result;  // from kScanned on
    // The blocks of records handed over and not yet played, oldest first,
    // in a ring of room for every block there is.
    std::array<RecordBlock, kSharedRecordBlocks + 1> queued{};
    std::size_t firstQueued = 0;
    std::size_t queuedCount = 0;
    bool ownBlockFree = true;
    bool workerWaits = false;  // for a block to write records into
    bool played = false;       // the main thread plays its records
  };

  struct Slot {
    SlotState state;  // guarded by mutex_
    // Fixed parts of the ring's memory. The bytes are written by the one
    // thread that reads the segment, outside the lock, before kCounted or
    // kCut, and only read after; the block by the one worker that scans.
    char* bytes = nullptr;
    char* ownRecords = nullptr;
    // Written under mutex_; read without it by the worker that scans.
    std::atomic<bool> dropped{false};
    // Each side waits for the other here, so that a change wakes only the
    // thread it concerns.
    std::condition_variable workerWakes;
    std::condition_variable mainWakes;
  };

  struct Worker {
    SegmentRing* ring;
    std::unique_ptr<SegmentJob> job;
    pthread_t thread;
  };

  static void* RunWorker(void* worker);
  void Work(SegmentJob& job);
  Slot& SlotOf(std::int64_t segment) {
    return slots_[static_cast<std::size_t>(segment) % slots_.size()];
  }
  const Slot& SlotOf(std::int64_t segment) const {
    return slots_[static_cast<std::size_t>(segment) % slots_.size()];
  }
  bool ReadDue() const;
  // The next planned segment that a worker may scan, or -1.
  std::int64_t ScanDue() const;
  static void Queue(SlotState& state, const RecordBlock& block);
  void TakeRead(std::unique_lock<std::mutex>& lock);
  void PlanCountedSegments();
  // How many blocks the segment's worker may take now, and whether one
  // that had to wait may go on.
  std::size_t BlocksFor(const Slot& slot) const;
  bool WriterMayGoOn(const Slot& slot) const;
  void WakeWaitingWriters();
  void GiveBack(Slot& slot, char* block);
  // The worker's face.
  char* TakeOwnBlock(Slot& slot);
  char* HandOver(Slot& slot, const RecordBlock& full);
  void Finish(Slot& slot, const RecordBlock& last, const SegmentResult& result);

  // Fixed from the start.
  HostFiles& files_;
  const int handle_;
  const PassShape shape_;
  MappedMemory memory_;  // every segment's bytes and records, and the stacks
  std::vector<Slot> slots_;
  std::vector<char*> stacks_;
  std::size_t stackBytes_ = 0;
  // The main thread's alone.
  std::vector<Worker> workers_;
  std::size_t joined_ = 0;  // the workers before it have ended

  std::mutex mutex_;
  // Workers wait here for a job.
  std::condition_variable jobWakes_;
  // Written under mutex_; read without it by the workers that scan.
  std::atomic<bool> stop_{false};
  // The rest is guarded by mutex_.
  std::vector<char*> freeShared_;
  bool readCut_ = false;       // a segment was not read whole: none after it is read
  std::int64_t nextRead_ = 0;  // the next segment to read
  std::int64_t nextScan_ = 0;  // no worker scans a segment before it
  std::int64_t mainAt_ = 0;    // the main thread's segment: every one before it was released
  std::int64_t planned_ = 0;   // every segment before it has its lines
  SegmentStart nextStart_;     // the start of segment planned_
};

}  // namespace vornalix
