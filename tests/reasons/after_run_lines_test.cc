#include "reasons/after_run_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace vornalix {
namespace {

TEST(WrapAtBlanks, BreaksEachLineAtTheLastBlankThatKeepsItWithinTheWidth) {
  struct Case {
    std::string lines;
    int width;
    std::string wrapped;
  };
  const Case cases[] = {
      {"one two three\n", 80, "one two three\n"},
      {"one two three\n", 7, "one two\nthree\n"},
      // A word that ends on the last column stays on its row.
      {"abc def ghi\n", 7, "abc def\nghi\n"},
      {"abc defg hi\n", 8, "abc defg\nhi\n"},
      {"abcdefghij klm\n", 5, "abcdefghij\nklm\n"},
      {"a b c d e f\n", 3, "a b\nc d\ne f\n"},
      // Each line on its own; line ends already there count.
      {"first line here\nsecond line\n", 11, "first line\nhere\nsecond line\n"},
      // UTF-8 characters are one column each.
      {"\u2500\u2500\u2500 ab\n", 5, "\u2500\u2500\u2500\nab\n"},
      {"\u2500\u2500\u2500 ab\n", 6, "\u2500\u2500\u2500 ab\n"},
      // No known width: nothing changes.
      {"one two three\n", 0, "one two three\n"},
      {"", 10, ""},
  };
  for (const Case& c : cases) {
    std::string lines = c.lines;
    WrapAtBlanks(lines, c.width);
    EXPECT_EQ(lines, c.wrapped) << "width " << c.width << ": " << c.lines;
  }
}

}  // namespace
}  // namespace vornalix
