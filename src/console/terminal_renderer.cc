#include "console/terminal_renderer.h"

#include <algorithm>
#include <chrono>

#include "platform/code_page_437.h"

namespace vornalix {

namespace {

constexpr std::string_view kResetAttributes = "\x1b[0m";
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";
constexpr std::string_view kClearTerminal = "\x1b[H\x1b[2J";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kBellCode = "\a";
constexpr std::string_view kNewRow = "\r\n";
// A cell the terminal cannot be showing, for cells not drawn yet.
constexpr ScreenCell kUnknownCell{0, 0xFF, 0xFF};
// Unchanged cells up to this many are written again rather than jumped
// over with a cursor move, which takes about as many bytes.
constexpr int kLongestGapRewritten = 4;

// The PC's colour numbers (blue before red) as terminal colour codes.
constexpr std::array<int, 16> kForegroundCodes = {30, 34, 32, 36, 31, 35, 33, 37,
                                                  90, 94, 92, 96, 91, 95, 93, 97};
constexpr int kBackgroundOffset = 10;

void AppendNumber(std::string& out, int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) out.push_back(digits[--count]);
}

void AppendCursorMove(std::string& out, int row, int column) {
  out += "\x1b[";
  AppendNumber(out, row);
  out.push_back(';');
  AppendNumber(out, column);
  out.push_back('H');
}

void AppendColours(std::string& out, int foreground, int background) {
  out += "\x1b[";
  AppendNumber(out, kForegroundCodes[static_cast<std::size_t>(foreground)]);
  out.push_back(';');
  AppendNumber(out, kForegroundCodes[static_cast<std::size_t>(background)] + kBackgroundOffset);
  out.push_back('m');
}

void SelectColours(std::string& out, TerminalView& view, const ScreenCell& cell) {
  if (view.foreground == cell.foreground && view.background == cell.background) return;
  AppendColours(out, cell.foreground, cell.background);
  view.foreground = cell.foreground;
  view.background = cell.background;
}

// The part of the 80x25 screen that the terminal can show.
int ShownRows(TerminalSize size) {
  return size.rows > 0 ? std::min(size.rows, kScreenRows) : kScreenRows;
}
int ShownColumns(TerminalSize size) {
  return size.columns > 0 ? std::min(size.columns, kScreenColumns) : kScreenColumns;
}
bool HoldsWholeScreen(TerminalSize size) {
  return ShownRows(size) == kScreenRows && ShownColumns(size) == kScreenColumns;
}

std::size_t Index(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
}

void StartOver(TerminalView& view, TerminalSize size, std::string& out) {
  out += kResetAttributes;
  out += kAutowrapOff;
  out += kClearTerminal;
  view.cells.fill(kUnknownCell);
  view.cleared = true;
  view.size = size;
  view.cursorRow = 1;
  view.cursorColumn = 1;
  view.foreground = -1;
  view.background = -1;
}

bool AnyCellDiffers(const ConsoleScreen& screen, const TerminalView& view, TerminalSize size) {
  for (int row = 1; row <= ShownRows(size); ++row) {
    for (int column = 1; column <= ShownColumns(size); ++column) {
      if (screen.cells[Index(row, column)] != view.cells[Index(row, column)]) return true;
    }
  }
  return false;
}

// Brings the terminal's cursor to the cell, either by writing the few
// unchanged cells before it again or by a cursor move.
void ReachCell(const ConsoleScreen& screen, TerminalView& view, int row, int column,
               std::string& out) {
  if (view.cursorRow == row && view.cursorColumn == column) return;
  int gap = column - view.cursorColumn;
  bool rewrite =
      view.cursorRow == row && view.cursorColumn > 0 && gap > 0 && gap <= kLongestGapRewritten;
  for (int c = view.cursorColumn; rewrite && c < column; ++c) {
    const ScreenCell& cell = screen.cells[Index(row, c)];
    rewrite = cell.foreground == view.foreground && cell.background == view.background;
  }
  if (rewrite) {
    for (int c = view.cursorColumn; c < column; ++c) {
      out += CodePage437Utf8(screen.cells[Index(row, c)].character);
    }
  } else {
    AppendCursorMove(out, row, column);
  }
  view.cursorRow = row;
  view.cursorColumn = column;
}

void DrawCell(const ScreenCell& cell, TerminalView& view, int row, int column, std::string& out) {
  SelectColours(out, view, cell);
  out += CodePage437Utf8(cell.character);
  view.cells[Index(row, column)] = cell;
  // With autowrap off the terminal's cursor stays on its last column; the
  // renderer does not rely on where exactly.
  view.cursorColumn = column < view.size.columns || view.size.columns == 0 ? column + 1 : 0;
  if (view.cursorColumn > kScreenColumns) view.cursorColumn = 0;
}

void DrawChangedCells(const ConsoleScreen& screen, TerminalView& view, TerminalSize size,
                      std::string& out) {
  for (int row = 1; row <= ShownRows(size); ++row) {
    for (int column = 1; column <= ShownColumns(size); ++column) {
      const ScreenCell& cell = screen.cells[Index(row, column)];
      if (cell == view.cells[Index(row, column)]) continue;
      ReachCell(screen, view, row, column, out);
      DrawCell(cell, view, row, column, out);
    }
  }
}

// The cursor shows on the last column while a move to the next row is
// pending, as terminals do.
void PlaceCursor(const ConsoleScreen& screen, TerminalView& view, TerminalSize size,
                 std::string& out) {
  int row = std::min(screen.cursorRow, ShownRows(size));
  int column = std::min({screen.cursorColumn, kScreenColumns, ShownColumns(size)});
  if (view.cursorRow != row || view.cursorColumn != column) {
    AppendCursorMove(out, row, column);
    view.cursorRow = row;
    view.cursorColumn = column;
  }
}

bool IsBlankRow(const ConsoleScreen& screen, int row) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    if (screen.cells[Index(row, column)].character != ' ') return false;
  }
  return true;
}

