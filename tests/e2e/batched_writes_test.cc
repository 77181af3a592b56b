// Runs whose report meets a real stop, each compared byte for byte with
// the same run whose report's disk writes are one call each (standard
// output and error, the exit status, VORNALIX.RPT and STUB.BAT): a tmpfs
// of many sizes, the file-size limit at every byte around several 512-byte
// boundaries, and ext4 and XFS file systems on loop devices filled to many
// points. VORNALIX_FINE_SWEEPS=1 in the environment makes every sweep
// finer. What this machine cannot make is skipped with the reason.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "e2e/expected_text.h"
#include "support/scratch_disk.h"

namespace vornalix::e2e {
namespace {

constexpr std::string_view kSwitches = VORNALIX_SWITCHES_BINARY;
constexpr std::string_view kBatchSwitch = "VORNALIX_WRITE_BATCH";
constexpr std::string_view kDisk = "DISK";
constexpr std::string_view kTyped = "..\\prog.bas\r";
constexpr std::string_view kSourceName = "..\\PROG.BAS";
constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;
// The smallest XFS that its tools make.
constexpr std::uint64_t kXfsImage = 300 * kMiB;
constexpr std::uint64_t kExt4Image = 24 * kMiB;

bool FineSweeps() {
  const char* fine = std::getenv("VORNALIX_FINE_SWEEPS");
  return fine != nullptr && std::string_view(fine) != "" && std::string_view(fine) != "0";
}

// Conflict lines of many lengths, so that the 512-byte boundaries fall
// everywhere in them, and now and then one longer than the buffer: about
// 3.5 MB of report from 20,000 lines.
std::string ConflictingSource() {
  std::string source;
  for (int line = 0; line < 20000; ++line) {
    std::size_t padding = line % 97 == 0 ? 700 : static_cast<std::size_t>(line * 7 % 53);
    source +=
        "input x" + std::string(padding, static_cast<char>('a' + line % 26)) + " = val(y)\r\n";
  }
  return source;
}

enum class Writes { kBatched, kSingle };

// What one run left: its end, its output and its files.
struct RunTrace {
  ChildResult run;
  bool reportExists = false;
  std::string report;  // the title's date and time masked
  bool batchExists = false;
  std::string batch;
};

// Runs the program in directory, the source in the one above, and reads
// the files it left there.
RunTrace RunOnce(const std::string& directory, Writes writes, const ChildLimits& limits = {}) {
  std::string variable(kBatchSwitch);
  if (writes == Writes::kSingle) {
    setenv(variable.c_str(), "512", 1);
  } else {
    unsetenv(variable.c_str());
  }
  RunTrace trace;
  trace.run = RunChild(std::string(kSwitches), directory, kTyped, limits, std::chrono::seconds(60));
  unsetenv(variable.c_str());
  std::string report = directory + "/VORNALIX.RPT";
  std::string batch = directory + "/STUB.BAT";
  trace.reportExists = access(report.c_str(), F_OK) == 0;
  trace.report = ReadWholeFile(report);
  // A report cut inside its title has no time to mask.
  if (trace.report.size() > 100)
    trace.report = MaskReportClock(trace.report, kSourceName, trace.run);
  trace.batchExists = access(batch.c_str(), F_OK) == 0;
  trace.batch = ReadWholeFile(batch);
  return trace;
}

::testing::AssertionResult SameRun(const RunTrace& batched, const RunTrace& single) {
  if (batched.run.exitStatus != single.run.exitStatus || batched.run.signal != single.run.signal ||
      !batched.run.started || batched.run.timedOut) {
    return ::testing::AssertionFailure() << "batched, the program " << DescribeEnd(batched.run)
                                         << "; with single writes " << DescribeEnd(single.run);
  }
  for (auto [what, a, b] : {std::tuple{"standard output", &batched.run.out, &single.run.out},
                            std::tuple{"standard error", &batched.run.err, &single.run.err},
                            std::tuple{"VORNALIX.RPT", &batched.report, &single.report},
                            std::tuple{"STUB.BAT", &batched.batch, &single.batch}}) {
    if (::testing::AssertionResult same = SameBytes(*a, *b, what); !same) return same;
  }
  if (batched.reportExists != single.reportExists || batched.batchExists != single.batchExists)
    return ::testing::AssertionFailure() << "the files left are not the same ones";
  return ::testing::AssertionSuccess();
}

// Counts the runs that met the stop, and says at the end how many.
struct Sweep {
  const char* what;
  int points = 0;
  int stopped = 0;
  int unrepeated = 0;

