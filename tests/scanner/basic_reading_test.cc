/*
 * Pins how one line of BASIC is read and what is then concluded from it. ReadBasicLine fills a
 * BasicReading with the quoted texts, the DATA statements, the start of the comment and the end of
 * the line number; KindOfPlace, LongerName, ReadConflict and FindFormUse then work from that
 * reading and are not handed the line again. IncludedFileName stands apart: it takes the text of a
 * comment, and the last test joins it to a reading. Places are byte offsets from 0. Small helpers
 * turn results into short texts, so that a table row can state a whole result at once.
 */
#include "scanner/basic_reading.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/printable.h"

namespace vornalix {
namespace {

using Texts = std::vector<std::string>;

// --- Where quoted text, comments and DATA lie ---

struct PlaceCase {
  std::string line;
  // One mark per byte: . a statement, q quoted text, c a comment, d DATA.
  std::string places;
};

// gtest finds this by argument-dependent lookup and shows a failing row with it. Some rows hold a
// tab or a line feed, so the text goes through Printable first.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << Printable(c.line); }

// One letter for each kind lets a whole line be compared as one string, so a failure shows which
// byte changed. Quoted text inside DATA is marked q, not d: in DATA "UNCLOSED: X the first five
// bytes are d and the rest are q.
char PlaceMark(PlaceKind kind) {
  switch (kind) {
    case PlaceKind::kStatement: return '.';
    case PlaceKind::kQuoted: return 'q';
    case PlaceKind::kComment: return 'c';
    case PlaceKind::kData: return 'd';
  }
  // Reached only by a value outside the enumerators. No expected row holds a question mark, so
  // such a value fails the comparison.
  return '?';
}

class BasicPlacesTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(BasicPlacesTest, MarksEveryByteWithWhatItStandsIn) {
  const PlaceCase& c = GetParam();
  // The marks are typed by hand, so a row of the wrong length stops here as a mistake in the table
  // and is not reported as a misread line.
  ASSERT_EQ(c.line.size(), c.places.size());
  BasicReading reading;
  ReadBasicLine(c.line, reading);
  std::string places;
  // Asking for every byte tests the edges too: in X = 1:REM the colon at 5 still belongs to a
  // statement and the R at 6 is already comment.
  for (std::size_t place = 0; place < c.line.size(); ++place) {
    places += PlaceMark(KindOfPlace(reading, place));
  }
  EXPECT_EQ(places, c.places);
}

// Each line over its marks, byte under byte.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, BasicPlacesTest,
    testing::Values(
        // Quoted text from a double quote to the next one or the line's end.
        PlaceCase{R"(PRINT "READ ME")",
                  R"(......qqqqqqqqq)"},
        PlaceCase{R"(PRINT "A""B")",
                  R"(......qqqqqq)"},
        PlaceCase{R"(PRINT "UNCLOSED ' X)",
                  R"(......qqqqqqqqqqqqq)"},
        // A ' outside quotes, and REM as a keyword where a statement starts.
        PlaceCase{R"(X = 1 ' READ NEXT)",
                  R"(......ccccccccccc)"},
        PlaceCase{R"(PRINT "A'B" ' C)",
                  R"(......qqqqq.ccc)"},
        PlaceCase{R"(10 REM ...INPUT BUFFER)",
                  R"(...ccccccccccccccccccc)"},
        PlaceCase{R"(10REM X)",
                  R"(..ccccc)"},
        PlaceCase{R"(X = 1: REM NOTE)",
                  R"(.......cccccccc)"},
        PlaceCase{R"(X = 1:REM)",
                  R"(......ccc)"},
        PlaceCase{"\tREM X",
                  ".ccccc"},
        // REM that starts a longer name, or stands where no statement starts.
        PlaceCase{R"(REMAINDER = 1: X = 2)",
                  R"(....................)"},
        PlaceCase{R"(X = 1: REMARK = 2)",
                  R"(.................)"},
        PlaceCase{R"(X = 1: REM$ = "")",
                  R"(..............qq)"},
        PlaceCase{R"(PRINT REM)",
                  R"(.........)"},
        // DATA up to a colon outside quotes or the line's end; a ' in it is
        // data.
        PlaceCase{R"(DATA 1,2,READ ME: INPUT X)",
                  R"(dddddddddddddddd.........)"},
        PlaceCase{R"(10 DATA 1,"A:B",C: READ X)",
                  R"(...dddddddqqqqqdd........)"},
        PlaceCase{R"(X = 1: DATA 5 ' NOT A COMMENT)",
                  R"(.......dddddddddddddddddddddd)"},
        PlaceCase{R"(X = 1: DATA 1: REM Z)",
                  R"(.......dddddd..ccccc)"},
        PlaceCase{R"(DATA "UNCLOSED: X)",
                  R"(dddddqqqqqqqqqqqq)"},
        PlaceCase{R"(PRINT "DATA 1": READ A)",
                  R"(......qqqqqqqq........)"},
        PlaceCase{R"(DATABASE = 1)",
                  R"(............)"},
        // An LF is a byte like any other: no statement starts after it.
        PlaceCase{"X = 1\n' Y",
                  "......ccc"},
        PlaceCase{"X = 1\nREM Y",
                  "..........."}));
