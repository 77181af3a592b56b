/*
 * Runs text with control bytes through an in-place replacement, a program line built from the text
 * and a sentence that quotes it, and expects the same shown form from each. One table drives these
 * checks, so a new row covers them together. A second test passes a start index and expects the
 * bytes before it unchanged.
 */
#include "reasons/program_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace vornalix {
namespace {

struct ShownCase {
  const char* label;
  // Held as std::string because the Nul row gives its length, 3; a plain literal would end at the
  // zero byte.
  std::string text;
  std::string shown;
};

// Each control that a terminal could take as a command, or that would end
// the line, shows as one '?'; every other byte and UTF-8 character stays.
TEST(ShowControlBytes, ShowsEveryControlAsOneQuestionMark) {
  const ShownCase cases[] = {
      {"Printable", "PROG.BAS ~", "PROG.BAS ~"},
      {"Nul", std::string("a\0b", 3), "a?b"},
      {"LineFeedAndReturn", "a\nb\rc", "a?b?c"},
      {"Escape", "\x1B[2J", "?[2J"},
      {"UnitSeparator", "\x1F", "?"},
      {"Delete",
       "a\x7F"
       "b",
       "a?b"},
      {"RawC1",
       "a\x9B"
       "2J",
       "a?2J"},
      {"RawFirstAndLastC1", "\x80\x9F", "??"},
      {"C1InUtf8",
       "a\xC2\x9B"
       "2J",
       "a?2J"},
      {"FirstAndLastC1InUtf8", "\xC2\x80\xC2\x9F", "??"},
      {"NoBreakSpaceInUtf8", "\xC2\xA0", "\xC2\xA0"},
      {"UmlautInUtf8", "MEN\xC3\x9C.BAS", "MEN\xC3\x9C.BAS"},
      {"ThreeByteUtf8EndingIn9B", "\xE2\x80\x9B", "\xE2\x80\x9B"},
      {"FourByteUtf8", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"LatinOneByte", "\xC4\xFF", "\xC4\xFF"},
      {"LeadWithoutContinuation",
       "\xC3"
       "A",
       "\xC3"
       "A"},
      {"CutCharacterBeforeC1", "\xE2\x80", "\xE2?"},
      {"LeadAtTheEnd", "a\xC2", "a\xC2"},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string text = c.text;
    ShowControlBytes(text);
    EXPECT_EQ(text, c.shown);
    std::string line;
    AppendProgramLine(line, c.text);
    EXPECT_EQ(line, "vornalix: " + c.shown + "\n");
    Holes holes;
    holes.argument = c.text;
    char buffer[256];
    std::size_t length = ProgramLineInto(buffer, sizeof buffer, Sentence::kUnknownOption, holes);
    std::string expected;
    AppendProgramLine(expected, Sentence::kUnknownOption, holes);
    // The buffer is read by the returned length, not up to a zero byte. Equality shows only that
    // both builders agree; the search after it ties them to c.shown.
    EXPECT_EQ(std::string(buffer, length), expected);
    EXPECT_NE(expected.find("'" + c.shown + "'"), std::string::npos) << expected;
  }
}

// Only the text after the given start is shown so.
TEST(ShowControlBytes, LeavesWhatStandsBeforeTheStart) {
  std::string text = "\x1B kept\x1B";
  // The escape bytes stand at 0 and 6, so a start of 1 changes only the second.
  ShowControlBytes(text, 1);
  EXPECT_EQ(text, "\x1B kept?");
}

}  // namespace
}  // namespace vornalix