  void Count(const RunTrace& single) {
    ++points;
    if (single.run.exitStatus != 0) ++stopped;
  }
  ~Sweep() {
    std::cout << what << ": " << points << " points, " << stopped << " stopped";
    if (unrepeated > 0)
      std::cout << ", " << unrepeated << " where single writes stopped elsewhere too";
    std::cout << "\n";
  }
};

constexpr int kRepeats = 4;

// Runs the pair with run(writes); where they differ, runs each side again
// a few times: a file system that does not repeat its own stop may stop
// single writes elsewhere too (ext4 near a full disk, where the timing of
// its write-back decides how much its reservations keep). The batched run
// then has to match one of the runs with single writes.
::testing::AssertionResult SameAsAnySingleRun(const std::function<RunTrace(Writes)>& run,
                                              Sweep& sweep) {
  std::vector<RunTrace> batched{run(Writes::kBatched)};
  std::vector<RunTrace> single{run(Writes::kSingle)};
  sweep.Count(single.front());
  ::testing::AssertionResult first = SameRun(batched.front(), single.front());
  if (first) return first;
  for (int again = 0; again < kRepeats; ++again) {
    batched.push_back(run(Writes::kBatched));
    single.push_back(run(Writes::kSingle));
    for (const RunTrace& a : batched) {
      for (const RunTrace& b : single) {
        if (SameRun(a, b)) {
          ++sweep.unrepeated;
          return ::testing::AssertionSuccess();
        }
      }
    }
  }
  return first;
}

class E2eBatchedWrites : public ::testing::Test {
 protected:
  E2eBatchedWrites() {
    dir_.WriteFile("PROG.BAS", ConflictingSource());
    dir_.MakeDirectory(kDisk);
  }
  std::string Disk() const { return dir_.PathOf(kDisk); }

