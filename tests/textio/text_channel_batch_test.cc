// The report channel's batches of disk writes: when they are begun, what
// must wait for them, and a run of statements with a fault at every byte
// of several batches against the same run with each disk write a call of
// its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/failure_number.h"
#include "support/fake_files.h"
#include "support/printable.h"
#include "textio/text_channel.h"

namespace vornalix {
namespace {

constexpr const char* kReport = "/work/VORNALIX.RPT";
const std::string kOldReport(1500, 'o');

ChannelTable BatchedTable(FakeFiles& files, std::size_t batchSize, std::uint64_t margin = 0) {
  ChannelTable table;
  table.files = &files;
  table.writeBatchSize = batchSize;
  table.freeSpaceMargin = margin;
  return table;
}

// ---- The calls: when the question is asked, and where single writes go.

// Writes count bytes in items of at most 100, which only fill the buffer.
void WriteShortItems(ChannelTable& table, std::size_t count, char byte) {
  for (std::size_t done = 0; done < count; done += 100)
    WriteToChannel(table, 2, std::string(std::min<std::size_t>(100, count - done), byte),
                   ErrorRegion::kScan);
}

// Each batch asks once how far the file can grow; the writes of a batch
// that the file system may not take go out one by one, for a batch's
// length, and then the question is asked again.
TEST(WriteBatchTest, OneQuestionPerBatchAndSingleWritesWhereItDoesNotFit) {
  FakeFiles files;
  ChannelTable table = BatchedTable(files, 2048, 1000);
  files.SetCapacity(5000);
  OpenForWriting(table, 2, "OUT.TXT");
  WriteShortItems(table, 2049, 'x');
  EXPECT_EQ(files.WriteSizes(), (std::vector<std::size_t>{2048}));
  EXPECT_EQ(files.Calls(FakeOperation::kRoomToGrow), 1);
  WriteShortItems(table, 2048, 'y');
  EXPECT_EQ(files.WriteSizes(), (std::vector<std::size_t>{2048, 512, 512, 512, 512}));
  EXPECT_EQ(files.Calls(FakeOperation::kRoomToGrow), 2);
  WriteShortItems(table, 513, 'z');
  EXPECT_EQ(files.Calls(FakeOperation::kRoomToGrow), 3);
  EXPECT_EQ(files.WriteSizes().size(), 6u);
  CloseChannel(table, 2);
  EXPECT_EQ(files.Content("OUT.TXT"),
            std::string(2049, 'x') + std::string(2048, 'y') + std::string(513, 'z'));
}

TEST(WriteBatchTest, FileSizeLimitWithinTheBatchMakesSingleWrites) {
  FakeFiles files;
  ChannelTable table = BatchedTable(files, 2048);
  files.SetFileSizeLimit(2047);
  OpenForWriting(table, 2, "OUT.TXT");
  EXPECT_EQ(FailureNumber([&] { WriteShortItems(table, 2049, 'x'); }), 61);
  EXPECT_EQ(files.WriteSizes(), (std::vector<std::size_t>{512, 512, 512, 511}));
  EXPECT_FALSE(ChannelIsOpen(table, 2));
}

TEST(WriteBatchTest, HostThatCannotTellMakesSingleWrites) {
  FakeFiles files;
  ChannelTable table = BatchedTable(files, 2048);
  files.FailNext(FakeOperation::kRoomToGrow, ENOSYS);
  OpenForWriting(table, 2, "OUT.TXT");
  WriteShortItems(table, 2048 + 2049, 'x');
  EXPECT_EQ(files.WriteSizes(), (std::vector<std::size_t>{512, 512, 512, 512, 2048}));
}

// The first disk write cuts the old content when it is handed on, held or
// not, as it did when each write was made at once.
TEST(WriteBatchTest, OldContentIsCutAtTheFirstWriteHandedOn) {
  FakeFiles files;
  files.AddFile(kReport, kOldReport);
  ChannelTable table = BatchedTable(files, 2048);
  OpenForWriting(table, 2, "VORNALIX.RPT");
  WriteToChannel(table, 2, std::string(512, 'x'), ErrorRegion::kScan);
  EXPECT_EQ(files.Content(kReport), kOldReport);
  WriteToChannel(table, 2, "y", ErrorRegion::kScan);
  EXPECT_EQ(files.Calls(FakeOperation::kTruncate), 1);
  EXPECT_EQ(files.Content(kReport), "");
  CloseChannel(table, 2);
  EXPECT_EQ(files.Content(kReport), std::string(512, 'x') + "y");
}

// ---- What must come after the held writes.

class HeldWritesTest : public testing::Test {
 protected:
  HeldWritesTest() : table(BatchedTable(files, kWriteBatchSize)) {
    OpenForWriting(table, 2, "VORNALIX.RPT");
    region = ErrorRegion::kConflictLine;
    WriteToChannel(table, 2, std::string(1000, 'r'), region);
    region = ErrorRegion::kScan;
  }
  // The report's 512 bytes held for the batch: the next write of them
  // fails with a quota, which no question foresees.
  void FailTheHeldWrite() { files.SetQuota(100); }
  // The number of the failure, with the region taken as the run takes it.
  int Caught(const std::function<void()>& operation) {
    int number = FailureNumber(operation);
    region = RegionOfFailure(table.failure, number, region);
    return number;
  }

