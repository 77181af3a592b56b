// Failures of each operation of the run: the message of their region, the
// exit status, what the files keep, and the last-resort report for a
// failure met while the handler closes the channels.

#include "driver/failure.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/memory_reserve.h"
#include "support/address_space.h"
#include "support/child_process.h"
#include "support/driver_run.h"
#include "support/expected_screen.h"
#include "support/sanitizers.h"

namespace vornalix {
namespace {

using expected::Untrapped;

const std::string kRule = expected::RuleLine();
const std::string kReportMessage = expected::Line(expected::kReportError);
const std::string kNotFound = expected::Line(expected::kNotFound);
const std::string kClosingNote = expected::ClosingNote();
// The fixed clock of the driver runs reads this date and time.
const std::string kHeader = expected::ReportHead("PROG.BAS", "03-07-2026", "09:05");
const std::string kSource = "INPUT A$\r\n";
const std::string kConflicts = "   1  NOFLTIN    INPUT A$\r\n   1  NOEDIT     INPUT A$\r\n";
const std::string kBatch =
    "  @Echo OFF\r\n  Rem STUB.BAT for PROG.OBJ screened by VORNALIX.EXE\r\n"
    "  LINK /NOE PROG.OBJ+NOCOM+NOLPT+SMALLERR;\r\n";
const std::string kOldReport = "old report\r\n";
const std::string kOldBatch = "old batch\r\n";

// The screen up to the rule line below the answer.
std::string Start(const std::string& entry) { return expected::Accepted(entry); }

// The screen of a run over kSource from the spinner glyph to the summary's
// last rule line.
const std::string kScanAndSummary =
    expected::Spinner(1) + expected::Summary(1, expected::Usable{false, false, true, true});
const std::string kWholeRun =
    Start("prog") + kScanAndSummary + expected::Announcement("PROG") + kClosingNote;

class FailureTest : public DriverRunTest {
 protected:
  FailureTest() {
    files_.AddFile("VORNALIX.RPT", kOldReport);
    files_.AddFile("STUB.BAT", kOldBatch);
  }
};

// ---- One injected host failure per case, over a run of kSource.

struct Injection {
  FakeOperation operation;
  int error;  // 0: the operation runs out of memory
  int skip;   // calls of the operation that succeed first
};

constexpr int kOutOfMemory = 0;

void Inject(FakeFiles& files, const Injection& injection) {
  if (injection.error == kOutOfMemory) {
    files.RunOutOfMemory(injection.operation, injection.skip);
  } else {
    files.FailNext(injection.operation, injection.error, injection.skip);
  }
}

struct OperationCase {
  const char* title;
  std::string source;
  std::optional<Injection> first;
  std::optional<Injection> second;
  int exitStatus;
  std::string screen;
  std::string report;  // what VORNALIX.RPT holds afterwards
  std::string batch;   // what STUB.BAT holds afterwards
  // The report's batches of disk writes; the injections count calls.
  std::size_t writeBatchSize = kWriteBatchSize;
};

void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.title; }

class OperationFailureTest : public FailureTest,
                             public ::testing::WithParamInterface<OperationCase> {};

TEST_P(OperationFailureTest, EndsWithTheMessageOfItsRegion) {
  const OperationCase& c = GetParam();
  files_.AddFile("PROG.BAS", c.source);
  if (c.first) Inject(files_, *c.first);
  if (c.second) Inject(files_, *c.second);
  writeBatchSize_ = c.writeBatchSize;
  EXPECT_EQ(Run("prog\r"), c.exitStatus);
  EXPECT_EQ(output_.text, c.screen);
  EXPECT_EQ(files_.Content("VORNALIX.RPT"), c.report);
  EXPECT_EQ(files_.Content("STUB.BAT"), c.batch);
  EXPECT_EQ(files_.OpenHandles(), 0u);
}

// The source's close at the batch step is the first host close, the close
// of STUB.BAT the second and the report's the third. The report's text
// stays in its buffer until the end, so the first write to the disk is
// that of STUB.BAT.
const std::string kLongLine = "INPUT " + std::string(600, 'X');

INSTANTIATE_TEST_SUITE_P(
    Operations, OperationFailureTest,
    testing::Values(
        OperationCase{"SourceRefused",
                      kSource,
                      Injection{FakeOperation::kOpenForReading, EACCES, 0},
                      {},
                      1,
                      Start("prog") + "PROG.BAS" + kNotFound,
                      kOldReport,
                      kOldBatch},
        OperationCase{"SourceFailsOnTheDisk",
                      kSource,
                      Injection{FakeOperation::kOpenForReading, EIO, 0},
                      {},
                      1,
                      Start("prog") + "PROG.BAS" + kNotFound,
                      kOldReport,
                      kOldBatch},
        OperationCase{"ReportRefused",
                      kSource,
                      Injection{FakeOperation::kOpenExistingForWriting, EACCES, 0},
                      {},
                      1,
                      Start("prog") + kReportMessage,
                      kOldReport,
                      kOldBatch},
        OperationCase{"ReportOnAReadOnlyDisk",
                      kSource,
                      Injection{FakeOperation::kOpenExistingForWriting, EROFS, 0},
                      {},
                      1,
                      Start("prog") + kReportMessage,
                      kOldReport,
                      kOldBatch},
        OperationCase{"ReadRefused",
                      kSource,
                      Injection{FakeOperation::kRead, EACCES, 0},
                      {},
                      1,
                      Start("prog") + Untrapped(75),
                      kHeader,
                      kOldBatch},
        OperationCase{"ReadLockViolation",
                      kSource,
                      Injection{FakeOperation::kRead, EAGAIN, 0},
                      {},
                      1,
                      Start("prog") + Untrapped(70),
                      kHeader,
                      kOldBatch},
        // The failed write loses its 512 bytes, after the old content was
        // cut away; the line being written stops there.
        OperationCase{"ConflictLineWriteFails",
                      kLongLine + "\r\n",
                      Injection{FakeOperation::kWrite, EIO, 0},
                      {},
                      1,
                      Start("prog") + "/" + kReportMessage,
                      "",
                      kOldBatch,
                      kChannelBufferSize},
        // Gathered into a batch, the same writes go out after the scan in
        // one call; refused once, they are made again one by one.
        OperationCase{"ConflictLineBatchRefusedOnce",
                      kLongLine + "\r\n",
                      Injection{FakeOperation::kWrite, EIO, 0},
                      {},
                      0,
                      kWholeRun,
                      kHeader + expected::ConflictLine(1, expected::Stub::kNoFltin, kLongLine) +
                          expected::ConflictLine(1, expected::Stub::kNoEdit, kLongLine),
                      kBatch},
        OperationCase{"SourceCloseFailsAtTheBatchStep",
                      kSource,
                      Injection{FakeOperation::kClose, EIO, 0},
                      {},
                      1,
                      Start("prog") + kScanAndSummary + Untrapped(57),
                      kHeader + kConflicts,
                      kOldBatch},
        OperationCase{"BatchRefused",
                      kSource,
                      Injection{FakeOperation::kOpenExistingForWriting, EACCES, 1},
                      {},
                      1,
                      Start("prog") + kScanAndSummary + Untrapped(75),
                      kHeader + kConflicts,
                      kOldBatch},
        OperationCase{"BatchWriteFails",
                      kSource,
                      Injection{FakeOperation::kWrite, EIO, 0},
                      {},
                      1,
                      Start("prog") + kScanAndSummary + Untrapped(57),
                      kHeader + kConflicts,
                      ""},
        OperationCase{"BatchCloseFails",
                      kSource,
                      Injection{FakeOperation::kClose, EIO, 1},
                      {},
                      1,
                      Start("prog") + kScanAndSummary + Untrapped(57),
                      kHeader + kConflicts,
                      kBatch},
        // A failure in the end of a normal run reaches the handler once;
        // the channel is closed by then, so the handler's end is quiet.
        OperationCase{"FinalWriteFails",
                      kSource,
                      Injection{FakeOperation::kWrite, EIO, 1},
                      {},
                      1,
                      kWholeRun + Untrapped(57),
                      "",
                      kBatch},
        OperationCase{"FinalCloseFails",
                      kSource,
                      Injection{FakeOperation::kClose, EIO, 2},
                      {},
                      1,
                      kWholeRun + Untrapped(57),
                      kHeader + kConflicts,
                      kBatch},
        OperationCase{
            "FinalCutFails",
            "' only a comment\r\n",
            Injection{FakeOperation::kTruncate, EIO, 1},
            {},
            1,
            Start("prog") + expected::NormalEnd(0, 1, expected::kAllUsable, "PROG") + Untrapped(57),
            kOldReport,
            expected::StubBat("PROG", expected::kAllUsable)},
        // The report's close inside the handler's end fails as well.
        OperationCase{
            "BatchAndReportFail", kSource, Injection{FakeOperation::kWrite, EIO, 0},
            Injection{FakeOperation::kClose, EIO, 2}, 255,
            Start("prog") + kScanAndSummary + Untrapped(57) +
                "\r\nError 57 occurred in line 301 of module VORNALIX at address 012D:0039\r\n",
            kHeader + kConflicts, ""},
        // Memory that runs out is number 7 in every region.
        OperationCase{"SourceOpenRunsOutOfMemory",
                      kSource,
                      Injection{FakeOperation::kListDirectory, kOutOfMemory, 0},
                      {},
                      1,
                      Start("prog") + "PROG.BAS" + kNotFound,
                      kOldReport,
                      kOldBatch},
        OperationCase{"ReportOpenRunsOutOfMemory",
                      kSource,
                      Injection{FakeOperation::kOpenExistingForWriting, kOutOfMemory, 0},
                      {},
                      1,
                      Start("prog") + kReportMessage,
                      kOldReport,
                      kOldBatch},
        OperationCase{"ScanRunsOutOfMemory",
                      kSource,
                      Injection{FakeOperation::kRead, kOutOfMemory, 0},
                      {},
                      1,
                      Start("prog") + Untrapped(7),
                      kHeader,
                      kOldBatch},
        OperationCase{"BatchRunsOutOfMemory",
                      kSource,
                      Injection{FakeOperation::kOpenExistingForWriting, kOutOfMemory, 1},
                      {},
                      1,
                      Start("prog") + kScanAndSummary + Untrapped(7),
                      kHeader + kConflicts,
                      kOldBatch},
        OperationCase{"FinalWriteRunsOutOfMemory",
                      kSource,
                      Injection{FakeOperation::kWrite, kOutOfMemory, 1},
                      {},
                      1,
                      kWholeRun + Untrapped(7),
                      "",
                      kBatch},
        // Inside the handler's end it is a second failure like any other.
        OperationCase{
            "HandlerRunsOutOfMemory", kSource, Injection{FakeOperation::kRead, EIO, 0},
            Injection{FakeOperation::kWrite, kOutOfMemory, 0}, 255,
            Start("prog") + Untrapped(57) +
                "\r\nError 07 occurred in line 301 of module VORNALIX at address 012D:0007\r\n",
            "", kOldBatch}),
    [](const testing::TestParamInfo<OperationCase>& info) { return info.param.title; });

// ---- The report typed as the source, under other spellings.

TEST_F(FailureTest, ReportUnderAnotherSpellingAsTheSourceIsRefusedInRegion200) {
  files_.AddFile("VORNALIX.RPT", "INPUT X\r\n");
  for (const std::string typed : {".\\vornalix.rpt", "c:VORNALIX.RPT", "\\work\\vornalix.rpt"}) {
    SCOPED_TRACE(typed);
    output_.text.clear();
    EXPECT_EQ(Run(typed + "\r"), 1);
    EXPECT_EQ(output_.text, Start(typed) + kReportMessage);
    EXPECT_EQ(files_.Content("VORNALIX.RPT"), "INPUT X\r\n");
    EXPECT_EQ(files_.Content("STUB.BAT"), kOldBatch);
    EXPECT_EQ(files_.OpenHandles(), 0u);
  }
  EXPECT_EQ(files_.Calls(FakeOperation::kOpenExistingForWriting), 0);
}

// ---- Device names as the source.

TEST_F(FailureTest, KeyboardAsTheSourceIsScanned) {
  files_.SetKeyboardInput(kSource + "\x1a");
  EXPECT_EQ(Run("kybd:\r"), 0);
  std::string header = kHeader;
  header.replace(header.find("PROG.BAS"), 8, "KYBD:.BAS");
  EXPECT_EQ(files_.Content("VORNALIX.RPT"), header + kConflicts);
  EXPECT_EQ(files_.OpenHandles(), 0u);
}

TEST_F(FailureTest, OtherDevicesAsTheSourceGiveTheOpeningMessage) {
  for (const std::string typed : {"scrn:", "CONS:", "com1:", "LPT3:", "pipe:"}) {
    SCOPED_TRACE(typed);
    output_.text.clear();
    EXPECT_EQ(Run(typed + "\r"), 1);
    std::string completed = typed;
    for (char& c : completed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(output_.text, Start(typed) + completed + ".BAS" + kNotFound);
  }
  EXPECT_EQ(files_.Content("VORNALIX.RPT"), kOldReport);
  EXPECT_EQ(files_.Calls(FakeOperation::kOpenKeyboard), 0);
  EXPECT_EQ(files_.Calls(FakeOperation::kOpenForReading), 0);
}

// ---- The last-resort report.

// A full disk: STUB.BAT fails at its close and so does the report's last
// text when the handler closes the channels.
TEST_F(FailureTest, KeyWaitFollowsTheLastResortReportOnlyOnAnInteractiveConsole) {
  files_.AddFile("PROG.BAS", kSource);
  files_.SetCapacity(files_.Content("PROG.BAS").size() + kOldReport.size() + kOldBatch.size());
  const std::string report =
      Start("prog") + kScanAndSummary + Untrapped(61) +
      "\r\nError 61 occurred in line 301 of module VORNALIX at address 012D:003D\r\n";

  EXPECT_EQ(Run("prog\rk"), 255);
  EXPECT_EQ(output_.text, report);
  EXPECT_EQ(consumed_, 5u);

  files_.AddFile("VORNALIX.RPT", kOldReport);
  files_.AddFile("STUB.BAT", kOldBatch);
  output_.text.clear();
  EXPECT_EQ(Run("prog\rk", true), 255);
  EXPECT_EQ(output_.text, report + "\r\nHit any key to return to system\r\n");
  EXPECT_EQ(consumed_, 6u);
  EXPECT_EQ(files_.OpenHandles(), 0u);
}

// Memory that ran out before the run, where no one could report it: the
// run fails with 7 at once and touches no file. Made real in a child whose
// address space is lowered until an allocation fails.
TEST_F(FailureTest, MemoryThatRanOutBeforeTheRunIsItsFirstFailure) {
  if (kSanitized)
    GTEST_SKIP() << "the sanitizer runtime cannot run under a lowered address-space limit";
  constexpr int kCannotLimit = 10;
  files_.AddFile("PROG.BAS", kSource);
  int status = RunInChild([this] {
    if (!TakeMemoryReserve() || !LeaveAddressSpace(1 << 20)) return kCannotLimit;
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.reserve(1000);
    while (!MemoryRanOut() && blocks.size() < blocks.capacity())
      blocks.emplace_back(new char[16 * 1024]);
    blocks.clear();
    if (!MemoryRanOut() || !LiftAddressSpaceLimit()) return kCannotLimit;
    ThrowFailedAllocations(true);
    if (Run("prog\r") != 1) return 2;
    if (output_.text != Untrapped(7)) return 3;
    if (files_.Content("VORNALIX.RPT") != kOldReport || files_.OpenHandles() != 0) return 4;
    return 0;
  });
  if (status == kCannotLimit)
    GTEST_SKIP() << "this machine does not let the address-space limit be lowered";
  EXPECT_EQ(status, 0) << "2: exit status, 3: screen, 4: files";
}

TEST(LastResortText, NamesOnlyTheNumbersThatHaveAText) {
  struct Case {
    int number;
    const char* text;
  };
  for (Case c :
       {Case{5, "Error 05 occurred"}, Case{2, "Error 02 occurred"}, Case{61, "Error 61 occurred"},
        Case{80, "Error 80 occurred"}, Case{1, "Unprintable error"}, Case{8, "Unprintable error"},
        Case{60, "Unprintable error"}, Case{77, "Unprintable error"}, Case{81, "Unprintable error"},
        Case{255, "Unprintable error"}}) {
    EXPECT_EQ(LastResortText(c.number), c.text) << c.number;
  }
}

TEST(FailureAddress, IsTwoGroupsOfFourUpperCaseHexDigits) {
  RunState state;
  state.region = ErrorRegion::kConflictLineReturn;
  std::string address = FailureAddress(state, 250);
  ASSERT_EQ(address.size(), 9u);
  EXPECT_EQ(address[4], ':');
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 7, 8}) {
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(address[i])) ||
                (address[i] >= 'A' && address[i] <= 'F'))
        << address;
  }
}

}  // namespace
}  // namespace vornalix