// The lowest row that holds a visible character; 0 when all are blank.
int LowestWrittenRow(const ConsoleScreen& screen) {
  for (int row = kScreenRows; row >= 1; --row) {
    if (!IsBlankRow(screen, row)) return row;
  }
  return 0;
}

// The row of the model's cursor, or the one below when its row holds
// characters before it.
int RowAfterCursor(const ConsoleScreen& screen) {
  return screen.cursorColumn > 1 ? screen.cursorRow + 1 : screen.cursorRow;
}

void AppendModesForShell(std::string& out) {
  out += kResetAttributes;
  out += kAutowrapOn;
}

// Puts the cursor at column 1 of a row counted on the 80x25 screen; a row
// below the terminal's last is reached by letting the terminal scroll.
void AppendStartOfRow(std::string& out, int row, TerminalSize size) {
  int lastRow = size.rows > 0 ? size.rows : kScreenRows;
  if (row <= lastRow) {
    AppendCursorMove(out, row, 1);
  } else {
    AppendCursorMove(out, lastRow, 1);
    out += kNewRow;
  }
}

// The final screen as rows of text, trailing blanks dropped, each followed
// by a line end; the terminal wraps long rows and scrolls by itself.
void AppendScreenAsRows(const ConsoleScreen& screen, int lastRow, std::string& out) {
  TerminalView colours;
  for (int row = 1; row <= lastRow; ++row) {
    int end = kScreenColumns;
    while (end >= 1 && screen.cells[Index(row, end)].character == ' ') --end;
    for (int column = 1; column <= end; ++column) {
      const ScreenCell& cell = screen.cells[Index(row, column)];
      SelectColours(out, colours, cell);
      out += CodePage437Utf8(cell.character);
    }
    out += kResetAttributes;
    colours.foreground = -1;
    colours.background = -1;
    out += kNewRow;
  }
}

}  // namespace

void BuildFrame(const ConsoleScreen& screen, TerminalView& view, TerminalSize size,
                std::string& out) {
  out.clear();
  if (!view.cleared || size.rows != view.size.rows || size.columns != view.size.columns) {
    StartOver(view, size, out);
  }
  bool cellsChange = AnyCellDiffers(screen, view, size);
  if (view.cursorShown && (cellsChange || !screen.cursorShown)) {
    out += kHideCursor;
    view.cursorShown = false;
  }
  if (cellsChange) DrawChangedCells(screen, view, size, out);
  if (screen.cursorShown) {
    PlaceCursor(screen, view, size, out);
    if (!view.cursorShown) {
      out += kShowCursor;
      view.cursorShown = true;
    }
  }
  if (view.bellPending) {
    out += kBellCode;
    view.bellPending = false;
  }
}

