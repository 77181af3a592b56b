// The ring of segment slots through its two faces: the main thread's
// calls, and a worker's scan job of the test's, which writes numbered
// blocks of records instead of scanning.

#include "scanner/parallel/segment_ring.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/fake_files.h"

namespace vornalix {
namespace {

constexpr std::size_t kBlock = 32;
constexpr std::int64_t kSegments = 8;
constexpr const char* kPath = "/work/PROG.BAS";

// Eight segments of two blocks, each with lines of its own.
struct RingFixture {
  explicit RingFixture(int workers, std::size_t held = 3) {
    std::string source;
    while (source.size() < kSegments * 2 * kBlock) source += "INPUT A\r\n";
    files.AddFile(kPath, source.substr(0, kSegments * 2 * kBlock));
    handle = files.OpenForReading(kPath);
    shape.plannedBytes = kSegments * 2 * kBlock;
    shape.blockSize = kBlock;
    shape.segmentBytes = 2 * kBlock;
    shape.segments = kSegments;
    shape.segmentsHeld = held;
    shape.recordBlockBytes = 64;
    shape.workers = workers;
    ring = std::make_unique<SegmentRing>(files, handle, shape);
  }

  FakeFiles files;
  int handle = -1;
  PassShape shape;
  std::unique_ptr<SegmentRing> ring;
};

// Writes so many blocks for each segment it scans, each marked with the
// segment and its number, unless they stop being wanted.
class NumberedBlocks : public SegmentJob {
 public:
  explicit NumberedBlocks(int blocks) : blocksOf_([blocks](std::int64_t) { return blocks; }) {}
  explicit NumberedBlocks(std::function<int(std::int64_t segment)> blocksOf)
      : blocksOf_(std::move(blocksOf)) {}

  void Scan(SegmentForWorker& segment) override {
    const std::int64_t index = static_cast<std::int64_t>(segment.Offset() / (2 * kBlock));
    const int blocks = blocksOf_(index);
    Note([&] { begun_.push_back(index); });
    char* block = segment.FirstBlock();
    int written = 0;
    for (; written < blocks && block != nullptr; ++written) {
      block[0] = static_cast<char>(index);
      block[1] = static_cast<char>(written);
      Note([&] { ++handed_[index]; });
      block = segment.NextBlock(RecordBlock{block, 2, 1});
      if (block != nullptr) Note([&] { ++taken_[index]; });
    }
    SegmentResult result;
    result.end = segment.Lines().to;
    result.tally.lineCounter = 1000 + static_cast<std::int32_t>(index);
    Note([&] {
      if (written < blocks || !segment.Wanted()) unwanted_.push_back(index);
    });
    segment.Finish(RecordBlock{block, 0, 0}, result);
    Note([&] { finished_.push_back(index); });
  }

  void AwaitBegun(std::int64_t segment) {
    Await([&] { return Holds(begun_, segment); }, std::chrono::minutes(1));
  }
  // Whether the scan of the segment handed over, or took after its first,
  // so many blocks, or finished, within the time given.
  bool AwaitHanded(std::int64_t segment, int blocks, std::chrono::milliseconds most) {
    return Await([&] { return handed_[segment] >= blocks; }, most);
  }
  bool AwaitTaken(std::int64_t segment, int blocks, std::chrono::milliseconds most) {
    return Await([&] { return taken_[segment] >= blocks; }, most);
  }
  bool AwaitFinished(std::int64_t segment, std::chrono::milliseconds most) {
    return Await([&] { return Holds(finished_, segment); }, most);
  }
  std::vector<std::int64_t> Unwanted() {
    std::lock_guard<std::mutex> lock(mutex_);
    return unwanted_;
  }

 private:
  template <typename Change>
  void Note(Change&& change) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      change();
    }
    changed_.notify_all();
  }
  template <typename Done>
  bool Await(Done&& done, std::chrono::milliseconds most) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, most, done);
  }
  static bool Holds(const std::vector<std::int64_t>& segments, std::int64_t segment) {
    for (std::int64_t held : segments)
      if (held == segment) return true;
    return false;
  }

  std::function<int(std::int64_t)> blocksOf_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::int64_t> begun_;
  std::map<std::int64_t, int> handed_;
  std::map<std::int64_t, int> taken_;
  std::vector<std::int64_t> finished_;
  std::vector<std::int64_t> unwanted_;
};

// Takes the segment into hand and through to its release, scanning it
// "itself".
void PassByMain(SegmentRing& ring, std::int64_t segment) {
  ASSERT_FALSE(ring.ReadOrAwait(segment).empty());
  SegmentLines lines;
  EXPECT_TRUE(ring.ClaimScan(segment, lines));
  ring.Release(segment);
}

// Takes the main thread through the first segment, as the pass does
// before it starts a worker, and starts one with the job.
void StartWorkerPastTheFirstSegment(SegmentRing& ring, std::unique_ptr<NumberedBlocks> job) {
  PassByMain(ring, 0);
  ASSERT_TRUE(ring.StartWorker(std::move(job)));
}

// Scans segment 1 on the main thread while the worker begins segment 2,
// then takes segment 2 into hand, whose records are the worker's.
void LeaveSegmentTwoToTheWorker(SegmentRing& ring, NumberedBlocks& blocks) {
  SegmentLines lines;
  ASSERT_FALSE(ring.ReadOrAwait(1).empty());
  EXPECT_TRUE(ring.ClaimScan(1, lines));
  blocks.AwaitBegun(2);
  ring.Release(1);
  ASSERT_FALSE(ring.ReadOrAwait(2).empty());
  ASSERT_FALSE(ring.ClaimScan(2, lines));
}

