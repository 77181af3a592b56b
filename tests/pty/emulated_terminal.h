#pragma once
// A terminal emulator (libvterm) fed with everything a program writes, read
// back cell by cell.

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace vornalix {

struct EmulatedColours {
  int foreground = -1;  // palette index 0 to 15, -1 for the default colour
  int background = -1;
  bool operator==(const EmulatedColours&) const = default;
};

class EmulatedTerminal {
 public:
  EmulatedTerminal(int rows, int columns);
  ~EmulatedTerminal();
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // Row 1 to Rows() as UTF-8, trailing blanks cut.
  std::string RowText(int row) const;
  // The glyph of one cell as UTF-8.
  std::string CellText(int row, int column) const;
  EmulatedColours Colours(int row, int column) const;
  int CursorRow() const;  // 1-based
  int CursorColumn() const;
  bool CursorVisible() const { return cursorVisible_; }
  bool AlternateScreenUsed() const { return alternateScreenUsed_; }
  int Bells() const { return bells_; }

 private:
  static int OnTermProp(int prop, void* value, void* user);
  static int OnBell(void* user);

  int rows_;
  int columns_;
  VTerm* vterm_;
  VTermScreen* screen_;
  bool cursorVisible_ = true;
  bool alternateScreenUsed_ = false;
  int bells_ = 0;
};

// How the terminal shows a text written in code page 437 bytes: ASCII as
// itself and 0xC4 as the box-drawing line, the only glyph the screens of
// these tests hold besides ASCII.
std::string ShownAs(std::string_view codePage437);

}  // namespace vornalix
