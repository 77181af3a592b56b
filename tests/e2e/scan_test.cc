// The scan over real files: line ends, odd bytes, long lines, many lines,
// and the spinner glyphs on redirected output.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

// One expected conflict line of VORNALIX.RPT. The line number counts from 1 and includes empty
// lines; the statement is the text as reported, with NULs dropped, leading blanks cut and letters
// in upper case. A source line that rules out two stubs takes two entries.
struct Conflict {
  long line;
  Stub stub;
  std::string statement;
};

// Joins the entries in the order given and does not sort them, so a case must list them in report
// order: by line, and within a line NOFLTIN before NOEDIT. An empty list gives an empty string,
// which leaves the report with its head alone.
std::string Conflicts(const std::vector<Conflict>& conflicts) {
  std::string text;
  for (const Conflict& conflict : conflicts)
    text += ConflictLine(conflict.line, conflict.stub, conflict.statement);
  return text;
}

// A source with the counts it must give. Lines counts empty lines too, while steps counts just the
// lines that turn the spinner: "A\r\r\nB" is 3 lines and 0 steps, since one line is empty and the
// others have one byte each.
struct SourceCase {
  const char* label;
  std::string source;
  long lines;
  long steps;
  Usable usable;
  std::vector<Conflict> conflicts;
  std::string note = "";  // on standard error after the run
  // The notes on what the patterns cannot see, which keep the status 0.
  std::string scanNotes = "";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SourceCase. Failure messages then show the label and not the source, which may hold NULs or
// 32,767 bytes.
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.label; }

class SourceBytes : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SourceBytes, AreCountedAndReportedByTheReaderRules) {
  const SourceCase& c = GetParam();
  TempDir dir;
  dir.WriteFile("SRC.BAS", c.source);

  ChildResult run = RunVornalix(dir, "src\r");

  // A source that is not DOS text ends with status 3, no success.
  EXPECT_TRUE(EndedWith(run, c.note.empty() ? 0 : 3, c.note + c.scanNotes));
  EXPECT_TRUE(SameBytes(run.out, Accepted("src") + NormalEnd(c.steps, c.lines, c.usable, "SRC"),
                        "standard output"));
  // The clock in the report's title differs from run to run, so it is masked before the bytes are
  // compared.
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "SRC.BAS", run),
                        ReportHead("SRC.BAS") + Conflicts(c.conflicts), "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("SRC", c.usable), "STUB.BAT"));
}

// INPUT rules out NOFLTIN and NOEDIT, the first two flags; the last two, NOCOM and NOLPT, stay
// usable.
constexpr Usable kInputUsed{false, false, true, true};