std::string ClosingText(const ConsoleScreen& screen, TerminalView& view, TerminalSize size) {
  std::string out;
  if (HoldsWholeScreen(size)) {
    ConsoleScreen hidden = screen;
    hidden.cursorShown = false;
    BuildFrame(hidden, view, size, out);
    AppendModesForShell(out);
    if (screen.cursorColumn == kPendingColumn) {
      AppendCursorMove(out, screen.cursorRow, kScreenColumns);
      out += kNewRow;
    } else {
      AppendCursorMove(out, screen.cursorRow, screen.cursorColumn);
    }
  } else {
    AppendModesForShell(out);
    out += kClearTerminal;
    int lastRow = std::max(LowestWrittenRow(screen), RowAfterCursor(screen) - 1);
    AppendScreenAsRows(screen, lastRow, out);
    if (view.bellPending) out += kBellCode;
  }
  view.bellPending = false;
  out += kShowCursor;
  return out;
}

std::string InterruptedExitText(const ConsoleScreen& screen, TerminalSize size) {
  std::string out;
  AppendModesForShell(out);
  AppendStartOfRow(out, std::max(LowestWrittenRow(screen) + 1, RowAfterCursor(screen)), size);
  out += kShowCursor;
  return out;
}

void TerminalRenderer::TakeEvents() {
  TerminalEvents events = port_.TakeEvents();
  if (!events.continued && !events.resized) return;
  view_.cleared = false;
  // Whoever had the terminal may have left the cursor shown or hidden;
  // taken as shown, the next frame sets it either way.
  view_.cursorShown = true;
}

void TerminalRenderer::Draw(const ConsoleScreen& screen, std::int64_t now) {
  TakeEvents();
  BuildFrame(screen, view_, port_.Size(), frame_);
  view_.lastFrameMilliseconds = now;
  view_.anyFrame = true;
  if (frame_.empty()) return;
  port_.Write(frame_);
  port_.SetExitText(InterruptedExitText(screen, view_.size));
}

bool TerminalRenderer::ClockReadDue() {
  if (++changesSinceClockRead_ < changesPerClockRead_) return false;
  changesSinceClockRead_ = 0;
  return true;
}

void TerminalRenderer::Changed(const ConsoleScreen& screen) {
  if (finished_ || !ClockReadDue()) return;
  std::int64_t now = port_.NowMilliseconds();
  std::int64_t sinceLastRead = now - lastClockRead_;
  lastClockRead_ = now;
  changesPerClockRead_ =
      sinceLastRead == 0 ? std::min(changesPerClockRead_ * 2, kMostChangesPerClockRead) : 1;
  if (view_.anyFrame && now - view_.lastFrameMilliseconds < kFrameIntervalMilliseconds) return;
  Draw(screen, now);
}

void TerminalRenderer::Present(const ConsoleScreen& screen) {
  if (finished_) return;
  std::int64_t now = port_.NowMilliseconds();
  // The next change follows a key press, seldom within the millisecond.
  lastClockRead_ = now;
  changesPerClockRead_ = 1;
  changesSinceClockRead_ = 0;
  Draw(screen, now);
}

void TerminalRenderer::Finish(const ConsoleScreen& screen) {
  if (finished_) return;
  finished_ = true;
  TakeEvents();
  port_.Write(ClosingText(screen, view_, port_.Size()));
  port_.SetExitText({});
  port_.EndSession();
}

void FdTerminalPort::Write(std::string_view bytes) { WriteToTerminal(fd_, bytes); }

TerminalSize FdTerminalPort::Size() { return QueryTerminalSize(fd_); }

std::int64_t FdTerminalPort::NowMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void FdTerminalPort::SetExitText(std::string_view text) { SetTerminalExitText(fd_, text); }

void FdTerminalPort::EndSession() { EndTerminalSession(); }

TerminalEvents FdTerminalPort::TakeEvents() { return TakeTerminalEvents(); }

}  // namespace vornalix