  FakeFiles files;
  ChannelTable table;
  ErrorRegion region = ErrorRegion::kScan;
};

TEST_F(HeldWritesTest, ReachTheDiskBeforeAnotherFileIsCreatedOrClosed) {
  files.AddFile("/work/PROG.BAS", "10 PRINT\r\n");
  OpenForReading(table, 1, "PROG.BAS");
  EXPECT_EQ(files.Content(kReport), "");
  CloseChannel(table, 1);
  EXPECT_EQ(files.Content(kReport), std::string(512, 'r'));
  WriteToChannel(table, 2, std::string(600, 's'), region);
  OpenForWriting(table, 1, "STUB.BAT");
  EXPECT_EQ(files.Content(kReport), std::string(1000, 'r') + std::string(600, 's'));
  EXPECT_EQ(files.Content("STUB.BAT"), "");
}

TEST_F(HeldWritesTest, ThatFailStopTheCreationAndComeFromTheirRegion) {
  FailTheHeldWrite();
  EXPECT_EQ(Caught([&] { OpenForWriting(table, 1, "STUB.BAT"); }), 61);
  EXPECT_FALSE(files.Exists("STUB.BAT"));
  EXPECT_EQ(region, ErrorRegion::kConflictLine);
  EXPECT_FALSE(ChannelIsOpen(table, 2));
  EXPECT_EQ(files.Content(kReport), std::string(100, 'r'));
}

TEST_F(HeldWritesTest, ThatFailBeforeAnotherChannelClosesLeaveItOpen) {
  files.AddFile("/work/PROG.BAS", "10 PRINT\r\n");
  OpenForReading(table, 1, "PROG.BAS");
  FailTheHeldWrite();
  EXPECT_EQ(Caught([&] { CloseChannel(table, 1); }), 61);
  EXPECT_TRUE(ChannelIsOpen(table, 1));
  EXPECT_EQ(Caught([&] { CloseAllChannels(table); }), 0);
  EXPECT_EQ(files.OpenHandles(), 0u);
}

TEST_F(HeldWritesTest, ReachTheDiskBeforeTheKeyboardIsRead) {
  files.SetKeyboardInput("INPUT A$\r\n");
  OpenForReading(table, 1, "KYBD:");
  FailTheHeldWrite();
  EXPECT_EQ(Caught([&] { PeekInput(table, 1); }), 61);
  EXPECT_EQ(files.Calls(FakeOperation::kRead), 0);
  EXPECT_EQ(PeekInput(table, 1), "INPUT A$\r\n");
}

TEST_F(HeldWritesTest, StayHeldWhileAFileIsRead) {
  files.AddFile("/work/PROG.BAS", "10 PRINT\r\n");
  OpenForReading(table, 1, "PROG.BAS");
  EXPECT_EQ(PeekInput(table, 1), "10 PRINT\r\n");
  EXPECT_EQ(files.Content(kReport), "");
}

// The failed write drops what was held behind it and the buffer, which a
// run with single writes would never have filled, so that the close adds
// nothing.
TEST_F(HeldWritesTest, ThatFailOnTheDiskDropTheBufferBehindThem) {
  files.FailWritesAt(kReport, 0, EIO);
  EXPECT_EQ(Caught([&] { WriteOutHeldWrites(table); }), 57);
  EXPECT_EQ(region, ErrorRegion::kConflictLine);
  EXPECT_TRUE(ChannelIsOpen(table, 2));
  files.FailWritesAt(kReport, 1 << 20, EIO);
  CloseChannel(table, 2);
  EXPECT_EQ(files.Content(kReport), "");
}

TEST_F(HeldWritesTest, ThatAreOutLeaveTheBufferToTheClose) {
  WriteOutHeldWrites(table);
  EXPECT_EQ(files.Content(kReport), std::string(512, 'r'));
  WriteToChannel(table, 2, "s", region);
  CloseChannel(table, 2);
  EXPECT_EQ(files.Content(kReport), std::string(1000, 'r') + "s");
}

// ---- A run of statements with a fault at every byte, batched and not.

// One statement of the run: its bytes and the region it is written in.
struct Statement {
  std::string bytes;
  ErrorRegion region;
};

// A header, then conflict lines of many lengths: short ones, and long ones
// that go straight through the buffer, among them some longer than a
// batch of 1 KiB. About five such batches in all.
std::vector<Statement> MakeReportStatements() {
  std::vector<Statement> statements{{std::string(430, 'h'), ErrorRegion::kScan}};
  const std::vector<std::size_t> sizes = {27, 63, 120,  31, 600, 44,  75, 1100, 29, 512,
                                          90, 33, 1023, 58, 27,  200, 41, 66,   9,  150};
  char byte = 'a';
  for (std::size_t size : sizes) {
    statements.push_back({std::string(size, byte), ErrorRegion::kConflictLine});
    byte = byte == 'z' ? 'a' : static_cast<char>(byte + 1);
  }
  return statements;
}

const std::vector<Statement>& ReportStatements() {
  static const std::vector<Statement> statements = MakeReportStatements();
  return statements;
}

struct RunOutcome {
  std::string file;
  int failure = 0;
  ErrorRegion region = ErrorRegion::kScan;
  // The steps done when the failure surfaced: the statements, then the
  // held writes put out before the summary, then the close.
  std::size_t stepsDone = 0;
  int closing = 0;  // the failure of the close after a failure
  std::size_t openHandles = 0;
  int cutBacks = 0;  // batches cut back to the write that holds a stop