// clang-format on

TEST(BasicReadingTest, KeepsEachQuotedTextAndDataStatementApart) {
  BasicReading reading;
  ReadBasicLine(R"(10 PRINT "A""B": DATA "C:D", 2: X = 1 ' E)", reading);
  // Ends are exclusive: the digits stand at 0 and 1, so the number ends at 2.
  EXPECT_EQ(reading.lineNumberEnd, 2u);
  // The spans are copied into pairs, which can be compared with == and which gtest can print.
  std::vector<std::pair<std::size_t, std::size_t>> quoted, data;
  for (const LineSpan& span : reading.quoted) quoted.emplace_back(span.start, span.end);
  for (const LineSpan& span : reading.data) data.emplace_back(span.start, span.end);
  // A doubled quote closes one text and opens the next, so "A""B" gives two spans that touch at 12
  // and not one text with a quote in it. The third span lies inside the DATA statement and is
  // listed all the same.
  EXPECT_EQ(quoted,
            (std::vector<std::pair<std::size_t, std::size_t>>{{9, 12}, {12, 15}, {22, 27}}));
  // The statement runs from the D at 17 up to the colon at 30, which is not part of it. The colon
  // at 24 stands in quoted text and so does not end it.
  EXPECT_EQ(data, (std::vector<std::pair<std::size_t, std::size_t>>{{17, 30}}));
  EXPECT_EQ(reading.commentStart, 38u);
}

// A reading kept from line to line holds nothing of the line before, and
// its lists keep their room.
TEST(BasicReadingTest, AReadingReusedKeepsItsRoomAndForgetsTheLineBefore) {
  BasicReading reading;
  std::string first = R"(DATA "A", "B": PRINT "C" ' D)";
  ReadBasicLine(first, reading);
  // Three texts here against one in the second line: the list has no need to grow, so a changed
  // address below can only mean that its room was given up.
  ASSERT_EQ(reading.quoted.size(), 3u);
  const LineSpan* quotedRoom = reading.quoted.data();
  const LineSpan* dataRoom = reading.data.data();

  std::string second = R"(PRINT "X")";
  ReadBasicLine(second, reading);
  // The same address shows that the list was emptied but kept its storage. Assigning a fresh
  // reading for each line would pass the checks on content below and fail here.
  EXPECT_EQ(reading.quoted.data(), quotedRoom);
  EXPECT_EQ(reading.data.data(), dataRoom);
  EXPECT_EQ(reading.quoted.size(), 1u);
  EXPECT_TRUE(reading.data.empty());
  // Without a comment commentStart is the line's length, here 9, so taking the rest of the line
  // from there gives an empty text.
  EXPECT_EQ(reading.commentStart, second.size());
  EXPECT_EQ(reading.lineNumberEnd, 0u);
}

// --- Longer names ---

struct NameCase {
  std::string line;
  std::string match;  // its first occurrence in the line
  std::string name;   // empty: it stands alone
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << Printable(c.line); }

class LongerNameTest : public testing::TestWithParam<NameCase> {};

