/*
 * Runs the whole program over fake files and scripted input, and compares the exit status, the
 * screen, the report VORNALIX.RPT, the batch file STUB.BAT and the notes. The usual path asks for
 * the name, opens the source, starts the report, scans, writes the batch file and closes the
 * report; the tests stop it at different places and check what is left on the disk. Files, screen
 * and notes are kept between runs of one test, so a second run starts from what the first one
 * left. The last part compares batched report writes with single ones.
 */
#include "driver/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>
#include <utility>

#include "support/driver_run.h"
#include "support/expected_screen.h"

namespace vornalix {
namespace {

const std::string kRule = expected::RuleLine();
const std::string kPrompt(expected::kPrompt);
const std::string kBanner = expected::Banner();
// The fixed clock of the driver runs reads this date and time.
const std::string kReportHeader = expected::ReportHead("PROG.BAS", "03-07-2026", "09:05");
const std::string kClosingNote = expected::ClosingNote();

// Twelve lines; the spinner steps for lines 4, 5, 7 and 12; line 12 asks
// for input.
const std::string kTypicalSource =
    "' prog: a small program\r\nREM setup\r\n\r\nCLS\r\n  PRINT \"HI\"\r\n \r\n"
    "X = 1\r\nrem more\r\nREMARK = 2\r\n'\r\nA\r\n    input a$\r\n\x1a";

// The link line of a source that needs none of the stubbed parts: a conflict found in the scan
// takes its stub out, as INPUT A$ does with NOFLTIN and NOEDIT.
const std::string kAllStubsBatch =
    "  @Echo OFF\r\n  Rem STUB.BAT for PROG.OBJ screened by VORNALIX.EXE\r\n"
    "  LINK /NOE PROG.OBJ+NOFLTIN+NOEDIT+NOCOM+NOLPT+SMALLERR;\r\n";

std::string Summary(int lines, expected::Usable usable) { return expected::Summary(lines, usable); }

using RunProgramTest = DriverRunTest;

TEST_F(RunProgramTest, TypicalRunWritesScreenReportAndBatchFile) {
  files_.AddFile("PROG.BAS", kTypicalSource);
  EXPECT_EQ(Run("prog\r"), 0);
  EXPECT_EQ(Screen(), kBanner + kPrompt + "prog\r\n" + kRule + "\r\n/\xC4\\|" +
                          Summary(12, expected::Usable{false, false, true, true}) +
                          "STUB.BAT will link stubs with PROG.OBJ.\r\n" + kClosingNote);
  EXPECT_EQ(files_.Content("VORNALIX.RPT"),
            kReportHeader + "  12  NOFLTIN    INPUT A$\r\n  12  NOEDIT     INPUT A$\r\n");
  EXPECT_EQ(files_.Content("STUB.BAT"),
            "  @Echo OFF\r\n  Rem STUB.BAT for PROG.OBJ screened by VORNALIX.EXE\r\n"
            "  LINK /NOE PROG.OBJ+NOCOM+NOLPT+SMALLERR;\r\n");
  EXPECT_EQ(files_.OpenHandles(), 0u);
}

TEST_F(RunProgramTest, EmptyAnswerTouchesNoFile) {
  for (const std::string typed : {"\r", "    \r", "\"\"\r"}) {
    output_.text.clear();
    EXPECT_EQ(Run(typed), 0);
    EXPECT_EQ(Screen(),
              kBanner + kPrompt + typed.substr(0, typed.size() - 1) + "\r\n" + kRule + "\r\n");
  }
  // The counts cover all three runs of the loop, so none of the empty answers opened or created a
  // file.
  EXPECT_EQ(files_.Calls(FakeOperation::kOpenForReading), 0);
  EXPECT_EQ(files_.Calls(FakeOperation::kOpenExistingForWriting), 0);
  EXPECT_EQ(files_.Calls(FakeOperation::kCreateForWriting), 0);
}

TEST_F(RunProgramTest, SourceWithoutStatementsShowsAnEmptyRowBeforeTheSummary) {
  files_.AddFile("PROG.BAS", "' only\r\nrem comments\r\n\r\n");
  EXPECT_EQ(Run("prog\r"), 0);
  EXPECT_EQ(Screen(), expected::Accepted("prog") + Summary(3, expected::kAllUsable) +
                          expected::Announcement("PROG") + kClosingNote);
  EXPECT_EQ(files_.Content("STUB.BAT"), kAllStubsBatch);
}

// The source is opened before the report is replaced, so a mistyped name doesn't cost the user the
// old report.
TEST_F(RunProgramTest, MissingSourceGivesTheOpeningMessageAndTouchesNoFile) {
  files_.AddFile("VORNALIX.RPT", "old report");
  EXPECT_EQ(Run("prog\r"), 1);
  EXPECT_EQ(Screen(), kBanner + kPrompt + "prog\r\n" + kRule +
                          "\r\nPROG.BAS not found or error OPENing it.  Halting.\r\n");
  EXPECT_EQ(files_.Content("VORNALIX.RPT"), "old report");
  EXPECT_FALSE(files_.Exists("STUB.BAT"));
}

// The name is upper-cased and, having a dot, gets no extension, so source and report are the same
// file. The run must stop before the report is emptied, or the source would be lost.
TEST_F(RunProgramTest, ReportNameTypedAsSourceLeavesTheReportUnchanged) {
  files_.AddFile("VORNALIX.RPT", "INPUT X\r\n");
  EXPECT_EQ(Run("vornalix.rpt\r"), 1);
  EXPECT_EQ(Screen(), kBanner + kPrompt + "vornalix.rpt\r\n" + kRule +
                          "\r\nError handling VORNALIX.RPT output file.  Halting.\r\n");
  EXPECT_EQ(files_.Content("VORNALIX.RPT"), "INPUT X\r\n");
  EXPECT_EQ(files_.OpenHandles(), 0u);
}

TEST_F(RunProgramTest, InputEndingBeforeEnterIsAnUntrappedError) {
  // The typed prog is missing because redirected output gets the entry only after Enter. The
  // prompt takes 37 columns and the message with its number 20 more; the last piece has 25
  // characters and would reach column 82, so it starts a new line.
  EXPECT_EQ(Run("prog"), 1);
  // The last piece does not fit behind the prompt and the number.
  EXPECT_EQ(Screen(), kBanner + kPrompt + "Untrapped error  62 \r\n in VORNALIX.EXE.  Sorry.\r\n");
}

// The scan fails before the batch file is created, but the report's header still reaches the disk
// when the channels are closed.
TEST_F(RunProgramTest, ReadFailureDuringTheScanIsAnUntrappedErrorAndKeepsTheHeader) {
  files_.AddFile("PROG.BAS", kTypicalSource);
  files_.FailNext(FakeOperation::kRead, EIO);
  EXPECT_EQ(Run("prog\r"), 1);
  EXPECT_EQ(Screen(), kBanner + kPrompt + "prog\r\n" + kRule +
                          "\r\nUntrapped error  57  in VORNALIX.EXE.  Sorry.\r\n");
  EXPECT_EQ(files_.Content("VORNALIX.RPT"), kReportHeader);
  EXPECT_FALSE(files_.Exists("STUB.BAT"));
}

TEST_F(RunProgramTest, FullDiskWhileAConflictLineIsWrittenGivesTheReportMessage) {
  std::string source = "INPUT " + std::string(600, 'X') + "\r\n";
  files_.AddFile("PROG.BAS", source);
  // The disk has room for the source and 100 bytes more, which the report uses up in the middle of
  // its long line. Such a failure gets the report's own message and not the untrapped one.
  files_.SetCapacity(source.size() + 100);
  EXPECT_EQ(Run("prog\r"), 1);
  EXPECT_EQ(Screen(), kBanner + kPrompt + "prog\r\n" + kRule +
                          "\r\n/Error handling VORNALIX.RPT output file.  Halting.\r\n");
  EXPECT_EQ(files_.Content("VORNALIX.RPT").size(), 100u);
  EXPECT_EQ(files_.OpenHandles(), 0u);
}

TEST_F(RunProgramTest, FullDiskAtTheFinalCloseIsReportedOnce) {
  std::string source = "CLS\r\n";
  const std::string& batch = kAllStubsBatch;
  files_.AddFile("PROG.BAS", source);
  // The room left is the batch file and 10 bytes. STUB.BAT is written whole, and the report fails
  // only when it is closed, after the closing note, with its first 10 bytes on the disk.
  files_.SetCapacity(source.size() + batch.size() + 10);
  EXPECT_EQ(Run("prog\r"), 1);
  std::string screen = Screen();
  std::string tail = kClosingNote + "Untrapped error  61  in VORNALIX.EXE.  Sorry.\r\n";
  // A shorter screen would make the subtraction below wrap around, and substr would throw instead
  // of giving a readable failure.
  ASSERT_GE(screen.size(), tail.size());
  EXPECT_EQ(screen.substr(screen.size() - tail.size()), tail);
  EXPECT_EQ(files_.Content("STUB.BAT"), batch);
  EXPECT_EQ(files_.Content("VORNALIX.RPT"), kReportHeader.substr(0, 10));
}

TEST_F(RunProgramTest, SecondFailureInTheHandlerEndsInTheLastResortReport) {
  std::string source = "CLS\r\n";
  files_.AddFile("PROG.BAS", source);
  // With 20 bytes left, STUB.BAT fails first. The handler then closes the report, which finds no
  // room either, and this second failure leads to the last report and status 255.
  files_.SetCapacity(source.size() + 20);
  EXPECT_EQ(Run("prog\r"), 255);
  std::string screen = Screen();
  std::string tail = kRule +
                     "\r\nUntrapped error  61  in VORNALIX.EXE.  Sorry.\r\n"
                     "\r\nError 61 occurred in line 301 of module VORNALIX at address ";
  std::size_t at = screen.find(tail);
  ASSERT_NE(at, std::string::npos) << screen;
  std::string address = screen.substr(at + tail.size());
  EXPECT_EQ(address.size(), 11u);
  EXPECT_EQ(address.substr(4, 1), ":");
  EXPECT_EQ(address.substr(9), "\r\n");
  // The address is four hex digits, a colon, four more and the line end, 11 characters in all.
  // Only its form is checked, not its value.
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 7, 8}) {
    EXPECT_TRUE(std::isdigit(address[i]) || (address[i] >= 'A' && address[i] <= 'F')) << address;
  }
  // What reached the disk before each failure stays.
  EXPECT_EQ(files_.Content("STUB.BAT"), kAllStubsBatch.substr(0, 20));
  EXPECT_EQ(files_.Content("VORNALIX.RPT"), "");
  EXPECT_EQ(files_.OpenHandles(), 0u);
}

