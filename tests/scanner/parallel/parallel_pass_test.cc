// The parallel pass against the sequential one, on sources and failures
// put on the boundaries of small segments: every glyph call, every byte
// and write of the report, the flags, the counts and the failure must be
// the same.

#include "scanner/parallel/parallel_pass.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "scanner/line_reader.h"
#include "scanner/report.h"
#include "scanner/scan.h"
#include "support/channel_lines.h"
#include "support/channel_scan.h"
#include "support/child_process.h"
#include "support/failure_number.h"
#include "support/no_threads.h"
#include "support/parallel_probe.h"
#include "support/printable.h"
#include "support/scan_sources.h"

namespace vornalix {
namespace {

// Small blocks and segments, so that boundaries lie everywhere, and every
// source, however small, scanned in parallel.
struct SmallShape {
  std::size_t blockSize;
  std::size_t segmentBlocks;
  int workers;
  std::size_t segmentsInFlight;
};

void PrintTo(const SmallShape& shape, std::ostream* os) {
  *os << shape.workers << " workers, segments of " << shape.segmentBlocks << " blocks of "
      << shape.blockSize << ", " << shape.segmentsInFlight << " held";
}

ParallelSettings SettingsOf(const SmallShape& shape) {
  ParallelSettings settings;
  settings.workers = shape.workers;
  settings.segmentBlocks = shape.segmentBlocks;
  settings.leastSegments = 1;
  settings.segmentsInFlight = shape.segmentsInFlight;
  return settings;
}

const std::vector<SmallShape> kShapes = {
    {16, 1, 1, 1}, {16, 3, 3, 4}, {64, 1, 2, 3}, {64, 2, 4, 0}, {100, 1, 3, 2}};

void ScanSequentially(ScanState& state) { ScanSource(state, ParallelSettings{}); }

// The parallel pass, which must take the source; with a probe, the
// workers' scans are the probe's.
std::function<void(ScanState&)> ScanInParallelWith(const ParallelSettings& settings,
                                                   ParallelProbe* probe = nullptr) {
  return [settings, probe](ScanState& state) {
    bool parallel = probe == nullptr ? ScanInParallel(state, settings)
                                     : ScanInParallel(state, settings, probe->Jobs());
    EXPECT_TRUE(parallel) << "the pass did not take the source";
    if (!parallel) ScanSource(state, ParallelSettings{});
  };
}

// The probe looks at the threads at each call to the spinner.
ScanSetUp WatchedBy(ParallelProbe& probe) {
  return
      [&probe](ChannelScan& fixture) { fixture.onSpinner = [&probe] { probe.LookAtThreads(); }; };
}

// At its first step once the workers run, the main thread waits for one
// of them to take a scan, so that a worker's scan is there however the
// threads are scheduled.
ScanSetUp WaitingForAScan(ParallelProbe& probe, int workers) {
  return [&probe, workers](ChannelScan& fixture) {
    fixture.onSpinner = [&probe, workers, waited = false]() mutable {
      probe.LookAtThreads();
      if (waited || probe.WorkersSeen() < workers) return;
      waited = true;
      EXPECT_TRUE(probe.AwaitAScan(std::chrono::seconds(30))) << "no worker took a scan";
    };
  };
}

// The run of the parallel pass over the source against the sequential
// pass, with the same set-up; true when both gave the same.
bool SameAsSequential(const std::string& source, const SmallShape& shape,
                      const ScanSetUp& setUp = {}, bool closeReport = true) {
  ScanRun run{source, shape.blockSize, setUp, closeReport};
  ScanResult sequential = RunScan(run, ScanSequentially);
  ScanResult parallel = RunScan(run, ScanInParallelWith(SettingsOf(shape)));
  EXPECT_EQ(parallel, sequential) << testing::PrintToString(shape) << "\n  source "
                                  << Printable(source.substr(0, 300));
  return parallel == sequential;
}

struct SourceCase {
  const char* title;
  std::string bytes;
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.title; }

std::string EveryLineConflicting(std::size_t lines) {
  std::string bytes;
  for (std::size_t i = 0; i < lines; ++i) {
    bytes += i % 3 == 0   ? "INPUT A$\r\n"
             : i % 3 == 1 ? "  lprint \"COM1:\" VAL(X)\r\n"
                          : "READ X: INPUT Y\r\n";
  }
  return bytes;
}

class ParallelPassSourceTest : public testing::TestWithParam<SourceCase> {};

TEST_P(ParallelPassSourceTest, GivesWhatTheSequentialPassGives) {
  for (const SmallShape& shape : kShapes) {
    if (!SameAsSequential(GetParam().bytes, shape)) return;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ParallelPassSourceTest,
    testing::Values(
        SourceCase{"Program", ProgramSource(3, 5000)},
        SourceCase{"RandomPieces", RandomSource(5, 6000)},
        SourceCase{"EveryLineConflicts", EveryLineConflicting(200)},
        SourceCase{"OnlyCarriageReturns", std::string(700, '\r')},
        SourceCase{"OnlyLineFeeds", std::string(700, '\n')},
        SourceCase{"OnlyNuls", std::string(700, '\0')},
        SourceCase{"EmptyLines", Repeated("\r\n", 400)},
        SourceCase{"LineFeedsBeforeCarriageReturns",
                   "INPUT X" + Repeated("\n\r", 300) + "\r\nREAD Y\r\n"},
        SourceCase{"LinuxLineEnds", Repeated("INPUT A\nREAD B\n", 60)},
        SourceCase{"NulAfterEveryByte", WithNuls(ProgramSource(4, 800))},
        SourceCase{"EndMarkInTheMiddle", ProgramSource(6, 1500) + "\x1A" + ProgramSource(7, 1500)},
        SourceCase{"EndMarkFirst", "\x1A" + ProgramSource(8, 1000)},
        SourceCase{"LastLineWithoutLineEnd", ProgramSource(9, 1200) + "LPRINT X"},
        SourceCase{"LastLineEndsWithCarriageReturn", ProgramSource(10, 1200) + "VAL(Q)\r"},
        SourceCase{"LongestLine",
                   "INPUT A\r\n" + std::string(kLongestLine - 6, 'x') + "READ \r\nVAL(Z)\r\n"},
        SourceCase{"LineOneByteTooLong",
                   "INPUT A\r\n" + std::string(kLongestLine + 1, 'x') + "\r\nVAL(Z)\r\n"},
        SourceCase{"LongLineOfNuls",
                   "INPUT A\r\n" + std::string(40000, '\0') + "LPRINT\r\nVAL(Z)\r\n"},
        SourceCase{"BlanksAndComments",
                   Repeated("    \r\n' INPUT X\r\n  rem READ \r\n x\r\n", 80)}));

// A piece put at every place around the boundaries of the first segments:
// the bytes before it push it across them one place at a time.
class ParallelPassBoundaryTest : public testing::TestWithParam<SourceCase> {};

TEST_P(ParallelPassBoundaryTest, GivesWhatTheSequentialPassGivesWhereverThePieceFalls) {
  const SmallShape shape{32, 1, 3, 3};
  for (std::size_t shift = 0; shift < 3 * shape.blockSize; ++shift) {
    std::string source = std::string(shift, 'q') + "\r\n" + GetParam().bytes + "\r\nINPUT Z\r\n" +
                         ProgramSource(2, 200);
    if (!SameAsSequential(source, shape)) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Pieces, ParallelPassBoundaryTest,
                         testing::Values(SourceCase{"CarriageReturnLineFeed", "A\r\nB"},
                                         SourceCase{"LoneCarriageReturn", "A\rB"},
                                         SourceCase{"LineFeedCarriageReturn", "A\n\rB"},
                                         SourceCase{"RunOfPairs", "A" + Repeated("\n\r", 20) + "B"},
                                         SourceCase{"Nul", std::string("A\0\r\n\0B", 6)},
                                         SourceCase{"EndMark",
                                                    "A\x1A"
                                                    "B"},
                                         SourceCase{"Pattern", "10 INPUT X$"},
                                         SourceCase{"CommentAndShortLine",
                                                    "'INPUT\r\nx\r\nREM VAL(\r\n  y"}));

// A read of the source fails at each place in turn, the whole read or
// after the bytes before the place, or the file ends there.
TEST(ParallelPassFailureTest, ReadFailingAtEveryPlaceGivesWhatTheSequentialPassGives) {
  const SmallShape shape{32, 2, 3, 3};
  const std::string source = ProgramSource(11, 900);
  struct Fault {
    int error;
    bool shortFirst;
  };
  for (Fault fault : {Fault{EIO, false}, Fault{EIO, true}, Fault{0, true}}) {
    for (std::size_t place = 0; place < source.size(); place += 7) {
      SCOPED_TRACE(testing::Message() << "fault at " << place << ", error " << fault.error);
      ScanSetUp setUp = [&](ChannelScan& fixture) {
        fixture.files.FailReadsAt(kScannedSource, place, fault.error, fault.shortFirst);
      };
      if (!SameAsSequential(source, shape, setUp, false)) return;
    }
  }
}

// The disk fills after each number of bytes of the report in turn, so
// that a write fails at every conflict line and every byte of the buffer.
TEST(ParallelPassFailureTest, DiskFullAfterAnyReportByteGivesWhatTheSequentialPassGives) {
  const SmallShape shape{32, 2, 4, 4};
  const std::string source = EveryLineConflicting(120) + ProgramSource(12, 600);
  for (std::size_t room = 0; room < 4000; room += 13) {
    SCOPED_TRACE(testing::Message() << room << " bytes of room");
    ScanSetUp setUp = [&](ChannelScan& fixture) {
      fixture.files.SetCapacity(source.size() + room);
    };
    if (!SameAsSequential(source, shape, setUp, false)) return;
  }
}

// Lines that hold LFs, most of them conflicting, and a disk that fills at
// each buffer's write in turn, with the lines pushed across the writes one
// byte at a time: a failure at every conflict line of the played segments,
// after which the LFs read into lines so far are counted as the
// sequential pass counts them.
TEST(ParallelPassFailureTest, LineFeedsAreCountedUpToAFailureAtAnyConflictLine) {
  const SmallShape shape{64, 2, 3, 3};
  std::string lines;
  for (int i = 0; i < 160; ++i) {
    lines += i % 3 == 0   ? "INPUT A\nB" + std::string(i % 5, 'x') + "\r\n"
             : i % 3 == 1 ? "READ C" + std::string(i % 7, 'y') + "\r\n"
                          : "VAL(D)\n\nE\r\n";
  }
  for (std::size_t push = 0; push < 12; ++push) {
    const std::string source = std::string(push, 'q') + "\r\n" + lines;
    for (std::size_t room = 0; room < 9000; room += kChannelBufferSize) {
      SCOPED_TRACE(testing::Message() << push << " bytes pushed, " << room << " bytes of room");
      ScanSetUp setUp = [&](ChannelScan& fixture) {
        fixture.files.SetCapacity(source.size() + room);
      };
      if (!SameAsSequential(source, shape, setUp, false)) return;
    }
  }
}

// The counter reaches its largest value at each line in turn, across the
// first segments and their boundaries.
TEST(ParallelPassFailureTest, CounterOverflowAtEveryLineGivesWhatTheSequentialPassGives) {
  const SmallShape shape{32, 1, 3, 3};
  const std::string source = ProgramSource(13, 1200);
  for (std::int32_t room = 0; room <= 150; ++room) {
    SCOPED_TRACE(testing::Message() << room << " lines of room");
    ScanSetUp setUp = [&](ChannelScan& fixture) { fixture.state.lineCounter = kMostLines - room; };
    if (!SameAsSequential(source, shape, setUp, false)) return;
  }
}

// Every line conflicting from just below each place where the count field
// changes its form, and up to the counter's end: a worker carries the
// field of its lines on from segment to segment, the main thread from the
// lines it scans itself to those it plays back.
TEST(ParallelPassTest, CountFieldsAcrossEveryChangeOfFormGiveWhatTheSequentialPassGives) {
  const std::string source = EveryLineConflicting(90);
  for (std::int32_t first : {0, 9950, 99950, 99999950, 999999950, kMostLines - 89}) {
    SCOPED_TRACE(testing::Message() << "the first line counted as " << first + 1);
    ScanSetUp setUp = [&](ChannelScan& fixture) { fixture.state.lineCounter = first; };
    for (const SmallShape& shape : kShapes) {
      if (!SameAsSequential(source, shape, setUp)) return;
    }
  }
}

// A worker whose scan runs out of memory as it begins a segment: the
// failure is raised where the sequential pass would first have needed the
// segment's lines, with every glyph and conflict line before them. The
// sequential pass meets a read failing there. The main thread writes a
// conflict line for every line, so that the worker scans ahead of it.
TEST(ParallelPassFailureTest, WorkerOutOfMemoryIsRaisedWhereItsSegmentIsFirstNeeded) {
  const SmallShape shape{32, 2, 1, 3};
  const std::string source = EveryLineConflicting(3000);
  int failed = 0;
  for (int scan = 0; scan < 12; ++scan) {
    SCOPED_TRACE(testing::Message() << "scan " << scan);
    ParallelProbe probe;
    probe.RunOutOfMemoryAtScan(scan);
    ScanRun run{source, shape.blockSize, WaitingForAScan(probe, shape.workers), false};
    ScanResult parallel = RunScan(run, ScanInParallelWith(SettingsOf(shape), &probe));
    if (!probe.RanOutOfMemory()) {
      // The main thread scanned the rest itself before the worker got so far.
      EXPECT_EQ(parallel, RunScan(run, ScanSequentially));
      continue;
    }
    ++failed;
    ScanRun failingRead{source, shape.blockSize,
                        [&](ChannelScan& fixture) {
                          fixture.files.FailReadsAt(kScannedSource, probe.OutOfMemoryAt(), EIO,
                                                    true);
                        },
                        false};
    ScanResult sequential = RunScan(failingRead, ScanSequentially);
    EXPECT_EQ(parallel.failure, 7);
    sequential.failure = parallel.failure;
    EXPECT_EQ(parallel, sequential);
  }
  EXPECT_GT(failed, 0) << "no worker scanned so many segments";
}

// Segments long enough to hold a line too long whole, with LFs in it, at
// places across the first segments: where a worker meets it, its failure,
// with the bytes of the line read and the LFs before it, is raised as the
// sequential pass raises it.
TEST(ParallelPassFailureTest, ALineTooLongInAWorkersSegmentFailsAsInTheSequentialPass) {
  const SmallShape shape{4096, 16, 3, 0};
  const std::string tooLong = "INPUT A\n" + std::string(kLongestLine, 'x') + "\r\n";
  for (std::size_t before : {70000, 100000, 140000, 200000}) {
    SCOPED_TRACE(testing::Message() << before << " bytes before the line");
    std::string source = ProgramSource(24, before + 5000).substr(0, before);
    source = source.substr(0, source.rfind("\r\n") + 2) + tooLong + ProgramSource(25, 60000);
    if (!SameAsSequential(source, shape, {}, false)) return;
  }
}

// Large segments, every line conflicting: a segment's records fill many
// blocks, which the main thread plays while the workers write more.
TEST(ParallelPassTest, ManyBlocksOfRecordsGiveWhatTheSequentialPassGives) {
  const std::string source = EveryLineConflicting(60000);
  for (SmallShape shape :
       {SmallShape{4096, 16, 2, 0}, SmallShape{4096, 16, 4, 6}, SmallShape{4096, 4, 3, 2}}) {
    ParallelProbe probe;
    ScanRun run{source, shape.blockSize, {}, true};
    ScanResult parallel = RunScan(run, ScanInParallelWith(SettingsOf(shape), &probe));
    EXPECT_EQ(parallel, RunScan(run, ScanSequentially)) << testing::PrintToString(shape);
    EXPECT_TRUE(probe.NoSegmentScannedTwice()) << testing::PrintToString(shape);
    EXPECT_GT(probe.SegmentsScanned().size(), 0u) << testing::PrintToString(shape);
  }
}

// Every segment with lines of its own is played back from its records, or
// scanned by the main thread where no worker had begun it, and the file is
// read once: each segment, the file's whole blocks, by one read, the rest
// by the channel, whose last read finds the end.
TEST(ParallelPassTest, PlaysEverySegmentBackAndReadsEachOnce) {
  const SmallShape shape{64, 2, 3, 0};
  for (std::size_t tail : {0, 1, 63}) {
    const std::string source = ProgramSource(15, 20000).substr(0, 200 * 64 + tail);
    ChannelScan fixture(source, shape.blockSize);
    ParallelProbe probe;
    WaitingForAScan(probe, shape.workers)(fixture);
    ASSERT_TRUE(ScanInParallel(fixture.state, SettingsOf(shape), probe.Jobs()));
    EXPECT_EQ(probe.WorkersSeen(), 3);
    EXPECT_TRUE(probe.NoSegmentScannedTwice());
    EXPECT_GT(probe.SegmentsScanned().size(), 0u);
    EXPECT_EQ(fixture.files.Calls(FakeOperation::kReadAt), 100);
    EXPECT_EQ(fixture.files.Calls(FakeOperation::kRead), tail == 0 ? 1 : 2);
    EXPECT_TRUE(SourceAtEnd(fixture.channels, kSourceChannel));
  }
}

// A Ctrl-Z ends the scan where it stands: the channel holds the mark.
TEST(ParallelPassTest, StopsAtAnEndMarkWithTheChannelThere) {
  const SmallShape shape{64, 2, 3, 0};
  ChannelScan fixture(ProgramSource(16, 3000) +
                          "\x1A"
                          "INPUT X\r\n" +
                          ProgramSource(17, 3000),
                      shape.blockSize);
  ASSERT_TRUE(ScanInParallel(fixture.state, SettingsOf(shape)));
  EXPECT_TRUE(SourceAtEnd(fixture.channels, kSourceChannel));
  EXPECT_EQ(PeekInput(fixture.channels, kSourceChannel).substr(0, 8),
            "\x1A"
            "INPUT X");
}

// A file whose size changed after the pass took it: the size it reports
// is so many thirds of its bytes. The pass reads the channel on from the
// end of its segments, or from the first segment it could not read whole,
// to the file's real end, as the sequential pass does.
class FilesOfStaleSize : public FakeFiles {
 public:
  explicit FilesOfStaleSize(std::uint64_t thirds) : thirds_(thirds) {}
  EntryStatus HandleStatus(int handle) override {
    EntryStatus status = FakeFiles::HandleStatus(handle);
    status.size = status.size * thirds_ / 3;
    return status;
  }

 private:
  std::uint64_t thirds_;
};

struct StaleSizeCase {
  const char* title;
  std::uint64_t thirds;
};

void PrintTo(const StaleSizeCase& c, std::ostream* os) { *os << c.title; }

class ParallelPassStaleSizeTest : public testing::TestWithParam<StaleSizeCase> {};

TEST_P(ParallelPassStaleSizeTest, ReadsTheSourceToItsRealEnd) {
  const SmallShape shape{64, 1, 2, 0};
  const std::string source = ProgramSource(18, 3000) + "LPRINT 1";
  ScanResult sequential = RunScan(ScanRun{source, shape.blockSize, {}, true}, ScanSequentially);
  FilesOfStaleSize files(GetParam().thirds);
  ChannelTable channels;
  channels.files = &files;
  channels.readBlockSize = shape.blockSize;
  files.AddFile(kScannedSource, source);
  OpenForReading(channels, kSourceChannel, "PROG.BAS");
  OpenForWriting(channels, kReportChannel, "VORNALIX.RPT");
  ErrorRegion region = ErrorRegion::kScan;
  std::vector<int> spinnerCalls;
  ChannelReportSink sink(channels, kReportChannel,
                         [&](int steps) { spinnerCalls.push_back(steps); });
  ScanState state{channels, sink, region};
  ASSERT_TRUE(ScanInParallel(state, SettingsOf(shape)));
  CloseChannel(channels, kReportChannel);
  EXPECT_EQ(state.lineCounter, sequential.tally.lineCounter);
  EXPECT_EQ(spinnerCalls, sequential.spinnerCalls);
  EXPECT_EQ(state.flags.usable, sequential.tally.flags.usable);
  EXPECT_EQ(files.Content(kScannedReport), sequential.report);
}

INSTANTIATE_TEST_SUITE_P(GrewOrWasCut, ParallelPassStaleSizeTest,
                         testing::Values(StaleSizeCase{"grew by half", 2},
                                         StaleSizeCase{"cut to three quarters", 4},
                                         StaleSizeCase{"cut to a third", 9}),
                         [](const testing::TestParamInfo<StaleSizeCase>& info) {
                           std::string name;
                           for (char c : std::string(info.param.title))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The sources the pass leaves to the sequential one, untouched.
TEST(ParallelPassTest, LeavesSmallSourcesDevicesAndReadChannelsAlone) {
  ParallelSettings settings = SettingsOf({64, 2, 2, 0});
  settings.leastSegments = 4;
  {
    ChannelScan small(std::string(4 * 128 - 1, 'x'), 64);
    EXPECT_FALSE(ScanInParallel(small.state, settings));
    EXPECT_EQ(small.files.Calls(FakeOperation::kReadAt), 0);
  }
  {
    ChannelScan none(ProgramSource(19, 5000), 64);
    EXPECT_FALSE(ScanInParallel(none.state, ParallelSettings{}));
  }
  {
    ChannelScan readAlready(ProgramSource(20, 5000), 64);
    PeekInput(readAlready.channels, kSourceChannel);
    EXPECT_FALSE(ScanInParallel(readAlready.state, settings));
  }
  {
    ChannelScan keyboard("", 64);
    keyboard.files.SetKeyboardInput(ProgramSource(21, 5000));
    CloseChannel(keyboard.channels, kSourceChannel);
    OpenForReading(keyboard.channels, kSourceChannel, "KYBD:");
    EXPECT_FALSE(ScanInParallel(keyboard.state, settings));
    EXPECT_EQ(keyboard.files.Calls(FakeOperation::kReadAt), 0);
  }
}

TEST(ParallelPassTest, WorkersFollowTheProcessorsUpToAFew) {
  EXPECT_EQ(ParallelSettingsFor(1).workers, 0);
  EXPECT_EQ(ParallelSettingsFor(2).workers, 2);
  EXPECT_EQ(ParallelSettingsFor(4).workers, 4);
  EXPECT_EQ(ParallelSettingsFor(64).workers, ParallelSettingsFor(1000).workers);
  EXPECT_LT(ParallelSettingsFor(64).workers, 64);
}

// Where no thread can be started (a process limit that the process
// reaches itself), the main thread reads and scans every segment itself.
// Run in a child of the test, which the limit binds.
TEST(ParallelPassTest, NoThreadThatCanStartGivesWhatTheSequentialPassGives) {
  enum Outcome { kSame, kRefused, kThreadsStarted, kWorkersSeen, kDifferent, kNotTaken };
  const SmallShape shape{64, 2, 3, 0};
  const std::string source = ProgramSource(22, 5000) + "LPRINT 1\r\n";
  int outcome = RunInChild([&] {
    if (RefuseThreads() != 0) return int{kRefused};
    if (ThreadsCanStart()) return int{kThreadsStarted};
    ScanRun run{source, shape.blockSize, {}, true};
    ParallelProbe probe;
    run.setUp = WatchedBy(probe);
    bool taken = false;
    ScanResult parallel = RunScan(run, [&](ScanState& state) {
      taken = ScanInParallel(state, SettingsOf(shape), probe.Jobs());
    });
    if (!taken) return int{kNotTaken};
    if (probe.WorkersSeen() != 0 || !probe.SegmentsScanned().empty()) return int{kWorkersSeen};
    return int{parallel == RunScan(run, ScanSequentially) ? kSame : kDifferent};
  });
  if (outcome == kRefused) GTEST_SKIP() << "this machine does not let the process limit be set";
  if (outcome == kThreadsStarted) GTEST_SKIP() << "threads start here beyond the process limit";
  EXPECT_NE(outcome, kNotTaken) << "the pass did not take the source";
  EXPECT_NE(outcome, kWorkersSeen) << "a worker ran";
  EXPECT_EQ(outcome, kSame) << "the parallel pass gave other results than the sequential one";
}

// A scan that ends in the first segment starts no worker and reads no
// segment after it.
TEST(ParallelPassTest, ScanEndingInTheFirstSegmentStartsNoWorker) {
  const SmallShape shape{64, 2, 3, 0};
  const std::string source = "INPUT A$\r\n\x1A" + ProgramSource(23, 5000);
  ParallelProbe probe;
  ScanRun run{source, shape.blockSize, WatchedBy(probe), true};
  EXPECT_EQ(RunScan(run, ScanInParallelWith(SettingsOf(shape), &probe)),
            RunScan(run, ScanSequentially));
  EXPECT_EQ(probe.WorkersSeen(), 0);
  ChannelScan fixture(source, shape.blockSize);
  ASSERT_TRUE(ScanInParallel(fixture.state, SettingsOf(shape)));
  EXPECT_EQ(fixture.files.Calls(FakeOperation::kReadAt), 1);
}

}  // namespace
}  // namespace vornalix
