// What a scan notes in its tally for the notes after the run, line by line
// of small sources: the false alarms of each stub up to its first use, the
// lines that use a form for the stubs still usable there, and the $INCLUDE
// metacommands of the comment lines that the pre-filter drops. The fast
// path and the line-by-line path note the same.

#include "scanner/line_notes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "scanner/line_reader.h"
#include "scanner/parallel/parallel_pass.h"
#include "scanner/scan.h"
#include "scanner/scan_turn.h"
#include "support/channel_scan.h"
#include "support/notes_programs.h"
#include "support/printable.h"

namespace vornalix {
namespace {

using Texts = std::vector<std::string>;
using notes_programs::Lines;

// Gives one leading blank before each number and none at the end, so callers append it straight
// after a word or a colon. The total is added only when more lines were counted than are kept by
// number: three kept of five gives " 1 3 4 (5 in all)".
std::string LinesText(const NoteLines& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.Named(); ++i) text += " " + std::to_string(lines.first[i]);
  if (lines.count > lines.Named()) text += " (" + std::to_string(lines.count) + " in all)";
  return text;
}

// The words returned here are matched literally by the expected notes below, so changing one means
// changing the cases too.
const char* KindText(FalseAlarmKind kind) {
  switch (kind) {
    case FalseAlarmKind::kQuoted: return "quoted";
    case FalseAlarmKind::kComment: return "comment";
    case FalseAlarmKind::kData: return "DATA";
    case FalseAlarmKind::kLongerName: return "name";
    case FalseAlarmKind::kReadsFile: return "reads a file";
    case FalseAlarmKind::kReadsOnlyStrings: return "only strings";
  }
  // Reached only by a value outside the enumerators. With no default in the switch, compilers can
  // warn when a new kind has no case.
  return "?";
}

// The notes as lines of text, in the order of the tally's fields.
Texts Described(const NoteTally& notes) {
  Texts texts;
  for (StubKind stub : kStubKinds) {
    std::string name(StubName(stub));
    // Uses and false alarms are independent entries: a stub with alarms before its first use gives
    // both lines, the use first.
    if ((notes.uses & StubBit(stub)) != 0) texts.push_back(name + " in use");
    if ((notes.formUses & StubBit(stub)) != 0) texts.push_back(name + " used by a form");
    const FalseAlarmLines& alarms = notes.falseAlarms[static_cast<std::size_t>(stub)];
    // Without alarm lines there is no alarm for the pattern, kind and name to describe, so they
    // are not read.
    if (alarms.lines.count == 0) continue;
    std::string text = name + " alarms" + LinesText(alarms.lines) + ": " +
                       std::string(kSearchTexts[alarms.pattern]) + " " + KindText(alarms.kind);
    // The name is the longer word that holds the pattern, such as STEELPRINT around LPRINT. It is
    // empty for the other kinds, which then end at the kind itself.
    if (alarms.name.size > 0) text += " " + std::string(alarms.name.View());
    if (alarms.name.cut) text += " cut";
    texts.push_back(text);
  }
  for (std::size_t f = 0; f < kMissedForms.size(); ++f) {
    const MissedForm& form = kMissedForms[f];
    // The value own is a bit mask over the form's stubs, and each non-empty set of them has a list
    // of its own. It starts at 1 because a line that concerns no stub is not listed. Two
    // neighbouring entries of kFormListStarts give the number of lists of form f.
    for (std::size_t own = 1; own <= kFormListStarts[f + 1] - kFormListStarts[f]; ++own) {
      const NoteLines& lines = notes.formLines[FormListOf(f, own)];
      if (lines.count == 0) continue;
      std::string text = std::string(form.name) + std::string(form.qualifier.empty() ? "" : " ") +
                         std::string(form.qualifier) + " for";
      // Bit i stands for form.stubs[i]. For a form with the stubs NOEDIT and NOFLTIN, own 1 prints
      // " NOEDIT", 2 prints " NOFLTIN" and 3 prints both.
      for (std::size_t i = 0; i < kMostRuledOutStubs; ++i) {
        if ((own & (std::size_t{1} << i)) != 0) text += " " + std::string(form.stubs[i]);
      }
      texts.push_back(text + ":" + LinesText(lines));
    }
  }
  // includeCount goes on counting past the room of the array, so the loop must stop at
  // kKeptIncludes. Five metacommands print the first three and then "5 includes in all".
  for (std::size_t i = 0; i < std::min<std::size_t>(notes.includeCount, kKeptIncludes); ++i) {
    const IncludeLine& include = notes.includes[i];
    texts.push_back("include on " + std::to_string(include.line) + ": " +
                    std::string(include.file.View()) + (include.file.cut ? " cut" : ""));
  }
  if (notes.includeCount > kKeptIncludes)
    texts.push_back(std::to_string(notes.includeCount) + " includes in all");
  // Checked here so that every case that describes its notes also compares the running count with
  // a fresh one. It has to be an EXPECT: an ASSERT returns without a value, which a function
  // returning Texts does not allow.
  EXPECT_EQ(notes.noted, NotedCount(notes)) << "the count of what is noted";
  return texts;
}

// The last line gets its CR LF too. An empty string becomes an empty line that still takes a
// number, which is why the cases can use "" to shift the lines after it.
std::string Joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void ScanWhole(ScanState& state) { ScanSource(state, ParallelSettings{}); }

// The reference for the fast path. An empty source ends the loop before any line is read.
void ScanLineByLine(ScanState& state) {
  ChannelBytes source(state.channels, kSourceChannel);
  NoteFirstByte(state, source);
  while (!SourceAtEnd(source)) ScanNextLine(state, source);
}

// The fast path hands the spinner's steps on in batches and the other path line by line. Gathering
// them into one call leaves only real differences when two results are compared.
ScanResult Scanned(const std::string& bytes, void (*scan)(ScanState&),
                   std::size_t block = kReadBlockSize) {
  return WithStepsInOneCall(RunScan(ScanRun{bytes, block, {}, true}, scan));
}

struct NotesCase {
  // Also serves as the end of the test's name, so it must be unique within its suite and hold only
  // letters, digits and underscores.
  const char* title;
  Lines lines;
  // The exact output of Described, order included. An empty list demands that nothing at all is
  // noted.
  Texts notes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NotesCase. Failures then show the title instead of the raw bytes of the struct.
void PrintTo(const NotesCase& c, std::ostream* os) { *os << c.title; }

class LineNotesTest : public testing::TestWithParam<NotesCase> {};

// Only the fast path's notes are held against the expected text; the line-by-line result is then
// compared with that whole result.
TEST_P(LineNotesTest, NotesWhatTheLinesGive) {
  std::string bytes = Joined(GetParam().lines);
  ScanResult whole = Scanned(bytes, ScanWhole);
  EXPECT_EQ(Described(whole.tally.notes), GetParam().notes);
  EXPECT_EQ(Scanned(bytes, ScanLineByLine), whole) << "the line-by-line path";
}

// One keyword can be a false alarm for two stubs for different reasons. LINE INPUT #1, L$ reads
// only strings, which clears NOFLTIN, and reads from a file, which clears NOEDIT.
INSTANTIATE_TEST_SUITE_P(
    FalseAlarms, LineNotesTest,
    testing::Values(
        NotesCase{"KeywordInQuotedText",
                  {"10 PRINT \"INPUT FILE IS NULL.\""},
                  {"NOFLTIN alarms 1: INPUT  quoted", "NOEDIT alarms 1: INPUT  quoted"}},
        NotesCase{"KeywordInARemAfterALineNumber",
                  {"20 REM INPUT THE DATA"},
                  {"NOFLTIN alarms 1: INPUT  comment", "NOEDIT alarms 1: INPUT  comment"}},
        NotesCase{"KeywordInACommentAfterAStatement",
                  {"X = 1 ' READ NEXT"},
                  {"NOFLTIN alarms 1: READ  comment"}},
        NotesCase{"KeywordInData",
                  {"DATA INPUT , OUTPUT"},
                  {"NOFLTIN alarms 1: INPUT  DATA", "NOEDIT alarms 1: INPUT  DATA"}},
        NotesCase{
            "KeywordInALongerName",
            {"STEELPRINT = 5", "Y = INTERVAL(3)"},
            {"NOFLTIN alarms 2: VAL( name INTERVAL", "NOLPT alarms 1: LPRINT name STEELPRINT"}},
        NotesCase{"ALongerNameCutToItsRoom",
                  {"THEVERYLONGESTSTEELPRINTERNAME = 5"},
                  {"NOLPT alarms 1: LPRINT name THEVERYLONGESTSTEELP cut"}},
        NotesCase{
            "InputOfAFileAndOfStrings",
            {"LINE INPUT #1, L$"},
            {"NOFLTIN alarms 1: INPUT  only strings", "NOEDIT alarms 1: INPUT  reads a file"}},
        NotesCase{"InputOfAStringFromTheKeyboard",
                  {"INPUT A$"},
                  {"NOFLTIN alarms 1: INPUT  only strings", "NOEDIT in use"}},
        NotesCase{"InputOfANumberFromAFile",
                  {"INPUT #2, X"},
                  {"NOFLTIN in use", "NOEDIT alarms 1: INPUT  reads a file"}},
        // A device name is written in quotes: there it is a use.
        NotesCase{"DeviceNameInQuotesIsAUse",
                  {"OPEN \"COM1:9600,N,8,1\" AS #1", "X = 1 ' LPT1: IS THE PRINTER"},
                  {"NOCOM in use", "NOLPT alarms 2: LPT1:  comment"}},
        NotesCase{"TheFirstThreeLinesAndTheCount",
                  {"PRINT \"INPUT A\"", "", "PRINT \"INPUT \"", "X = 1 ' INPUT X",
                   "  steelprint$ = \"input a\"", "DATA INPUT , 2"},
                  {"NOFLTIN alarms 1 3 4 (5 in all): INPUT  quoted",
                   "NOEDIT alarms 1 3 4 (5 in all): INPUT  quoted",
                   "NOLPT alarms 5: LPRINT name STEELPRINT$"}},
        // Nothing more is noted for a stub once a use of it is met.
        NotesCase{"AUseEndsTheAlarms",
                  {"PRINT \"READ ME\"", "READ A", "PRINT \"READ ME\""},
                  {"NOFLTIN in use", "NOFLTIN alarms 1: READ  quoted"}},
        // A line whose rules for the stub all give false alarms counts once,
        // with the first rule's.
        NotesCase{
            "TwoRulesOnALine", {"PRINT \"VAL(X) AND READ Y\""}, {"NOFLTIN alarms 1: VAL( quoted"}},
        NotesCase{
            "ARuleThatIsAUseOnTheLine", {"PRINT \"READ THIS\": Y = VAL(Z$)"}, {"NOFLTIN in use"}}),
    [](const testing::TestParamInfo<NotesCase>& info) { return std::string(info.param.title); });

INSTANTIATE_TEST_SUITE_P(
    Forms, LineNotesTest,
    testing::Values(
        NotesCase{"InputWithoutItsBlank",
                  {"11000 INPUT;\"Date\";DAT$", "INPUT\"N\";N", "INPUT#1,X", "INPUT#1,X$"},
                  {"INPUT; (no blank after INPUT) for NOEDIT: 1",
                   "INPUT\" (no blank after INPUT) for NOEDIT NOFLTIN: 2",
                   "INPUT# (no blank after INPUT) for NOFLTIN: 3"}},
        NotesCase{"InputOnALineWithForInput",
                  {"OPEN F$ FOR INPUT AS #1: INPUT #1, A",
                   "OPEN F$ FOR INPUT AS #1: INPUT \"NAME\"; N$", "OPEN F$ FOR INPUT AS #1"},
                  {"INPUT (on a line with FOR INPUT) for NOEDIT: 2",
                   "INPUT (on a line with FOR INPUT) for NOFLTIN: 1"}},
        NotesCase{"ConversionAndDeviceForms",
                  {"X = VAL (A$)", "OPEN \"LPT1:\" FOR OUTPUT AS #2", "WIDTH \"lpt1:\", 80",
                   "OPEN \"LPT2:\" AS #3", "C = LPOS(0)", "ON COM(1) GOSUB 500", "COM(1) ON"},
                  {"VAL ( (blanks before the parenthesis) for NOFLTIN: 1",
                   "LPT1: (no blank after the colon) for NOLPT: 2 3", "LPT2: for NOLPT: 4",
                   "LPOS( for NOLPT: 5", "ON COM( for NOCOM: 6", "COM(n) ON for NOCOM: 7"}},
        NotesCase{"NoFormInQuotesOrComments",
                  {"PRINT \"INPUT;\"", "X = 1 ' VAL (A$)", "PRINT \"COM(1) ON\""},
                  {}},
        // A form's line is noted only for the stubs still usable there.
        NotesCase{"AfterTheStubsWereRuledOut",
                  {"INPUT A", "INPUT;\"X\";Y", "X = VAL (A$)"},
                  {"NOFLTIN in use", "NOEDIT in use"}},
        NotesCase{"BeforeTheStubsWereRuledOut",
                  {"INPUT;\"X\";Y", "INPUT A"},
                  {"NOFLTIN in use", "NOEDIT in use",
                   "INPUT; (no blank after INPUT) for NOEDIT NOFLTIN: 1"}},
        NotesCase{"OneOfTheTwoStubsRuledOut",
                  {"READ A", "INPUT\"N\";N"},
                  {"NOFLTIN in use", "INPUT\" (no blank after INPUT) for NOEDIT: 2"}},
        // Ruled out only by false alarms, a stub that a form then uses is
        // used by a form, and gets no line of it; a conflict that shows it
        // in use takes that back.
        NotesCase{"AfterOnlyFalseAlarmsRuledTheStubsOut",
                  {"10 REM INPUT A", "20 INPUT;\"X\";Y"},
                  {"NOFLTIN used by a form", "NOFLTIN alarms 1: INPUT  comment",
                   "NOEDIT used by a form", "NOEDIT alarms 1: INPUT  comment"}},
        NotesCase{"UsedByAFormThenInUse",
                  {"10 REM INPUT A", "20 INPUT;\"X\";Y", "30 READ B"},
                  {"NOFLTIN in use", "NOFLTIN alarms 1: INPUT  comment", "NOEDIT used by a form",
                   "NOEDIT alarms 1: INPUT  comment"}}),
    [](const testing::TestParamInfo<NotesCase>& info) { return std::string(info.param.title); });

// File names are noted in capitals, so lower.bi is expected as LOWER.BI. Blanks may come before
// the comment, but a tab or a line number may not, and both the colon and the closing quote are
// needed. The long name is cut after 40 characters, which drops its extension.
INSTANTIATE_TEST_SUITE_P(
    Includes, LineNotesTest,
    testing::Values(NotesCase{"BothFormsOfTheMetacommand",
                              {"'$INCLUDE: 'GRAFQBS.INC'", "REM $INCLUDE: 'COLORS.BI'",
                               "   rem $include: 'lower.bi'"},
                              {"include on 1: GRAFQBS.INC", "include on 2: COLORS.BI",
                               "include on 3: LOWER.BI"}},
                    // Only a comment line that begins with '$ or REM $ is read.
                    NotesCase{"CommentLinesThatAreNoMetacommand",
                              {"' $INCLUDE: 'A.BI'", "REM  $INCLUDE: 'B.BI'", "'$INCLUDE 'C.BI'",
                               "'$INCLUDE: 'D.BI", "REMARK $INCLUDE: 'E.BI'",
                               "10 '$INCLUDE: 'F.BI'", "\t'$INCLUDE: 'G.BI'"},
                              {}},
                    NotesCase{"MoreThanAreKept",
                              {"'$INCLUDE: 'A.BI'", "'$INCLUDE: 'B.BI'", "X = 1",
                               "'$INCLUDE: 'C.BI'", "'$INCLUDE: 'D.BI'", "'$INCLUDE: 'E.BI'"},
                              {"include on 1: A.BI", "include on 2: B.BI", "include on 4: C.BI",
                               "5 includes in all"}},
                    NotesCase{"ALongNameCutToItsRoom",
                              {"'$INCLUDE: 'C:\\QB45\\INCLUDE\\GRAPHICS\\LIBRARY\\GRAFQBS.INC'"},
                              {"include on 1: C:\\QB45\\INCLUDE\\GRAPHICS\\LIBRARY\\GRAFQBS cut"}}),
    [](const testing::TestParamInfo<NotesCase>& info) { return std::string(info.param.title); });

// The programs of the end-to-end tests, also read in small blocks, so that
// the line-by-line path takes lines at every place.
TEST(LineNotesPathsTest, FastPathAndLineByLineNoteTheSameInBlocksOfAnySize) {
  for (const Lines* program :
       {&notes_programs::kInventory, &notes_programs::kDialer, &notes_programs::kGraph}) {
    std::string bytes = notes_programs::DosText(*program);
    ScanResult lineByLine = Scanned(bytes, ScanLineByLine);
    // Two scans that note nothing would agree as well, so the comparison below means something
    // only if the program gives notes.
    ASSERT_FALSE(Described(lineByLine.tally.notes).empty());
    // Blocks of 7 and 32 bytes are smaller than one 64-byte chunk, and 100 is no multiple of it,
    // so lines and patterns fall across block ends at changing places.
    for (std::size_t block : {std::size_t{7}, std::size_t{32}, std::size_t{100}, kReadBlockSize}) {
      ASSERT_EQ(Scanned(bytes, ScanWhole, block), lineByLine) << "blocks of " << block << "\n"
                                                              << Printable(bytes.substr(0, 100));
    }
  }
}

}  // namespace
}  // namespace vornalix
