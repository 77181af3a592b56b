#pragma once
// The console when standard output is a file or a pipe: characters go out
// as bytes, line ends as CR LF; clearing, colours and cursor moves write
// nothing. The column count keeps the 80-column fit rule of items.

#include <string_view>

#include "driver/console.h"
#include "driver/key_source.h"
#include "platform/std_streams.h"

namespace vornalix {

class RedirectedConsole : public Console {
 public:
  RedirectedConsole(ByteOutput& output, KeySource& keys) : output_(output), keys_(keys) {}

  bool IsScreen() const override { return false; }
  void SetColours(int, int) override {}
  void ClearScreen() override {}
  int CursorRow() const override { return 1; }
  int CursorColumn() const override { return column_ + 1; }
  void MoveCursor(int row, int column) override;
  void WriteText(std::string_view text) override;
  void EndLine() override;
  void EraseBack() override {}
  void Beep() override;
  Key ReadKey() override;
  void Finish() override;
  void DiscardTypedAhead() override {}
  void PutItem(std::string_view bytes) override;
  void PutGlyphsAt(int row, int column, std::string_view glyphs) override;

 private:
  ByteOutput& output_;
  KeySource& keys_;
  int column_ = 0;  // columns written since the last line end
};

// Keys from redirected input: every byte is a character.
class ByteKeySource : public KeySource {
 public:
  explicit ByteKeySource(ByteInput& input) : input_(input) {}
  std::optional<Key> NextKey() override;

 private:
  ByteInput& input_;
};

}  // namespace vornalix
