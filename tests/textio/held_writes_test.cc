// The held disk writes on their own, beneath any channel: where the guard
// begins a batch, how a batch that stops short is cut back and replayed so
// that later stops are met as single writes meet them, and the region a
// failed write comes back with.

#include "textio/held_writes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/error_numbers.h"
#include "support/fake_files.h"

namespace vornalix {
namespace {

constexpr const char* kFile = "/work/OUT.TXT";
constexpr std::size_t kBatch = 4 * kChannelBufferSize;

// The bytes of the index-th write of a run: a full buffer of one letter.
char ByteOf(std::size_t index) { return static_cast<char>('a' + index % 26); }

class HeldWritesOwnerTest : public testing::Test {
 protected:
  void Start(std::size_t batchSize, std::uint64_t margin = 0) {
    int handle = files.CreateForWriting(kFile);
    ASSERT_GE(handle, 0);
    StartHeldWrites(writes, files, handle, batchSize, margin);
  }
  // The index-th write, put together in the write space and handed on.
  WriteFailure HandOn(std::size_t index, std::optional<ErrorRegion> region = ErrorRegion::kScan) {
    std::memset(WriteSpace(writes), ByteOf(index), kChannelBufferSize);
    return HandOnWrite(writes, WriteSpace(writes), kChannelBufferSize, region, false);
  }