// The name takes in what stands before the match, digits, dots and type signs included, but not
// the line number: 10XREAD gives XREAD. After the match only a letter or digit lengthens it, and
// only if the match itself ends in a letter, so LPRINT2 is a longer name while LPRINT$ is not.
// Quoted text gets no exception, as TELECOM1 shows.
TEST_P(LongerNameTest, GivesTheNameAMatchStandsInside) {
  const NameCase& c = GetParam();
  BasicReading reading;
  ReadBasicLine(c.line, reading);
  std::size_t place = c.line.find(c.match);
  // A match that is not in the line is a mistake in the row. The assertion ends the test before
  // npos could be passed on as a place.
  ASSERT_NE(place, std::string::npos);
  EXPECT_EQ(LongerName(reading, place, c.match.size()), c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LongerNameTest,
    testing::Values(
        // A name's byte before the match.
        NameCase{"THREAD = 2", "READ ", "THREAD"}, NameCase{"SPREAD = 7", "READ ", "SPREAD"},
        NameCase{"Y = INTERVAL(3)", "VAL(", "INTERVAL"},
        NameCase{"STEELPRINT X", "LPRINT", "STEELPRINT"}, NameCase{"X1READ = 2", "READ ", "X1READ"},
        NameCase{"A.READ = 1", "READ ", "A.READ"}, NameCase{"PRINT A$READ B", "READ ", "A$READ"},
        NameCase{"PRINT \"TELECOM1: UP\"", "COM1:", "TELECOM1"},
        // The line number is no part of a name.
        NameCase{"10INPUT A", "INPUT ", ""}, NameCase{"10XREAD = 1", "READ ", "XREAD"},
        NameCase{"10 INPUT A", "INPUT ", ""},
        // A letter or digit after a match that ends in a letter.
        NameCase{"LPRINTED = 1", "LPRINT", "LPRINTED"},
        NameCase{"LPRINT2 = 1", "LPRINT", "LPRINT2"}, NameCase{"LPRINT$", "LPRINT", ""},
        NameCase{"LPRINT X", "LPRINT", ""}, NameCase{"X = 1:LPRINT", "LPRINT", ""},
        NameCase{"READ X", "READ ", ""}, NameCase{"X = VAL(A$)", "VAL(", ""},
        NameCase{"OPEN \"COM1:\" AS 1", "COM1:", ""}));

// --- Conflicts that are likely false alarms ---

std::size_t RuleWith(std::string_view pattern) {
  // The comparison is exact, blanks included: "LPT1: " with its final blank finds a rule that
  // "LPT1:" would not stand for. If more than one rule held the pattern, the first would be taken.
  for (std::size_t r = 0; r < kConflictRules.size(); ++r) {
    for (std::string_view text : kConflictRules[r].patterns) {
      if (text == pattern) return r;
    }
  }
  // The failure is recorded without ending the test, since a function that returns a value cannot
  // use a fatal assertion. Index 0 only lets the caller go on; the test has failed already.
  ADD_FAILURE() << "no rule has the pattern " << pattern;
  return 0;
}

std::string KindText(FalseAlarmKind kind) {
  switch (kind) {
    case FalseAlarmKind::kQuoted: return "in quoted text";
    case FalseAlarmKind::kComment: return "in a comment";
    case FalseAlarmKind::kData: return "in DATA";
    case FalseAlarmKind::kLongerName: return "part of the name";
    case FalseAlarmKind::kReadsFile: return "reads a file";
    case FalseAlarmKind::kReadsOnlyStrings: return "reads only strings";
  }
  return "?";
}

// Gives a verdict as the text the rows expect. Place, kind, match and name are put into words for
// a false alarm alone; the other verdicts return before any of them is looked at.
std::string Describe(const ConflictReading& reading, std::string_view line) {
  switch (reading.verdict) {
    case ConflictVerdict::kNoConflict: return "no conflict";
    case ConflictVerdict::kUse: return "use";
    case ConflictVerdict::kFalseAlarm: break;
  }
  // The match has to be a view into the caller's own line and not a copy, so comparing addresses
  // checks the place as well. It also means that the line must outlive the reading.
  EXPECT_EQ(reading.match.data(), line.data() + reading.place);
  // The match keeps the final blank of its pattern, which is why the expected texts have two
  // blanks after READ and INPUT but one after LPRINT.
  std::string text = std::string(reading.match) + " " + KindText(reading.kind);
  if (reading.kind == FalseAlarmKind::kLongerName) text += " " + std::string(reading.name);
  return text + " at " + std::to_string(reading.place);
}

struct ConflictCase {
  std::string line;
  std::string pattern;  // of the rule
  std::string stub;
  std::string reading;  // as Describe gives it
};

// The stub is shown too, because the same line and pattern appear with more than one stub.
void PrintTo(const ConflictCase& c, std::ostream* os) {
  *os << Printable(c.line) << " / " << c.stub;
}

class ReadConflictTest : public testing::TestWithParam<ConflictCase> {};

TEST_P(ReadConflictTest, TellsAFalseAlarmByItsFirstMatch) {
  const ConflictCase& c = GetParam();
  BasicReading reading;
  ReadBasicLine(c.line, reading);
  // The row's pattern only serves to find the rule. ReadConflict gets the whole rule, so its other
  // patterns, if it has some, take part as well.
  const ConflictRule& rule = kConflictRules[RuleWith(c.pattern)];
  EXPECT_EQ(Describe(ReadConflict(reading, rule, StubNamed(c.stub)), c.line), c.reading);
}

// The verdict depends on the stub as well as the line. INPUT N$ reads the keyboard, so it is a use
// for NOEDIT, but it reads no number, so it is a false alarm for NOFLTIN. LINE INPUT #1, A$ is a
// false alarm for both, for different reasons, and its place is 5 because the match starts after
// "LINE ". LINE INPUT L counts as reading strings although L has no type sign. INPUT #1, A: INPUT
// B$ stays a use for NOEDIT, since its second statement reads the keyboard.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadConflictTest,
    testing::Values(
        // Statement keywords in quoted text, comments, DATA and longer names.
        ConflictCase{R"(PRINT "READ ME")", "READ ", "NOFLTIN", "READ  in quoted text at 7"},
        ConflictCase{R"(PRINT "INPUT FILE IS NULL.")", "INPUT ", "NOEDIT",
                     "INPUT  in quoted text at 7"},
        ConflictCase{"X = 1 ' READ NEXT", "READ ", "NOFLTIN", "READ  in a comment at 8"},
        ConflictCase{"10 REM ...INPUT BUFFER", "INPUT ", "NOFLTIN", "INPUT  in a comment at 10"},
        ConflictCase{"10 REM ...INPUT BUFFER", "INPUT ", "NOEDIT", "INPUT  in a comment at 10"},
        ConflictCase{"GOSUB 500 'TAKE INPUT FROM THE USER", "INPUT ", "NOEDIT",
                     "INPUT  in a comment at 16"},
        ConflictCase{"DATA 1,2,READ ME: INPUT X", "READ ", "NOFLTIN", "READ  in DATA at 9"},
        ConflictCase{"DATA 1,2,READ ME: INPUT X", "INPUT ", "NOEDIT", "use"},
        ConflictCase{"THREAD = 2", "READ ", "NOFLTIN", "READ  part of the name THREAD at 2"},
        ConflictCase{"SPREAD = 7", "READ ", "NOFLTIN", "READ  part of the name SPREAD at 2"},
        ConflictCase{"Y = INTERVAL(3)", "VAL(", "NOFLTIN", "VAL( part of the name INTERVAL at 9"},
        ConflictCase{"STEELPRINT X", "LPRINT", "NOLPT", "LPRINT part of the name STEELPRINT at 4"},
        ConflictCase{R"(COOLPRINT "HI")", "LPRINT", "NOLPT",
                     "LPRINT part of the name COOLPRINT at 3"},
        ConflictCase{"LPRINTED = 1", "LPRINT", "NOLPT", "LPRINT part of the name LPRINTED at 0"},
        ConflictCase{"10INPUT A", "INPUT ", "NOEDIT", "use"},
        ConflictCase{"10INPUT A", "INPUT ", "NOFLTIN", "use"},
        ConflictCase{"INPUT X: Y = VAL(A$): READ Z", "INPUT ", "NOFLTIN", "use"},
        ConflictCase{"INPUT X: Y = VAL(A$): READ Z", "INPUT ", "NOEDIT", "use"},
        ConflictCase{"INPUT X: Y = VAL(A$): READ Z", "VAL(", "NOFLTIN", "use"},
        ConflictCase{"INPUT X: Y = VAL(A$): READ Z", "READ ", "NOFLTIN", "use"},
        // Device names are written in quotes: there, and in DATA, they are uses.
        ConflictCase{R"(OPEN "COM2:9600,N,8,1" AS #1)", "COM2:", "NOCOM", "use"},
        ConflictCase{R"(OPEN "COM1:9600,N,8,1" AS #3)", "COM1:", "NOCOM", "use"},
        ConflictCase{R"(OPEN "LPT1: " FOR OUTPUT AS 1)", "LPT1: ", "NOLPT", "use"},
        ConflictCase{R"(DATA "COM1:", 2)", "COM1:", "NOCOM", "use"},
        ConflictCase{"X = 1 ' COM2:", "COM2:", "NOCOM", "COM2: in a comment at 8"},
        ConflictCase{"X = 1 ' LPT1: IS THE PRINTER", "LPT1: ", "NOLPT", "LPT1:  in a comment at 8"},
        ConflictCase{R"(PRINT "TELECOM1: READY")", "COM1:", "NOCOM",
                     "COM1: part of the name TELECOM1 at 11"},
        // One use among the matches makes the line no false alarm; else
        // the first match, in the order of the line, is given.
        ConflictCase{R"(PRINT "READ ": READ X)", "READ ", "NOFLTIN", "use"},
        ConflictCase{R"(PRINT "READ ": X = 1 ' READ )", "READ ", "NOFLTIN",
                     "READ  in quoted text at 7"},
        ConflictCase{"COOLPRINT: X = 1 ' LPT1: ", "LPRINT", "NOLPT",
                     "LPRINT part of the name COOLPRINT at 3"},
        ConflictCase{"LPRINT X ' LPT1: ", "LPRINT", "NOLPT", "use"},
        // What NOEDIT and NOFLTIN take away: the keyboard's editor, the
        // reading of numbers.
        ConflictCase{"INPUT N$", "INPUT ", "NOFLTIN", "INPUT  reads only strings at 0"},
        ConflictCase{"INPUT N$", "INPUT ", "NOEDIT", "use"},
        ConflictCase{"LINE INPUT #1, A$", "INPUT ", "NOFLTIN", "INPUT  reads only strings at 5"},
        ConflictCase{"LINE INPUT #1, A$", "INPUT ", "NOEDIT", "INPUT  reads a file at 5"},
        ConflictCase{"LINE INPUT L", "INPUT ", "NOFLTIN", "INPUT  reads only strings at 5"},
        ConflictCase{"INPUT #2, X", "INPUT ", "NOFLTIN", "use"},
        ConflictCase{"INPUT #2, X", "INPUT ", "NOEDIT", "INPUT  reads a file at 0"},
        ConflictCase{"INPUT #F%, A$", "INPUT ", "NOFLTIN", "INPUT  reads only strings at 0"},
        ConflictCase{"INPUT #1, A: INPUT B$", "INPUT ", "NOEDIT", "use"},
        ConflictCase{"INPUT #1, A$: LINE INPUT B$", "INPUT ", "NOFLTIN",
                     "INPUT  reads only strings at 0"},
        ConflictCase{"LINE INPUT #1, A$: INPUT #2, B$", "INPUT ", "NOEDIT",
                     "INPUT  reads a file at 5"},
        // The variables an INPUT reads, after its prompt.
        ConflictCase{R"(INPUT "NAME"; A$, B$)", "INPUT ", "NOFLTIN",
                     "INPUT  reads only strings at 0"},
        ConflictCase{R"(INPUT "NAME", A$)", "INPUT ", "NOFLTIN", "INPUT  reads only strings at 0"},
        ConflictCase{R"(INPUT ;"X";A$)", "INPUT ", "NOFLTIN", "INPUT  reads only strings at 0"},
        ConflictCase{"INPUT A$(I), B$(I, J)", "INPUT ", "NOFLTIN",
                     "INPUT  reads only strings at 0"},
        ConflictCase{"INPUT A$ 'WHO", "INPUT ", "NOFLTIN", "INPUT  reads only strings at 0"},
        ConflictCase{"INPUT A$: X = 1", "INPUT ", "NOFLTIN", "INPUT  reads only strings at 0"},
        ConflictCase{"IF X THEN INPUT A$ ELSE PRINT", "INPUT ", "NOFLTIN",
                     "INPUT  reads only strings at 10"},
        ConflictCase{R"(INPUT "NAME"; A$, B)", "INPUT ", "NOFLTIN", "use"},
        ConflictCase{"INPUT A", "INPUT ", "NOFLTIN", "use"},
        ConflictCase{"INPUT A%", "INPUT ", "NOFLTIN", "use"},
        // A list that does not read as one counts as reading numbers.
        ConflictCase{"INPUT A$ B$", "INPUT ", "NOFLTIN", "use"},
        ConflictCase{"INPUT A$(B(1))", "INPUT ", "NOFLTIN", "use"},
        ConflictCase{R"(INPUT "X" A$)", "INPUT ", "NOFLTIN", "use"},
        ConflictCase{"X = 1: INPUT ", "INPUT ", "NOFLTIN", "use"},
        // The rule does not rule the stub out on the line.
        ConflictCase{"OPEN F$ FOR INPUT AS #1: INPUT X", "INPUT ", "NOEDIT", "no conflict"},
        ConflictCase{"OPEN F$ FOR INPUT AS #1: INPUT X", "INPUT ", "NOFLTIN", "no conflict"},
        ConflictCase{"X = VAL(A$)", "VAL(", "NOEDIT", "no conflict"},
        ConflictCase{"X = VAL (A$)", "VAL(", "NOFLTIN", "no conflict"},
        ConflictCase{R"(OPEN "LPT1:" FOR OUTPUT AS #2)", "LPT1: ", "NOLPT", "no conflict"},
        ConflictCase{"PRINT X", "READ ", "NOFLTIN", "no conflict"}));

