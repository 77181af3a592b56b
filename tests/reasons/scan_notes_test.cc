// The notes on what the rules' patterns cannot see, from what a scan
// noted: the texts, word for word, for each kind, the lines they name, the
// stubs the summary offers, and a metacommand's file as the DOS name rules
// find it from the source's directory.

#include "reasons/scan_notes.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "support/fake_files.h"

namespace vornalix {
namespace {

constexpr StubKind kFltin = StubNamed("NOFLTIN");
constexpr StubKind kEdit = StubNamed("NOEDIT");
constexpr StubKind kLpt = StubNamed("NOLPT");
constexpr StubKind kCom = StubNamed("NOCOM");

// Gives the index of the first row with this name; an empty qualifier accepts whichever row comes
// first, so a name that several rows share needs its qualifier. With no match it records a failure
// and returns 0, since GoogleTest's fatal FAIL() cannot be used in a function that returns a
// value. The test then goes on with row 0, and its text comparison may fail as well.
std::size_t FormNamed(std::string_view name, std::string_view qualifier = {}) {
  for (std::size_t f = 0; f < kMissedForms.size(); ++f) {
    if (kMissedForms[f].name == name &&
        (qualifier.empty() || kMissedForms[f].qualifier == qualifier))
      return f;
  }
  ADD_FAILURE() << "no form " << name;
  return 0;
}

// The match is exact, blanks included: "INPUT " with its blank is the pattern, though the notes
// print it as INPUT. The index is narrowed to the one byte that the tally's pattern field is given
// here.
std::uint8_t TextNamed(std::string_view text) {
  for (std::size_t id = 0; id < kSearchTextCount; ++id) {
    if (kSearchTexts[id] == text) return static_cast<std::uint8_t>(id);
  }
  ADD_FAILURE() << "no text " << text;
  return 0;
}

// Notes of a scan, set up by hand, and the stubs left usable.
struct Scanned {
  NoteTally notes;
  // Starts at its default, and the form cases depend on that: NoBlankAfterInput expects NOEDIT to
  // be offered though no call sets it. The builders below only ever clear a flag.
  StubFlags usable;