// The sources with NULs pass an explicit length, 11 and 8 bytes, because a string built from a
// bare literal would stop at the first NUL. The longest line is 6 + 32,761 = 32,767 bytes. Each
// label becomes part of a test name, so labels must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    E2e, SourceBytes,
    ::testing::Values(
        SourceCase{"LoneCrEndsALine", "AB\rCD", 2, 2, kAllUsable, {}},
        SourceCase{"LoneLfStaysInTheLine",
                   "ab\ninput a$\r\n",
                   1,
                   1,
                   kInputUsed,
                   {{1, Stub::kNoFltin, "AB\nINPUT A$"}, {1, Stub::kNoEdit, "AB\nINPUT A$"}},
                   LineFeedNote("SRC.BAS", 1)},
        SourceCase{"CrAfterLfStaysInTheLine",
                   "ab\n\rinput a$\r\n",
                   1,
                   1,
                   kInputUsed,
                   {{1, Stub::kNoFltin, "AB\n\rINPUT A$"}, {1, Stub::kNoEdit, "AB\n\rINPUT A$"}},
                   LineFeedNote("SRC.BAS", 1)},
        SourceCase{"LfOnlySourceIsOneLine",
                   "x = 1\ninput a$\nprint a$\n",
                   1,
                   1,
                   kInputUsed,
                   {{1, Stub::kNoFltin, "X = 1\nINPUT A$\nPRINT A$\n"},
                    {1, Stub::kNoEdit, "X = 1\nINPUT A$\nPRINT A$\n"}},
                   LineFeedNote("SRC.BAS", 3)},
        SourceCase{"CrCrLfGivesAnEmptyLine", "A\r\r\nB", 3, 0, kAllUsable, {}},
        SourceCase{"NulIsDropped",
                   std::string("in\0put a$\r\n", 11),
                   1,
                   1,
                   kInputUsed,
                   {{1, Stub::kNoFltin, "INPUT A$"}, {1, Stub::kNoEdit, "INPUT A$"}},
                   "",
                   StringInputNote(1)},
        SourceCase{"NulOnlyLinesAreEmpty", std::string("\0\0\r\n \0\r\n", 8), 2, 0, kAllUsable, {}},
        SourceCase{"CtrlZFirstEndsTheFile", "\x1Ainput a$\r\n", 0, 0, kAllUsable, {}},
        SourceCase{"CtrlZAfterTheLastLineEnd", "x = 1\r\n\x1A\r\n", 1, 1, kAllUsable, {}},
        SourceCase{"CtrlZInsideALineEndsIt", "x = 1\x1Ainput a$\r\n", 1, 1, kAllUsable, {}},
        SourceCase{
            "HighBytesPassUnchanged",
            "\xFF\xFEinput \xE4\r\n",
            1,
            1,
            kInputUsed,
            {{1, Stub::kNoFltin, "\xFF\xFEINPUT \xE4"}, {1, Stub::kNoEdit, "\xFF\xFEINPUT \xE4"}},
            TokenizedNote("SRC.BAS", "SRC")},
        SourceCase{"LeadingTabIsNoComment",
                   "\trem input a$\r\n",
                   1,
                   1,
                   kInputUsed,
                   {{1, Stub::kNoFltin, "\tREM INPUT A$"}, {1, Stub::kNoEdit, "\tREM INPUT A$"}},
                   "",
                   "vornalix: note: NOFLTIN was ruled out only by line 1 of the source (as in "
                   "VORNALIX.RPT), where INPUT stands in a comment; it may still be usable\n"
                   "vornalix: note: NOEDIT was ruled out only by line 1 of the source (as in "
                   "VORNALIX.RPT), where INPUT stands in a comment; it may still be usable\n"},
        SourceCase{"TrailingBlanksStay",
                   "   lprint   \r\n",
                   1,
                   1,
                   {true, true, true, false},
                   {{1, Stub::kNoLpt, "LPRINT   "}}},
        SourceCase{"LongestLineIsReadWhole",
                   "input " + std::string(32761, 'q') + "\r\n",
                   1,
                   1,
                   kInputUsed,
                   {{1, Stub::kNoFltin, "INPUT " + std::string(32761, 'Q')},
                    {1, Stub::kNoEdit, "INPUT " + std::string(32761, 'Q')}}}),
    [](const auto& info) { return std::string(info.param.label); });

// One source mixing every odd byte the reader has rules for.
TEST(E2eOddBytes, MixedSourceIsReadLineByLine) {
  TempDir dir;
  std::string longLine = std::string(20000, 'z') + "val(";
  // The length 10 counts the NUL and the CR; without it the string would end at "input a". A
  // change to any piece below must be carried into the line, step and line feed counts expected
  // further down.
  std::string source = std::string("input a\0$\r", 10) +  // 1: NUL dropped
                       "\xFF\xFFlprint\r" +               // 2: lone CR, high bytes
                       "x\n\ny = val(z)\r\n" +            // 3: LFs stay in the line
                       "\r" +                             // 4: empty
                       "a\rb\r" +                         // 5, 6: one byte each
                       "  read q\n\rcom1:\r\n" +          // 7: LF CR inside the line
                       longLine + "\r\n" +                // 8: 20,004 bytes
                       "last\x1Arest input a$\r\n";       // 9: Ctrl-Z ends the file
  dir.WriteFile("ODD.BAS", source);

  ChildResult run = RunVornalix(dir, "odd\r");

  // Two LFs in line 3 and one in line 7; the first byte is an "i".
  EXPECT_TRUE(EndedWith(run, 3, LineFeedNote("ODD.BAS", 3)));
  Usable usable{false, false, false, false};
  EXPECT_TRUE(
      SameBytes(run.out, Accepted("odd") + NormalEnd(6, 9, usable, "ODD"), "standard output"));
  std::string upperLong = std::string(20000, 'Z') + "VAL(";
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "ODD.BAS", run),
                        ReportHead("ODD.BAS") + Conflicts({{1, Stub::kNoFltin, "INPUT A$"},
                                                           {1, Stub::kNoEdit, "INPUT A$"},
                                                           {2, Stub::kNoLpt, "\xFF\xFFLPRINT"},
                                                           {3, Stub::kNoFltin, "X\n\nY = VAL(Z)"},
                                                           {7, Stub::kNoFltin, "READ Q\n\rCOM1:"},
                                                           {7, Stub::kNoCom, "READ Q\n\rCOM1:"},
                                                           {8, Stub::kNoFltin, upperLong}}),
                        "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("ODD", usable), "STUB.BAT"));
}

