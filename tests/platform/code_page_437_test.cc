/*
 * Checks the code page 437 table both as code points and as UTF-8 text, first on chosen bytes and
 * then over the whole byte range.
 */
#include "platform/code_page_437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vornalix {
namespace {

TEST(CodePage437Test, KnownGlyphs) {
  struct Case {
    unsigned char byte;
    char32_t codePoint;
    std::string utf8;
  };
  const Case cases[] = {
      {0x00, 0x0020, " "},      {0x01, 0x263A, "\u263A"}, {0x1B, 0x2190, "\u2190"},
      {0x41, 0x0041, "A"},      {0x5C, 0x005C, "\\"},     {0x7F, 0x2302, "\u2302"},
      {0x80, 0x00C7, "\u00C7"}, {0x9E, 0x20A7, "\u20A7"}, {0xB3, 0x2502, "\u2502"},
      {0xC4, 0x2500, "\u2500"}, {0xDB, 0x2588, "\u2588"}, {0xE1, 0x00DF, "\u00DF"},
      {0xFE, 0x25A0, "\u25A0"}, {0xFF, 0x00A0, "\u00A0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePage437CodePoint(c.byte), c.codePoint) << int(c.byte);
    EXPECT_EQ(std::string(CodePage437Utf8(c.byte)), c.utf8) << int(c.byte);
  }
}

// The loop stops before 0x7F, which has a glyph of its own, U+2302.
TEST(CodePage437Test, PrintableAsciiIsItself) {
  for (int byte = 0x20; byte < 0x7F; ++byte) {
    EXPECT_EQ(std::string(CodePage437Utf8(static_cast<unsigned char>(byte))),
              std::string(1, char(byte)));
  }
}

// A glyph must never reach the terminal as a control code, and every byte
// but 0 (shown as a blank) has a glyph of its own.
TEST(CodePage437Test, EveryGlyphIsPrintableAndDistinct) {
  std::set<char32_t> seen;
  // Byte 0 gives U+0020 just as byte 0x20 does, so starting at 0 would fail the check for repeats.
  for (int byte = 1; byte < 256; ++byte) {
    char32_t codePoint = CodePage437CodePoint(static_cast<unsigned char>(byte));
    EXPECT_GE(codePoint, 0x20u) << byte;
    EXPECT_NE(codePoint, 0x7Fu) << byte;
    EXPECT_FALSE(codePoint >= 0x80 && codePoint < 0xA0) << byte;
    EXPECT_TRUE(seen.insert(codePoint).second) << "repeated glyph for " << byte;
    // UTF-8 takes one byte below 0x80, two below 0x800 and three for the rest of this table:
    // U+00DF needs two, U+2588 three.
    std::size_t expectedSize = codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : 3;
    EXPECT_EQ(CodePage437Utf8(static_cast<unsigned char>(byte)).size(), expectedSize) << byte;
  }
}

}  // namespace
}  // namespace vornalix