TEST_F(RunProgramTest, ReadOnlyBatchFileIsAnUntrappedError75) {
  files_.AddFile("PROG.BAS", "CLS\r\n");
  files_.AddFile("STUB.BAT", "old batch", false);
  EXPECT_EQ(Run("prog\r"), 1);
  std::string tail = kRule + "\r\nUntrapped error  75  in VORNALIX.EXE.  Sorry.\r\n";
  std::string screen = Screen();
  EXPECT_EQ(screen.substr(screen.size() - tail.size()), tail);
  EXPECT_EQ(files_.Content("STUB.BAT"), "old batch");
  // The report is written out by the handler's closing of all channels.
  EXPECT_EQ(files_.Content("VORNALIX.RPT"), kReportHeader);
}

// The source is read to its end before the batch file replaces it: the missing NOLPT shows that
// LPRINT was still seen.
TEST_F(RunProgramTest, SourceNamedStubBatIsReplacedByTheBatchFile) {
  files_.AddFile("STUB.BAT", "LPRINT X\r\n");
  EXPECT_EQ(Run("stub.bat\r"), 0);
  EXPECT_EQ(files_.Content("STUB.BAT"),
            "  @Echo OFF\r\n  Rem STUB.BAT for STUB.OBJ screened by VORNALIX.EXE\r\n"
            "  LINK /NOE STUB.OBJ+NOFLTIN+NOEDIT+NOCOM+SMALLERR;\r\n");
}