// Pseudo-random lines of every byte but Ctrl-Z, each ended by CR LF or a
// lone CR. A line neither starts nor ends with LF, so that no line end is
// taken into a line or merged with the next; the count is then known.
struct Garbage {
  std::string source;
  long lines = 0;
  long steps = 0;
  long lineFeeds = 0;  // every LF lies inside a line
};

// Builds the source and counts, by its own copy of the reader's rules, what a run must report. If
// those rules change, this copy must change with them.
Garbage MakeGarbage(long lineCount) {
  Garbage garbage;
  std::uint32_t state = 12345;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  for (long line = 0; line < lineCount; ++line) {
    std::string bytes;
    long length = next() % 300;
    for (long i = 0; i < length; ++i) {
      char byte = static_cast<char>(next() % 256);
      // A Ctrl-Z would end the file early and a CR would split the line, and either would spoil
      // the known count.
      if (byte == '\x1A' || byte == '\r') byte = ' ';
      bytes += byte;
    }
    // An LF at the front could join a lone CR before it into one line end, and an LF at the back
    // would keep the following CR inside the line. The loop goes on until both ends are clear:
    // "\n\nab\n" becomes "ab". A line of LFs alone ends up empty, which the first test catches
    // before front() and back() are called.
    while (!bytes.empty() && (bytes.front() == '\n' || bytes.back() == '\n')) {
      bytes.erase(bytes.front() == '\n' ? 0 : bytes.size() - 1, 1);
    }
    garbage.source += bytes + (next() % 2 ? "\r\n" : "\r");
    ++garbage.lines;
    // Counted after the trimming and without the line end, so the LF of a CR LF is left out.
    for (char byte : bytes) garbage.lineFeeds += byte == '\n' ? 1 : 0;
    // The pre-filter: NULs gone, leading blanks trimmed, at least 2 bytes, no comment.
    std::string kept;
    // NULs must go before the blanks are trimmed: a blank, a NUL, a blank and 'x become two blanks
    // and 'x, and then 'x, which is a comment and no step.
    for (char byte : bytes) {
      if (byte != '\0') kept += byte;
    }
    // With nothing but blanks, or nothing at all, the search gives npos and the whole string is
    // erased. Only blanks are cut, so a leading tab stays and hides a REM behind it.
    kept.erase(0, kept.find_first_not_of(' ') == std::string::npos ? kept.size()
                                                                   : kept.find_first_not_of(' '));
    std::string head = kept.substr(0, 3);
    // Only the ASCII letters are raised, whatever the locale, so high bytes stay as they are.
    for (char& byte : head)
      byte = (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 32) : byte;
    // The size is tested first, so head[0] is read only when it exists. REM is matched as a
    // prefix, so a line starting with REMARK is no step either.
    if (kept.size() >= 2 && head[0] != '\'' && head != "REM") ++garbage.steps;
  }
  return garbage;
}

TEST(E2eOddBytes, GarbageSourceEndsNormallyWithTheRightCounts) {
  TempDir dir;
  Garbage garbage = MakeGarbage(3000);
  // The line behind the Ctrl-Z must not be read; if it were, the line count would be 3,001.
  dir.WriteFile("JUNK.BAS", garbage.source + kCtrlZ + "input a$\r\n");

  ChildResult run = RunVornalix(dir, "junk\r");

  // A plain char may be signed, and 0xFF would then compare as -1, hence the cast. A first byte of
  // this kind selects the tokenized note, which stands in place of the line feed note.
  unsigned char first = static_cast<unsigned char>(garbage.source.front());
  bool tokenizedStart = first == 0xFF || first == 0xFE || first == 0xFC;
  ASSERT_GT(garbage.lineFeeds, 0);
  EXPECT_TRUE(EndedWith(run, 3,
                        tokenizedStart ? TokenizedNote("JUNK.BAS", "JUNK")
                                       : LineFeedNote("JUNK.BAS", garbage.lineFeeds)));
  // The generator does not work out which stubs the random bytes rule out, so the output is
  // compared up to the line count and again at its end, and the report by its head alone.
  std::string expectedStart =
      Accepted("junk") + Spinner(garbage.steps) + std::string(kLineEnd) + Line(RuleLine()) +
      Line(std::string(kLinesIn) + " " + std::to_string(garbage.lines) + " ");
  EXPECT_TRUE(SameBytes(run.out.substr(0, expectedStart.size()), expectedStart,
                        "standard output up to the line count"));
  std::string closing = ClosingNote();
  // Without this stop, a shorter output would make the subtraction below wrap round and substr
  // throw.
  ASSERT_GE(run.out.size(), closing.size());
  EXPECT_TRUE(SameBytes(run.out.substr(run.out.size() - closing.size()), closing,
                        "end of standard output"));
  std::string report = MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "JUNK.BAS", run);
  EXPECT_TRUE(SameBytes(report.substr(0, ReportHead("JUNK.BAS").size()), ReportHead("JUNK.BAS"),
                        "report header"));
}

