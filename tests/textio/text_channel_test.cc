/*
 * Drives the channel functions against a FakeFiles object, which records the size of each disk
 * write, counts calls and can be told to refuse a chosen operation. A ChannelTable holds a pointer
 * to that object together with the buffer, batch and block sizes, so both have to be set up before
 * a channel is opened. Output passes from an item into the channel's buffer, then perhaps into a
 * batch, and then to the disk; part of it may move only at the close, so many tests look at the
 * disk both before and after CloseChannel. Input is looked at with PeekInput and given up with
 * ConsumeInput. Failures are compared by the number that FailureNumber hands back, with 0 for a
 * call that raises nothing.
 */
#include "textio/text_channel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/failure_number.h"
#include "support/fake_files.h"
#include "textio/items.h"
#include "textio/run_time_error.h"

namespace vornalix {
namespace {

// The channel's own rules, with each disk write a call of its own; the
// batches that gather them are tested apart.
class TextChannelTest : public testing::Test {
 protected:
  // A batch the size of one buffer is full as soon as a buffer is handed on, so each full buffer
  // becomes a write of its own and the sizes in the tests can be worked out from 512 alone.
  TextChannelTest() {
    table.files = &files;
    table.writeBatchSize = kChannelBufferSize;
  }

  // Fills an item with one repeated byte, for tests where the length decides what happens. Passing
  // a different byte shows in the file content which item survived.
  void Write(int channel, std::size_t count, char byte = 'x') {
    WriteToChannel(table, channel, std::string(count, byte), ErrorRegion::kScan);
  }