TEST_F(RunProgramTest, LongerOldOutputFilesAreReplacedWhole) {
  files_.AddFile("PROG.BAS", "CLS\r\n");
  files_.AddFile("VORNALIX.RPT", std::string(10000, 'r'));
  files_.AddFile("STUB.BAT", std::string(10000, 's'));
  EXPECT_EQ(Run("prog\r"), 0);
  EXPECT_EQ(files_.Content("VORNALIX.RPT"), kReportHeader);
  EXPECT_EQ(files_.Content("STUB.BAT"), kAllStubsBatch);
}

// A normal end over a source that is not DOS text is no success: the same
// screen and files, the note below it, and status 3.
TEST_F(RunProgramTest, ASourceThatIsNotDosTextEndsWithStatus3) {
  files_.AddFile("PROG.BAS", "CLS\nX = 1\n");
  EXPECT_EQ(Run("prog\r"), 3);
  EXPECT_EQ(notes_,
            "vornalix: PROG.BAS has 2 line feeds without a carriage return; it was read as DOS "
            "text, so those lines ran together. Convert it first: unix2dos PROG.BAS changes the "
            "file in place (unix2dos is in the Debian package dos2unix).\n");
  files_.AddFile("TOKEN.BAS", "\xFF\x12\x34");
  notes_.clear();
  EXPECT_EQ(Run("token\r"), 3);
  EXPECT_EQ(notes_,
            "vornalix: TOKEN.BAS looks like a tokenized BASIC file; save it as text (SAVE "
            "\"TOKEN\",A) and scan that.\n");
}

