// The refusals that an open meets before the host is asked to open a file:
// device names, and files that another channel already holds under any
// spelling.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>

#include "support/failure_number.h"
#include "support/fake_files.h"
#include "textio/run_time_error.h"
#include "textio/text_channel.h"

namespace vornalix {
namespace {

class ChannelOpenTest : public testing::Test {
 protected:
  ChannelOpenTest() { table.files = &files; }

  // The host calls that would show a name taken as a file name.
  int FileCalls() const {
    return files.Calls(FakeOperation::kOpenForReading) +
           files.Calls(FakeOperation::kOpenExistingForWriting) +
           files.Calls(FakeOperation::kCreateForWriting) +
           files.Calls(FakeOperation::kListDirectory) +
           files.Calls(FakeOperation::kCurrentDirectory);
  }

  FakeFiles files;
  ChannelTable table;
};

// ---- Device names.

struct DeviceCase {
  const char* name;
  int readingNumber;  // 0: the open succeeds
  int writingNumber;
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class DeviceNameTest : public ChannelOpenTest, public testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceNameTest, IsOpenedOrRefusedWithoutTouchingAFile) {
  const DeviceCase& c = GetParam();
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, c.name); }), c.readingNumber);
  EXPECT_EQ(ChannelIsOpen(table, 1), c.readingNumber == 0);
  CloseChannel(table, 1);
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 2, c.name); }), c.writingNumber);
  EXPECT_FALSE(ChannelIsOpen(table, 2));
  EXPECT_EQ(FileCalls(), 0);
  EXPECT_EQ(files.OpenHandles(), 0u);
}

// What follows the colon, and the case of the word, do not matter.
INSTANTIATE_TEST_SUITE_P(
    Words, DeviceNameTest,
    testing::Values(DeviceCase{"KYBD:", 0, 54}, DeviceCase{"kybd:.BAS", 0, 54},
                    DeviceCase{"SCRN:", 54, 80}, DeviceCase{"Cons:.BAS", 54, 80},
                    DeviceCase{"COM1:.BAS", 80, 80}, DeviceCase{"com2:", 80, 80},
                    DeviceCase{"LPT1:X", 80, 80}, DeviceCase{"lPt2:\\DIR\\X.BAS", 80, 80},
                    DeviceCase{"LPT3:", 80, 80}, DeviceCase{"PIPE:.BAS", 68, 68},
                    DeviceCase{"pipe:", 68, 68}));

struct NotADeviceCase {
  const char* name;
  int number;
};

void PrintTo(const NotADeviceCase& c, std::ostream* os) { *os << c.name; }

class NotADeviceTest : public ChannelOpenTest, public testing::WithParamInterface<NotADeviceCase> {};

// Names that only look like device names are file names, with the file
// name rules.
TEST_P(NotADeviceTest, IsTakenAsAFileName) {
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, GetParam().name); }), GetParam().number);
  EXPECT_EQ(files.Calls(FakeOperation::kOpenKeyboard), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, NotADeviceTest,
                         testing::Values(NotADeviceCase{"KYBD", 53}, NotADeviceCase{"KYBD.BAS", 53},
                                         NotADeviceCase{"KYB:", 64}, NotADeviceCase{"KYBDX:", 64},
                                         NotADeviceCase{"COM3:", 64}, NotADeviceCase{"C:KYBD:", 64}));

TEST_F(ChannelOpenTest, DeviceNameOnAnOpenChannelIs55BeforeTheDeviceIsLookedAt) {
  files.AddFile("PROG.BAS", "CLS\r\n");
  OpenForReading(table, 1, "PROG.BAS");
  for (const char* device : {"KYBD:", "SCRN:", "COM1:", "PIPE:"}) {
    SCOPED_TRACE(device);
    EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, device); }), 55);
    EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 1, device); }), 55);
  }
  EXPECT_EQ(files.Calls(FakeOperation::kOpenKeyboard), 0);
  EXPECT_TRUE(ChannelIsOpen(table, 1));
}