  // Declared before the table because the table keeps a plain pointer to it; members are destroyed
  // in reverse order, so the pointer stays good for the table's whole life.
  FakeFiles files;
  ChannelTable table;
};

// ---- The 512-byte buffer: which writes reach the disk, one call each or
// gathered into batches.

struct BufferCase {
  // Also serves as the test's name in the instantiation, so it must be unique and made of letters
  // and digits only.
  const char* title;
  std::vector<std::size_t> itemSizes;
  // Sizes of the disk writes made while the items are handed over, in order. Bytes still held in
  // memory do not show here.
  std::vector<std::size_t> writesBeforeClose;
  // The whole list again after the close, not just what the close added: {512} before and {512, 1}
  // after means that the close wrote one byte.
  std::vector<std::size_t> writesAfterClose;
  std::size_t batchSize = kChannelBufferSize;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const BufferCase& c, std::ostream* os) { *os << c.title; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ChannelBufferTest : public TextChannelTest, public testing::WithParamInterface<BufferCase> {};

// In batches of 2 KiB, four full buffers go out in one call as the fourth
// is handed on; a long item joins the batch when it has room, and one
// longer than a batch goes out by itself behind the batch.
TEST_P(ChannelBufferTest, WritesReachTheDiskInBufferOrDirectly) {
  const BufferCase& c = GetParam();
  // Replaces the one-buffer batch set by the fixture, and has to happen before the channel is
  // opened and written.
  table.writeBatchSize = c.batchSize;
  table.freeSpaceMargin = 0;
  OpenForWriting(table, 2, "OUT.TXT");
  std::string expected;
  // Each item gets its own letter, so the content check at the end catches items that were swapped
  // or lost even when the write sizes are right.
  char byte = 'a';
  for (std::size_t size : c.itemSizes) {
    Write(2, size, byte);
    expected.append(size, byte);
    ++byte;
  }
  EXPECT_EQ(files.WriteSizes(), c.writesBeforeClose);
  CloseChannel(table, 2);
  EXPECT_EQ(files.WriteSizes(), c.writesAfterClose);
  EXPECT_EQ(files.Content("OUT.TXT"), expected);
}

// A full buffer waits for the next byte: 512 bytes write nothing before the close, 513 write 512.
// An item first fills the buffer, and a rest of 512 or more skips it: after 100 bytes, an item of
// 1000 gives 412 to the buffer and its other 588 go directly, while 1023 leaves 511 buffered. In
// 2048-byte batches, 100 and 1700 make 512 + 1288 = 1800, which goes out before the close with
// only 248 bytes of room left, less than a buffer. With 512, 512 and 1612, the batch stands at
// 1536 when the rest of 1100 no longer fits.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ChannelBufferTest,
    testing::Values(
        BufferCase{"ShortItem", {100}, {}, {100}}, BufferCase{"ExactlyFull", {512}, {}, {512}},
        BufferCase{"OneByteOver", {513}, {512}, {512, 1}},
        BufferCase{"TwoHalves", {300, 300}, {512}, {512, 88}},
        BufferCase{"LongItemGoesDirect", {2000}, {512, 1488}, {512, 1488}},
        BufferCase{"RestAfterFillGoesDirect", {100, 1000}, {512, 588}, {512, 588}},
        BufferCase{"RestJustBelowDirect", {1023}, {512}, {512, 511}},
        BufferCase{"FullThenLongItem", {512, 512}, {512, 512}, {512, 512}},
        BufferCase{"NothingWritten", {}, {}, {}},
        BufferCase{"BatchOfOneByteOverABuffer", {300, 213}, {}, {513}, 2048},
        BufferCase{"BatchOfThreeBuffers", {500, 500, 500, 36}, {}, {1536}, 2048},
        BufferCase{"BatchOfFourBuffers", {500, 500, 500, 500, 48}, {}, {2048}, 2048},
        BufferCase{"BatchOfFourBuffersAndAByte", {500, 500, 500, 500, 49}, {2048}, {2048, 1}, 2048},
        BufferCase{"LongItemJoinsTheBatch", {100, 1000}, {}, {1100}, 2048},
        BufferCase{"LongItemFillsTheBatch", {100, 1700}, {1800}, {1800}, 2048},
        BufferCase{"LongItemWithoutRoomInTheBatch", {512, 512, 1612}, {1536}, {1536, 1100}, 2048},
        BufferCase{"ItemLongerThanABatchGoesAlone", {3000}, {512, 2488}, {512, 2488}, 2048},
        BufferCase{"NineBuffersInBatches",
                   std::vector<std::size_t>(18, 256),
                   {2048, 2048},
                   {2048, 2048, 512},
                   2048}),
    [](const testing::TestParamInfo<BufferCase>& info) { return info.param.title; });

// A line handed over in one go reaches the disk in the same writes as its
// items one by one, wherever the buffer stands and however long they are.
TEST(ChannelItemLine, SameWritesAsItemByItem) {
  for (std::size_t before : {0, 1, 300, 498, 499, 500, 511, 512, 700}) {
    for (std::size_t statement : {0, 1, 11, 490, 500, 512, 1500}) {
      std::string count = "%12345";
      std::string text(statement, 's');
      // Runs the same output on a fresh disk and table each time, so nothing carries over between
      // the two ways. The table keeps its own default batch size here, not the fixture's.
      auto writeLines = [&](bool inOneGo) {
        FakeFiles files;
        ChannelTable table;
        table.files = &files;
        OpenForWriting(table, 2, "OUT.TXT");
        WriteToChannel(table, 2, std::string(before, 'b'), ErrorRegion::kScan);
        ChannelDestination report(table, 2, ErrorRegion::kScan);
        for (int line = 0; line < 3; ++line) {
          if (inOneGo) {
            report.PutItemLine({count, "  NOCOM    ", "", "  ", text});
          } else {
            // The qualified name bypasses the virtual call and runs the base class version, which
            // is the yardstick the channel's own version must match.
            report.OutputDestination::PutItemLine({count, "  NOCOM    ", "", "  ", text});
          }
        }
        // Taken before the close, so a difference in what is still held back shows up as well; the
        // content is read after the close, when everything is on the disk.
        std::vector<std::size_t> writes = files.WriteSizes();
        CloseChannel(table, 2);
        return std::pair{writes, files.Content("OUT.TXT")};
      };
      EXPECT_EQ(writeLines(true), writeLines(false)) << before << " bytes before, " << statement;
    }
  }
}

TEST_F(TextChannelTest, EveryByteValueIsStoredUnchanged) {
  std::string all;
  // The counter is an int because a char could not reach 256 and the loop would not end. The
  // string includes the zero byte, carriage return and line feed, so cutting at a zero or
  // translating line ends would show.
  for (int value = 0; value < 256; ++value) all += static_cast<char>(value);
  OpenForWriting(table, 1, "BYTES.BIN");
  WriteToChannel(table, 1, all, ErrorRegion::kScan);
  CloseChannel(table, 1);
  EXPECT_EQ(files.Content("BYTES.BIN"), all);
}

TEST_F(TextChannelTest, StatementBytesEndWithCarriageReturnLineFeedAndNothingMore) {
  OpenForWriting(table, 2, "OUT.TXT");
  ChannelDestination out(table, 2, ErrorRegion::kScan);
  WriteTextItem(out, "A");
  WriteTextItem(out, "B");
  WriteTextItem(out, "C");
  WriteLineEnd(out);
  CloseChannel(table, 2);
  EXPECT_EQ(files.Content("OUT.TXT"), "ABC\r\n");
}

// ---- Replacing old content.

TEST_F(TextChannelTest, LongerOldFileIsReplacedWhole) {
  // The new text is 5 bytes long; writing over the old file without cutting it would leave 9995
  // old bytes behind.
  files.AddFile("/work/OUT.TXT", std::string(10000, 'o'));
  OpenForWriting(table, 2, "OUT.TXT");
  WriteToChannel(table, 2, "NEW\r\n", ErrorRegion::kScan);
  CloseChannel(table, 2);
  EXPECT_EQ(files.Content("OUT.TXT"), "NEW\r\n");
}

TEST_F(TextChannelTest, OldContentStaysUntilTheFirstDiskWrite) {
  files.AddFile("/work/OUT.TXT", std::string(10000, 'o'));
  OpenForWriting(table, 2, "OUT.TXT");
  // 500 bytes fit in the buffer, so neither the truncation nor a write has happened yet.
  Write(2, 500);
  EXPECT_EQ(files.Content("OUT.TXT").size(), 10000u);
  // 12 of these bytes fill the buffer and the other 88 push it out. The old content is cut off at
  // that moment, once, and the 88 bytes follow at the close.
  Write(2, 100);
  EXPECT_EQ(files.Content("OUT.TXT"), std::string(512, 'x'));
  EXPECT_EQ(files.Calls(FakeOperation::kTruncate), 1);
  CloseChannel(table, 2);
  EXPECT_EQ(files.Content("OUT.TXT"), std::string(600, 'x'));
}

TEST_F(TextChannelTest, OpenAndCloseWithNothingWrittenLeavesAnEmptyFile) {
  files.AddFile("/work/OUT.TXT", "old content\r\n");
  OpenForWriting(table, 2, "OUT.TXT");
  // No write ever comes to trigger the truncation, so the close itself has to empty the old file.
  CloseChannel(table, 2);
  EXPECT_EQ(files.Content("OUT.TXT"), "");
}

TEST_F(TextChannelTest, MissingFileIsCreatedUnderTheGivenName) {
  OpenForWriting(table, 2, "VORNALIX.RPT");
  CloseChannel(table, 2);
  EXPECT_TRUE(files.Exists("/work/VORNALIX.RPT"));
  EXPECT_EQ(files.Calls(FakeOperation::kCreateForWriting), 1);
}

// ---- Write failures.

TEST_F(TextChannelTest, DiskFullDuringAWriteClosesTheChannelAtOnce) {
  // The first item puts 512 bytes on the disk and keeps 88. The second fills the buffer with 424
  // more, and of those 512 bytes only 188 still fit, which makes the 700 found in the file.
  files.SetCapacity(700);
  OpenForWriting(table, 2, "OUT.TXT");
  Write(2, 600);
  EXPECT_EQ(FailureNumber([&] { Write(2, 600); }), 61);
  EXPECT_FALSE(ChannelIsOpen(table, 2));
  EXPECT_EQ(files.OpenHandles(), 0u);
  EXPECT_EQ(files.Content("OUT.TXT").size(), 700u);
  // The channel was already closed by the failure, so closing everything finds nothing left to
  // write and raises nothing.
  EXPECT_EQ(FailureNumber([&] { CloseAllChannels(table); }), 0);
}

TEST_F(TextChannelTest, DiskFullAtTheCloseClosesTheChannel) {
  files.SetCapacity(100);
  OpenForWriting(table, 2, "OUT.TXT");
  // All 200 bytes stay in the buffer, so the full disk is first noticed at the close. The channel
  // is given up all the same, and a second close is harmless.
  Write(2, 200);
  EXPECT_EQ(FailureNumber([&] { CloseChannel(table, 2); }), 61);
  EXPECT_FALSE(ChannelIsOpen(table, 2));
  EXPECT_EQ(files.OpenHandles(), 0u);
  EXPECT_EQ(FailureNumber([&] { CloseChannel(table, 2); }), 0);
}

TEST_F(TextChannelTest, DiskWithNoRoomAtAllIsAlsoAFullDisk) {
  files.SetCapacity(0);
  OpenForWriting(table, 2, "OUT.TXT");
  Write(2, 10);
  EXPECT_EQ(FailureNumber([&] { CloseChannel(table, 2); }), 61);
  EXPECT_EQ(files.OpenHandles(), 0u);
}

TEST_F(TextChannelTest, RefusedWriteLosesItsBytesAndLeavesTheChannelOpen) {
  OpenForWriting(table, 2, "OUT.TXT");
  // Exactly fills the buffer without a disk write; the single byte that follows forces the write
  // that is refused.
  Write(2, 512, 'a');
  files.FailNext(FakeOperation::kWrite, EIO);
  EXPECT_EQ(FailureNumber([&] { Write(2, 1, 'b'); }), 57);
  // Unlike a full disk, number 61, a refused write keeps the channel open. The 512 bytes and the
  // 'b' are dropped and not tried again, so the file holds just the later "c".
  EXPECT_TRUE(ChannelIsOpen(table, 2));
  WriteToChannel(table, 2, "c", ErrorRegion::kScan);
  CloseChannel(table, 2);
  EXPECT_EQ(files.Content("OUT.TXT"), "c");
}

TEST_F(TextChannelTest, FailedCloseStillClosesTheChannel) {
  OpenForWriting(table, 2, "OUT.TXT");
  WriteToChannel(table, 2, "text", ErrorRegion::kScan);
  // The buffered text is written before the handle is closed, so it is in the file even though the
  // close reports a failure.
  files.FailNext(FakeOperation::kClose, EIO);
  EXPECT_EQ(FailureNumber([&] { CloseChannel(table, 2); }), 57);
  EXPECT_FALSE(ChannelIsOpen(table, 2));
  EXPECT_EQ(files.Content("OUT.TXT"), "text");
  EXPECT_EQ(FailureNumber([&] { CloseAllChannels(table); }), 0);
}

TEST_F(TextChannelTest, CloseAllClosesEveryChannelAndRaisesTheFirstFailure) {
  files.AddFile("/work/PROG.BAS", "10 PRINT\r\n");
  OpenForReading(table, 1, "PROG.BAS");
  OpenForWriting(table, 2, "OUT.TXT");
  WriteToChannel(table, 2, "report", ErrorRegion::kScan);
  // Only the next close is refused. The other channel must still be closed and the report still
  // written before the failure is raised, so an error must not end the loop early.
  files.FailNext(FakeOperation::kClose, EIO);
  EXPECT_EQ(FailureNumber([&] { CloseAllChannels(table); }), 57);
  EXPECT_FALSE(ChannelIsOpen(table, 1));
  EXPECT_FALSE(ChannelIsOpen(table, 2));
  EXPECT_EQ(files.OpenHandles(), 0u);
  EXPECT_EQ(files.Content("OUT.TXT"), "report");
}

// ---- Channel numbers, modes and names.

TEST_F(TextChannelTest, UseOfClosedOrWrongModeChannels) {
  files.AddFile("/work/PROG.BAS", "10 PRINT\r\n");
  // 52 answers for a channel that is not open, 54 for one open in the other mode. Closing is more
  // lenient: a channel already closed raises nothing.
  EXPECT_EQ(FailureNumber([&] { WriteToChannel(table, 1, "x", ErrorRegion::kScan); }), 52);
  EXPECT_EQ(FailureNumber([&] { PeekInput(table, 1); }), 52);
  EXPECT_EQ(FailureNumber([&] { WriteToChannel(table, 3, "x", ErrorRegion::kScan); }), 52);
  OpenForReading(table, 1, "PROG.BAS");
  OpenForWriting(table, 2, "OUT.TXT");
  EXPECT_EQ(FailureNumber([&] { WriteToChannel(table, 1, "x", ErrorRegion::kScan); }), 54);
  EXPECT_EQ(FailureNumber([&] { PeekInput(table, 2); }), 54);
  EXPECT_EQ(FailureNumber([&] { CloseChannel(table, 1); }), 0);
  EXPECT_EQ(FailureNumber([&] { CloseChannel(table, 1); }), 0);
}

TEST_F(TextChannelTest, OpenRefusals) {
  files.AddFile("/work/PROG.BAS", "10 PRINT\r\n");
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, ""); }), 52);
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 1, ""); }), 52);
  // The file exists, so it is the channel number 3 that is refused.
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 3, "PROG.BAS"); }), 52);

  OpenForReading(table, 1, "PROG.BAS");
  // 55 covers two situations: the channel itself is already in use, whatever file is named, or,
  // further down, the file is held by another channel and at least one of the two writes.
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, "PROG.BAS"); }), 55);
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 1, "OTHER.TXT"); }), 55);
  // Another channel reading the same name is no obstacle to reading...
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 2, "PROG.BAS"); }), 0);
  CloseChannel(table, 2);
  // ...but it is to writing.
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 2, "PROG.BAS"); }), 55);
  CloseChannel(table, 1);

  OpenForWriting(table, 2, "OUT.TXT");
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, "OUT.TXT"); }), 55);
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 1, "OUT.TXT"); }), 55);
  // Another spelling of the same file is held as well.
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, "out.txt"); }), 55);
}