// The reason comes first, then what the scan found; the status stays 1.
TEST_F(RunProgramTest, AFailureLeavesItsReasonBeforeTheNote) {
  files_.AddFile("PROG.BAS", "CLS\n");
  // The directory is met only when the batch file is opened. The scan is over by then, so its line
  // feed note can follow the reason.
  files_.AddDirectory("STUB.BAT");
  EXPECT_EQ(Run("prog\r"), 1);
  EXPECT_EQ(notes_,
            "vornalix: error 75: STUB.BAT: /work/STUB.BAT is a directory, not a file; remove it, "
            "or run in another directory\n"
            "vornalix: PROG.BAS has 1 line feed without a carriage return; it was read as DOS "
            "text, so those lines ran together. Convert it first: unix2dos PROG.BAS changes the "
            "file in place (unix2dos is in the Debian package dos2unix).\n");
}

TEST_F(RunProgramTest, TheLastResortReportLeavesBothFailuresInOneLine) {
  files_.AddFile("PROG.BAS", "CLS\r\n");
  // The source takes 5 bytes, which leaves 20 for the batch file and none for the report.
  files_.SetCapacity(5 + 20);
  facts_.freeBytes = 0;
  EXPECT_EQ(Run("prog\r"), 255);
  EXPECT_EQ(notes_,
            "vornalix: error 61: STUB.BAT: no space is left on the file system of /work while it "
            "was written; the file keeps the 20 bytes that reached the disk; free some space and "
            "run again; then, while that failure was handled, error 61: VORNALIX.RPT: no space is "
            "left on the file system of /work while it was written (No space left on device); the "
            "file is left empty; free some space and run again\n");
}

TEST_F(RunProgramTest, AnAllocationThatFailsIsOutOfMemoryWithWhereItFailed) {
  files_.AddFile("PROG.BAS", "CLS\r\n");
  files_.RunOutOfMemory(FakeOperation::kOpenForReading);
  facts_.addressSpaceLimit = 64 * 1024 * 1024;
  EXPECT_EQ(Run("prog\r"), 1);
  EXPECT_EQ(notes_,
            "vornalix: error 7: out of memory while PROG.BAS was opened: an allocation failed; "
            "the address-space limit (ulimit -v) is 65536 KiB: raise it\n");
}

// The name given answers the first prompt: the run is that of the answer
// typed, and the input is not read for it.
TEST_F(RunProgramTest, AGivenNameAnswersTheFirstPrompt) {
  files_.AddFile("PROG.BAS", kTypicalSource);
  // The input names a file that doesn't exist, so a run that read it would end with status 1.
  EXPECT_EQ(Run("other\r", false, "prog"), 0);
  EXPECT_EQ(consumed_, 0u);
  std::string given = Screen();
  std::string report = files_.Content("VORNALIX.RPT");
  output_.text.clear();
  EXPECT_EQ(Run("prog\r"), 0);
  EXPECT_EQ(given, Screen());
  EXPECT_EQ(report, files_.Content("VORNALIX.RPT"));
  // Each run's note on its line 12, input a$.
  EXPECT_EQ(notes_, expected::StringInputNote(12) + expected::StringInputNote(12));
}

// ---- The report's batches of disk writes against single writes.

// A stop that no question foresees, at a place of the report: the whole
// run, batched and with each disk write a call of its own, ends alike but
// for the spinner's glyphs, which the batched run shows up to a batch
// further on before the failure's message.
struct UnforeseenStop {
  const char* title;
  // A plain function pointer takes only lambdas without captures, so the source size and the
  // offset are passed as arguments.
  void (*inject)(FakeFiles& files, std::size_t sourceSize, std::size_t offset);
};

void PrintTo(const UnforeseenStop& c, std::ostream* os) { *os << c.title; }

class HeldReportWritesTest : public ::testing::TestWithParam<UnforeseenStop> {};