  TempDir dir_;
};

// ---- A tmpfs, full at each size: below the free space that a batch
// needs, across the sizes where batches give way to single writes, and
// above the report.

std::vector<std::uint64_t> TmpfsSizes() {
  std::vector<std::uint64_t> sizes = {16 * kKiB,
                                      256 * kKiB,
                                      kMiB,
                                      kMiB + 60 * kKiB,
                                      kMiB + 64 * kKiB,
                                      kMiB + 68 * kKiB,
                                      kMiB + 140 * kKiB,
                                      kMiB + 516 * kKiB,
                                      2 * kMiB + 20 * kKiB,
                                      3 * kMiB + 12 * kKiB,
                                      8 * kMiB};
  if (FineSweeps()) {
    for (std::uint64_t size = kMiB; size <= 2 * kMiB; size += 4 * kKiB) sizes.push_back(size);
  }
  return sizes;
}

TEST_F(E2eBatchedWrites, FullTmpfsOfManySizesEndsAsSingleWritesEnd) {
  Sweep sweep{"tmpfs sizes"};
  for (std::uint64_t size : TmpfsSizes()) {
    RunTrace traces[2];
    for (Writes writes : {Writes::kBatched, Writes::kSingle}) {
      ScratchDisk disk = ScratchDisk::Tmpfs(Disk(), size);
      if (!disk.Problem().empty()) GTEST_SKIP() << disk.Problem();
      traces[static_cast<int>(writes)] = RunOnce(Disk(), writes);
    }
    sweep.Count(traces[1]);
    EXPECT_TRUE(SameRun(traces[0], traces[1])) << "a tmpfs of " << size << " bytes";
  }
  EXPECT_GE(sweep.stopped, sweep.points - 1);
}

// ---- The file-size limit at each byte around 512-byte boundaries: the
// first buffers, the first batch's end, and further on.

std::vector<std::uint64_t> SizeLimits() {
  std::vector<std::uint64_t> boundaries = {1024, 64 * kKiB, 64 * kKiB + 512, 192 * kKiB + 1536};
  int reach = 2;
  if (FineSweeps()) {
    boundaries.insert(boundaries.end(), {4 * kKiB, 128 * kKiB, kMiB, kMiB + 512});
    reach = 600;
  }
  std::vector<std::uint64_t> limits;
  for (std::uint64_t boundary : boundaries) {
    for (int step = -reach; step <= reach; ++step) limits.push_back(boundary + step);
  }
  return limits;
}

TEST_F(E2eBatchedWrites, FileSizeLimitAroundBufferBoundariesEndsAsSingleWritesEnd) {
  Sweep sweep{"file-size limits"};
  for (std::uint64_t limit : SizeLimits()) {
    ChildLimits limits;
    limits.fileSize = limit;
    RunTrace traces[2];
    for (Writes writes : {Writes::kBatched, Writes::kSingle}) {
      std::remove(dir_.PathOf("DISK/VORNALIX.RPT").c_str());
      std::remove(dir_.PathOf("DISK/STUB.BAT").c_str());
      traces[static_cast<int>(writes)] = RunOnce(Disk(), writes, limits);
    }
    sweep.Count(traces[1]);
    EXPECT_TRUE(SameRun(traces[0], traces[1])) << "a file-size limit of " << limit << " bytes";
  }
  EXPECT_EQ(sweep.stopped, sweep.points);
}

// ---- A file system on a loop device, filled to leave each amount free:
// every run starts on a copy of the same filled image.

std::vector<std::uint64_t> FreeAmounts() {
  std::vector<std::uint64_t> amounts = {0,
                                        12 * kKiB,
                                        300 * kKiB,
                                        kMiB + 56 * kKiB,
                                        kMiB + 64 * kKiB,
                                        kMiB + 72 * kKiB,
                                        kMiB + 196 * kKiB,
                                        2 * kMiB + 4 * kKiB};
  if (FineSweeps()) {
    for (std::uint64_t amount = kMiB; amount <= 2 * kMiB; amount += 4 * kKiB)
      amounts.push_back(amount);
  }
  return amounts;
}

void CompareOnFilledImages(const TempDir& dir, DiskKind kind, std::uint64_t imageSize,
                           const std::vector<std::uint64_t>& amounts, const char* what) {
  std::string disk = dir.PathOf(kDisk);
  std::string base = dir.PathOf("BASE.IMG");
  std::string filled = dir.PathOf("FILLED.IMG");
  std::string copy = dir.PathOf("RUN.IMG");
  {
    ScratchDisk made = ScratchDisk::Image(kind, base, imageSize, disk);
    if (!made.Problem().empty()) GTEST_SKIP() << made.Problem();
  }
  Sweep sweep{what};
  for (std::uint64_t amount : amounts) {
    ASSERT_TRUE(CopyImage(base, filled));
    {
      ScratchDisk filling = ScratchDisk::Mounted(filled, disk);
      ASSERT_EQ(filling.Problem(), "");
      ASSERT_TRUE(filling.LeaveFree(amount)) << "cannot fill " << what << " to leave " << amount;
    }
    auto run = [&](Writes writes) {
      RunTrace trace;
      if (!CopyImage(filled, copy)) return trace;
      ScratchDisk mounted = ScratchDisk::Mounted(copy, disk);
      if (mounted.Problem().empty()) trace = RunOnce(disk, writes);
      return trace;
    };
    EXPECT_TRUE(SameAsAnySingleRun(run, sweep)) << what << " with " << amount << " bytes left";
  }
  EXPECT_EQ(sweep.stopped, sweep.points);
}

TEST_F(E2eBatchedWrites, FullExt4EndsAsSingleWritesEnd) {
  CompareOnFilledImages(dir_, DiskKind::kExt4, kExt4Image, FreeAmounts(), "ext4");
}

// The image is sparse: its holes take no space on the disk it lies on.
TEST_F(E2eBatchedWrites, FullXfsEndsAsSingleWritesEnd) {
  std::vector<std::uint64_t> amounts = {0, 12 * kKiB, kMiB + 64 * kKiB, kMiB + 196 * kKiB};
  if (FineSweeps()) amounts = FreeAmounts();
  CompareOnFilledImages(dir_, DiskKind::kXfs, kXfsImage, amounts, "XFS");
}

}  // namespace
}  // namespace vornalix::e2e