TEST_F(TextChannelTest, ResolutionFailureComesBeforeTheOpenChannelTest) {
  files.AddFile("/work/PROG.BAS", "10 PRINT\r\n");
  OpenForReading(table, 1, "PROG.BAS");
  // Channel 1 is in use and would give 55, so 76 and 68 prove that the name is resolved before the
  // channel is looked at. Swapping those checks would change the number raised.
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, "NOWHERE\\PROG.BAS"); }), 76);
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, "B:PROG.BAS"); }), 68);
}

TEST_F(TextChannelTest, LockedFileIsRefusedAndItsHandleGivenBack) {
  files.AddFile("/work/PROG.BAS", "10 PRINT\r\n");
  files.LockFile("/work/PROG.BAS");
  EXPECT_EQ(FailureNumber([&] { OpenForReading(table, 1, "PROG.BAS"); }), 70);
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 2, "PROG.BAS"); }), 70);
  EXPECT_FALSE(ChannelIsOpen(table, 1));
  EXPECT_FALSE(ChannelIsOpen(table, 2));
  // The lock is met after a handle has been obtained, so a refusal that forgot to close it would
  // leave a count above zero.
  EXPECT_EQ(files.OpenHandles(), 0u);
}

struct HostRefusalCase {
  const char* title;
  bool forWriting;
  // Chooses the path taken by an open for writing: an existing file is opened as it is, a missing
  // one is created. It must agree with the operation to be refused, or the injected error is not
  // met.
  bool fileExists;
  FakeOperation operation;
  // The errno value reported by the refused operation; the BASIC-side result expected for it is in
  // number.
  int error;
  int number;
};

