#pragma once
// The console when standard output is a file or a pipe: characters go out
// as bytes, line ends as CR LF; clearing, colours and cursor moves write
// nothing. The column count keeps the 80-column fit rule of items. The
// typed answer is written once, after Enter.
//
// With a dialogue echo (standard error, when it and standard input are a
// terminal), the user sees the name entry there: while the dialogue lasts,
// every byte written to the output goes to the echo too, except the
// answer, which shows there as it is typed and is taken back by Backspace.
// While an echoed line stands open, a signal that ends the program ends
// that line first, so that the shell's prompt starts on a line of its own.
//
// On a terminal that cannot show the screen, the output is that terminal:
// the answer then shows on it as it is typed, Backspace taking back the
// last character, and Enter ends its line; the bytes are those of any
// redirected run. An open line is ended there too, should a signal end the
// program.

#include <functional>
#include <string_view>

#include "console/console.h"
#include "console/key_source.h"
#include "console/terminal_key_source.h"
#include "platform/std_streams.h"

namespace vornalix {

class RedirectedConsole : public Console {
 public:
  // setEchoExitText sets what is written on the echo should a signal end
  // the program: the line end of an open line, or nothing.
  // With typedOnOutput the output is a terminal and takes the answer as it
  // is typed; setEchoExitText is then the output's.
  RedirectedConsole(ByteOutput& output, KeySource& keys, ByteOutput* dialogueEcho = nullptr,
                    std::function<void(std::string_view)> setEchoExitText = {},
                    bool typedOnOutput = false)
      : output_(output),
        keys_(keys),
        dialogueEcho_(dialogueEcho),
        setEchoExitText_(std::move(setEchoExitText)),
        typedOnOutput_(typedOnOutput) {}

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
  int KeyInputError() const override { return keys_.InputError(); }
  void Finish() override;
  void DiscardTypedAhead() override { keys_.DiscardTypedAhead(); }
  std::size_t TakeUnusedInput(char* buffer, std::size_t size) override {
    return keys_.TakeUnused(buffer, size);
  }
  void AwaitKeyboardInput() override;
  void PutItem(std::string_view bytes) override;
  void PutGlyphsAt(int row, int column, std::string_view glyphs) override;
  void BeginDialogue() override { echoing_ = dialogueEcho_ != nullptr; }
  void EndDialogue() override;
  void EchoTyped(char character) override;
  void EchoErased() override;
  void EndAnswer(std::string_view entryLine) override;

 private:
  // Writes to the output, and to the echo while the dialogue lasts.
  void Put(std::string_view bytes);
  void WriteToEcho(std::string_view bytes);
  // Writes out what the echo holds and sets its exit text to match.
  void FlushEcho();
  // Writes out the output; on a terminal that shows the answer, sets its
  // exit text to match its open line.
  void FlushOutput();
  void SetExitText(bool lineOpen);

  ByteOutput& output_;
  KeySource& keys_;
  ByteOutput* dialogueEcho_;
  std::function<void(std::string_view)> setEchoExitText_;
  bool echoing_ = false;
  bool echoLineOpen_ = false;     // the echo's last line has no line end yet
  bool echoExitTextSet_ = false;  // the line end is the exit text now
  bool typedOnOutput_ = false;
  int column_ = 0;  // columns written since the last line end
};

// Keys from redirected input: every byte is a character. With the screen
// on a terminal, the wait for a byte also watches for the terminal's events
// (a continue after a stop, a change of size), so that a wait that one of
// them ends gives no key and the screen is drawn again at once.
class ByteKeySource : public KeySource {
 public:
  explicit ByteKeySource(ByteInput& input, TerminalInput* screenEvents = nullptr)
      : input_(input), screenEvents_(screenEvents) {}
  std::optional<Key> NextKey() override;
  int InputError() const override { return input_.ReadError(); }
  // Only under a screen is there a terminal to watch.
  bool AwaitInput() override;

 private:
  ByteInput& input_;
  TerminalInput* screenEvents_;
};

}  // namespace vornalix
