#pragma once
// The console when standard output is a terminal: a model of the 80x25
// text screen that follows the PC's rules cell by cell, drawn on the
// terminal by a renderer, with keys from a KeySource.

#include <array>

#include "console/console.h"
#include "console/key_source.h"

namespace vornalix {

constexpr int kDefaultForeground = 7;
constexpr int kDefaultBackground = 0;
// Column 81: the last column has just been written and the move to the
// next row is still pending.
constexpr int kPendingColumn = kScreenColumns + 1;

struct ScreenCell {
  unsigned char character = ' ';
  unsigned char foreground = kDefaultForeground;
  unsigned char background = kDefaultBackground;
  bool operator==(const ScreenCell&) const = default;
};

struct ConsoleScreen {
  std::array<ScreenCell, kScreenRows * kScreenColumns> cells{};
  int cursorRow = 1;     // 1 to 25
  int cursorColumn = 1;  // 1 to 81
  bool cursorShown = true;
  unsigned char foreground = kDefaultForeground;
  unsigned char background = kDefaultBackground;
};

// Row 1 to 25, column 1 to 80.
ScreenCell& CellAt(ConsoleScreen& screen, int row, int column);
const ScreenCell& CellAt(const ConsoleScreen& screen, int row, int column);

// The screen rules, on the model alone.
void PutScreenCharacter(ConsoleScreen& screen, unsigned char character);
void EndScreenLine(ConsoleScreen& screen);
void ClearScreenCells(ConsoleScreen& screen);
int NextCharacterRow(const ConsoleScreen& screen);
void BlankCellBehindCursor(ConsoleScreen& screen);

// Draws the model somewhere. Changed is called after every change, so it
// must be cheap; the renderer decides when a change is worth a frame.
class ScreenRenderer {
 public:
  virtual ~ScreenRenderer() = default;
  virtual void Changed(const ConsoleScreen& screen) = 0;
  // Draws now, so that the terminal shows the model; before a key wait.
  virtual void Present(const ConsoleScreen& screen) = 0;
  // Sounds the bell with the next frame.
  virtual void Bell() = 0;
  // Draws the last frame and leaves the terminal for what follows.
  virtual void Finish(const ConsoleScreen& screen) = 0;
};

class ScreenConsole : public Console {
 public:
  ScreenConsole(ScreenRenderer& renderer, KeySource& keys) : renderer_(renderer), keys_(keys) {}

  void SetColours(int foreground, int background) override;
  void ClearScreen() override;
  int CursorRow() const override { return NextCharacterRow(screen_); }
  int CursorColumn() const override { return screen_.cursorColumn; }
  void MoveCursor(int row, int column) override;
  void WriteText(std::string_view text) override;
  void EndLine() override;
  void EraseBack() override;
  void Beep() override;
  Key ReadKey() override;
  int KeyInputError() const override { return keys_.InputError(); }
  void Finish() override;
  void DiscardTypedAhead() override;
  std::size_t TakeUnusedInput(char* buffer, std::size_t size) override {
    return keys_.TakeUnused(buffer, size);
  }
  void AwaitKeyboardInput() override;
  // An item that does not fit in the rest of a row that already holds
  // characters starts on the next row.
  void PutItem(std::string_view bytes) override;
  // The last glyph in the cell, the cursor behind it, one change for the
  // renderer.
  void PutGlyphsAt(int row, int column, std::string_view glyphs) override;

  const ConsoleScreen& Screen() const { return screen_; }

 private:
  void WriteCharacters(std::string_view text);

  ConsoleScreen screen_;
  ScreenRenderer& renderer_;
  KeySource& keys_;
};

}  // namespace vornalix
