#pragma once
// The ring of segment slots of the parallel pass. Workers take jobs, scans
// first: to read the next segment with one positional read and count its
// line ends, and to scan a planned segment's lines with their job, which
// the ring knows nothing of. The main thread takes the segments in turn
// through the public calls; a worker sees its segment as a
// SegmentForWorker. Records go in blocks: one of each slot's own, and a
// few shared, some kept for the segment the main thread is at and the
// next, so that the segments ahead never leave those without one.

#include <pthread.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/host_files.h"
#include "platform/mapped_memory.h"
#include "scanner/parallel/records.h"
#include "scanner/parallel/segment_plan.h"
#include "scanner/parallel/tuning.h"

namespace vornalix {

// Where a worker's scan stopped, and its tally there.
struct SegmentResult {
  std::uint64_t end = 0;
  ScanTally tally{};
  std::exception_ptr failure;  // what stopped it early
};

// A segment as the worker that scans it sees it: the worker's face.
class SegmentForWorker : public RecordBlocks {
 public:
  virtual std::string_view Bytes() const = 0;
  virtual std::uint64_t Offset() const = 0;
  virtual SegmentLines Lines() const = 0;
  // False once the pass stops or the main thread went past the segment.
  virtual bool Wanted() const = 0;
  // What the main thread's scan had settled for the notes when it last
  // said, which the lines before the segment settled too.
  virtual SettledNotes Settled() const { return {}; }
  virtual char* FirstBlock() = 0;
  // Hands the last block over with the result: the worker is through.
  virtual void Finish(const RecordBlock& last, const SegmentResult& result) = 0;
};

// The scan that a worker runs on each segment it takes.
class SegmentJob {
 public:
  virtual ~SegmentJob() = default;
  virtual void Scan(SegmentForWorker& segment) = 0;
};

enum class Stage {
  kFree,
  kReading,    // its read is taken
  kCut,        // not read whole: the main thread reads the source channel on from it
  kCounted,    // read whole and its line ends counted; waits for its start
  kPlanned,    // its lines are known and wait for a scan
  kScanning,   // a worker scans them
  kScanned,    // the worker is through: every block of records is handed over
  kUnscanned,  // no worker scans them: they are the main thread's
};

class SegmentRing {
 public:
  // Takes the memory of the segments, their records and the workers'
  // stacks; throws std::bad_alloc when it cannot be had.
  SegmentRing(HostFiles& files, int handle, const PassShape& shape);
  ~SegmentRing();

  // Starts a worker with the job; false when no thread or stack is left.
  bool StartWorker(std::unique_ptr<SegmentJob> job);
  // Stops the workers and waits for them; the slots and jobs stay.
  void Stop();

  // The main thread's calls, on the segments in turn, each released
  // before the next is taken. The segment's bytes, read on this thread
  // when no worker has taken the read; empty when not read whole.
  std::string_view ReadOrAwait(std::int64_t segment);
  // Waits for the segment's lines and takes their scan when no worker has:
  // true when the main thread scans them itself, false when it plays a
  // worker's records of them.
  bool ClaimScan(std::int64_t segment, SegmentLines& lines);
  // The next block of the segment's records, waiting for the worker; the
  // block it gave before is played and goes back. False, with the scan's
  // result, once every block is played.
  bool AwaitRecords(std::int64_t segment, RecordBlock& block, SegmentResult& result);
  // Frees the slot once no worker works on it; records not played are
  // dropped.
  void Release(std::int64_t segment);
  // What the main thread's scan has settled for the notes so far, for the
  // workers' scans of the segments after it.
  void NoteSettled(const SettledNotes& settled);

 private:
  class WorkerFace;

  // What a slot holds of its segment, set by assignment for each one.
  struct SlotState {
    std::int64_t segment = -1;
    Stage stage = Stage::kFree;
    StretchLineEnds ends{};  // from kCounted on
    SegmentLines lines{};    // from kPlanned on
    SegmentResult result{};  // from kScanned on
    // The blocks handed over and not yet played, in a ring of room for all.
    std::array<RecordBlock, kSharedRecordBlocks + 1> queued{};
    std::size_t firstQueued = 0;
    std::size_t queuedCount = 0;
    bool ownBlockFree = true;
    bool workerWaits = false;  // for a block to write records into
    bool played = false;       // the main thread plays its records
    bool blockInPlay = false;  // the first queued block is the main thread's
  };

  struct Slot {
    SlotState state;  // guarded by mutex_
    // In memory_: the bytes written by the reading thread, outside the
    // lock, before kCounted; the block by the worker that scans.
    char* bytes = nullptr;
    char* ownRecords = nullptr;
    std::atomic<bool> dropped{false};     // written under mutex_, read by the scanning worker
    std::condition_variable workerWakes;  // its worker waits here for a block
    std::condition_variable mainWakes;    // the main thread waits here for it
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
  std::string_view BytesOf(std::int64_t segment) {
    return std::string_view(SlotOf(segment).bytes, SegmentSize(shape_, segment));
  }
  bool ReadDue() const;
  std::int64_t ReadsDue() const;
  std::int64_t ScanDue();  // the next segment for a worker to scan, or -1
  void TakeRead(std::unique_lock<std::mutex>& lock);
  void PlanCountedSegments();
  // The blocks the slot's worker may take now; whether a waiting one goes on.
  std::size_t BlocksFor(const Slot& slot) const;
  bool WriterMayGoOn(const Slot& slot) const;
  // The main thread notes, under the lock, the waiting workers that may
  // go on, and wakes them once it has let go of it.
  void NoteWritersToWake();
  void WakeNotedWriters();
  static void Queue(SlotState& state, const RecordBlock& block);
  void GiveBack(Slot& slot, char* block);

  // Fixed from the start.
  HostFiles& files_;
  const int handle_;
  const PassShape shape_;
  MappedMemory memory_;
  std::vector<Slot> slots_;
  char* stacks_ = nullptr;  // one for each worker of the plan
  std::size_t stackBytes_ = 0;
  // The main thread's alone.
  std::vector<Worker> workers_;
  std::size_t joined_ = 0;  // the workers before it have ended
  std::vector<Slot*> writersToWake_;

  std::mutex mutex_;
  std::condition_variable jobWakes_;  // workers wait here for a job
  std::atomic<bool> stop_{false};     // written under mutex_, read by the scanning workers
  // The main thread's SettledNotes, the in-use stubs in the low half:
  // written by it, read by the scanning workers.
  std::atomic<std::uint64_t> settled_{0};
  // The rest is guarded by mutex_.
  std::vector<char*> freeShared_;
  bool readCut_ = false;       // a segment was not read whole: none after it is read
  std::int64_t nextRead_ = 0;  // the next segment to read
  std::int64_t nextScan_ = 0;  // no worker scans one before it
  std::int64_t mainAt_ = 0;    // the main thread's segment; those before it are released
  std::int64_t planned_ = 0;   // every one before it has its lines
  SegmentStart nextStart_;     // the start of segment planned_
};

}  // namespace vornalix