// --- Statements that the patterns do not see ---

std::string StubNames(StubSet stubs) {
  // Each name brings its own blank in front, so FormUses can append the result straight after its
  // colon. The order is that of kStubKinds, whatever order the bits were set in; the rows rely on
  // it with "NOFLTIN NOEDIT".
  std::string names;
  for (StubKind kind : kStubKinds) {
    if ((stubs & StubBit(kind)) != 0) names += " " + std::string(StubName(kind));
  }
  return names;
}

// Every form's uses in the line, in the order of the table.
Texts FormUses(std::string_view line) {
  BasicReading reading;
  ReadBasicLine(line, reading);
  Texts uses;
  // A form gives at most one entry for a line, with the first place and the stubs of all its uses
  // together. In INPUT;A$: INPUT;B the first statement concerns only NOEDIT and the second adds
  // NOFLTIN, yet the single entry says both at 0. The entries follow the table and not the line,
  // so ON COM( at 18 comes before COM(n) ON at 3.
  for (const MissedForm& form : kMissedForms) {
    FormUse use = FindFormUse(reading, form);
    // An empty set of stubs is the sign that the line has no use of the form; the place is not
    // looked at then.
    if (use.stubs == 0) continue;
    uses.push_back(std::string(form.use) + " " + std::string(form.name) + ":" +
                   StubNames(use.stubs) + " at " + std::to_string(use.place));
  }
  return uses;
}