// The parameter is the number of source lines, each of which turns the spinner once.
class SpinnerWrap : public ::testing::TestWithParam<long> {};

// The glyphs fill lines of 80; the summary's line end follows the last one.
TEST_P(SpinnerWrap, GlyphsWrapBefore81stColumn) {
  TempDir dir;
  std::string source;
  for (long line = 0; line < GetParam(); ++line) source += "x = 1\r\n";
  dir.WriteFile("SPIN.BAS", source);

  ChildResult run = RunVornalix(dir, "spin\r");

  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_TRUE(SameBytes(run.out,
                        Accepted("spin") + NormalEnd(GetParam(), GetParam(), kAllUsable, "SPIN"),
                        "standard output"));
}

// The values lie on both sides of a full line: 80 glyphs fill one exactly, 81 put one glyph on the
// second line, and 161 put one on the third.
INSTANTIATE_TEST_SUITE_P(E2e, SpinnerWrap, ::testing::Values(1, 5, 79, 80, 81, 160, 161));

TEST(E2eSpinnerWrap, GlyphsStartWithTheSecondAndTurnInOrder) {
  TempDir dir;
  // Two bytes is the shortest line that counts as a step, so five lines give five glyphs.
  dir.WriteFile("SPIN.BAS", "a1\r\nb2\r\nc3\r\nd4\r\ne5\r\n");

  ChildResult run = RunVornalix(dir, "spin\r");

  EXPECT_TRUE(EndedWith(run, 0));
  // Seven bytes are the five glyphs and the CR LF after them. The fifth glyph is "/" again, so the
  // cycle has four.
  EXPECT_TRUE(SameBytes(run.out.substr(0, Accepted("spin").size() + 7),
                        Accepted("spin") + "/\xC4\\|/\r\n", "standard output up to the summary"));
}

// More than 10,000 lines: line numbers from 10,000 on widen the count field.
TEST(E2eManyLines, CountFieldWidensFromTenThousand) {
  TempDir dir;
  std::string source;
  for (long line = 1; line <= 10003; ++line) {
    if (line >= 100 && line < 200) {
      source += "\r\n";  // blank lines count but do not turn the spinner
    } else if (line == 9999) {
      source += "lprint x\r\n";
    } else if (line == 10000) {
      source += "read x\r\n";
    } else if (line == 10001) {
      source += "  input a$\r\n";
    } else {
      source += "x = " + std::to_string(line) + "\r\n";
    }
  }
  dir.WriteFile("MANY.BAS", source + kCtrlZ);

  ChildResult run = RunVornalix(dir, "many\r");

  EXPECT_TRUE(EndedWith(run, 0));
  Usable usable{false, false, true, false};
  // The 100 blank lines, 100 to 199, count as lines but not as steps: 10,003 - 100 = 9,903 glyphs.
  // The closing Ctrl-Z follows a line end and adds no line.
  EXPECT_TRUE(SameBytes(run.out, Accepted("many") + NormalEnd(10003 - 100, 10003, usable, "MANY"),
                        "standard output"));
  // These lines are spelled out and not built with ConflictLine, so the field's bytes are checked
  // apart from that helper. From 10,000 on the number outgrows four digits and gets a leading %,
  // as BASIC's PRINT USING marks a number too wide for its field.
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "MANY.BAS", run),
                        ReportHead("MANY.BAS") + Line("9999  NOLPT      LPRINT X") +
                            Line("%10000  NOFLTIN    READ X") +
                            Line("%10001  NOFLTIN    INPUT A$") +
                            Line("%10001  NOEDIT     INPUT A$"),
                        "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("MANY", usable), "STUB.BAT"));
}

}  // namespace
}  // namespace vornalix::e2e
