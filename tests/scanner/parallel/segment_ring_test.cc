// The ring of segment slots through its two faces: the main thread's
// calls, and a worker's scan job of the test's, which writes numbered
// blocks of records instead of scanning.

#include "scanner/parallel/segment_ring.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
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
  explicit NumberedBlocks(int blocks) : blocks_(blocks) {}

  void Scan(SegmentForWorker& segment) override {
    const std::int64_t index = static_cast<std::int64_t>(segment.Offset() / (2 * kBlock));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      begun_.push_back(index);
    }
    changed_.notify_all();
    char* block = segment.FirstBlock();
    int written = 0;
    for (; written < blocks_ && block != nullptr; ++written) {
      block[0] = static_cast<char>(index);
      block[1] = static_cast<char>(written);
      block = segment.NextBlock(RecordBlock{block, 2, 1});
    }
    SegmentResult result;
    result.end = segment.Lines().to;
    result.lineCounter = 1000 + static_cast<std::int32_t>(index);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (written < blocks_ || !segment.Wanted()) unwanted_.push_back(index);
    }
    segment.Finish(RecordBlock{block, 0, 0}, result);
  }

  void AwaitBegun(std::int64_t segment) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] {
      for (std::int64_t begun : begun_)
        if (begun == segment) return true;
      return false;
    });
  }
  std::vector<std::int64_t> Unwanted() {
    std::lock_guard<std::mutex> lock(mutex_);
    return unwanted_;
  }

 private:
  int blocks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::int64_t> begun_;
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
  EXPECT_EQ(result.lineCounter, 1002);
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

}  // namespace
}  // namespace vornalix
