/*
 * Checks the text and the file that the link step produces. Two tables of cases drive the string
 * functions BuildLinkList and DeriveObjectBaseName, while a fixture runs WriteLinkBatch on fake
 * files, a channel table and a recording console. The fixture opens the source on channel 1 and a
 * report on channel 2, so that tests can see the first end closed, after a failure too. The
 * failing cases also show that nothing is announced before the batch file is written and closed.
 */
#include "linkbatch/link_batch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/capture_destination.h"
#include "support/failure_number.h"
#include "support/fake_files.h"
#include "textio/run_time_error.h"

namespace vornalix {
namespace {

struct LinkListCase {
  std::vector<StubKind> cleared;
  const char* linkList;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LinkListCase.
void PrintTo(const LinkListCase& c, std::ostream* os) { *os << c.linkList; }

class BuildLinkListTest : public testing::TestWithParam<LinkListCase> {};

TEST_P(BuildLinkListTest, UsableStubsInStubOrder) {
  StubFlags flags;
  for (StubKind kind : GetParam().cleared) flags[kind] = false;
  EXPECT_EQ(BuildLinkList(flags), GetParam().linkList);
}

// The first case clears nothing and shows that the flags start out true. Each name brings its own
// plus sign, so the list can follow PROG.OBJ directly: with NOFLTIN and NOLPT cleared,
// +NOEDIT+NOCOM+SMALLERR remains, and with all five cleared, an empty string.
INSTANTIATE_TEST_SUITE_P(Flags, BuildLinkListTest,
                         testing::Values(LinkListCase{{}, "+NOFLTIN+NOEDIT+NOCOM+NOLPT+SMALLERR"},
                                         LinkListCase{{StubNamed("NOFLTIN"), StubNamed("NOLPT")},
                                                      "+NOEDIT+NOCOM+SMALLERR"},
                                         LinkListCase{{StubNamed("NOFLTIN"), StubNamed("NOEDIT"),
                                                       StubNamed("NOCOM"), StubNamed("NOLPT")},
                                                      "+SMALLERR"},
                                         LinkListCase{{StubNamed("NOEDIT"), StubNamed("NOCOM")},
                                                      "+NOFLTIN+NOLPT+SMALLERR"},
                                         LinkListCase{{StubNamed("NOFLTIN"), StubNamed("NOEDIT"),
                                                       StubNamed("NOCOM"), StubNamed("NOLPT"),
                                                       StubNamed("SMALLERR")},
                                                      ""}));

struct BaseNameCase {
  const char* completedName;
  const char* baseName;
};

void PrintTo(const BaseNameCase& c, std::ostream* os) { *os << c.completedName; }

class DeriveObjectBaseNameTest : public testing::TestWithParam<BaseNameCase> {};

// The separator has to be found before the period: \A.B\C:D/E.F.G is cut to E.F.G after the slash,
// then to E. Cutting at the period first would turn C:\MY.DIR\PROG into MY. Letters come out in
// upper case, and an empty result is allowed.
TEST_P(DeriveObjectBaseNameTest, AfterTheLastSeparatorCutAtTheFirstPeriod) {
  EXPECT_EQ(DeriveObjectBaseName(GetParam().completedName), GetParam().baseName);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DeriveObjectBaseNameTest,
    testing::Values(BaseNameCase{"PROG.BAS", "PROG"}, BaseNameCase{"PROG", "PROG"},
                    BaseNameCase{"C:\\BASIC\\PROG.BAS", "PROG"}, BaseNameCase{"A:PROG.BAS", "PROG"},
                    BaseNameCase{"PROG.X.BAS", "PROG"}, BaseNameCase{"C:\\MY.DIR\\PROG", "PROG"},
                    BaseNameCase{"..\\SRC\\PROG", "PROG"}, BaseNameCase{"C:/SRC/PROG.BAS", "PROG"},
                    BaseNameCase{"SRC/PROG.BAS", "PROG"}, BaseNameCase{"\\A.B\\C:D/E.F.G", "E"},
                    BaseNameCase{"my prog.bas", "MY PROG"}, BaseNameCase{".BAS", ""},
                    BaseNameCase{"C:\\SRC\\", ""}));

class WriteLinkBatchTest : public testing::Test {
 protected:
  WriteLinkBatchTest() {
    // The table needs its files before the first open, which goes through them.
    channels.files = &files;
    files.AddFile("/work/PROG.BAS", "10 PRINT\r\n");
    OpenForReading(channels, 1, "PROG.BAS");
    OpenForWriting(channels, 2, "VORNALIX.RPT");
  }

