#include "console/screen_console.h"

#include <algorithm>
#include <optional>

#include "platform/error_numbers.h"
#include "textio/run_time_error.h"

namespace vornalix {

namespace {

constexpr unsigned char kBlank = ' ';
// Colour numbers above 15 (the blinking forms) are shown as their steady
// colour.
constexpr int kColourMask = 0x0F;

std::size_t CellIndex(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
}

ScreenCell BlankCell(const ConsoleScreen& screen) {
  return ScreenCell{kBlank, screen.foreground, screen.background};
}

// Rows 2 to 24 move up one row, row 24 becomes blank; row 25 stays.
void ScrollTextArea(ConsoleScreen& screen) {
  auto areaStart = screen.cells.begin();
  auto areaEnd = areaStart + kTextAreaRows * kScreenColumns;
  std::copy(areaStart + kScreenColumns, areaEnd, areaStart);
  std::fill(areaEnd - kScreenColumns, areaEnd, BlankCell(screen));
}

}  // namespace

ScreenCell& CellAt(ConsoleScreen& screen, int row, int column) {
  return screen.cells[CellIndex(row, column)];
}

const ScreenCell& CellAt(const ConsoleScreen& screen, int row, int column) {
  return screen.cells[CellIndex(row, column)];
}

void PutScreenCharacter(ConsoleScreen& screen, unsigned char character) {
  if (screen.cursorColumn == kPendingColumn) EndScreenLine(screen);
  CellAt(screen, screen.cursorRow, screen.cursorColumn) =
      ScreenCell{character, screen.foreground, screen.background};
  ++screen.cursorColumn;
}

void EndScreenLine(ConsoleScreen& screen) {
  screen.cursorColumn = 1;
  if (screen.cursorRow >= kTextAreaRows) {
    ScrollTextArea(screen);
    screen.cursorRow = kTextAreaRows;
  } else {
    ++screen.cursorRow;
  }
}

void ClearScreenCells(ConsoleScreen& screen) {
  screen.cells.fill(BlankCell(screen));
  screen.cursorRow = 1;
  screen.cursorColumn = 1;
  screen.cursorShown = false;
}

int NextCharacterRow(const ConsoleScreen& screen) {
  if (screen.cursorColumn != kPendingColumn) return screen.cursorRow;
  if (screen.cursorRow >= kTextAreaRows) return kTextAreaRows;
  return screen.cursorRow + 1;
}

void BlankCellBehindCursor(ConsoleScreen& screen) {
  if (screen.cursorColumn > 1) {
    --screen.cursorColumn;
  } else if (screen.cursorRow > 1) {
    --screen.cursorRow;
    screen.cursorColumn = kScreenColumns;
  } else {
    return;
  }
  CellAt(screen, screen.cursorRow, screen.cursorColumn) = BlankCell(screen);
}

void ScreenConsole::SetColours(int foreground, int background) {
  screen_.foreground = static_cast<unsigned char>(foreground & kColourMask);
  screen_.background = static_cast<unsigned char>(background & kColourMask);
}

void ScreenConsole::ClearScreen() {
  ClearScreenCells(screen_);
  renderer_.Changed(screen_);
}

void ScreenConsole::MoveCursor(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    Fail(error_number::kArgumentOutOfRange);
  }
  screen_.cursorRow = row;
  screen_.cursorColumn = column;
  renderer_.Changed(screen_);
}

void ScreenConsole::WriteCharacters(std::string_view text) {
  for (char c : text) PutScreenCharacter(screen_, static_cast<unsigned char>(c));
}

void ScreenConsole::WriteText(std::string_view text) {
  WriteCharacters(text);
  renderer_.Changed(screen_);
}

void ScreenConsole::EndLine() {
  EndScreenLine(screen_);
  renderer_.Changed(screen_);
}

void ScreenConsole::EraseBack() {
  BlankCellBehindCursor(screen_);
  renderer_.Changed(screen_);
}

void ScreenConsole::Beep() {
  renderer_.Bell();
  renderer_.Changed(screen_);
}

Key ScreenConsole::ReadKey() {
  screen_.cursorShown = true;
  std::optional<Key> key;
  // A wait that ends without a key asks for the screen to be drawn again.
  do {
    renderer_.Present(screen_);
    key = keys_.NextKey();
  } while (key && key->kind == KeyKind::kNothing);
  // Hidden again from the next frame on; not worth a frame of its own.
  screen_.cursorShown = false;
  if (!key) Fail(KeysEndedNumber(keys_.InputError()));
  return *key;
}

// The screen as the run has left it (the rule line, the spinner), drawn
// whole, before a wait that may last as long as the user takes to type.
void ScreenConsole::AwaitKeyboardInput() {
  do {
    renderer_.Present(screen_);
  } while (keys_.AwaitInput());
}

void ScreenConsole::Finish() { renderer_.Finish(screen_); }

void ScreenConsole::DiscardTypedAhead() { keys_.DiscardTypedAhead(); }

void ScreenConsole::PutItem(std::string_view bytes) {
  int room = kScreenColumns - (screen_.cursorColumn - 1);
  if (bytes.size() > static_cast<std::size_t>(room) && screen_.cursorColumn > 1) {
    EndScreenLine(screen_);
  }
  WriteCharacters(bytes);
  renderer_.Changed(screen_);
}

void ScreenConsole::PutGlyphsAt(int row, int column, std::string_view glyphs) {
  if (glyphs.empty()) return;
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    Fail(error_number::kArgumentOutOfRange);
  }
  // Each glyph is written over the one before it in the same cell, so the
  // screen ends as the last one leaves it.
  screen_.cursorRow = row;
  screen_.cursorColumn = column;
  PutScreenCharacter(screen_, static_cast<unsigned char>(glyphs.back()));
  renderer_.Changed(screen_);
}

}  // namespace vornalix
