#pragma once
// The program's view of the text console: an 80x25 screen when standard
// output is a terminal, or plain bytes when it is redirected.

#include <cstddef>
#include <string_view>

#include "platform/key_decoder.h"
#include "textio/items.h"
#include "textio/output_destination.h"

namespace vornalix {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kTextAreaRows = 24;

class Console : public OutputDestination {
 public:
  virtual void SetColours(int foreground, int background) = 0;
  virtual void ClearScreen() = 0;
  // The row on which the next written character will appear.
  virtual int CursorRow() const = 0;
  // 1 to 81; 81 means a move to the next row is pending.
  virtual int CursorColumn() const = 0;
  // Fails with error 5 outside rows 1 to 25 and columns 1 to 80.
  virtual void MoveCursor(int row, int column) = 0;
  // Characters one after the other, wrapping at the right edge; no fit test.
  virtual void WriteText(std::string_view text) = 0;
  virtual void EndLine() = 0;
  // The screen side of Backspace in the name entry: the cursor steps back
  // one column (from column 1 to column 80 of the row above), a blank is
  // written there and the cursor is put back on that cell.
  virtual void EraseBack() = 0;
  virtual void Beep() = 0;
  // Waits for one key with the cursor shown: a character or a key that
  // gives no character, never kNothing. Fails with error 62 when the input
  // ends.
  virtual Key ReadKey() = 0;
  // After ReadKey failed: the errno of the read of the input that failed,
  // or 0 when the input ended.
  virtual int KeyInputError() const { return 0; }
  // Puts what is pending on the output and leaves it as a user expects to
  // find it after the program (cursor shown, modes restored).
  virtual void Finish() = 0;
  // Throws away keys typed ahead, for the last-resort report's key wait.
  virtual void DiscardTypedAhead() = 0;
  // The spinner's steps, one per screened line: for each byte of glyphs
  // in turn, the cursor to row and column, then that byte as an item. A
  // console may do it all in one go.
  virtual void PutGlyphsAt(int row, int column, std::string_view glyphs) {
    for (const char& glyph : glyphs) {
      MoveCursor(row, column);
      WriteTextItem(*this, std::string_view(&glyph, 1));
    }
  }

  // The name entry's dialogue, from its first prompt to the accepted
  // answer. A console may show the dialogue somewhere else as well while
  // it lasts.
  virtual void BeginDialogue() {}
  virtual void EndDialogue() {}
  // How the answer shows while it is typed: a character stored, the last
  // one taken back by Backspace, and the end of the answer after Enter. A
  // screen shows each character at the cursor and ends the row after
  // Enter; these defaults do that.
  virtual void EchoTyped(char character) { WriteText(std::string_view(&character, 1)); }
  virtual void EchoErased() { EraseBack(); }
  virtual void EndAnswer(std::string_view /*entryLine*/) { EndLine(); }

  // The keyboard read as a file (a KYBD: source) takes its bytes from the
  // console's input. The bytes the console's keys have taken from it and
  // not used, up to size: they are the file's next bytes.
  virtual std::size_t TakeUnusedInput(char* /*buffer*/, std::size_t /*size*/) { return 0; }
  // Before such a read: puts out what has been written and waits until the
  // input has bytes, drawing the screen again at once after a continue or a
  // change of the window's size.
  virtual void AwaitKeyboardInput() {}

  void PutLineEnd() override { EndLine(); }
};

}  // namespace vornalix
