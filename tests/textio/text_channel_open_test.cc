// The refusals that an open meets: device names, files that another
// channel already holds under any spelling, objects that are no file, and
// output files that another run holds; and which file an output name finds.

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

class NotADeviceTest : public ChannelOpenTest,
                       public testing::WithParamInterface<NotADeviceCase> {};

// Names that only look like device names are file names, with the file
// name rules.
TEST_P(NotADeviceTest, IsTakenAsAFileName) {
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, GetParam().name); }), GetParam().number);
  EXPECT_EQ(files.Calls(FakeOperation::kOpenKeyboard), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, NotADeviceTest,
                         testing::Values(NotADeviceCase{"KYBD", 53}, NotADeviceCase{"KYBD.BAS", 53},
                                         NotADeviceCase{"KYB:", 64}, NotADeviceCase{"KYBDX:", 64},
                                         NotADeviceCase{"COM3:", 64},
                                         NotADeviceCase{"C:KYBD:", 64}));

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

// ---- Which file a name finds.

// An output name finds an entry only by its whole name; a typed source name
// still finds one through its DOS form.
TEST_F(ChannelOpenTest, OutputFilesAreFoundByTheirWholeNameOnly) {
  files.AddFile("VORNALIX.RPT1", "alias of the report");
  files.AddFile("STUB.BATCH", "alias of the batch file");
  for (const char* name : {"VORNALIX.RPT", "STUB.BAT"}) {
    OpenForWriting(table, 1, name);
    WriteToChannel(table, 1, "new", ErrorRegion::kScan);
    CloseChannel(table, 1);
    EXPECT_EQ(files.Content(name), "new");
  }
  EXPECT_EQ(files.Content("VORNALIX.RPT1"), "alias of the report");
  EXPECT_EQ(files.Content("STUB.BATCH"), "alias of the batch file");

  files.AddFile("SOURCE.BASIC", "CLS\r\n");
  OpenForReading(table, 1, "SOURCE.BAS");
  EXPECT_EQ(PeekInput(table, 1), "CLS\r\n");
}

// ---- Objects that are no file.

struct NoFileCase {
  const char* label;
  void (FakeFiles::*add)(const std::string&);
  int number;
};

void PrintTo(const NoFileCase& c, std::ostream* os) { *os << c.label; }

class NoFileTest : public ChannelOpenTest, public testing::WithParamInterface<NoFileCase> {};

TEST_P(NoFileTest, IsRefusedForReadingAndWriting) {
  (files.*GetParam().add)("THING.BAS");
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, "THING.BAS"); }), GetParam().number);
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 2, "THING.BAS"); }), GetParam().number);
  EXPECT_FALSE(ChannelIsOpen(table, 1));
  EXPECT_FALSE(ChannelIsOpen(table, 2));
  EXPECT_EQ(files.OpenHandles(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NoFileTest,
                         testing::Values(NoFileCase{"Device", &FakeFiles::AddDevice, 68},
                                         NoFileCase{"Directory", &FakeFiles::AddDirectory, 75}),
                         [](const auto& info) { return std::string(info.param.label); });

// A dangling link cannot be created through; nothing is made for it.
TEST_F(ChannelOpenTest, DanglingLinkAsAnOutputFileIs67) {
  files.AddDanglingLink("STUB.BAT");
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 1, "STUB.BAT"); }), 67);
  EXPECT_EQ(files.OpenHandles(), 0u);
  EXPECT_EQ(files.Calls(FakeOperation::kCreateForWriting), 1);
}

// ---- Output files held by another run.

// A second run over the same files: its own channel table.
class TwoRunsTest : public ChannelOpenTest {
 protected:
  TwoRunsTest() {
    other.files = &files;
    files.AddFile("VORNALIX.RPT", "old report");
  }
  ChannelTable other;
};

TEST_F(TwoRunsTest, SecondRunMeets70BeforeItWritesOrCuts) {
  OpenForWriting(table, 2, "VORNALIX.RPT");
  for (const char* spelling : {"VORNALIX.RPT", "vornalix.rpt", ".\\VORNALIX.RPT"}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(FailureNumber([&] { OpenForWriting(other, 2, spelling); }), 70);
    EXPECT_FALSE(ChannelIsOpen(other, 2));
  }
  // Nor may it read the file that the first run writes.
  EXPECT_EQ(FailureNumber([&] { OpenForReading(other, 1, "VORNALIX.RPT"); }), 70);
  EXPECT_EQ(files.Content("VORNALIX.RPT"), "old report");
  EXPECT_EQ(files.Calls(FakeOperation::kTruncate), 0);
  EXPECT_EQ(files.OpenHandles(), 1u);
}

TEST_F(TwoRunsTest, TheLockGoesWithTheClose) {
  OpenForWriting(table, 2, "VORNALIX.RPT");
  WriteToChannel(table, 2, "first", ErrorRegion::kScan);
  CloseChannel(table, 2);
  OpenForWriting(other, 2, "VORNALIX.RPT");
  WriteToChannel(other, 2, "second", ErrorRegion::kScan);
  CloseAllChannels(other);
  EXPECT_EQ(files.Content("VORNALIX.RPT"), "second");
}

// The lock itself refused, though the probe before it saw none: the file
// was locked in between.
TEST_F(TwoRunsTest, RefusedLockIs70AndGivesTheHandleBack) {
  files.FailNext(FakeOperation::kLockForWriting, EWOULDBLOCK);
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 2, "VORNALIX.RPT"); }), 70);
  EXPECT_EQ(files.OpenHandles(), 0u);
  EXPECT_EQ(files.Content("VORNALIX.RPT"), "old report");
}

// A file system that keeps no locks.
TEST_F(TwoRunsTest, LockThatCannotBeKeptLeavesTheFileUnlocked) {
  files.FailNext(FakeOperation::kLockForWriting, ENOLCK);
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 2, "VORNALIX.RPT"); }), 0);
  EXPECT_TRUE(ChannelIsOpen(table, 2));
}

// The other run created the report between this run's two calls: this run
// opens the file made, and the other run's lock refuses it.
TEST_F(TwoRunsTest, ReportCreatedInBetweenIsOpenedAndItsLockDecides) {
  OpenForWriting(other, 2, "VORNALIX.RPT");
  files.FailNext(FakeOperation::kOpenExistingForWriting, ENOENT);
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 2, "VORNALIX.RPT"); }), 70);
  EXPECT_EQ(files.Calls(FakeOperation::kCreateForWriting), 1);
  CloseAllChannels(other);

  files.FailNext(FakeOperation::kOpenExistingForWriting, ENOENT);
  OpenForWriting(table, 2, "VORNALIX.RPT");
  CloseAllChannels(table);
  EXPECT_EQ(files.Content("VORNALIX.RPT"), "");
}

}  // namespace
}  // namespace vornalix