  // Records lines where a pattern matched without a real use, and clears the stub's flag as a
  // scan's match would. The lines add up over calls, but kind, pattern and name are single values
  // for each stub, so a second call for the same stub would replace them. Like the other builders
  // it returns a reference to the object, so a chain that starts from a temporary must be copied
  // before the statement ends.
  Scanned& FalseAlarms(StubKind stub, std::vector<std::int32_t> lines, FalseAlarmKind kind,
                       std::string_view pattern, std::string_view name = {}) {
    FalseAlarmLines& alarms = notes.falseAlarms[static_cast<std::size_t>(stub)];
    for (std::int32_t line : lines) AddLine(alarms.lines, line);
    alarms.kind = kind;
    alarms.pattern = TextNamed(pattern);
    alarms.name = KeepText<kKeptNameBytes>(name);
    usable[stub] = false;
    return *this;
  }
  // A real use: sets the stub's bit in uses and clears its flag. The bit is what silences a false
  // alarm note for the same stub.
  Scanned& InUse(StubKind stub) {
    notes.uses |= StubBit(stub);
    usable[stub] = false;
    return *this;
  }
  // Leaves the usable flag alone, unlike InUse, so a case can combine a use by form with a stub in
  // either state.
  Scanned& UsedByAForm(StubKind stub) {
    notes.formUses |= StubBit(stub);
    return *this;
  }
  // Clears the flag without recording why, for cases where only the stub's absence from the
  // offered ones matters.
  Scanned& RuledOut(StubKind stub) {
    usable[stub] = false;
    return *this;
  }
  // Lines of a form, for a set of its own stubs (bit 0 the row's first).
  Scanned& Form(std::size_t form, std::size_t own, std::vector<std::int32_t> lines) {
    // The form and its stub set together choose the list, so lines given with 0b01 and with 0b11
    // are stored apart even for one form; the expected notes join them again.
    for (std::int32_t line : lines) AddLine(notes.formLines[FormListOf(form, own)], line);
    return *this;
  }
  // Keeps the line and file only while there is room, but counts every call. includeCount can
  // therefore exceed the number of filled entries, and the excess is what the closing "more" note
  // reports.
  Scanned& Include(std::int32_t line, std::string_view file) {
    if (notes.includeCount < kKeptIncludes) {
      notes.includes[notes.includeCount] = IncludeLine{line, KeepText<kKeptFileBytes>(file)};
    }
    ++notes.includeCount;
    return *this;
  }
};

struct NotesCase {
  const char* title;
  // A function rather than a ready Scanned, so the tally is built while the test runs. A name that
  // FormNamed or TextNamed cannot find is then reported against the case that asked for it. The
  // lambdas return by value, which copies the chain's result before its temporary is gone.
  std::function<Scanned()> scanned;
  std::string notes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NotesCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const NotesCase& c, std::ostream* os) { *os << c.title; }

// Builds the facts of a run around a hand-made tally and returns the text of its notes. The run
// holds only a pointer to scanned.notes, so the caller's object must last through the call; a
// temporary argument does, as it lives to the end of the full expression.
std::string NotesOf(const Scanned& scanned, FakeFiles& files, std::string_view sourceName,
                    std::string_view sourcePath) {
  ReasonLook look{files, nullptr};
  RunFacts run{sourceName};
  run.sourcePath = sourcePath;
  run.notes = &scanned.notes;
  run.usable = scanned.usable;
  return ScanNotes(run, look);
}

class ScanNotesTest : public testing::TestWithParam<NotesCase> {};

TEST_P(ScanNotesTest, SaysWhatTheScanNoted) {
  FakeFiles files;
  // Compares the whole text, so an extra note fails as surely as a missing or misspelt one. The
  // fake file system stays empty because none of these cases records an $INCLUDE.
  EXPECT_EQ(NotesOf(GetParam().scanned(), files, "PROG.BAS", "PROG.BAS"), GetParam().notes);
}

// The common end of each false alarm note, with its line break, so that two notes can be joined
// directly as in TwoStubs.
const std::string kUsable = "; it may still be usable\n";

INSTANTIATE_TEST_SUITE_P(
    FalseAlarms, ScanNotesTest,
    testing::Values(
        NotesCase{"NothingNoted", [] { return Scanned{}; }, ""},
        NotesCase{"ALongerName",
                  [] {
                    // LPRINT is found inside STEELPRINT after its first four letters, STEE, so the
                    // match is real text but not the statement.
                    return Scanned{}.FalseAlarms(kLpt, {13}, FalseAlarmKind::kLongerName, "LPRINT",
                                                 "STEELPRINT");
                  },
                  "vornalix: note: NOLPT was ruled out only by line 13 of the source (as in "
                  "VORNALIX.RPT), where LPRINT is part of the name STEELPRINT" +
                      kUsable},
        NotesCase{"ANameCutToItsRoom",
                  [] {
                    // The name has 30 letters; the expected note shows the first 20,
                    // THEVERYLONGESTSTEELP, and three dots. The cut falls inside the matched
                    // LPRINT, which the note still names in full because it comes from the
                    // pattern.
                    return Scanned{}.FalseAlarms(kLpt, {2}, FalseAlarmKind::kLongerName, "LPRINT",
                                                 "THEVERYLONGESTSTEELPRINTERNAME");
                  },
                  "vornalix: note: NOLPT was ruled out only by line 2 of the source (as in "
                  "VORNALIX.RPT), where LPRINT is part of the name THEVERYLONGESTSTEELP..." +
                      kUsable},
        NotesCase{
            "TwoLinesInQuotedText",
            [] {
              // With more than one line the wording changes: the reason is given for the first
              // line only, here 6, and the rest are called likely false alarms, since the tally
              // keeps one kind for the whole list.
              return Scanned{}.FalseAlarms(kFltin, {6, 40}, FalseAlarmKind::kQuoted, "INPUT ");
            },
            "vornalix: note: NOFLTIN was ruled out only by lines 6 and 40 of the source (as "
            "in VORNALIX.RPT), likely false alarms: on line 6, INPUT stands in quoted text" +
                kUsable},
        NotesCase{
            "ThreeLinesInComments",
            [] {
              return Scanned{}.FalseAlarms(kFltin, {3, 4, 9}, FalseAlarmKind::kComment, "READ ");
            },
            "vornalix: note: NOFLTIN was ruled out only by lines 3, 4 and 9 of the source "
            "(as in VORNALIX.RPT), likely false alarms: on line 3, READ stands in a "
            "comment" +
                kUsable},
        NotesCase{"MoreLinesThanAreNamed",
                  [] {
                    // Five lines: the first three are named and the other two become "2 more". The
                    // case above, with exactly three, names them all.
                    return Scanned{}.FalseAlarms(kCom, {3, 4, 9, 10, 12}, FalseAlarmKind::kComment,
                                                 "COM1:");
                  },
                  "vornalix: note: NOCOM was ruled out only by lines 3, 4, 9 and 2 more of the "
                  "source (as in VORNALIX.RPT), likely false alarms: on line 3, COM1: stands in a "
                  "comment" +
                      kUsable},
        NotesCase{
            "Data",
            [] { return Scanned{}.FalseAlarms(kEdit, {150}, FalseAlarmKind::kData, "INPUT "); },
            "vornalix: note: NOEDIT was ruled out only by line 150 of the source (as in "
            "VORNALIX.RPT), where INPUT stands in a DATA statement" +
                kUsable},
        NotesCase{
            "AFileRead",
            [] { return Scanned{}.FalseAlarms(kEdit, {8}, FalseAlarmKind::kReadsFile, "INPUT "); },
            "vornalix: note: NOEDIT was ruled out only by line 8 of the source (as in "
            "VORNALIX.RPT), where INPUT reads a file, not the keyboard" +
                kUsable},
        NotesCase{"OnlyStrings",
                  [] {
                    return Scanned{}.FalseAlarms(kFltin, {12}, FalseAlarmKind::kReadsOnlyStrings,
                                                 "INPUT ");
                  },
                  "vornalix: note: NOFLTIN was ruled out only by line 12 of the source (as in "
                  "VORNALIX.RPT), where INPUT reads only strings" +
                      kUsable},
        // A stub that a use ruled out too gets no note, however many false
        // alarms came before it.
        NotesCase{"AUseAfterTheAlarms",
                  [] {
                    // The alarm stays in the tally, yet the expected text is empty: with a real
                    // use the stub was not ruled out only by false alarms, so saying it may be
                    // usable would mislead.
                    return Scanned{}
                        .FalseAlarms(kFltin, {12}, FalseAlarmKind::kReadsOnlyStrings, "INPUT ")
                        .InUse(kFltin);
                  },
                  ""},
        // Nor one that a line uses by a form the patterns miss, whether
        // it was ruled out then or still usable.
        NotesCase{"AFormUseAfterItWasRuledOut",
                  [] {
                    return Scanned{}
                        .FalseAlarms(kEdit, {6}, FalseAlarmKind::kQuoted, "INPUT ")
                        .UsedByAForm(kEdit);
                  },
                  ""},
        NotesCase{"AFormUseWhileItWasUsable",
                  [] {
                    // Here the form's line alone must silence the note, as no formUses bit is set.
                    // The form gets no note of its own either, because FalseAlarms has cleared
                    // NOLPT's flag and a form note names only usable stubs.
                    return Scanned{}
                        .FalseAlarms(kLpt, {30}, FalseAlarmKind::kQuoted, "LPRINT")
                        .Form(FormNamed("LPT1:"), 1, {20});
                  },
                  ""},
        // A form of another stub leaves the note as it is.
        NotesCase{"AFormUseOfAnotherStub",
                  [] {
                    return Scanned{}
                        .FalseAlarms(kEdit, {6}, FalseAlarmKind::kQuoted, "INPUT ")
                        .UsedByAForm(kLpt);
                  },
                  "vornalix: note: NOEDIT was ruled out only by line 6 of the source (as in "
                  "VORNALIX.RPT), where INPUT stands in quoted text" +
                      kUsable},
        // In the order of the stub table.
        NotesCase{"TwoStubs",
                  [] {
                    // NOLPT is recorded first but its note is expected second, so the order cannot
                    // come from the calls.
                    return Scanned{}
                        .FalseAlarms(kLpt, {5}, FalseAlarmKind::kLongerName, "LPRINT", "XLPRINT")
                        .FalseAlarms(kEdit, {6}, FalseAlarmKind::kQuoted, "INPUT ");
                  },
                  "vornalix: note: NOEDIT was ruled out only by line 6 of the source (as in "
                  "VORNALIX.RPT), where INPUT stands in quoted text" +
                      kUsable +
                      "vornalix: note: NOLPT was ruled out only by line 5 of the source (as in "
                      "VORNALIX.RPT), where LPRINT is part of the name XLPRINT" +
                      kUsable}),
    [](const testing::TestParamInfo<NotesCase>& info) { return std::string(info.param.title); });

// Each case gives lines of a form that the patterns miss. The expected note names the lines, what
// the form does, its qualifier in brackets if it has one, and the stubs at risk, with "it" or
// "them" to suit the number of lines.
INSTANTIATE_TEST_SUITE_P(
    Forms, ScanNotesTest,
    testing::Values(
        NotesCase{"NoBlankAfterInput",
                  [] { return Scanned{}.Form(FormNamed("INPUT;"), 0b01, {41}); },
                  "vornalix: note: line 41 of the source reads the keyboard with INPUT; (no blank "
                  "after INPUT), which the NOEDIT rule does not see; check it before you link "
                  "NOEDIT\n"},
        NotesCase{"LinesOfBothStubs",
                  [] {
                    return Scanned{}
                        .Form(FormNamed("INPUT\""), 0b01, {4})
                        .Form(FormNamed("INPUT\""), 0b11, {5, 70});
                  },
                  "vornalix: note: each of lines 4, 5 and 70 of the source reads the keyboard with "
                  "INPUT\" (no blank after INPUT), which the NOEDIT and NOFLTIN rules do not see; "
                  "check them before you link NOEDIT or NOFLTIN\n"},
        // Only the stubs the summary offers are named, and only the lines
        // that concern one of them.
        NotesCase{"OneStubRuledOut",
                  [] {
                    return Scanned{}
                        .Form(FormNamed("INPUT\""), 0b01, {4})
                        .Form(FormNamed("INPUT\""), 0b10, {8})
                        .Form(FormNamed("INPUT\""), 0b11, {5})
                        .RuledOut(kEdit);
                  },
                  "vornalix: note: each of lines 5 and 8 of the source reads the keyboard with "
                  "INPUT\" (no blank after INPUT), which the NOFLTIN rule does not see; check "
                  "them before you link NOFLTIN\n"},
        NotesCase{"EveryStubRuledOut",
                  [] { return Scanned{}.Form(FormNamed("VAL ("), 0b01, {4}).InUse(kFltin); }, ""},
        NotesCase{"AFormWithoutAQualifierAndMoreLines",
                  [] {
                    return Scanned{}.Form(FormNamed("ON COM("), 0b01, {8, 9, 20, 30, 31});
                  },
                  "vornalix: note: each of lines 8, 9, 20 and 2 more of the source traps the "
                  "serial port's events with ON COM(, which the NOCOM rule does not see; check "
                  "them before you link NOCOM\n"},
        NotesCase{"TheFormsInTheOrderOfTheirTable",
                  [] {
                    return Scanned{}
                        .Form(FormNamed("LPT1:"), 0b01, {11, 12})
                        .Form(FormNamed("INPUT", "(on a line with FOR INPUT)"), 0b01, {14});
                  },
                  "vornalix: note: line 14 of the source reads the keyboard with INPUT (on a "
                  "line with FOR INPUT), which the NOEDIT rule does not see; check it before you "
                  "link NOEDIT\n"
                  "vornalix: note: each of lines 11 and 12 of the source names the printer with "
                  "LPT1: (no blank after the colon), which the NOLPT rule does not see; check them "
                  "before you link NOLPT\n"}),
    [](const testing::TestParamInfo<NotesCase>& info) { return std::string(info.param.title); });

// The common end of each note that names an included file. The note that counts the files past
// those kept does not carry it.
const std::string kScreenApart =
    "; screen it in a run of its own from another directory, so that this run's VORNALIX.RPT "
    "and STUB.BAT stay as they are\n";

struct IncludeCase {
  const char* title;
  std::string sourceName;  // as completed
  std::string sourcePath;  // the Linux path it was opened by; empty for the keyboard
  std::string file;        // in the metacommand, upper-cased
  std::string note;
};

// A separate overload, needed for the same reason as the one for NotesCase.
void PrintTo(const IncludeCase& c, std::ostream* os) { *os << c.title; }

class IncludeNoteTest : public testing::TestWithParam<IncludeCase> {};

// In /work: GRAF.INC beside a source there, and GRAF.INC (as graf.inc) and
// LIB/COLORS.BI beside a source in /work/src.
TEST_P(IncludeNoteTest, SaysWhetherTheFileIsThereByTheDosNameRules) {
  // The relative path PROG.BAS is expected to resolve to /work, the fake's working directory.
  // Files of the same name stand in /work and /work/src, so the path in a note tells which
  // directory was searched; the lower-case one also shows that the name on disk is printed, not
  // the one in the metacommand.
  FakeFiles files;
  files.AddFile("/work/GRAF.INC", "SCREEN 9\r\n");
  files.AddFile("/work/src/graf.inc", "SCREEN 9\r\n");
  files.AddDirectory("/work/src/LIB");
  files.AddFile("/work/src/LIB/COLORS.BI", "CONST RED = 4\r\n");
  // Must be an object and not a reference: Include returns a reference into the temporary, which
  // ends with this statement.
  Scanned scanned = Scanned{}.Include(3, GetParam().file);
  EXPECT_EQ(NotesOf(scanned, files, GetParam().sourceName, GetParam().sourcePath), GetParam().note);
}

// The cases vary where the source lies and how the metacommand names its file. When there is
// nothing sound to look up, the note stops after "was not screened" and claims neither that the
// file is there nor that it is missing. That holds for the keyboard, which has no directory, and
// for a name cut to its room: of 44 bytes the first 40 are kept, and a cut name could match the
// wrong file.
INSTANTIATE_TEST_SUITE_P(
    Files, IncludeNoteTest,
    testing::Values(
        IncludeCase{"BesideTheSource", "PROG.BAS", "PROG.BAS", "GRAF.INC",
                    "vornalix: note: line 3 of the source includes GRAF.INC with $INCLUDE, which "
                    "was not screened; a file of that name is in the source's directory: "
                    "/work/GRAF.INC" +
                        kScreenApart},
        IncludeCase{"NotBesideTheSource", "PROG.BAS", "PROG.BAS", "COLORS.BI",
                    "vornalix: note: line 3 of the source includes COLORS.BI with $INCLUDE, which "
                    "was not screened; no file of that name is in the source's directory, /work" +
                        kScreenApart},
        // Relative to the source's directory, not the working one, found
        // in any case of its letters.
        IncludeCase{"BesideASourceElsewhere", "SRC\\PROG.BAS", "src/PROG.BAS", "GRAF.INC",
                    "vornalix: note: line 3 of the source includes GRAF.INC with $INCLUDE, which "
                    "was not screened; a file of that name is in the source's directory: "
                    "/work/src/graf.inc" +
                        kScreenApart},
        IncludeCase{"InADirectoryBesideTheSource", "C:SRC/PROG.BAS", "src/PROG.BAS",
                    "LIB\\COLORS.BI",
                    "vornalix: note: line 3 of the source includes LIB\\COLORS.BI with $INCLUDE, "
                    "which was not screened; a file of that name is in the source's directory: "
                    "/work/src/LIB/COLORS.BI" +
                        kScreenApart},
        IncludeCase{"ADirectoryThatIsNotThere", "SRC\\PROG.BAS", "src/PROG.BAS", "INC\\GRAF.INC",
                    "vornalix: note: line 3 of the source includes INC\\GRAF.INC with $INCLUDE, "
                    "which was not screened; no file of that name is in the source's directory, "
                    "/work/src" +
                        kScreenApart},
        // A name from the root is looked for there.
        IncludeCase{"FromTheRoot", "SRC\\PROG.BAS", "src/PROG.BAS", "C:\\WORK\\GRAF.INC",
                    "vornalix: note: line 3 of the source includes C:\\WORK\\GRAF.INC with "
                    "$INCLUDE, which was not screened; the file is /work/GRAF.INC" +
                        kScreenApart},
        IncludeCase{"FromTheRootNotThere", "PROG.BAS", "PROG.BAS", "\\QB\\GRAF.INC",
                    "vornalix: note: line 3 of the source includes \\QB\\GRAF.INC with $INCLUDE, "
                    "which was not screened; no file of that name is found" +
                        kScreenApart},
        // The keyboard as the source has no directory.
        IncludeCase{"FromTheKeyboard", "KYBD:", "", "GRAF.INC",
                    "vornalix: note: line 3 of the source includes GRAF.INC with $INCLUDE, which "
                    "was not screened" +
                        kScreenApart},
        IncludeCase{"ANameCutToItsRoom", "PROG.BAS", "PROG.BAS",
                    "C:\\QB45\\INCLUDE\\GRAPHICS\\LIBRARY\\GRAFQBS.INC",
                    "vornalix: note: line 3 of the source includes "
                    "C:\\QB45\\INCLUDE\\GRAPHICS\\LIBRARY\\GRAFQBS... with $INCLUDE, which was "
                    "not screened" +
                        kScreenApart}),
    [](const testing::TestParamInfo<IncludeCase>& info) { return std::string(info.param.title); });

TEST(IncludeNotesTest, TheFilesPastThoseKeptAreCounted) {
  FakeFiles files;
  Scanned one;
  one.Include(1, "A.BI").Include(2, "B.BI").Include(3, "C.BI").Include(9, "D.BI");
  // A copy, so that adding a fifth file leaves the tally in one at four.
  Scanned two = one;
  two.Include(10, "E.BI");
  std::string note =
      "vornalix: note: line 1 of the source includes A.BI with $INCLUDE, which was not screened; "
      "no file of that name is in the source's directory, /work" +
      kScreenApart;
  // Only the first and last notes are compared; those for B.BI and C.BI between them are not
  // spelled out here.
  std::string notes = NotesOf(one, files, "PROG.BAS", "PROG.BAS");
  EXPECT_EQ(notes.substr(0, note.size()), note);
  EXPECT_TRUE(notes.ends_with(
      "vornalix: note: 1 more $INCLUDE metacommand includes a file that was not screened "
      "either\n"))
      << notes;
  // The count of 2 also changes the wording to "metacommands include files", so both the singular
  // and the plural are covered.
  EXPECT_TRUE(NotesOf(two, files, "PROG.BAS", "PROG.BAS")
                  .ends_with("vornalix: note: 2 more $INCLUDE metacommands include files that "
                             "were not screened either\n"));
}

// A control byte of a file's name is shown as the other lines show one.
TEST(IncludeNotesTest, ControlBytesOfTheNameAreShownAsQuestionMarks) {
  FakeFiles files;
  // The tally is given the raw escape byte, so the replacement has to happen when the note is
  // written. With the keyboard as the source no directory is searched, and the name is the only
  // part of the text that varies.
  Scanned scanned = Scanned{}.Include(1, "A\x1B[2J.BI");
  EXPECT_EQ(NotesOf(scanned, files, "KYBD:", ""),
            "vornalix: note: line 1 of the source includes A?[2J.BI with $INCLUDE, which was not "
            "screened" +
                kScreenApart);
}

}  // namespace
}  // namespace vornalix