TEST(SegmentRingTest, WithoutWorkersTheMainThreadReadsAndScansEverySegment) {
  RingFixture fixture(0);
  for (std::int64_t segment = 0; segment < kSegments; ++segment) {
    EXPECT_EQ(fixture.ring->ReadOrAwait(segment),
              fixture.files.Content(kPath).substr(static_cast<std::size_t>(segment) * 2 * kBlock,
                                                  2 * kBlock));
    SegmentLines lines;
    EXPECT_TRUE(fixture.ring->ClaimScan(segment, lines));
    EXPECT_FALSE(lines.Empty());
    fixture.ring->Release(segment);
  }
  EXPECT_EQ(fixture.files.Calls(FakeOperation::kReadAt), kSegments);
}

TEST(SegmentRingTest, ASegmentNotReadWholeIsCut) {
  RingFixture fixture(0);
  fixture.files.FailReadsAt(kPath, 3 * 2 * kBlock + 5, EIO);
  for (std::int64_t segment = 0; segment < 3; ++segment) PassByMain(*fixture.ring, segment);
  EXPECT_TRUE(fixture.ring->ReadOrAwait(3).empty());
}

TEST(SegmentRingTest, StartsNoMoreWorkersThanThePlanHasStacksFor) {
  RingFixture fixture(1);
  EXPECT_TRUE(fixture.ring->StartWorker(std::make_unique<NumberedBlocks>(1)));
  EXPECT_FALSE(fixture.ring->StartWorker(std::make_unique<NumberedBlocks>(1)));
}

// A worker scans ahead of the main thread, never the segment it is at;
// its blocks, more than there are, come in order as the main thread plays
// them, and then its result.
TEST(SegmentRingTest, AWorkersRecordsComeToTheMainThreadInOrder) {
  RingFixture fixture(1);
  auto job = std::make_unique<NumberedBlocks>(12);
  NumberedBlocks& blocks = *job;
  ASSERT_NO_FATAL_FAILURE(StartWorkerPastTheFirstSegment(*fixture.ring, std::move(job)));
  ASSERT_NO_FATAL_FAILURE(LeaveSegmentTwoToTheWorker(*fixture.ring, blocks));
  RecordBlock block;
  SegmentResult result;
  int played = 0;
  while (fixture.ring->AwaitRecords(2, block, result)) {
    EXPECT_EQ(block.bytes[0], 2);
    EXPECT_EQ(block.bytes[1], played);
    ++played;
  }
  EXPECT_EQ(played, 12);
  EXPECT_EQ(result.tally.lineCounter, 1002);
  fixture.ring->Release(2);
  EXPECT_TRUE(blocks.Unwanted().empty());
}

// Released before the main thread played them, a worker's records are not
// wanted: its scan ends at once and the slot is free again.
TEST(SegmentRingTest, RecordsNotPlayedAreDroppedAtTheRelease) {
  RingFixture fixture(1);
  auto job = std::make_unique<NumberedBlocks>(1000);
  NumberedBlocks& blocks = *job;
  ASSERT_NO_FATAL_FAILURE(StartWorkerPastTheFirstSegment(*fixture.ring, std::move(job)));
  ASSERT_NO_FATAL_FAILURE(LeaveSegmentTwoToTheWorker(*fixture.ring, blocks));
  fixture.ring->Release(2);
  ASSERT_FALSE(blocks.Unwanted().empty());
  EXPECT_EQ(blocks.Unwanted().front(), 2);
}

// Stopped while a worker waits for a block, the ring ends the wait.
TEST(SegmentRingTest, StopEndsAWorkersWaitForABlock) {
  RingFixture fixture(1);
  auto job = std::make_unique<NumberedBlocks>(1000);
  NumberedBlocks& blocks = *job;
  ASSERT_NO_FATAL_FAILURE(StartWorkerPastTheFirstSegment(*fixture.ring, std::move(job)));
  ASSERT_FALSE(fixture.ring->ReadOrAwait(1).empty());
  blocks.AwaitBegun(2);
  fixture.ring->Stop();
  ASSERT_FALSE(blocks.Unwanted().empty());
  EXPECT_EQ(blocks.Unwanted().front(), 2);
}

// A worker that has handed over only one block of a segment's records, so
// that the main thread would soon run out of them there, goes on as soon as
// one block is free for it: here at the release of the segment before,
// which leaves the segment one shared block. The segment before it took
// all the shared blocks that a segment one place ahead of the main thread
// may take, and its last one back.
TEST(SegmentRingTest, AWorkerWithOneBlockHandedOverGoesOnWithOneFree) {
  RingFixture fixture(1);
  const int aheadBlocks = static_cast<int>(kSharedRecordBlocks - kKeptPerPlace);
  auto job = std::make_unique<NumberedBlocks>(
      [&](std::int64_t segment) { return segment == 2 ? aheadBlocks : 1000; });
  NumberedBlocks& blocks = *job;
  ASSERT_NO_FATAL_FAILURE(StartWorkerPastTheFirstSegment(*fixture.ring, std::move(job)));
  ASSERT_FALSE(fixture.ring->ReadOrAwait(1).empty());
  SegmentLines lines;
  EXPECT_TRUE(fixture.ring->ClaimScan(1, lines));
  // The worker needs a few microseconds for each.
  ASSERT_TRUE(blocks.AwaitFinished(2, std::chrono::seconds(10)));
  ASSERT_TRUE(blocks.AwaitHanded(3, 1, std::chrono::seconds(10)));
  // Time for the worker to wait, as it does with no block for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(blocks.AwaitTaken(3, 1, std::chrono::milliseconds(0)))
      << "a segment two places ahead took a shared block";
  fixture.ring->Release(1);
  EXPECT_TRUE(blocks.AwaitTaken(3, 1, std::chrono::seconds(5)))
      << "the worker did not go on with one block free";
}

}  // namespace
}  // namespace vornalix
