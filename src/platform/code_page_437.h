#pragma once
// The glyphs of code page 437 as Unicode, for drawing screen cells on a
// UTF-8 terminal.

#include <string_view>

namespace vornalix {

// The code point of the glyph that the PC screen shows for a byte. Bytes
// below 32 and 127 have glyphs of their own on the screen; 0 shows as a
// blank.
char32_t CodePage437CodePoint(unsigned char byte);

// The same glyph as UTF-8 bytes (1 to 3 of them).
std::string_view CodePage437Utf8(unsigned char byte);

}  // namespace vornalix