// The screen behind the rule line below the answer without the glyphs and
// the line ends among them; the number of glyphs.
std::pair<std::string, std::size_t> WithoutGlyphs(const std::string& screen) {
  // A screen that doesn't start with the accepted answer is returned whole with no glyphs, so the
  // comparison still sees all of it.
  std::string start = expected::Accepted("prog");
  if (screen.compare(0, start.size(), start) != 0) return {screen, 0};
  std::size_t end = screen.find_first_not_of("|/\xC4\\\r\n", start.size());
  if (end == std::string::npos) end = screen.size();
  // A rule line of the summary is not the spinner's.
  if (screen.compare(end - 2, 2, "\r\n") == 0 && end - 2 >= start.size() + 50 &&
      screen.compare(end - 52, 50, kRule) == 0) {
    end -= 52;
  }
  std::string glyphs = screen.substr(start.size(), end - start.size());
  // Each line end is two characters with one line feed. For example, 80 glyphs, a line end, 70
  // glyphs and a line end are 154 characters, less 2 * 2 gives 150.
  std::size_t count =
      glyphs.size() - 2 * static_cast<std::size_t>(std::count(glyphs.begin(), glyphs.end(), '\n'));
  return {screen.substr(end), count};
}

// The source ends normally, or in a line too long, a failure of the scan
// that the batched run meets while the report's writes are still held.
TEST_P(HeldReportWritesTest, EndTheRunAsSingleWritesDo) {
  std::string lines;
  for (int line = 0; line < 150; ++line) lines += "input x" + std::to_string(line) + "\r\n";
  int failures = 0;
  for (const std::string& source : {lines, lines + std::string(40000, 'x')}) {
    // Steps of 97 give 104 offsets from 0 to 9991, so the stop falls at many different places
    // within a line and within a batch. With two sources that makes 208 pairs of runs.
    for (std::size_t offset = 0; offset < 10000; offset += 97) {
      SCOPED_TRACE(testing::Message() << source.size() << "-byte source, stop at " << offset);
      DriverRun single;
      DriverRun batched;
      // A batch of one channel buffer makes each disk write a call of its own; the other run keeps
      // its default size.
      single.writeBatchSize = kChannelBufferSize;
      for (DriverRun* run : {&single, &batched}) {
        run->files.AddFile("PROG.BAS", source);
        run->files.AddFile("VORNALIX.RPT", "old report\r\n");
        GetParam().inject(run->files, source.size(), offset);
      }
      int status = single.Run("prog\r");
      EXPECT_EQ(batched.Run("prog\r"), status);
      if (status != 0) ++failures;
      auto [singleTail, singleGlyphs] = WithoutGlyphs(single.output.text);
      auto [batchedTail, batchedGlyphs] = WithoutGlyphs(batched.output.text);
      EXPECT_EQ(batchedTail, singleTail);
      // The batched run scans on while its writes are held, so it may have shown more glyphs when
      // the failure comes, but not fewer.
      EXPECT_GE(batchedGlyphs, singleGlyphs);
      EXPECT_EQ(batched.files.Content("VORNALIX.RPT"), single.files.Content("VORNALIX.RPT"));
      // The reason line tells the same failure of the same write.
      EXPECT_EQ(batched.notes, single.notes);
      EXPECT_EQ(batched.files.Exists("STUB.BAT"), single.files.Exists("STUB.BAT"));
      if (single.files.Exists("STUB.BAT")) {
        EXPECT_EQ(batched.files.Content("STUB.BAT"), single.files.Content("STUB.BAT"));
      }
      EXPECT_EQ(batched.files.OpenHandles(), 0u);
    }
  }
  // Guards against a sweep in which most runs end normally and the comparison of failures proves
  // little.
  EXPECT_GT(failures, 100);
}

// The quota adds the source's size because the source already takes up room, so the offset is what
// remains for the output. The disk error strikes the report alone.
INSTANTIATE_TEST_SUITE_P(
    Stops, HeldReportWritesTest,
    testing::Values(UnforeseenStop{"Quota",
                                   [](FakeFiles& files, std::size_t sourceSize,
                                      std::size_t offset) { files.SetQuota(sourceSize + offset); }},
                    UnforeseenStop{"DiskError",
                                   [](FakeFiles& files, std::size_t, std::size_t offset) {
                                     files.FailWritesAt("VORNALIX.RPT", offset, EIO);
                                   }}),
    [](const testing::TestParamInfo<UnforeseenStop>& info) { return info.param.title; });

}  // namespace
}  // namespace vornalix