  FakeFiles files;
  HeldWrites writes;
};

// ---- The guard: a batch only where the file can grow by a batch.

struct GuardCase {
  const char* title;
  std::size_t capacity;
  std::size_t sizeLimit;
  std::uint64_t margin;
  std::vector<std::size_t> writeSizes;
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.title; }

class HeldWritesGuardTest : public HeldWritesOwnerTest,
                            public testing::WithParamInterface<GuardCase> {};

// Four buffers make a batch of one call where it fits, and four calls where
// it does not, at the very byte: then the file-size limit stops the write
// that single writes stop.
TEST_P(HeldWritesGuardTest, BeginsABatchExactlyWhereItFits) {
  const GuardCase& c = GetParam();
  files.SetCapacity(c.capacity);
  files.SetFileSizeLimit(c.sizeLimit);
  Start(kBatch, c.margin);
  int failure = 0;
  for (std::size_t index = 0; index < 4 && failure == 0; ++index) failure = HandOn(index).number;
  if (failure == 0) failure = WriteOutAtClose(writes).number;
  EXPECT_EQ(files.WriteSizes(), c.writeSizes);
}

constexpr std::size_t kAmple = 1 << 20;
const std::vector<std::size_t> kOneBatch = {kBatch};
const std::vector<std::size_t> kFourSingles = {512, 512, 512, 512};

INSTANTIATE_TEST_SUITE_P(
    Limits, HeldWritesGuardTest,
    testing::Values(
        GuardCase{"SizeLimitABatchAway", kAmple, kBatch, 0, kOneBatch},
        GuardCase{"SizeLimitAByteShort", kAmple, kBatch - 1, 0, {512, 512, 512, 511}},
        GuardCase{"FreeSpaceOfABatchAndTheMargin", kBatch + 100, kAmple, 100, kOneBatch},
        GuardCase{"FreeSpaceAByteShortOfTheMargin", kBatch + 99, kAmple, 100, kFourSingles},
        GuardCase{"FreeSpaceOfABatchWithoutTheMargin", kBatch, kAmple, 100, kFourSingles}),
    [](const testing::TestParamInfo<GuardCase>& info) { return info.param.title; });

// ---- A stop that no question foresees, and one after it.

// What a run of hand-ons left: the failure and the hand-on it came back
// from (the count of hand-ons when none failed), and the file.
struct StopRun {
  int failure = 0;
  std::size_t failedAt = 0;
  std::string file;
};

void PrintTo(const StopRun& run, std::ostream* os) {
  *os << "failure " << run.failure << " at hand-on " << run.failedAt << ", file of "
      << run.file.size() << " bytes";
}

using Fault = std::function<void(FakeFiles&)>;

// Twelve buffers handed on, then the close.
StopRun RunHandOns(std::size_t batchSize, const Fault& fault) {
  constexpr std::size_t kHandOns = 12;
  FakeFiles files;
  HeldWrites writes;
  int handle = files.CreateForWriting(kFile);
  fault(files);
  StartHeldWrites(writes, files, handle, batchSize, 0);
  StopRun run;
  run.failedAt = kHandOns;
  for (std::size_t index = 0; index < kHandOns && run.failure == 0; ++index) {
    std::memset(WriteSpace(writes), ByteOf(index), kChannelBufferSize);
    run.failure =
        HandOnWrite(writes, WriteSpace(writes), kChannelBufferSize, ErrorRegion::kScan, false)
            .number;
    if (run.failure != 0) run.failedAt = index;
  }
  if (run.failure == 0) run.failure = WriteOutAtClose(writes).number;
  run.file = files.Content(kFile);
  return run;
}

struct StopCase {
  const char* title;
  Fault fault;
  // Whether the second stop lies within a batch's length of the first, where
  // the writes go out one by one, so that the same hand-on meets it.
  bool sameHandOn;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.title; }

class HeldWritesStopTest : public testing::TestWithParam<StopCase> {};

// The first batch's large write stops short at byte 1100, which no write of
// one buffer meets; the batch is cut back to 1024 and its last two writes
// replayed. A quota then stops the file where single writes stop it.
TEST_P(HeldWritesStopTest, AStopAfterAStopIsMetAsSingleWritesMeetIt) {
  const StopCase& c = GetParam();
  StopRun single = RunHandOns(kChannelBufferSize, c.fault);
  StopRun batched = RunHandOns(kBatch, c.fault);
  SCOPED_TRACE(testing::Message() << "batched: " << testing::PrintToString(batched)
                                  << "; single: " << testing::PrintToString(single));
  ASSERT_EQ(single.failure, error_number::kDiskFull);
  EXPECT_EQ(batched.failure, single.failure);
  EXPECT_EQ(batched.file, single.file);
  if (c.sameHandOn) {
    EXPECT_EQ(batched.failedAt, single.failedAt);
  } else {
    EXPECT_GT(batched.failedAt, single.failedAt);
    EXPECT_LT(batched.failedAt, single.failedAt + 4);
  }
}

Fault ShortStopThenQuota(std::size_t quota) {
  return [quota](FakeFiles& files) {
    files.FailWritesAt(kFile, 1100, 0, true, kChannelBufferSize);
    files.SetQuota(quota);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Stops, HeldWritesStopTest,
    testing::Values(StopCase{"QuotaWithinABatchOfTheStop", ShortStopThenQuota(2748), true},
                    StopCase{"QuotaInTheNextBatch", ShortStopThenQuota(4796), false}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.title; });

// ---- The region a failed write comes back with.

// Four held writes in four regions. The batch stops short inside one of
// them, a stop that only large writes meet or the quota itself, and the
// replay from there meets the quota in the same write or a later one.
TEST_F(HeldWritesOwnerTest, AFailedHeldWriteComesBackWithItsOwnRegion) {
  const std::vector<ErrorRegion> regions = {ErrorRegion::kOpenSource, ErrorRegion::kOpenReport,
                                            ErrorRegion::kScan, ErrorRegion::kConflictLine};
  struct Stop {
    std::size_t stopped;
    std::size_t failing;
  };
  for (Stop stop : {Stop{0, 0}, Stop{1, 1}, Stop{2, 2}, Stop{3, 3}, Stop{1, 3}, Stop{0, 2}}) {
    SCOPED_TRACE(testing::Message()
                 << "stop in write " << stop.stopped << ", write " << stop.failing << " fails");
    FakeFiles files;
    HeldWrites writes;
    int handle = files.CreateForWriting(kFile);
    files.FailWritesAt(kFile, stop.stopped * kChannelBufferSize + 100, 0, true, kChannelBufferSize);
    files.SetQuota(stop.failing * kChannelBufferSize + 100);
    StartHeldWrites(writes, files, handle, kBatch, 0);
    WriteFailure failure;
    for (std::size_t index = 0; index < regions.size() && failure.number == 0; ++index) {
      std::memset(WriteSpace(writes), ByteOf(index), kChannelBufferSize);
      failure = HandOnWrite(writes, WriteSpace(writes), kChannelBufferSize, regions[index], false);
      if (index + 1 < regions.size()) {
        ASSERT_EQ(failure.number, 0);
      }
    }
    EXPECT_EQ(failure.number, error_number::kDiskFull);
    EXPECT_EQ(failure.region, regions[stop.failing]);
    EXPECT_EQ(files.Content(kFile).size(), stop.failing * kChannelBufferSize + 100);
    EXPECT_FALSE(HoldsWrites(writes));
  }
}

// A cut-back that the system refuses fails with its errno, in the region of
// the write that holds the stop.
TEST_F(HeldWritesOwnerTest, ARefusedCutBackFailsInTheRegionOfTheStoppedWrite) {
  Start(kBatch);
  files.FailWritesAt(kFile, 700, EIO, true);
  files.FailNext(FakeOperation::kCutBackTo, EIO);
  ASSERT_EQ(HandOn(0, ErrorRegion::kScan).number, 0);
  ASSERT_EQ(HandOn(1, ErrorRegion::kConflictLine).number, 0);
  ASSERT_EQ(HandOn(2, ErrorRegion::kScan).number, 0);
  WriteFailure failure = HandOn(3, ErrorRegion::kScan);
  EXPECT_EQ(failure.number, WriteErrorNumber(EIO));
  EXPECT_EQ(failure.error, EIO);
  EXPECT_EQ(failure.region, ErrorRegion::kConflictLine);
}

// The close's own write comes with no region: its failure is the close's.
TEST_F(HeldWritesOwnerTest, TheLastWriteOfTheCloseFailsWithoutARegion) {
  Start(kBatch);
  ASSERT_EQ(HandOn(0, ErrorRegion::kConflictLine).number, 0);
  files.SetQuota(kChannelBufferSize + 10);
  std::memset(WriteSpace(writes), 'z', 100);
  WriteFailure failure = HandOnWrite(writes, WriteSpace(writes), 100, std::nullopt, true);
  EXPECT_EQ(failure.number, error_number::kDiskFull);
  EXPECT_EQ(failure.region, std::nullopt);
  EXPECT_EQ(files.Content(kFile), std::string(512, 'a') + std::string(10, 'z'));
}

}  // namespace
}  // namespace vornalix