struct FormCase {
  std::string line;
  Texts uses;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << Printable(c.line); }

class MissedFormTest : public testing::TestWithParam<FormCase> {};

TEST_P(MissedFormTest, FindsTheFormsALineUsesAndTheStubsTheyConcern) {
  EXPECT_EQ(FormUses(GetParam().line), GetParam().uses);
}

// The final blank matches the one FormUses puts between a form's use and its name. The rows wrap
// the text that follows in std::string, because two character pointers cannot be joined with +.
constexpr const char* kKeyboard = "reads the keyboard with ";
constexpr const char* kFile = "reads a file with ";

// NOEDIT is named where a statement reads the keyboard and NOFLTIN where it reads a number:
// INPUT;X does both, INPUT"N";N$ only the first, INPUT#1,X only the second. INPUT#1,X$ does
// neither, so its list is empty. The place is that of the keyword and not of the statement, hence
// 5 for LINE INPUT"X";L$. After OPEN F$ FOR INPUT AS #1 the INPUT at 12 belongs to OPEN and is
// passed over, while a statement at 25 is reported.
INSTANTIATE_TEST_SUITE_P(
    Lines, MissedFormTest,
    testing::Values(
        // INPUT with no blank after it.
        FormCase{R"(11000 INPUT;"DATE";DAT$)", {kKeyboard + std::string("INPUT;: NOEDIT at 6")}},
        FormCase{"INPUT;X", {kKeyboard + std::string("INPUT;: NOFLTIN NOEDIT at 0")}},
        FormCase{"INPUT;A$: INPUT;B", {kKeyboard + std::string("INPUT;: NOFLTIN NOEDIT at 0")}},
        FormCase{R"(INPUT"N";N$)", {kKeyboard + std::string("INPUT\": NOEDIT at 0")}},
        FormCase{R"(INPUT"N";N)", {kKeyboard + std::string("INPUT\": NOFLTIN NOEDIT at 0")}},
        FormCase{R"(LINE INPUT;"X";A)", {kKeyboard + std::string("INPUT;: NOEDIT at 5")}},
        FormCase{R"(LINE INPUT"X";L$)", {kKeyboard + std::string("INPUT\": NOEDIT at 5")}},
        FormCase{"INPUT#1,X", {kFile + std::string("INPUT#: NOFLTIN at 0")}},
        FormCase{"INPUT#1,X$", {}}, FormCase{"LINE INPUT#1,L$", {}},
        FormCase{R"(PRINT "INPUT;")", {}}, FormCase{"X = 1 ' INPUT;X", {}},
        FormCase{"PRINT XINPUT;", {}}, FormCase{"DATA INPUT;X", {}},
        // VAL with blanks before its parenthesis.
        FormCase{"X = VAL (A$)", {"converts text to a number with VAL (: NOFLTIN at 4"}},
        FormCase{"X = VAL  (A$)", {"converts text to a number with VAL (: NOFLTIN at 4"}},
        FormCase{"X = INTERVAL (3)", {}}, FormCase{"PRINT \"VAL (X)\"", {}},
        FormCase{"X = VAL A", {}},
        // Printers.
        FormCase{R"(OPEN "LPT1:" FOR OUTPUT AS #2)", {"names the printer with LPT1:: NOLPT at 6"}},
        FormCase{R"(WIDTH "LPT1:", 80)", {"names the printer with LPT1:: NOLPT at 7"}},
        FormCase{R"(OPEN "LPT1: " FOR OUTPUT AS #2)", {}}, FormCase{"X = 1 ' SENT TO LPT1:", {}},
        FormCase{R"(OPEN "LPT2:" AS 1)", {"names a printer with LPT2:: NOLPT at 6"}},
        FormCase{R"(OPEN "O", 1, "LPT3:")", {"names a printer with LPT3:: NOLPT at 14"}},
        FormCase{R"(DATA "LPT2:")", {"names a printer with LPT2:: NOLPT at 6"}},
        FormCase{"X = 1 ' LPT2:", {}}, FormCase{"PRINT XLPT2:", {}},
        FormCase{"X = LPOS(0)", {"asks for the printer's column with LPOS(: NOLPT at 4"}},
        FormCase{"X = LPOS (0)", {"asks for the printer's column with LPOS(: NOLPT at 4"}},
        FormCase{"X = LPOSX(1)", {}}, FormCase{"PRINT \"LPOS(0)\"", {}},
        // The serial port's events.
        FormCase{"ON COM(1) GOSUB 500",
                 {"traps the serial port's events with ON COM(: NOCOM at 3"}},
        FormCase{"COM(1) ON", {"turns on the serial port's events with COM(n) ON: NOCOM at 0"}},
        FormCase{"10 COM(N%) ON: ON COM(N%) GOSUB 900",
                 {"traps the serial port's events with ON COM(: NOCOM at 18",
                  "turns on the serial port's events with COM(n) ON: NOCOM at 3"}},
        FormCase{"COM(1) OFF", {}}, FormCase{"COM(1) ONE", {}}, FormCase{"MON COM(1)", {}},
        FormCase{"XCOM(1) ON", {}}, FormCase{"PRINT \"ON COM(1)\"", {}},
        FormCase{"X = 1 ' COM(1) ON", {}},
        // INPUT statements on a line where FOR INPUT turns the INPUT rule off.
        FormCase{"OPEN F$ FOR INPUT AS #1: INPUT X",
                 {kKeyboard + std::string("INPUT: NOFLTIN NOEDIT at 25")}},
        FormCase{"OPEN F$ FOR INPUT AS #1: INPUT A$",
                 {kKeyboard + std::string("INPUT: NOEDIT at 25")}},
        FormCase{"OPEN F$ FOR INPUT AS #1: LINE INPUT L$",
                 {kKeyboard + std::string("INPUT: NOEDIT at 30")}},
        FormCase{"OPEN F$ FOR INPUT AS #1: INPUT #1, A",
                 {kFile + std::string("INPUT: NOFLTIN at 25")}},
        FormCase{"OPEN F$ FOR INPUT AS #1: LINE INPUT #1, A$", {}},
        FormCase{"OPEN F$ FOR INPUT AS #1: INPUT#1, X",
                 {kFile + std::string("INPUT#: NOFLTIN at 25")}},
        FormCase{"OPEN F$ FOR INPUT AS #1", {}},
        FormCase{R"(OPEN F$ FOR INPUT AS #1: PRINT "INPUT X")", {}},
        // The rules see these.
        FormCase{"INPUT X", {}}, FormCase{"X = VAL(A$)", {}}, FormCase{"LPRINT X", {}}));

