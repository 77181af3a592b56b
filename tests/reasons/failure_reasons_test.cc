/*
 * Checks the single line that explains why a run ended, character by character. In the channel
 * cases a fake file system is prepared, a channel operation is made to fail on it, and the number
 * it raises, the region of the run and the channel table's record go to AppendFailureLine, which
 * may look at the same fakes again. The later tests skip the channels and hand over a bare number
 * with facts about the run, the typed answer or the host. Setup has to come before the operation,
 * and the look after it, because the wording depends on what the fakes hold at that moment.
 */
#include "reasons/failure_reasons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>

#include "support/failure_number.h"
#include "support/fake_files.h"
#include "support/fake_host_facts.h"
#include "textio/text_channel.h"

namespace vornalix {
namespace {

using SetUp = std::function<void(FakeFiles&, FakeHostFacts&)>;
using Operation = std::function<void(ChannelTable&)>;

// For cases where the untouched fakes are enough: a name that breaks a DOS rule, or a file or
// directory that was never added, fails without further preparation.
void Nothing(FakeFiles&, FakeHostFacts&) {}

// The source goes on channel 1 and the report on channel 2. One case holds both open in the same
// table, so the numbers have to differ.
void OpenSource(ChannelTable& table, const std::string& name) { OpenForReading(table, 1, name); }

// Defers the open until the test body has a table. The name is captured by value because the
// closure is stored in the case and runs long after this call has returned; a reference would
// dangle.
Operation OpensSource(std::string name) {
  return [name](ChannelTable& table) { OpenSource(table, name); };
}

// Has the signature of Operation itself, so the cases pass it directly, without a factory such as
// OpensSource.
void OpensReport(ChannelTable& table) { OpenForWriting(table, 2, "VORNALIX.RPT"); }

// The report opened and written with so many bytes, then closed.
Operation WritesReport(std::size_t bytes) {
  // The three steps run in order and a failure in one of them ends the sequence. RefusedClose
  // depends on this: its 10 bytes have to pass the open and the write so that the failure set up
  // for the close is the one reported.
  return [bytes](ChannelTable& table) {
    OpensReport(table);
    WriteToChannel(table, 2, std::string(bytes, 'x'));
    CloseChannel(table, 2);
  };
}

// One row of the table. The region is stated by the row and not derived from the operation, so a
// new row must name the one that fits. The line is only the middle of the expected text: the test
// puts "vornalix: error " before it and a line feed after it, so it starts with the error number,
// as in "53: PROG.BAS: ...".
struct ChannelCase {
  const char* label;
  SetUp setUp;
  Operation operation;
  ErrorRegion region;
  std::string line;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ChannelCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.label; }

// Holds no state: the fakes and the table are locals of the test body, so no failure set up for
// one case can leak into the next.
class ChannelFailureReason : public ::testing::TestWithParam<ChannelCase> {};

// The channel operation fails on the fake files; the line is built from
// its number, the region, the channels' record and a look at the same
// files and facts afterwards.
TEST_P(ChannelFailureReason, SaysWhatLinuxReportedAndWhatToDo) {
  // The fakes are declared before the table, which keeps a plain pointer to the files, so they are
  // destroyed after it.
  FakeFiles files;
  FakeHostFacts facts;
  // Failures set with FailNext wait in the fake files until an operation of that kind comes along,
  // so this has to run before the operation below.
  GetParam().setUp(files, facts);
  ChannelTable table;
  table.files = &files;
  // FailureNumber runs the operation and hands back the number it failed with, 0 standing for no
  // failure. The check that follows is an ASSERT because without a failure there is no record to
  // build a line from.
  int number = FailureNumber([&] { GetParam().operation(table); });
  ASSERT_NE(number, 0) << "the operation did not fail";

  // The channels' record is read only now, since the operation has to fail before table.failure
  // describes anything.
  FailureRecord failure{number, GetParam().region, table.failure};
  // The source is PROG.BAS in all rows, even where another name is opened. The expected lines
  // still show the name that was opened, such as ZANNICK__CHESS.BAS, so the name must come from
  // the channels' record and not from here.
  RunFacts run{"PROG.BAS"};
  ReasonLook look{files, &facts};
  std::string line;
  // The null pointer stands for "no second failure"; TheLastResortReportTellsBothFailures passes
  // one.
  AppendFailureLine(line, failure, nullptr, run, look);
  EXPECT_EQ(line, "vornalix: error " + GetParam().line + "\n");
}

constexpr ErrorRegion kSourceRegion = ErrorRegion::kOpenSource;
constexpr ErrorRegion kReportRegion = ErrorRegion::kOpenReport;

// Starts with a comma because it is joined straight onto the path. It holds only the general
// ending; when a file without the extension lies beside the wanted one, the advice differs and
// that case spells out its own text.
const std::string kNoFile =
    ", under any case of its letters or as a DOS 8.3 name; check the name and the directory";

// An absolute name whose full DOS path, C:\ and the parts, is 130
// characters long: 13 directories of 8 characters and a name of 10.
std::string NameOf130Characters() {
  // The string itself is 13 * 9 + 11 = 128 characters, as it starts with a backslash. The drive
  // "C:" before it makes 130, one more than the 129 the message allows, so the case sits right on
  // the boundary. Changing the loop count or the last name moves it off.
  std::string name;
  for (int part = 0; part < 13; ++part) name += "\\ABCDEFGH";
  return name + "\\XXXXXX.BAS";
}

// The label becomes the last part of the test's name, so GoogleTest needs it to be unique in the
// suite and made of letters, digits and underscores only. Rows are independent of one another, and
// their order matters only to the reader.
INSTANTIATE_TEST_SUITE_P(
    Reasons, ChannelFailureReason,
    ::testing::Values(
        // ---- The source's name.
        ChannelCase{"Missing", Nothing, OpensSource("PROG.BAS"), kSourceRegion,
                    "53: PROG.BAS: there is no file /work/PROG.BAS" + kNoFile},
        ChannelCase{"MissingBesideAFileWithoutExtension",
                    [](FakeFiles& files, FakeHostFacts&) { files.AddFile("prog", "x"); },
                    OpensSource("PROG.BAS"), kSourceRegion,
                    "53: PROG.BAS: there is no file /work/PROG.BAS, under any case of its letters "
                    "or as a DOS 8.3 name; there is a file prog without an extension: type PROG. "
                    "(with the final dot) to open it"},
        ChannelCase{
            "LongName",
            [](FakeFiles& files, FakeHostFacts&) { files.AddFile("Zannick__CHESS.BAS", "x"); },
            OpensSource("ZANNICK__CHESS.BAS"), kSourceRegion,
            "64: ZANNICK__CHESS.BAS is not a valid DOS name: it has more than 8 "
            "characters before its dot, so DOS cuts it to ZANNICK_._CHESS.BAS, which has "
            "two dots; the file Zannick__CHESS.BAS in /work has no DOS 8.3 name: give it "
            "one with ln -s 'Zannick__CHESS.BAS' CHESS.BAS, then type CHESS.BAS"},
        // The short name of the program's own name is taken: it with a number.
        ChannelCase{"LongNameInADirectory",
                    [](FakeFiles& files, FakeHostFacts&) {
                      files.AddFile("src/Zannick__CHESS.BAS", "x");
                      files.AddFile("src/chess.bas", "x");
                    },
                    OpensSource("SRC\\ZANNICK__CHESS.BAS"), kSourceRegion,
                    "64: SRC\\ZANNICK__CHESS.BAS is not a valid DOS name: ZANNICK__CHESS.BAS has "
                    "more than 8 characters before its dot, so DOS cuts it to "
                    "ZANNICK_._CHESS.BAS, which has two dots; the file Zannick__CHESS.BAS in "
                    "/work/src has no DOS 8.3 name: give it one with ln -s 'Zannick__CHESS.BAS' "
                    "src/CHESS2.BAS, then type SRC\\CHESS2.BAS"},
        ChannelCase{
            "LongDirectoryName",
            [](FakeFiles& files, FakeHostFacts&) { files.AddFile("My.Basic.Files/PROG.BAS", "x"); },
            OpensSource("MY.BASIC.FILES\\PROG.BAS"), kSourceRegion,
            "64: MY.BASIC.FILES\\PROG.BAS is not a valid DOS name: MY.BASIC.FILES has two "
            "dots, and a part of a DOS name has one at most; the directory "
            "My.Basic.Files in /work has no DOS 8.3 name: give it one with ln -s "
            "'My.Basic.Files' FILES, then type FILES\\PROG.BAS"},
        ChannelCase{"BadCharacterOfALinuxName",
                    [](FakeFiles& files, FakeHostFacts&) { files.AddFile("my+prog.bas", "x"); },
                    OpensSource("MY+PROG.BAS"), kSourceRegion,
                    "64: MY+PROG.BAS is not a valid DOS name: it holds '+', which DOS names "
                    "cannot hold; the file my+prog.bas in /work has no DOS 8.3 name: give it one "
                    "with ln -s 'my+prog.bas' MYPROG.BAS, then type MYPROG.BAS"},
        ChannelCase{"BadCharacterAlone", Nothing, OpensSource("A;B.BAS"), kSourceRegion,
                    "64: A;B.BAS is not a valid DOS name: it holds ';', which DOS names cannot "
                    "hold"},
        ChannelCase{"ColonAfterTheStart", Nothing, OpensSource("PRO:G.BAS"), kSourceRegion,
                    "64: PRO:G.BAS is not a valid DOS name: it holds ':', which a DOS name holds "
                    "only after a drive letter (C:)"},
        ChannelCase{"TwoDots", Nothing, OpensSource("PROG.X.BAS"), kSourceRegion,
                    "64: PROG.X.BAS is not a valid DOS name: it has two dots, and a part of a DOS "
                    "name has one at most"},
        ChannelCase{"PathTooLong", Nothing, OpensSource(NameOf130Characters()), kSourceRegion,
                    "64: " + NameOf130Characters() +
                        ": its full DOS path would be 130 characters long (C:\\, the working "
                        "directory up to 64 of them, and the name), and DOS allows 129 at most; "
                        "use a shorter name, or change into the file's directory first"},
        ChannelCase{"OtherDrive", Nothing, OpensSource("D:PROG.BAS"), kSourceRegion,
                    "68: D:PROG.BAS: D: is no drive here: C: is the only one, C:\\ the Linux root "
                    "and C: alone the working directory"},
        ChannelCase{"WorkingDirectoryGone",
                    [](FakeFiles& files, FakeHostFacts&) {
                      // The name itself is good; what fails is the step that turns it into a full
                      // path. That is why the line speaks of the working directory and gives 68
                      // and not 53.
                      files.FailNext(FakeOperation::kCurrentDirectory, ENOENT);
                    },
                    OpensSource("PROG.BAS"), kSourceRegion,
                    "68: PROG.BAS: the working directory cannot be read (No such file or "
                    "directory); it may have been removed: change into another directory"},
        ChannelCase{"MissingDirectory", Nothing, OpensSource("SRC\\PROG.BAS"), kSourceRegion,
                    "76: SRC\\PROG.BAS: there is no directory /work/SRC, under any case of its "
                    "letters or as a DOS 8.3 name"},
        ChannelCase{"FileWhereADirectoryIsWanted",
                    [](FakeFiles& files, FakeHostFacts&) { files.AddFile("src", "x"); },
                    OpensSource("SRC\\PROG.BAS"), kSourceRegion,
                    "76: SRC\\PROG.BAS: /work/src is not a directory"},
        ChannelCase{"NoHandleToListADirectory",
                    [](FakeFiles& files, FakeHostFacts& facts) {
                      // The handle runs out while the directory is listed to find the name, before
                      // an open of the file is tried, so the line says "to list the directory".
                      // NoFreeHandle has the same error at the open and says "to open". The limit
                      // of 4 is quoted from the facts.
                      files.FailNext(FakeOperation::kListDirectory, EMFILE);
                      facts.openFilesLimit = 4;
                    },
                    OpensSource("PROG.BAS"), kSourceRegion,
                    "67: PROG.BAS: no file handle is free to list the directory /work (Too many "
                    "open files); the open-files limit (ulimit -n) is 4: raise it"},
        ChannelCase{"KeyboardWordsOnly", Nothing, OpensSource("com1:"), kSourceRegion,
                    "80: com1:: COM1: is a DOS device that cannot be opened here; only KYBD: "
                    "(standard input) can be read as a source"},
        ChannelCase{"OutputDevice", Nothing, OpensSource("SCRN:.BAS"), kSourceRegion,
                    "54: SCRN:.BAS: SCRN: is a DOS device that only takes output; only KYBD: "
                    "(standard input) can be read as a source"},
        ChannelCase{"NoPipeDevice", Nothing, OpensSource("PIPE:.BAS"), kSourceRegion,
                    "68: PIPE:.BAS: PIPE: is no device here; only KYBD: (standard input) can be "
                    "read as a source"},
        // ---- What stands at the source's path.
        ChannelCase{"Directory",
                    [](FakeFiles& files, FakeHostFacts&) { files.AddDirectory("DIR.BAS"); },
                    OpensSource("DIR.BAS"), kSourceRegion,
                    "75: DIR.BAS: /work/DIR.BAS is a directory, not a file; name a file in it"},
        ChannelCase{"Fifo",
                    [](FakeFiles& files, FakeHostFacts&) {
                      // The advice to type KYBD: and pipe the data in belongs to a FIFO. A pseudo
                      // file, which gives 68 too, is told to be copied first.
                      files.AddDevice("PROG.BAS", SpecialKind::kFifo);
                    },
                    OpensSource("PROG.BAS"), kSourceRegion,
                    "68: PROG.BAS: /work/PROG.BAS is a named pipe (FIFO), not a regular file; "
                    "only regular files are read: save what it gives in a file first, or type "
                    "KYBD: and pipe it in"},
        // A file of a pseudo file system is refused as a device is.
        ChannelCase{"PseudoFile",
                    [](FakeFiles& files, FakeHostFacts&) {
                      files.AddFile("PAGE.BAS", "");
                      // The braces hold the rule, the owner's user id, whether the name is a link
                      // to the file, and the name of the file system. Only the rule and "proc"
                      // show in this line; the shared-directory cases use the owner and the link
                      // flag.
                      files.RefuseOpen("PAGE.BAS", {OpenRule::kPseudoFileSystem, 0, false, "proc"});
                    },
                    OpensSource("PAGE.BAS"), kSourceRegion,
                    "68: PAGE.BAS: /work/PAGE.BAS is a file of the kernel's proc file system, "
                    "which may never end or may wait for more, so it is not read; copy what you "
                    "need of it into a regular file first"},
        ChannelCase{"RefusedToRead",
                    [](FakeFiles& files, FakeHostFacts&) {
                      // Ownership only feeds the wording: user 0 reads as root and mode 0600 as
                      // rw-------. The refusal itself comes from FailNext, so a change to the mode
                      // alone would alter the text and not the failure.
                      files.AddFile("PROG.BAS", "x");
                      files.SetOwnership("PROG.BAS", 0, 0600);
                      files.FailNext(FakeOperation::kOpenForReading, EACCES);
                    },
                    OpensSource("PROG.BAS"), kSourceRegion,
                    "75: PROG.BAS: Linux refused to open for reading /work/PROG.BAS (Permission "
                    "denied); it belongs to root (rw-------), and user ann may not read it"},
        ChannelCase{"RefusedOnThePath",
                    [](FakeFiles& files, FakeHostFacts&) {
                      // The same EACCES as above, but no PROG.BAS was added. With no owner or mode
                      // to show, the line puts the refusal down to a directory on the path.
                      files.FailNext(FakeOperation::kOpenForReading, EACCES);
                    },
                    OpensSource("PROG.BAS"), kSourceRegion,
                    "75: PROG.BAS: Linux refused to open for reading /work/PROG.BAS (Permission "
                    "denied); a directory on its path is closed to user ann"},
        ChannelCase{"LockedByAnotherRun",
                    [](FakeFiles& files, FakeHostFacts& facts) {
                      // The lock names process 4321, and the facts give that process the name
                      // vornalix, so the line can speak of another run. The two cases after this
                      // one change just that: python3 is named as a foreign program, and a lock
                      // without a process id leaves the process out.
                      files.AddFile("PROG.BAS", "x");
                      files.LockFile("PROG.BAS", 4321);
                      facts.processNames[4321] = "vornalix";
                    },
                    OpensSource("PROG.BAS"), kSourceRegion,
                    "70: PROG.BAS: /work/PROG.BAS is being written by another run of vornalix "
                    "(process 4321); wait for it to end, or run in another directory"},
        ChannelCase{"LockedByAnotherProgram",
                    [](FakeFiles& files, FakeHostFacts& facts) {
                      files.AddFile("PROG.BAS", "x");
                      files.LockFile("PROG.BAS", 4321);
                      facts.processNames[4321] = "python3";
                    },
                    OpensSource("PROG.BAS"), kSourceRegion,
                    "70: PROG.BAS: /work/PROG.BAS is locked by another process (process 4321, "
                    "python3); wait until that program lets it go"},
        ChannelCase{"LockedByNoneTheSystemNames",
                    [](FakeFiles& files, FakeHostFacts&) {
                      files.AddFile("PROG.BAS", "x");
                      // No process id is given, so there is nothing to look up and the line drops
                      // the brackets entirely; it must not show a made-up number.
                      files.LockFile("PROG.BAS");
                    },
                    OpensSource("PROG.BAS"), kSourceRegion,
                    "70: PROG.BAS: /work/PROG.BAS is locked by another process; wait until that "
                    "program lets it go"},
        ChannelCase{"NoFreeHandle",
                    [](FakeFiles& files, FakeHostFacts& facts) {
                      files.AddFile("PROG.BAS", "x");
                      // The file exists, so the name is found and the shortage shows at the open
                      // itself. EMFILE becomes number 67, and the limit is told so that the user
                      // knows what to raise.
                      files.FailNext(FakeOperation::kOpenForReading, EMFILE);
                      facts.openFilesLimit = 4;
                    },
                    OpensSource("PROG.BAS"), kSourceRegion,
                    "67: PROG.BAS: no file handle is free to open /work/PROG.BAS (Too many open "
                    "files); the open-files limit (ulimit -n) is 4: raise it"},
        ChannelCase{"IoError",
                    [](FakeFiles& files, FakeHostFacts&) {
                      files.AddFile("PROG.BAS", "x");
                      // The system's own text follows in brackets, and no advice is added.
                      files.FailNext(FakeOperation::kOpenForReading, EIO);
                    },
                    OpensSource("PROG.BAS"), kSourceRegion,
                    "57: PROG.BAS: an I/O error, a disk or device failure, on /work/PROG.BAS "
                    "(Input/output error)"},
        ChannelCase{"NoMedium",
                    [](FakeFiles& files, FakeHostFacts&) {
                      // ENOMEDIUM gets a number of its own, 71, and a sentence that says it all,
                      // so the system's text is not repeated in brackets as it is for EIO.
                      files.FailNext(FakeOperation::kOpenForReading, ENOMEDIUM);
                    },
                    OpensSource("PROG.BAS"), kSourceRegion,
                    "71: PROG.BAS: there is no medium in the drive of /work/PROG.BAS"},
        ChannelCase{"ReadFails",
                    [](FakeFiles& files, FakeHostFacts&) {
                      files.AddFile("PROG.BAS", "x");
                      // The failure is set for a read, so the open goes through and PeekInput,
                      // which asks channel 1 for input, brings it out. The region is kScan for
                      // that reason, while the line is the same as for an EIO at the open: the
                      // record still knows the name and path.
                      files.FailNext(FakeOperation::kRead, EIO);
                    },
                    [](ChannelTable& table) {
                      OpenSource(table, "PROG.BAS");
                      PeekInput(table, 1);
                    },
                    ErrorRegion::kScan,
                    "57: PROG.BAS: an I/O error, a disk or device failure, on /work/PROG.BAS "
                    "(Input/output error)"},
        // ---- The report.
        ChannelCase{
            "ReadOnlyReport",
            [](FakeFiles& files, FakeHostFacts&) { files.AddFile("VORNALIX.RPT", "old", false); },
            OpensReport, kReportRegion,
            "75: VORNALIX.RPT: /work/VORNALIX.RPT is read-only (its owner-write "
            "permission is off); make it writable (chmod u+w /work/VORNALIX.RPT) or "
            "remove it"},
        ChannelCase{"DirectoryClosedToTheUser",
                    [](FakeFiles& files, FakeHostFacts&) {
                      // The path is absolute because the ownership wanted here is that of the
                      // working directory. The report does not exist yet, so it has to be created,
                      // and the right to do that lies with the directory: the line shows 0755 as
                      // rwxr-xr-x and says whose it is.
                      files.SetOwnership("/work", 0, 0755);
                      files.FailNext(FakeOperation::kCreateForWriting, EACCES);
                    },
                    OpensReport, kReportRegion,
                    "75: VORNALIX.RPT: cannot create /work/VORNALIX.RPT (Permission denied); the "
                    "directory /work belongs to root (rwxr-xr-x), and user ann may not write in "
                    "it: run vornalix in a directory you may write to"},
        // A rule of the host files refused the open: the line says which,
        // and whose link or file it is.
        ChannelCase{"AnotherUsersLinkInASharedDirectory",
                    [](FakeFiles& files, FakeHostFacts& facts) {
                      // The refusal carries user id 2000 and the facts turn it into bob. The link
                      // flag is false here because the rule already says that the link itself
                      // belongs to the other user.
                      files.AddFile("VORNALIX.RPT", "x");
                      files.RefuseOpen("VORNALIX.RPT",
                                       {OpenRule::kLinkOfAnotherUser, 2000, false, nullptr});
                      facts.userNames[2000] = "bob";
                    },
                    OpensReport, kReportRegion,
                    "75: VORNALIX.RPT: /work/VORNALIX.RPT is a symbolic link of user bob in /work, "
                    "a directory that others may write, so it is not followed; remove it, or run "
                    "in a directory of your own"},
        ChannelCase{
            "AnotherUsersFileBehindALinkInASharedDirectory",
            [](FakeFiles& files, FakeHostFacts& facts) {
              files.AddFile("VORNALIX.RPT", "x");
              // The link flag is true: the name is a link, and the file behind it is bob's. With
              // false, as in the next case, the same rule tells of the file itself and says
              // "nothing is written into it" in place of "it is not followed".
              files.RefuseOpen("VORNALIX.RPT", {OpenRule::kFileOfAnotherUser, 2000, true, nullptr});
              facts.userNames[2000] = "bob";
            },
            OpensReport, kReportRegion,
            "75: VORNALIX.RPT: /work/VORNALIX.RPT is a symbolic link to a file of user "
            "bob, in /work, a directory that others may write, so it is not followed; "
            "remove it, or run in a directory of your own"},
        // Without the facts, the user is told by number.
        ChannelCase{"AnotherUsersFileInASharedDirectory",
                    [](FakeFiles& files, FakeHostFacts&) {
                      files.AddFile("VORNALIX.RPT", "x");
                      files.RefuseOpen("VORNALIX.RPT",
                                       {OpenRule::kFileOfAnotherUser, 2000, false, nullptr});
                    },
                    OpensReport, kReportRegion,
                    "75: VORNALIX.RPT: /work/VORNALIX.RPT is a file of user 2000 in /work, a "
                    "directory that others may write, so nothing is written into it; remove it, "
                    "or run in a directory of your own"},
        ChannelCase{
            "AFileWithMoreNamesInASharedDirectory",
            [](FakeFiles& files, FakeHostFacts&) {
              files.AddFile("VORNALIX.RPT", "x");
              // The owner, 1000, does not appear in the line: what counts here is that the file
              // has a second name, whoever owns it.
              files.RefuseOpen("VORNALIX.RPT", {OpenRule::kMoreThanOneName, 1000, false, nullptr});
            },
            OpensReport, kReportRegion,
            "75: VORNALIX.RPT: /work/VORNALIX.RPT is a file with more than one name (hard "
            "links) in /work, a directory that others may write, where another user may "
            "have linked it, so nothing is written into it; remove it, or run in a "
            "directory of your own"},
        ChannelCase{
            "ALinkToAFileWithMoreNamesInASharedDirectory",
            [](FakeFiles& files, FakeHostFacts&) {
              files.AddFile("VORNALIX.RPT", "x");
              files.RefuseOpen("VORNALIX.RPT", {OpenRule::kMoreThanOneName, 1000, true, nullptr});
            },
            OpensReport, kReportRegion,
            "75: VORNALIX.RPT: /work/VORNALIX.RPT is a symbolic link to a file with more "
            "than one name (hard links), in /work, a directory that others may write, so "
            "it is not followed; remove it, or run in a directory of your own"},
        // A refusal of the system's own, in a shared directory too, is told
        // as the system's.
        ChannelCase{
            "TheSystemsRefusalInASharedDirectory",
            [](FakeFiles& files, FakeHostFacts& facts) {
              files.AddFile("VORNALIX.RPT", "x");
              // Mode 01777 is a directory like /tmp: all may write, and the sticky bit keeps users
              // from removing each other's files. The setting resembles the rule cases above, yet
              // no RefuseOpen is made, so the line has to report the plain EACCES with bob's
              // ownership.
              files.SetOwnership("/work", 2000, 01777);
              files.SetOwnership("VORNALIX.RPT", 2000, 0600);
              // The report exists already, so the failure is set for opening an existing file. One
              // set for kCreateForWriting, as in the cases without a report, is for a different
              // operation.
              files.FailNext(FakeOperation::kOpenExistingForWriting, EACCES);
              facts.userNames[2000] = "bob";
            },
            OpensReport, kReportRegion,
            "75: VORNALIX.RPT: Linux refused to open for writing /work/VORNALIX.RPT "
            "(Permission denied); it belongs to bob (rw-------), and user ann may not write "
            "it"},
        ChannelCase{"ReadOnlyFileSystem",
                    [](FakeFiles& files, FakeHostFacts&) {
                      // EROFS gives 70, the number the locked files have too. Only the wording
                      // tells them apart, so a test of the number alone would not do.
                      files.FailNext(FakeOperation::kCreateForWriting, EROFS);
                    },
                    OpensReport, kReportRegion,
                    "70: VORNALIX.RPT: /work/VORNALIX.RPT lies on a read-only file system: run "
                    "vornalix in a directory on a writable one"},
        ChannelCase{"NoRoomForANewFile",
                    [](FakeFiles& files, FakeHostFacts&) {
                      // ENOSPC while the file is created gives 67, whereas the same error during a
                      // write gives 61 in FullDisk. Which call failed therefore decides the
                      // number, along with the system's error.
                      files.FailNext(FakeOperation::kCreateForWriting, ENOSPC);
                    },
                    OpensReport, kReportRegion,
                    "67: VORNALIX.RPT: there is no room for a new file in /work (No space left on "
                    "device)"},
        ChannelCase{"DanglingLink",
                    [](FakeFiles& files, FakeHostFacts& facts) {
                      // The fake files know only that the link leads nowhere. Its target,
                      // gone.rpt, comes from the host facts, so both have to be set for the full
                      // sentence.
                      files.AddDanglingLink("VORNALIX.RPT");
                      facts.links["VORNALIX.RPT"] = "gone.rpt";
                    },
                    OpensReport, kReportRegion,
                    "67: VORNALIX.RPT: /work/VORNALIX.RPT is a symbolic link to gone.rpt, which "
                    "does not exist; remove the link, or create what it leads to"},
        ChannelCase{"ReportTypedAsTheSource",
                    [](FakeFiles& files, FakeHostFacts&) { files.AddFile("VORNALIX.RPT", "x"); },
                    [](ChannelTable& table) {
                      // The source is opened first and stays open on channel 1, so that opening
                      // the report finds its own file in use. The lower-case name shows that the
                      // two are compared as files and not by how they were typed. The failure
                      // belongs to the second open, hence kReportRegion.
                      OpenSource(table, "vornalix.rpt");
                      OpensReport(table);
                    },
                    kReportRegion,
                    "55: VORNALIX.RPT: /work/VORNALIX.RPT is the source this run reads, and the "
                    "report cannot be its own source; name another source"},
        ChannelCase{"LockedReport",
                    [](FakeFiles& files, FakeHostFacts& facts) {
                      // The wording for a lock is shared with the source: process 77 bears the
                      // name vornalix, so the line speaks of another run here as well.
                      files.AddFile("VORNALIX.RPT", "x");
                      files.LockFile("VORNALIX.RPT", 77);
                      facts.processNames[77] = "vornalix";
                    },
                    OpensReport, kReportRegion,
                    "70: VORNALIX.RPT: /work/VORNALIX.RPT is being written by another run of "
                    "vornalix (process 77); wait for it to end, or run in another directory"},
        // ---- Writes and closes.
        ChannelCase{"FullDisk",
                    [](FakeFiles& files, FakeHostFacts&) {
                      files.AddFile("VORNALIX.RPT", "");
                      // The write fails at offset 0, so none of the 600 bytes lands and the line
                      // can say that the file is left empty. The cases with a capacity, where part
                      // of the text arrives, give the count instead.
                      files.FailWritesAt("VORNALIX.RPT", 0, ENOSPC);
                    },
                    WritesReport(600), ErrorRegion::kConflictLine,
                    "61: VORNALIX.RPT: no space is left on the file system of /work while it was "
                    "written (No space left on device); the file is left empty; free some space "
                    "and run again"},
        ChannelCase{"Quota",
                    [](FakeFiles& files, FakeHostFacts&) {
                      files.AddFile("VORNALIX.RPT", "");
                      // The number is 61 as for a full disk, but EDQUOT names the user's quota as
                      // the cause, so the line must not speak of the file system being full.
                      files.FailWritesAt("VORNALIX.RPT", 0, EDQUOT);
                    },
                    WritesReport(600), ErrorRegion::kConflictLine,
                    "61: VORNALIX.RPT: the disk quota of user ann was reached while it was written "
                    "(Disk quota exceeded); the file is left empty; free some space and run again"},
        // A write that stops short says nothing of why: the limit, or the
        // room on the disk, tell it afterwards.
        ChannelCase{"StoppedShortAtTheFileSizeLimit",
                    [](FakeFiles& files, FakeHostFacts& facts) {
                      // 1100 bytes are written into room for 700, so 700 stay and 400 are lost.
                      // There is no system error to quote, hence no brackets in the line. The
                      // limit in the facts equals the size the file reached, and that makes it the
                      // reason given.
                      files.SetCapacity(700);
                      facts.fileSizeLimit = 700;
                    },
                    WritesReport(1100), ErrorRegion::kConflictLine,
                    "61: VORNALIX.RPT: the file-size limit (ulimit -f) of 700 bytes was reached "
                    "while it was written; the file keeps the 700 bytes that reached the disk; "
                    "raise the limit (ulimit -f unlimited)"},
        ChannelCase{"StoppedShortOnAFullDisk",
                    [](FakeFiles& files, FakeHostFacts& facts) {
                      // The same short write with no limit set, but with no free bytes left: the
                      // disk is named as the reason.
                      files.SetCapacity(700);
                      facts.freeBytes = 0;
                    },
                    WritesReport(1100), ErrorRegion::kConflictLine,
                    "61: VORNALIX.RPT: no space is left on the file system of /work while it was "
                    "written; the file keeps the 700 bytes that reached the disk; free some space "
                    "and run again"},
        ChannelCase{"StoppedShortForNoReasonToBeSeen",
                    [](FakeFiles& files, FakeHostFacts& facts) {
                      // Neither clue fits now: no limit is set and 4096 bytes are free. The line
                      // has to leave the reason open and name both possibilities.
                      files.SetCapacity(700);
                      facts.freeBytes = 4096;
                    },
                    WritesReport(1100), ErrorRegion::kConflictLine,
                    "61: VORNALIX.RPT: the disk filled, or a quota was reached, while it was "
                    "written; the file keeps the 700 bytes that reached the disk; free some space "
                    "and run again"},
        ChannelCase{
            "RefusedClose",
            [](FakeFiles& files, FakeHostFacts&) { files.FailNext(FakeOperation::kClose, EIO); },
            WritesReport(10), ErrorRegion::kEndOfRun,
            "57: VORNALIX.RPT: an I/O error, a disk or device failure, on "
            "/work/VORNALIX.RPT (Input/output error)"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Failures that no channel raised.

std::string LineOf(int number, ErrorRegion region, const RunFacts& run,
                   FakeHostFacts* facts = nullptr) {
  // Builds the line for a failure without a channel record: the record holds only number and
  // region, and its cause keeps its defaults. The fake files are fresh, so nothing in the text can
  // come from them. Facts may be null, for lines that need none from the host.
  FakeFiles files;
  ReasonLook look{files, facts};
  std::string line;
  AppendFailureLine(line, FailureRecord{number, region}, nullptr, run, look);
  return line;
}

// One way for standard input to end before an answer was complete: what the stream was, how far
// the answer had come, and the text expected after "error 62: ". That number is the test's, so it
// is not part of the line here.
struct AnswerCase {
  const char* label;
  StreamFacts input;
  AnswerFacts answer;
  std::string line;
};

// Prints a failing case by its label, as the overload for ChannelCase does.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.label; }

class AnswerEndedReason : public ::testing::TestWithParam<AnswerCase> {};

// The kind of stream goes into the host facts and the answer into the run facts, since the line
// draws on both. The region is kBeforeFiles: the name of the source is still being asked for, so
// no file can be blamed.
TEST_P(AnswerEndedReason, SaysWhatTheInputWasAndHowToEndAnAnswer) {
  FakeHostFacts facts;
  facts.input = GetParam().input;
  RunFacts run;
  // A pointer into the parameter, which GoogleTest keeps alive for the whole test; a temporary
  // copy would be gone before LineOf reads it.
  run.answer = &GetParam().answer;
  EXPECT_EQ(LineOf(62, ErrorRegion::kBeforeFiles, run, &facts),
            "vornalix: error 62: " + GetParam().line + "\n");
}

// An answer that was begun and never ended. The last flag changes the wording: after a line feed
// the user did end the line, only with the wrong byte, so the text states the rule ("a piped
// answer ends with a carriage return"); otherwise it simply asks for one.
AnswerFacts Typed(std::string entry, bool lineFeedLast) {
  AnswerFacts answer;
  answer.entryLine = std::move(entry);
  answer.answerStarted = true;
  answer.lineFeedLast = lineFeedLast;
  return answer;
}

// An answer was refused and the input ended before another began, so the entry and the started
// flag keep their defaults. With given set, the refused text came from the command line and the
// line calls it a name, not an answer.
AnswerFacts RefusedThenNothing(std::string refused, bool given) {
  AnswerFacts answer;
  answer.refusedEntry = std::move(refused);
  answer.givenAnswerRefused = given;
  return answer;
}

// The advice follows the stream: a pipe gets a printf example, a file is told about its line ends,
// and a terminal that hung up gets none. The example repeats the user's own text where it can:
// chess stays as it is, "my prog" is quoted for the shell, and a\b, which printf would read as an
// escape, gives way to prog.
INSTANTIATE_TEST_SUITE_P(
    Reasons, AnswerEndedReason,
    ::testing::Values(
        AnswerCase{"PipeEndedWithALineFeed",
                   {StreamType::kPipe, ""},
                   Typed("chess", true),
                   "standard input, a pipe, ended after 'chess' before a carriage return ended "
                   "the answer; a piped answer ends with a carriage return, as in printf "
                   "'chess\\r' | vornalix, or give the name on the command line: vornalix chess"},
        AnswerCase{"PipeCutOff",
                   {StreamType::kPipe, ""},
                   Typed("chess", false),
                   "standard input, a pipe, ended after 'chess' before a carriage return ended "
                   "the answer; end a piped answer with a carriage return, as in printf "
                   "'chess\\r' | vornalix, or give the name on the command line: vornalix chess"},
        // An answer that printf or a shell would take apart is not shown in
        // the examples.
        AnswerCase{"AnswerUnfitForTheExample",
                   {StreamType::kPipe, ""},
                   Typed("a\\b", true),
                   "standard input, a pipe, ended after 'a\\b' before a carriage return ended the "
                   "answer; a piped answer ends with a carriage return, as in printf 'prog\\r' | "
                   "vornalix, or give the name on the command line: vornalix prog"},
        AnswerCase{"AnswerWithABlank",
                   {StreamType::kPipe, ""},
                   Typed("my prog", false),
                   "standard input, a pipe, ended after 'my prog' before a carriage return ended "
                   "the answer; end a piped answer with a carriage return, as in printf 'my "
                   "prog\\r' | vornalix, or give the name on the command line: vornalix 'my "
                   "prog'"},
        AnswerCase{"FileWithLinuxLineEnds",
                   {StreamType::kFile, "/home/ann/answer.txt"},
                   Typed("prog", true),
                   "standard input, the file /home/ann/answer.txt, ended after 'prog' before a "
                   "carriage return ended the answer; the file ends its lines with line feeds "
                   "alone: end the answer with a carriage return (unix2dos converts the file), or "
                   "give the name on the command line: vornalix prog"},
        AnswerCase{"EmptyFile",
                   {StreamType::kFile, "/home/ann/empty"},
                   AnswerFacts{},
                   "standard input, the file /home/ann/empty, ended before an answer came; end "
                   "the answer in the file with a carriage return, or give the name on the "
                   "command line: vornalix prog"},
        AnswerCase{"NullDevice",
                   {StreamType::kDevice, "/dev/null"},
                   AnswerFacts{},
                   "standard input, /dev/null, ended before an answer came; give the name on the "
                   "command line, as in vornalix prog, or pipe the answer in, as in printf "
                   "'prog\\r' | vornalix"},
        AnswerCase{"HungUpTerminal",
                   {StreamType::kTerminal, "/dev/pts/3"},
                   Typed("pro", false),
                   "the terminal ended (it hung up) before Enter ended the answer"},
        AnswerCase{"AfterARefusedAnswer",
                   {StreamType::kPipe, ""},
                   RefusedThenNothing("a,b", false),
                   "the answer 'a,b' was refused (Redo from start: a comma outside double "
                   "quotes), and then standard input, a pipe, ended before another answer came; "
                   "end a piped answer with a carriage return, as in printf 'prog\\r' | vornalix, "
                   "or give the name on the command line: vornalix prog"},
        AnswerCase{"AfterARefusedGivenName",
                   {StreamType::kDevice, "/dev/null"},
                   RefusedThenNothing("\"prog\" x", true),
                   "the name '\"prog\" x' given on the command line was refused (Redo from start: "
                   "text after the closing double quote), and then standard input, /dev/null, "
                   "ended before another answer came; give the name on the command line, as in "
                   "vornalix prog, or pipe the answer in, as in printf 'prog\\r' | vornalix"}),
    [](const auto& info) { return std::string(info.param.label); });

// Here the read of the answer fails, which differs from an input that merely ends: the error comes
// through keyInputError, and the line quotes the system's text for EISDIR. The advice is to give
// the answer another way, since no ending added to a directory would help.
TEST(FailureReason, AnUnreadableAnswerSaysWhatTheInputIsAndWhy) {
  FakeHostFacts facts;
  facts.input = StreamFacts{StreamType::kDirectory, "/home/ann"};
  RunFacts run;
  run.keyInputError = EISDIR;
  EXPECT_EQ(LineOf(75, ErrorRegion::kBeforeFiles, run, &facts),
            "vornalix: error 75: standard input, the directory /home/ann, could not be read (Is "
            "a directory); give the answer another way: type it, pipe it in, or give the name on "
            "the command line\n");
}

TEST(FailureReason, ALineTooLongSaysItsNumberAndWhatWasRead) {
  // Eleven lines are complete, so the one that grew too long is number 12. No host facts are
  // passed, as the line needs only what the run itself counted.
  RunFacts run{"PROG.BAS", 11};
  run.longLineBytes = 40000;
  EXPECT_EQ(LineOf(5, ErrorRegion::kScan, run),
            "vornalix: error 5: PROG.BAS: line 12 is at least 40000 bytes long, and a line holds "
            "32767 at most; split the line\n");
  // One line feed without a carriage return is enough to suspect Linux line ends, as such line
  // feeds do not end a line here and let it grow. The count of 1 also checks the singular "1 line
  // feed".
  run.lineFeeds = 1;
  EXPECT_EQ(LineOf(5, ErrorRegion::kScan, run),
            "vornalix: error 5: PROG.BAS: line 12 is at least 40000 bytes long, and a line holds "
            "32767 at most; the file holds at least 1 line feed without a carriage return, read "
            "into its lines: it has Linux line ends; convert it first, for example with "
            "unix2dos (in the Debian package dos2unix)\n");
  // Read by a file of its own, the file is converted in place.
  run.sourcePath = "PROG.BAS";
  // Only with a path can the text give a command that is ready to run. Until it is set, unix2dos
  // is mentioned as an example and no file is named for it.
  EXPECT_EQ(LineOf(5, ErrorRegion::kScan, run),
            "vornalix: error 5: PROG.BAS: line 12 is at least 40000 bytes long, and a line holds "
            "32767 at most; the file holds at least 1 line feed without a carriage return, read "
            "into its lines: it has Linux line ends; convert it first: unix2dos PROG.BAS changes "
            "the file in place (unix2dos is in the Debian package dos2unix)\n");
}

// The result of AppendFailureLine tells the caller whether the line already spoke of the line
// feeds, so that it is not said twice. It is false with none counted and true with 9. The text
// piles up in one string over both calls, which does no harm because only the results are checked.
TEST(FailureReason, ALineTooLongTellsOfTheLineFeedsSoThatTheNoteNeedNot) {
  FakeFiles files;
  ReasonLook look{files};
  RunFacts run{"PROG.BAS"};
  run.longLineBytes = 32768;
  std::string line;
  EXPECT_FALSE(AppendFailureLine(line, FailureRecord{5, ErrorRegion::kScan}, nullptr, run, look));
  run.lineFeeds = 9;
  EXPECT_TRUE(AppendFailureLine(line, FailureRecord{5, ErrorRegion::kScan}, nullptr, run, look));
}

// 2147483647 is the largest value of a signed 32-bit integer. The line number cannot be given as
// the count plus one, as it is for a line too long, because the sum would not fit; the text says
// "more than" instead.
TEST(FailureReason, TheCountersEnd) {
  RunFacts run{"BIG.BAS", 2147483647};
  EXPECT_EQ(LineOf(6, ErrorRegion::kScan, run),
            "vornalix: error 6: BIG.BAS has more than 2147483647 lines, the most the line counter "
            "holds; split the file\n");
}

// Memory can run out at any point, so the region has to supply the place. The scan region appears
// twice because the finished flag, not the region alone, decides between naming a line and saying
// "after the scan". With 7 lines counted, the line being scanned is number 8.
TEST(FailureReason, OutOfMemorySaysWhereAndTheAddressSpaceLimit) {
  struct Case {
    ErrorRegion region;
    bool scanFinished;
    std::string where;
  };
  const Case cases[] = {
      {ErrorRegion::kBeforeFiles, false, "before the source was opened"},
      {ErrorRegion::kOpenSource, false, "while PROG.BAS was opened"},
      {ErrorRegion::kOpenReport, false, "while VORNALIX.RPT was opened"},
      {ErrorRegion::kScan, false, "while line 8 of PROG.BAS was scanned"},
      {ErrorRegion::kScan, true, "after the scan"},
      {ErrorRegion::kConflictLine, false, "while a line of VORNALIX.RPT was written"},
      {ErrorRegion::kEndOfRun, true, "at the end of the run"},
  };
  FakeHostFacts facts;
  for (const Case& c : cases) {
    RunFacts run{"PROG.BAS", 7, c.scanFinished};
    // 200 * 1024 * 1024 bytes are shown as 204800 KiB, the unit that ulimit -v takes. The limit is
    // set again in each round because the facts are shared by all the rounds and the second half
    // clears it.
    facts.addressSpaceLimit = 200 * 1024 * 1024;
    EXPECT_EQ(LineOf(7, c.region, run, &facts),
              "vornalix: error 7: out of memory " + c.where +
                  ": an allocation failed; the address-space limit (ulimit -v) is 204800 KiB: "
                  "raise it\n");
    // An empty limit means that none is set, which is not the same as a limit of 0. The advice to
    // raise it would make no sense then, so the line points to the system's memory.
    facts.addressSpaceLimit.reset();
    EXPECT_EQ(LineOf(7, c.region, run, &facts),
              "vornalix: error 7: out of memory " + c.where +
                  ": an allocation failed; no address-space limit is set, so the system itself "
                  "is short of memory\n");
  }
}

// The channels' record of an earlier failure does not explain this one.
TEST(FailureReason, ARecordOfAnotherNumberIsNotTakenForTheFailure) {
  FakeFiles files;
  ReasonLook look{files};
  // The failure is number 57 while its cause still describes a 61 on the report. As the numbers
  // differ, the cause is left aside: neither VORNALIX.RPT nor a write appears, and the line falls
  // back to a general sentence with the place taken from the region and the finished flag.
  FailureRecord failure{57, ErrorRegion::kScan};
  failure.cause.number = 61;
  failure.cause.call = FailedCall::kWrite;
  failure.cause.name = "VORNALIX.RPT";
  RunFacts run{"PROG.BAS", 0, true};
  std::string line;
  AppendFailureLine(line, failure, nullptr, run, look);
  EXPECT_EQ(line, "vornalix: error 57: a device I/O error after the scan\n");
}

// The second failure happened while the first was being handled, so the line gives them in that
// order, joined by "then, while that failure was handled", and still ends in a single line feed.
// Each brings its own cause, with its own file name.
TEST(FailureReason, TheLastResortReportTellsBothFailures) {
  FakeFiles files;
  FakeHostFacts facts;
  facts.freeBytes = 0;
  ReasonLook look{files, &facts};
  FailureRecord first{61, ErrorRegion::kScan};
  // STUB.BAT is not among the fake files, and neither is the report below. With no file to
  // measure, the line leaves out the clause on what the file keeps, which FullDisk has.
  first.cause = FailureCause{61, FailedCall::kWrite, 1, "STUB.BAT", "STUB.BAT", ENOSPC};
  FailureRecord second{61, ErrorRegion::kEndOfRun};
  second.cause = FailureCause{61, FailedCall::kWrite, 2, "VORNALIX.RPT", "VORNALIX.RPT", ENOSPC};
  RunFacts run{"PROG.BAS", 1, true};
  std::string line;
  AppendFailureLine(line, first, &second, run, look);
  EXPECT_EQ(line,
            "vornalix: error 61: STUB.BAT: no space is left on the file system of /work while it "
            "was written (No space left on device); free some space and run again; then, while "
            "that failure was handled, error 61: VORNALIX.RPT: no space is left on the file "
            "system of /work while it was written (No space left on device); free some space and "
            "run again\n");
}

// A control byte in a path (here the working directory's) neither ends
// the line nor reaches the terminal.
TEST(FailureReason, ControlBytesFromOutsideAreShownAsQuestionMarks) {
  // The directory's name carries an escape byte, a bell and a line feed, and the path is built
  // into the message. Printed as they are, they could set the terminal's title and split the line
  // in two.
  FakeFiles files;
  files.AddDirectory("/work/a\x1b]0;x\x07\nb");
  files.SetWorkingDirectory("/work/a\x1b]0;x\x07\nb");
  ChannelTable table;
  table.files = &files;
  int number = FailureNumber([&] { OpenForReading(table, 1, "PROG.BAS"); });
  ReasonLook look{files};
  std::string line;
  // The record is copied from the table, so the path reaches the line just as the failed open
  // built it, control bytes included; the replacement has to happen while the line is made.
  AppendFailureLine(line, FailureRecord{number, ErrorRegion::kOpenSource, table.failure}, nullptr,
                    RunFacts{"PROG.BAS"}, look);
  // Three bytes turn into three question marks: the escape before "]0;x", then the bell and the
  // line feed before "b". The printable characters between them stay, and the only line feed left
  // is the one that ends the line.
  EXPECT_EQ(line,
            "vornalix: error 53: PROG.BAS: there is no file /work/a?]0;x??b/PROG.BAS, under any "
            "case of its letters or as a DOS 8.3 name; check the name and the directory\n");
}

}  // namespace
}  // namespace vornalix
