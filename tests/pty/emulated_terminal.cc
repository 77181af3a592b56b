/*
 * Turns the bytes a program writes into a grid of cells by running them through libvterm, so that
 * tests can ask what a user would see. Feed drives the parser; the cell, colour and cursor readers
 * query libvterm at the moment of the call. Cursor visibility, use of the alternate screen and
 * bells come through callbacks instead and are kept in members. Callers count rows and columns
 * from 1, libvterm from 0.
 */
#include "pty/emulated_terminal.h"

#include <vterm.h>

#include <stdexcept>

namespace vornalix {

namespace {

// The value picks the number of bytes: U+2500 is below 0x10000 and becomes 0xE2 0x94 0x80.
void AppendUtf8(std::string& out, uint32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// A default colour in libvterm carries a flag beside its indexed or RGB value, so the default test
// must come first.
int ColourIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return 1000;  // an RGB colour: never what the program sends
}

}  // namespace

EmulatedTerminal::EmulatedTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  // libvterm keeps a pointer to this table, not a copy, so the table has to outlive the terminals
  // that use it.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      return EmulatedTerminal::OnTermProp(static_cast<int>(prop), value, user);
    };
    c.bell = [](void* user) { return EmulatedTerminal::OnBell(user); };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Done once the callbacks are in place, so that the properties the reset sets reach OnTermProp.
  vterm_screen_reset(screen_, 1);
}

EmulatedTerminal::~EmulatedTerminal() { vterm_free(vterm_); }

int EmulatedTerminal::OnTermProp(int prop, void* value, void* user) {
  auto* self = static_cast<EmulatedTerminal*>(user);
  auto* termValue = static_cast<VTermValue*>(value);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = termValue->boolean;
  // Latched: leaving the alternate screen does not clear it.
  if (prop == VTERM_PROP_ALTSCREEN && termValue->boolean) self->alternateScreenUsed_ = true;
  return 1;
}

int EmulatedTerminal::OnBell(void* user) {
  ++static_cast<EmulatedTerminal*>(user)->bells_;
  return 1;
}

void EmulatedTerminal::Feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void EmulatedTerminal::Resize(int rows, int columns) {
  rows_ = rows;
  // RowText loops up to columns_, so the members must change together with libvterm's size.
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
}

std::string EmulatedTerminal::CellText(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  std::string text;
  // An erased or never written cell holds no character and reads as a blank.
  if (cell.chars[0] == 0) return " ";
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    AppendUtf8(text, cell.chars[i]);
  return text;
}

std::string EmulatedTerminal::RowText(int row) const {
  std::string text;
  std::size_t kept = 0;
  for (int column = 1; column <= columns_; ++column) {
    std::string cell = CellText(row, column);
    text += cell;
    // kept counts bytes, not columns: A, U+2500 and trailing blanks give 4. Blanks between glyphs
    // stay.
    if (cell != " ") kept = text.size();
  }
  return text.substr(0, kept);
}

EmulatedColours EmulatedTerminal::Colours(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return EmulatedColours{ColourIndex(cell.fg, true), ColourIndex(cell.bg, false)};
}

int EmulatedTerminal::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int EmulatedTerminal::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

std::string ShownAs(std::string_view codePage437) {
  std::string text;
  for (char c : codePage437) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == 0xC4) {
      text += "\u2500";
    } else if (byte >= 0x20 && byte < 0x7F) {
      text.push_back(c);
    } else {
      // Throwing keeps a test from comparing with a wrongly translated text.
      throw std::invalid_argument("no expected glyph for this byte");
    }
  }
  return text;
}

}  // namespace vornalix