  // Declared before channels, so it is destroyed after the table that points to it.
  FakeFiles files;
  ChannelTable channels;
  CaptureDestination console;
};

TEST_F(WriteLinkBatchTest, ThreeLinesAndTheAnnouncement) {
  WriteLinkBatch(channels, console, "PROG.BAS", "+NOFLTIN+NOEDIT+NOCOM+NOLPT+SMALLERR",
                 ErrorRegion::kScan);
  EXPECT_EQ(files.Content("STUB.BAT"),
            "  @Echo OFF\r\n"
            "  Rem STUB.BAT for PROG.OBJ screened by VORNALIX.EXE\r\n"
            "  LINK /NOE PROG.OBJ+NOFLTIN+NOEDIT+NOCOM+NOLPT+SMALLERR;\r\n");
  EXPECT_EQ(console.items,
            (std::vector<std::string>{"STUB.BAT will link stubs with ", "PROG", ".OBJ."}));
  EXPECT_EQ(console.lineEnds, 1);
  EXPECT_FALSE(ChannelIsOpen(channels, 1));
  EXPECT_TRUE(ChannelIsOpen(channels, 2));
  // The one handle left is the report's; those of the source and the batch file are both gone.
  EXPECT_EQ(files.OpenHandles(), 1u);
}

TEST_F(WriteLinkBatchTest, EmptyBaseNameLeavesOnlyTheFixedParts) {
  // Only the name passed in shapes the text; channel 1 still has PROG.BAS open.
  WriteLinkBatch(channels, console, ".BAS", "+SMALLERR", ErrorRegion::kScan);
  EXPECT_EQ(files.Content("STUB.BAT"),
            "  @Echo OFF\r\n"
            "  Rem STUB.BAT for .OBJ screened by VORNALIX.EXE\r\n"
            "  LINK /NOE .OBJ+SMALLERR;\r\n");
  EXPECT_EQ(console.text, "STUB.BAT will link stubs with .OBJ.\r\n");
}

TEST_F(WriteLinkBatchTest, LongerOldBatchFileIsReplacedWhole) {
  // Longer than the new text, so a rewrite that did not cut the file would leave a tail of o's.
  // The lower-case spelling is found and kept, with no second STUB.BAT beside it.
  files.AddFile("/work/stub.bat", std::string(3000, 'o'));
  WriteLinkBatch(channels, console, "C:\\SRC\\PROG.BAS", "+SMALLERR", ErrorRegion::kScan);
  EXPECT_EQ(files.Content("stub.bat"),
            "  @Echo OFF\r\n"
            "  Rem STUB.BAT for PROG.OBJ screened by VORNALIX.EXE\r\n"
            "  LINK /NOE PROG.OBJ+SMALLERR;\r\n");
  EXPECT_FALSE(files.Exists("STUB.BAT"));
}

TEST_F(WriteLinkBatchTest, SourceNamedStubBatIsClosedThenReplaced) {
  CloseChannel(channels, 1);
  files.AddFile("/work/STUB.BAT", "10 PRINT\r\n");
  OpenForReading(channels, 1, "STUB.BAT");
  WriteLinkBatch(channels, console, "STUB.BAT", "+SMALLERR", ErrorRegion::kScan);
  EXPECT_EQ(files.Content("STUB.BAT"),
            "  @Echo OFF\r\n"
            "  Rem STUB.BAT for STUB.OBJ screened by VORNALIX.EXE\r\n"
            "  LINK /NOE STUB.OBJ+SMALLERR;\r\n");
}

TEST_F(WriteLinkBatchTest, ReadOnlyBatchFileFailsBeforeTheAnnouncement) {
  files.AddFile("/work/STUB.BAT", "old", false);
  EXPECT_EQ(FailureNumber([&] {
              WriteLinkBatch(channels, console, "PROG.BAS", "+SMALLERR", ErrorRegion::kScan);
            }),
            75);
  EXPECT_EQ(files.Content("STUB.BAT"), "old");
  EXPECT_EQ(console.text, "");
  EXPECT_FALSE(ChannelIsOpen(channels, 1));
}

TEST_F(WriteLinkBatchTest, FullDiskAtTheCloseFailsWith61AndClosesTheChannel) {
  // PROG.BAS takes 10 bytes and the report none, so 20 are left for the batch file: 13 for the
  // first line with its CR LF, then 7 for the start of the second.
  files.SetCapacity(files.Content("PROG.BAS").size() + 20);
  EXPECT_EQ(FailureNumber([&] {
              WriteLinkBatch(channels, console, "PROG.BAS", "+SMALLERR", ErrorRegion::kScan);
            }),
            61);
  EXPECT_FALSE(ChannelIsOpen(channels, 1));
  EXPECT_EQ(files.Content("STUB.BAT"), std::string("  @Echo OFF\r\n  Rem S"));
  EXPECT_EQ(console.text, "");
}

}  // namespace
}  // namespace vornalix