TEST_F(ChannelOpenTest, KeyboardIsReadLikeAFileAndGivenBackAtTheClose) {
  files.SetKeyboardInput("INPUT A$\r\n\x1a");
  OpenForReading(table, 1, "KYBD:.BAS");
  EXPECT_EQ(PeekInput(table, 1), "INPUT A$\r\n\x1a");
  ConsumeInput(table, 1, 12);
  EXPECT_TRUE(PeekInput(table, 1).empty());
  EXPECT_EQ(files.OpenHandles(), 1u);
  CloseChannel(table, 1);
  EXPECT_EQ(files.OpenHandles(), 0u);
}

TEST_F(ChannelOpenTest, KeyboardThatCannotBeOpenedGivesTheNumberOfAnOpen) {
  files.FailNext(FakeOperation::kOpenKeyboard, EMFILE);
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, "KYBD:"); }), 67);
  EXPECT_FALSE(ChannelIsOpen(table, 1));
}

// The keyboard is no file, so it holds nothing that the report could meet.
TEST_F(ChannelOpenTest, KeyboardOnOneChannelLeavesFilesFreeOnTheOther) {
  OpenForReading(table, 1, "KYBD:");
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 2, "VORNALIX.RPT"); }), 0);
  CloseAllChannels(table);
  EXPECT_EQ(files.OpenHandles(), 0u);
}

// ---- One file under several spellings.

class HeldFileTest : public ChannelOpenTest, public testing::WithParamInterface<const char*> {};

TEST_P(HeldFileTest, ReportHeldForWritingCannotBeOpenedForReading) {
  OpenForWriting(table, 2, "VORNALIX.RPT");
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, GetParam()); }), 55);
  EXPECT_FALSE(ChannelIsOpen(table, 1));
  EXPECT_EQ(files.Calls(FakeOperation::kOpenForReading), 0);
}

// The order of the run: the source is opened first, and the report then
// finds it held.
TEST_P(HeldFileTest, SourceHeldForReadingCannotBeOpenedForWriting) {
  files.AddFile("VORNALIX.RPT", "INPUT X\r\n");
  OpenForReading(table, 1, GetParam());
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 2, "VORNALIX.RPT"); }), 55);
  EXPECT_FALSE(ChannelIsOpen(table, 2));
  EXPECT_EQ(files.Calls(FakeOperation::kOpenExistingForWriting), 0);
  CloseAllChannels(table);
  EXPECT_EQ(files.Content("VORNALIX.RPT"), "INPUT X\r\n");
}

INSTANTIATE_TEST_SUITE_P(Spellings, HeldFileTest,
                         testing::Values(".\\VORNALIX.RPT", "C:VORNALIX.RPT", "c:vornalix.rpt",
                                         "vornalix.rpt", "\\work\\VORNALIX.RPT",
                                         "..\\WORK\\VORNALIX.RPT", "C:\\WORK\\.\\VORNALIX.RPT"));

TEST_F(ChannelOpenTest, TwoChannelsMayReadOneFileUnderTwoSpellings) {
  files.AddFile("PROG.BAS", "CLS\r\n");
  OpenForReading(table, 1, "PROG.BAS");
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 2, ".\\prog.bas"); }), 0);
}

TEST_F(ChannelOpenTest, OtherFilesAreNotHeld) {
  files.AddFile("PROG.BAS", "CLS\r\n");
  files.AddFile("SUB/PROG.BAS", "CLS\r\n");
  OpenForReading(table, 1, "PROG.BAS");
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 2, "SUB\\PROG.BAS"); }), 0);
  CloseChannel(table, 2);
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 2, "NEW.TXT"); }), 0);
}

// A file held by another channel is refused before the host could report
// a lock.
TEST_F(ChannelOpenTest, HeldFileIs55EvenWhenItIsAlsoLocked) {
  OpenForWriting(table, 2, "OUT.TXT");
  files.LockFile("OUT.TXT");
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, "C:OUT.TXT"); }), 55);
}

TEST_F(ChannelOpenTest, ClosedChannelHoldsNothing) {
  OpenForWriting(table, 2, "OUT.TXT");
  CloseChannel(table, 2);
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, ".\\OUT.TXT"); }), 0);
}

}  // namespace
}  // namespace vornalix