  bool SameEnd(const RunOutcome& other) const {
    return file == other.file && failure == other.failure && region == other.region &&
           closing == other.closing && openHandles == other.openHandles;
  }
};

void PrintTo(const RunOutcome& outcome, std::ostream* os) {
  *os << "failure " << outcome.failure << " in region " << RegionNumber(outcome.region) << " after "
      << outcome.stepsDone << " steps, close " << outcome.closing << ", " << outcome.openHandles
      << " handles, file of " << outcome.file.size() << " bytes "
      << Printable(outcome.file.substr(0, 80));
}

// The run as the program makes it: the statements, the held writes before
// the summary, the close; after a failure the held writes, then the close.
RunOutcome RunStatements(const std::vector<Statement>& statements, FakeFiles& files,
                         ChannelTable& table) {
  ErrorRegion region = ErrorRegion::kScan;
  RunOutcome outcome;
  OpenForWriting(table, 2, "VORNALIX.RPT");
  outcome.failure = FailureNumber([&] {
    for (const Statement& statement : statements) {
      region = statement.region;
      WriteToChannel(table, 2, statement.bytes, region);
      if (region == ErrorRegion::kConflictLine) region = ErrorRegion::kConflictLineReturn;
      region = ErrorRegion::kScan;
      ++outcome.stepsDone;
    }
    WriteOutHeldWrites(table);
    ++outcome.stepsDone;
    region = ErrorRegion::kEndOfRun;
    CloseAllChannels(table);
  });
  if (outcome.failure != 0) {
    if (int held = FailureNumber([&] { WriteOutHeldWrites(table); })) outcome.failure = held;
    outcome.region = RegionOfFailure(table.failure, outcome.failure, region);
    outcome.closing = FailureNumber([&] { CloseAllChannels(table); });
  }
  outcome.file = files.Content(kReport);
  outcome.openHandles = files.OpenHandles();
  outcome.cutBacks = files.Calls(FakeOperation::kCutBackTo);
  return outcome;
}

using Fault = std::function<void(FakeFiles&, std::size_t offset)>;

struct FaultCase {
  const char* title;
  Fault fault;
  // Whether the channel can see the stop coming: then even the statement
  // that meets it is the same.
  bool foreseen;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.title; }

RunOutcome RunWithFault(const FaultCase& c, std::size_t offset, std::size_t batchSize,
                        std::uint64_t margin) {
  FakeFiles files;
  files.AddFile(kReport, kOldReport);
  c.fault(files, offset);
  ChannelTable table = BatchedTable(files, batchSize, margin);
  return RunStatements(ReportStatements(), files, table);
}

// The bytes of the statements in steps [from, to).
std::size_t StatementBytes(std::size_t from, std::size_t to) {
  const std::vector<Statement>& statements = ReportStatements();
  std::size_t bytes = 0;
  for (std::size_t step = from; step < to && step < statements.size(); ++step)
    bytes += statements[step].bytes.size();
  return bytes;
}

class BatchFaultTest : public testing::TestWithParam<FaultCase> {};

// The file, the failure's number and region, and the close after it are
// those of single writes, with the fault at every byte of the report and
// a little beyond. A stop the channel foresees stops the same statement
// and never meets a batch; any other one stops at most a batch further
// on, after the batch that met it was cut back.
TEST_P(BatchFaultTest, LeavesWhatSingleWritesLeave) {
  const FaultCase& c = GetParam();
  std::size_t total = StatementBytes(0, ReportStatements().size());
  struct Batching {
    std::size_t size;
    std::uint64_t margin;
  };
  const std::vector<Batching> batchings = {{1024, 0}, {2048, 700}, {kWriteBatchSize, 0}};
  int failures = 0;
  int cutBacks = 0;
  for (std::size_t offset = 0; offset <= total + 2; ++offset) {
    RunOutcome single = RunWithFault(c, offset, kChannelBufferSize, 0);
    if (single.failure != 0) ++failures;
    for (const Batching& batching : batchings) {
      RunOutcome batched = RunWithFault(c, offset, batching.size, batching.margin);
      ASSERT_TRUE(batched.SameEnd(single))
          << "fault at " << offset << ", batches of " << batching.size
          << "\n  batched: " << testing::PrintToString(batched)
          << "\n  single:  " << testing::PrintToString(single);
      cutBacks += batched.cutBacks;
      if (c.foreseen) {
        ASSERT_EQ(batched.stepsDone, single.stepsDone) << "fault at " << offset;
        ASSERT_EQ(batched.cutBacks, 0) << "fault at " << offset;
      } else {
        ASSERT_GE(batched.stepsDone, single.stepsDone) << "fault at " << offset;
        ASSERT_LE(StatementBytes(single.stepsDone + 1, batched.stepsDone + 1),
                  batching.size + kChannelBufferSize)
            << "fault at " << offset;
      }
    }
  }
  EXPECT_GT(failures, 1000) << "the fault was hardly ever met";
  if (!c.foreseen) {
    EXPECT_GT(cutBacks, 0) << "no batch met the fault";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BatchFaultTest,
    testing::Values(
        FaultCase{"FullDisk", [](FakeFiles& f, std::size_t at) { f.SetCapacity(at); }, true},
        FaultCase{"FileSizeLimit", [](FakeFiles& f, std::size_t at) { f.SetFileSizeLimit(at); },
                  true},
        FaultCase{"Quota", [](FakeFiles& f, std::size_t at) { f.SetQuota(at); }, false},
        FaultCase{"LargeWritesStopShort",
                  [](FakeFiles& f, std::size_t at) {
                    f.FailWritesAt(kReport, at, 0, true, kChannelBufferSize);
                  },
                  false},
        FaultCase{"DiskError",
                  [](FakeFiles& f, std::size_t at) { f.FailWritesAt(kReport, at, EIO); }, false},
        FaultCase{"DiskErrorAfterTheBytesBefore",
                  [](FakeFiles& f, std::size_t at) { f.FailWritesAt(kReport, at, EIO, true); },
                  false}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.title; });

}  // namespace
}  // namespace vornalix