void PrintTo(const HostRefusalCase& c, std::ostream* os) { *os << c.title; }

class HostRefusalTest : public TextChannelTest,
                        public testing::WithParamInterface<HostRefusalCase> {};

TEST_P(HostRefusalTest, OpenRaisesTheNumberOfItsOperation) {
  const HostRefusalCase& c = GetParam();
  if (c.fileExists) files.AddFile("/work/FILE.TXT", "content");
  // The error is injected, so ReadMissing gets ENOENT although its file exists.
  files.FailNext(c.operation, c.error);
  EXPECT_EQ(FailureNumber([&] {
              if (c.forWriting) {
                OpenForWriting(table, 2, "FILE.TXT");
              } else {
                OpenForReading(table, 1, "FILE.TXT");
              }
            }),
            c.number);
  EXPECT_FALSE(ChannelIsOpen(table, c.forWriting ? 2 : 1));
  // A refused open must leave no trace: old content is untouched, and a file that could not be
  // created does not appear.
  if (c.fileExists) {
    EXPECT_EQ(files.Content("FILE.TXT"), "content");
  } else {
    EXPECT_FALSE(files.Exists("FILE.TXT"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, HostRefusalTest,
    testing::Values(
        HostRefusalCase{"ReadMissing", false, true, FakeOperation::kOpenForReading, ENOENT, 53},
        HostRefusalCase{"ReadDenied", false, true, FakeOperation::kOpenForReading, EACCES, 75},
        HostRefusalCase{"WriteNoHandle", true, true, FakeOperation::kOpenExistingForWriting, EMFILE,
                        67},
        HostRefusalCase{"WriteDenied", true, true, FakeOperation::kOpenExistingForWriting, EACCES,
                        75},
        HostRefusalCase{"CreateNotFound", true, false, FakeOperation::kCreateForWriting, ENOENT,
                        53},
        HostRefusalCase{"CreateOther", true, false, FakeOperation::kCreateForWriting, ENOSPC, 67}),
    [](const testing::TestParamInfo<HostRefusalCase>& info) { return info.param.title; });

TEST_F(TextChannelTest, ReadOnlyFileCannotBeOpenedForWriting) {
  // The last argument makes the file read-only; the result is 75, the same number as for EACCES.
  files.AddFile("/work/STUB.BAT", "old", false);
  EXPECT_EQ(FailureNumber([&] { OpenForWriting(table, 1, "STUB.BAT"); }), 75);
  EXPECT_EQ(files.Content("STUB.BAT"), "old");
}

// ---- Reading.

TEST_F(TextChannelTest, InputComesInLargeBlocksAndEndsEmpty) {
  std::string content(100000, 'r');
  // Marks the first byte of the second block, to show that no byte is skipped or repeated at the
  // border.
  content[65536] = 's';
  files.AddFile("/work/BIG.BAS", content);
  OpenForReading(table, 1, "BIG.BAS");
  EXPECT_EQ(PeekInput(table, 1).size(), 65536u);
  ConsumeInput(table, 1, 65530);
  // Peeking reads no more while any byte is left, so a caller may get as few as 6 bytes and must
  // not take a short view for the end of the file.
  EXPECT_EQ(PeekInput(table, 1).size(), 6u);
  ConsumeInput(table, 1, 6);
  std::string_view second = PeekInput(table, 1);
  ASSERT_EQ(second.size(), 100000u - 65536u);
  EXPECT_EQ(second.front(), 's');
  ConsumeInput(table, 1, second.size());
  EXPECT_TRUE(PeekInput(table, 1).empty());
  EXPECT_TRUE(PeekInput(table, 1).empty());
  // Two reads bring data and the third finds the end. The second peek at the end does not ask the
  // disk again.
  EXPECT_EQ(files.Calls(FakeOperation::kRead), 3);
}

TEST_F(TextChannelTest, ReadingBlocksHaveTheTablesSize) {
  table.readBlockSize = 100;
  files.AddFile("/work/BIG.BAS", std::string(250, 'r'));
  OpenForReading(table, 1, "BIG.BAS");
  EXPECT_EQ(PeekInput(table, 1).size(), 100u);
  ConsumeInput(table, 1, 100);
  EXPECT_EQ(PeekInput(table, 1).size(), 100u);
}

// Only a reading channel that has read nothing gives its handle away, for
// reading by position; a channel can then go on from any offset, with the
// bytes from there held already.
TEST_F(TextChannelTest, ReadingGoesOnFromAnOffset) {
  files.AddFile("/work/PROG.BAS", "0123456789abcdef");
  OpenForReading(table, 1, "PROG.BAS");
  EXPECT_GE(UnreadInputHandle(table, 1), 0);
  EXPECT_EQ(UnreadInputHandle(table, 2), -1);
  // The four bytes handed in cover offsets 4 to 7, so the next disk read has to start at 8, the
  // offset plus the length of the held bytes. From here on the handle is no longer given away.
  ResumeInputAt(table, 1, 4, "4567");
  EXPECT_EQ(UnreadInputHandle(table, 1), -1);
  EXPECT_EQ(PeekInput(table, 1), "4567");
  ConsumeInput(table, 1, 4);
  EXPECT_EQ(PeekInput(table, 1), "89abcdef");
  ConsumeInput(table, 1, 8);
  EXPECT_TRUE(PeekInput(table, 1).empty());
  // The channel has already met the end of the file; resuming must clear that state, or the last
  // two bytes would not be seen.
  ResumeInputAt(table, 1, 14, "");
  EXPECT_EQ(PeekInput(table, 1), "ef");
  files.FailNext(FakeOperation::kSeek, EIO);
  EXPECT_EQ(FailureNumber([&] { ResumeInputAt(table, 1, 0, ""); }), 57);
}

// The test double's read failures at a place of the file: a read that
// reaches it fails whole, or returns the bytes before it first.
TEST_F(TextChannelTest, ReadFailingAtAPlaceOfTheFile) {
  files.AddFile("/work/PROG.BAS", std::string(300, 'x'));
  table.readBlockSize = 100;
  files.FailReadsAt("/work/PROG.BAS", 150, EIO);
  OpenForReading(table, 1, "PROG.BAS");
  EXPECT_EQ(PeekInput(table, 1).size(), 100u);
  ConsumeInput(table, 1, 100);
  // The second block would span 100 to 199 and meets the bad place at 150, so it fails without
  // yielding bytes. The position stays at 100, and the next peek gets the 50 bytes up to 150.
  EXPECT_EQ(FailureNumber([&] { PeekInput(table, 1); }), 57);
  files.FailReadsAt("/work/PROG.BAS", 150, EIO, true);
  EXPECT_EQ(PeekInput(table, 1).size(), 50u);
  ConsumeInput(table, 1, 50);
  EXPECT_EQ(FailureNumber([&] { PeekInput(table, 1); }), 57);
  // With error 0 the read at 150 returns no bytes and no failure, which the channel takes for the
  // end of the file although 300 bytes exist.
  files.FailReadsAt("/work/PROG.BAS", 150, 0, true);
  EXPECT_TRUE(PeekInput(table, 1).empty());
  char buffer[100];
  int handle = files.OpenForReading("/work/PROG.BAS");
  // Reads of 100 bytes at offsets 100, 0 and 151: the first is cut short at 150, the second ends
  // before it, and the third starts behind it and is not affected.
  EXPECT_EQ(files.ReadAt(handle, buffer, 100, 100), 50);
  EXPECT_EQ(files.ReadAt(handle, buffer, 100, 0), 100);
  EXPECT_EQ(files.ReadAt(handle, buffer, 100, 151), 100);
  files.Close(handle);
}

TEST_F(TextChannelTest, RefusedReadRaisesItsNumber) {
  files.AddFile("/work/PROG.BAS", "10 PRINT\r\n");
  OpenForReading(table, 1, "PROG.BAS");
  files.FailNext(FakeOperation::kRead, EIO);
  EXPECT_EQ(FailureNumber([&] { PeekInput(table, 1); }), 57);
  // The failed read left the channel open, so the same peek goes to the disk again and raises the
  // number of the new error.
  files.FailNext(FakeOperation::kRead, EACCES);
  EXPECT_EQ(FailureNumber([&] { PeekInput(table, 1); }), 75);
}

}  // namespace
}  // namespace vornalix