// --- Included files ---

struct IncludeCase {
  // The comment from its own mark on, with the ' or REM included. A whole line with a statement in
  // front gives no file, as the row with X = 1 shows.
  std::string comment;
  std::string file;  // empty: no $INCLUDE
};

void PrintTo(const IncludeCase& c, std::ostream* os) { *os << Printable(c.comment); }

class IncludedFileTest : public testing::TestWithParam<IncludeCase> {};

TEST_P(IncludedFileTest, GivesTheFileBetweenTheQuotes) {
  EXPECT_EQ(IncludedFileName(GetParam().comment), GetParam().file);
}

// To name a file the comment needs ' or a separate REM, then $INCLUDE, a colon with or without
// blanks around it, and a name closed in single quotes. What follows the closing quote is ignored.
// Leaving out the colon or a quote gives an empty name, and so does '', so a caller cannot tell an
// empty name from no $INCLUDE. REM$INCLUDE is refused just as REM$ is read as a variable and not
// as a comment.
INSTANTIATE_TEST_SUITE_P(
    Comments, IncludedFileTest,
    testing::Values(IncludeCase{"'$INCLUDE: 'GRAFQBS.INC'", "GRAFQBS.INC"},
                    IncludeCase{"REM $INCLUDE: 'QB.BI'", "QB.BI"},
                    IncludeCase{"'$INCLUDE:'A.INC'", "A.INC"},
                    IncludeCase{"' $INCLUDE : 'A.INC'", "A.INC"},
                    IncludeCase{"REM\t$INCLUDE:\t'C:\\QB\\A.BI'", "C:\\QB\\A.BI"},
                    IncludeCase{"'$INCLUDE: 'A.INC' ' THE SHAPES", "A.INC"},
                    IncludeCase{"'$INCLUDE 'A.INC'", ""}, IncludeCase{"'$INCLUDE: A.INC", ""},
                    IncludeCase{"'$INCLUDE: 'A.INC", ""}, IncludeCase{"'$INCLUDE: ''", ""},
                    IncludeCase{"'$DYNAMIC", ""}, IncludeCase{"'$INCLUDEX: 'A'", ""},
                    IncludeCase{"REMARK $INCLUDE: 'A'", ""}, IncludeCase{"REM$INCLUDE: 'A'", ""},
                    IncludeCase{"X = 1 '$INCLUDE: 'A'", ""}, IncludeCase{"'", ""},
                    IncludeCase{"REM", ""}));

// A statement's trailing comment, as its reading finds it.
TEST(IncludedFileTest, ReadsTheCommentOfAStatementLine) {
  std::string line = "10 X = 1: REM $INCLUDE: 'SHAPES.BI'";
  BasicReading reading;
  ReadBasicLine(line, reading);
  // The reading puts commentStart at 10, the R of REM, so the text handed over begins with the
  // mark that IncludedFileName needs to see. Starting after REM, or at the start of the line,
  // would give no file.
  EXPECT_EQ(IncludedFileName(std::string_view(line).substr(reading.commentStart)), "SHAPES.BI");
}

}  // namespace
}  // namespace vornalix
