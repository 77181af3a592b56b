// The record the channels keep of the failure they raised last: the call,
// the names, the errno and a lock's holder, for the reason given after the
// run; a failure elsewhere leaves it alone.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/failure_number.h"
#include "support/fake_files.h"
#include "textio/text_channel.h"

namespace vornalix {
namespace {

class ChannelFailureTest : public ::testing::Test {
 protected:
  ChannelFailureTest() { table.files = &files; }
  // Fails with the number, and the record says so.
  void ExpectNoted(int number, FailedCall call, int channel, const std::string& name,
                   const std::string& path, int error) {
    const FailureCause& cause = table.failure;
    EXPECT_EQ(cause.number, number);
    EXPECT_EQ(cause.call, call);
    EXPECT_EQ(cause.channel, channel);
    EXPECT_EQ(cause.name, name);
    EXPECT_EQ(cause.path, path);
    EXPECT_EQ(cause.error, error);
  }
  FakeFiles files;
  ChannelTable table;
};

TEST_F(ChannelFailureTest, OpensKeepTheCallTheNamesAndTheErrno) {
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, "PROG.BAS"); }), 53);
  ExpectNoted(53, FailedCall::kOpenForReading, 1, "PROG.BAS", "PROG.BAS", ENOENT);

  files.FailNext(FakeOperation::kCreateForWriting, EACCES);
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 2, "VORNALIX.RPT"); }), 75);
  ExpectNoted(75, FailedCall::kCreate, 2, "VORNALIX.RPT", "VORNALIX.RPT", EACCES);

  files.AddFile("STUB.BAT", "old");
  files.FailNext(FakeOperation::kOpenExistingForWriting, EROFS);
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 1, "stub.bat"); }), 70);
  ExpectNoted(70, FailedCall::kOpenForWriting, 1, "stub.bat", "STUB.BAT", EROFS);

  files.FailNext(FakeOperation::kOpenKeyboard, EMFILE);
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, "KYBD:"); }), 67);
  ExpectNoted(67, FailedCall::kOpenForReading, 1, "KYBD:", "", EMFILE);
}

TEST_F(ChannelFailureTest, ANameOrADeviceThatCannotBeUsedKeepsWhy) {
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, "LONGNAME12.BAS"); }), 64);
  ExpectNoted(64, FailedCall::kResolveName, 1, "LONGNAME12.BAS", "", 0);
  EXPECT_EQ(table.failure.resolution.problem, NameProblem::kTwoPeriods);

  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, "LPT1:"); }), 80);
  ExpectNoted(80, FailedCall::kDevice, 1, "LPT1:", "", 0);
  EXPECT_EQ(table.failure.resolution.problem, NameProblem::kNone);
}

TEST_F(ChannelFailureTest, ALockKeepsItsHolderAndWhetherTheFileWasToBeWritten) {
  files.AddFile("PROG.BAS", "x");
  files.LockFile("PROG.BAS", 4321);
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, "PROG.BAS"); }), 70);
  ExpectNoted(70, FailedCall::kLocked, 1, "PROG.BAS", "PROG.BAS", 0);
  EXPECT_EQ(table.failure.lockHolder, 4321);
  EXPECT_FALSE(table.failure.forWriting);

  files.AddFile("STUB.BAT", "x");
  files.LockFile("STUB.BAT");
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 1, "STUB.BAT"); }), 70);
  EXPECT_EQ(table.failure.call, FailedCall::kLocked);
  EXPECT_EQ(table.failure.lockHolder, 0);
  EXPECT_TRUE(table.failure.forWriting);
  EXPECT_EQ(files.OpenHandles(), 0u);
}

TEST_F(ChannelFailureTest, TheOtherChannelHoldingTheFileIsKept) {
  files.AddFile("VORNALIX.RPT", "input x\r\n");
  OpenForReading(table, 1, "vornalix.rpt");
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 2, "VORNALIX.RPT"); }), 55);
  ExpectNoted(55, FailedCall::kHeldByChannel, 2, "VORNALIX.RPT", "VORNALIX.RPT", 0);
}

// A write the system cut short gives no errno; one it refused does. A
// full disk closes the channel, and the record keeps the names.
TEST_F(ChannelFailureTest, WritesKeepTheErrnoOrNone) {
  OpenForWriting(table, 2, "VORNALIX.RPT");
  files.SetCapacity(600);
  EXPECT_EQ(
      FailureNumber([&] { WriteToChannel(table, 2, std::string(1100, 'x'), ErrorRegion::kScan); }),
      61);
  ExpectNoted(61, FailedCall::kWrite, 2, "VORNALIX.RPT", "VORNALIX.RPT", 0);
  EXPECT_FALSE(ChannelIsOpen(table, 2));

  OpenForWriting(table, 1, "STUB.BAT");
  files.FailNext(FakeOperation::kWrite, EIO);
  EXPECT_EQ(
      FailureNumber([&] { WriteToChannel(table, 1, std::string(1100, 'x'), ErrorRegion::kScan); }),
      57);
  ExpectNoted(57, FailedCall::kWrite, 1, "STUB.BAT", "STUB.BAT", EIO);
}

TEST_F(ChannelFailureTest, ReadsClosesAndSeeksKeepTheErrno) {
  files.AddFile("PROG.BAS", "x\r\n");
  OpenForReading(table, 1, "prog.bas");
  files.FailNext(FakeOperation::kRead, EISDIR);
  EXPECT_EQ(FailureNumber([&] { PeekInput(table, 1); }), 75);
  ExpectNoted(75, FailedCall::kRead, 1, "prog.bas", "PROG.BAS", EISDIR);

  files.FailNext(FakeOperation::kSeek, EIO);
  EXPECT_EQ(FailureNumber([&] { ResumeInputAt(table, 1, 0, ""); }), 57);
  ExpectNoted(57, FailedCall::kSeek, 1, "prog.bas", "PROG.BAS", EIO);

  files.FailNext(FakeOperation::kClose, EIO);
  EXPECT_EQ(FailureNumber([&] { CloseChannel(table, 1); }), 57);
  ExpectNoted(57, FailedCall::kClose, 1, "prog.bas", "PROG.BAS", EIO);
}

// Two channels that fail as they close: the failure raised is the first
// one's, and so is the record.
TEST_F(ChannelFailureTest, CloseAllChannelsKeepsTheFirstFailure) {
  OpenForWriting(table, 1, "STUB.BAT");
  OpenForWriting(table, 2, "VORNALIX.RPT");
  WriteToChannel(table, 1, "a", ErrorRegion::kScan);
  WriteToChannel(table, 2, "b", ErrorRegion::kScan);
  files.SetCapacity(0);
  EXPECT_EQ(FailureNumber([&] { CloseAllChannels(table); }), 61);
  ExpectNoted(61, FailedCall::kWrite, 1, "STUB.BAT", "STUB.BAT", ENOSPC);
}

// The close after a failed write: its refusal does not take the place of
// the write's record.
TEST_F(ChannelFailureTest, AFailedCloseAfterAFailedWriteKeepsTheWrite) {
  OpenForWriting(table, 2, "VORNALIX.RPT");
  WriteToChannel(table, 2, "b", ErrorRegion::kScan);
  files.FailNext(FakeOperation::kWrite, EIO);
  files.FailNext(FakeOperation::kClose, EBADF);
  EXPECT_EQ(FailureNumber([&] { CloseChannel(table, 2); }), 57);
  ExpectNoted(57, FailedCall::kWrite, 2, "VORNALIX.RPT", "VORNALIX.RPT", EIO);
}

}  // namespace
}  // namespace vornalix
