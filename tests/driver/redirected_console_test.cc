/*
 * Checks that a glyph put on a redirected console is written where the output stands, not moved to
 * the row and column asked for. Each case brings a new console to a start column, puts one glyph
 * and compares the bytes and the column reached.
 */
#include "driver/redirected_console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/byte_streams.h"
#include "textio/items.h"
#include "textio/run_time_error.h"

namespace vornalix {
namespace {

class NoKeys : public KeySource {
 public:
  std::optional<Key> NextKey() override { return std::nullopt; }
};

// A console that has written column - 1 blanks since its last line end.
struct ConsoleAtColumn {
  // Columns count from 1, so 81 means 80 blanks written and a full line not yet ended. Clearing
  // the text leaves the console's column as it is, so only the glyph's bytes remain to compare.
  explicit ConsoleAtColumn(int column) {
    if (column > 1) WriteTextItem(console, std::string(static_cast<std::size_t>(column - 1), ' '));
    output.text.clear();
  }
  CollectedOutput output;
  NoKeys keys;
  RedirectedConsole console{output, keys};
};

struct GlyphCase {
  const char* name;
  int startColumn;
  std::string_view glyph;
  std::string_view written;
  int columnAfter;
};

class PutGlyphAtTest : public ::testing::TestWithParam<GlyphCase> {};

// The spinner's one-step write keeps the 80-column fit rule of items: a
// glyph that finds no room starts a new line.
TEST_P(PutGlyphAtTest, WritesTheGlyphAsAnItem) {
  const GlyphCase& c = GetParam();
  ConsoleAtColumn at(c.startColumn);
  at.console.PutGlyphAt(1, 36, c.glyph);
  EXPECT_EQ(at.output.text, c.written);
  EXPECT_EQ(at.console.CursorColumn(), c.columnAfter);
}

// A tab moves to the next stop, from column 1 to 9, but no further than 81. An empty glyph writes
// no line end even on a full line.
INSTANTIATE_TEST_SUITE_P(
    Glyphs, PutGlyphAtTest,
    ::testing::Values(GlyphCase{"BarAtLineStart", 1, "|", "|", 2},
                      GlyphCase{"HighByteMidLine", 20, "\xC4", "\xC4", 21},
                      GlyphCase{"BackslashInLastColumn", 80, "\\", "\\", 81},
                      GlyphCase{"SlashPastTheEdge", 81, "/", "\r\n/", 2},
                      GlyphCase{"TabInTheLastColumns", 79, "\t", "\t", 81},
                      GlyphCase{"TabPastTheEdge", 81, "\t", "\r\n\t", 9},
                      GlyphCase{"CarriageReturn", 40, "\r", "\r\n", 1},
                      GlyphCase{"Nothing", 81, "", "", 81},
                      GlyphCase{"TwoBytesPastTheEdge", 81, "ab", "\r\nab", 3}),
    [](const ::testing::TestParamInfo<GlyphCase>& info) { return info.param.name; });

TEST(PutGlyphAt, OutsideTheScreenFailsWithErrorFiveAndWritesNothing) {
  // Each pair breaks one limit by one: row 0, row 26, column 0, column 81.
  for (auto [row, column] : {std::pair{0, 36}, {26, 36}, {1, 0}, {1, 81}}) {
    ConsoleAtColumn at(1);
    try {
      at.console.PutGlyphAt(row, column, "|");
      ADD_FAILURE() << "no failure at row " << row << " column " << column;
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number, 5);
    }
    EXPECT_EQ(at.output.text, "");
  }
}

}  // namespace
}  // namespace vornalix
