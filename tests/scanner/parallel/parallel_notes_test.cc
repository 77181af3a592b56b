// The notes that the parallel pass gives against those of the sequential
// pass, over programs whose lines give them, on small segments so that
// boundaries lie everywhere: the whole tally, the report and the spinner's
// calls must be the same.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "scanner/parallel/parallel_pass.h"
#include "scanner/scan.h"
#include "support/channel_scan.h"
#include "support/notes_programs.h"
#include "support/parallel_probe.h"
#include "support/printable.h"

namespace vornalix {
namespace {

namespace programs = notes_programs;

struct Shape {
  std::size_t blockSize;
  std::size_t segmentBlocks;
  int workers;
};

ParallelSettings SettingsOf(const Shape& shape) {
  ParallelSettings settings;
  settings.workers = shape.workers;
  settings.segmentBlocks = shape.segmentBlocks;
  settings.leastSegments = 1;
  return settings;
}

void ScanSequentially(ScanState& state) { ScanSource(state, ParallelSettings{}); }

// The parallel pass's run against the sequential one; with a probe, the
// main thread waits at its first step for a worker to take a scan, so that
// a worker's records are played however the threads are scheduled.
void ExpectSameAsSequential(const std::string& source, const Shape& shape,
                            ParallelProbe* probe = nullptr, ScanSetUp setUp = {}) {
  // A set-up makes the run fail; its report is left as the failure left it.
  const bool failing = static_cast<bool>(setUp);
  if (probe != nullptr) {
    setUp = [probe, workers = shape.workers](ChannelScan& fixture) {
      fixture.onSpinner = [probe, workers, waited = false]() mutable {
        probe->LookAtThreads();
        if (waited || probe->WorkersSeen() < workers) return;
        waited = true;
        EXPECT_TRUE(probe->AwaitAScan(std::chrono::seconds(30))) << "no worker took a scan";
      };
    };
  }
  ScanRun run{source, shape.blockSize, setUp, !failing};
  ScanResult sequential = RunScan(run, ScanSequentially);
  ScanResult parallel = RunScan(run, [&](ScanState& state) {
    bool taken = probe == nullptr ? ScanInParallel(state, SettingsOf(shape))
                                  : ScanInParallel(state, SettingsOf(shape), probe->Jobs());
    ASSERT_TRUE(taken) << "the pass did not take the source";
  });
  if (!failing) {
    ASSERT_NE(sequential.tally.notes, NoteTally{}) << "the source gives no notes";
  }
  EXPECT_EQ(parallel, sequential) << shape.workers << " workers, segments of "
                                  << shape.segmentBlocks << " blocks of " << shape.blockSize
                                  << "\n  source " << Printable(source.substr(0, 200));
  EXPECT_TRUE(parallel.tally.notes == sequential.tally.notes) << "the notes";
}

const std::vector<Shape> kShapes = {{16, 1, 1}, {16, 3, 3}, {64, 1, 2}, {64, 2, 4}, {100, 1, 3}};

// Each program alone and the three in turn, so that a stub is found in use,
// or ruled out, in one segment and its false alarms or forms lie in others.
TEST(ParallelNotesTest, TheProgramsGiveTheNotesOfTheSequentialPass) {
  std::string all =
      programs::Repeated(programs::kDialer, 1) + programs::Repeated(programs::kInventory, 1) +
      programs::Repeated(programs::kGraph, 1) + programs::Repeated(programs::kLabels, 1);
  for (const std::string& source :
       {programs::Repeated(programs::kInventory, 3000), programs::Repeated(programs::kDialer, 3000),
        programs::Repeated(programs::kGraph, 3000), programs::Repeated(programs::kLabels, 3000),
        programs::Repeated({all}, 6000)}) {
    for (const Shape& shape : kShapes) ExpectSameAsSequential(source, shape);
  }
}

// A program pushed across the boundaries of the first segments one byte at
// a time by the bytes before it.
TEST(ParallelNotesTest, WhereverAProgramFallsAcrossTheSegments) {
  const Shape shape{32, 1, 3};
  const std::string dialer = programs::Repeated(programs::kDialer, 1);
  const std::string inventory = programs::Repeated(programs::kInventory, 1);
  for (std::size_t shift = 0; shift < 3 * shape.blockSize; ++shift) {
    ExpectSameAsSequential(std::string(shift, 'q') + "\r\n" + dialer + inventory +
                               programs::Repeated(programs::kGraph, 1) +
                               programs::Repeated(programs::kLabels, 1),
                           shape);
    if (HasFailure()) return;
  }
}

// The disk fills after each number of bytes of the report in turn, so
// that a write fails at every conflict line: the notes there are those of
// the sequential pass, as are the rest of the tally and the report.
TEST(ParallelNotesTest, AFailedWriteAtAnyConflictLineLeavesTheNotesOfTheSequentialPass) {
  const Shape shape{32, 2, 4};
  const std::string source = programs::Repeated(programs::kInventory, 2500);
  for (std::size_t room = 0; room < 2600; room += 11) {
    SCOPED_TRACE(testing::Message() << room << " bytes of room");
    ExpectSameAsSequential(source, shape, nullptr, [&](ChannelScan& fixture) {
      fixture.files.SetCapacity(source.size() + room);
    });
    if (HasFailure()) return;
  }
}

// With the workers' scans surely played: segments scanned by workers meet
// the notes of the segments before them only in the join.
TEST(ParallelNotesTest, WorkersScansJoinToTheNotesOfTheSequentialPass) {
  const Shape shape{64, 2, 3};
  for (const programs::Lines* program :
       {&programs::kInventory, &programs::kDialer, &programs::kGraph, &programs::kLabels}) {
    ParallelProbe probe;
    ExpectSameAsSequential(programs::Repeated(*program, 40000), shape, &probe);
    EXPECT_FALSE(probe.SegmentsScanned().empty());
  }
}

}  // namespace
}  // namespace vornalix
