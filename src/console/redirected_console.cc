#include "console/redirected_console.h"

#include "platform/error_numbers.h"
#include "textio/run_time_error.h"

namespace vornalix {

namespace {
constexpr std::string_view kLineEndBytes = "\r\n";
constexpr std::string_view kBellByte = "\a";
// Back one column, a blank over the character, back again.
constexpr std::string_view kEraseOnTerminal = "\b \b";
// Ends an open echoed line when a signal ends the program.
constexpr std::string_view kEchoExitText = "\r\n";
constexpr int kTabWidth = 8;

// Whether WriteText puts the byte out as it is and counts one column for it.
bool IsSingleColumnByte(char c) { return c != '\r' && c != '\n' && c != '\t'; }

// Without an early way out, so that the compiler tests many bytes at once.
bool AllSingleColumnBytes(std::string_view text) {
  int others = 0;
  for (char c : text) others |= static_cast<int>(!IsSingleColumnByte(c));
  return others == 0;
}
}  // namespace

void RedirectedConsole::MoveCursor(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    Fail(error_number::kArgumentOutOfRange);
  }
}

void RedirectedConsole::Put(std::string_view bytes) {
  output_.Write(bytes);
  if (echoing_) WriteToEcho(bytes);
}

void RedirectedConsole::WriteToEcho(std::string_view bytes) {
  if (bytes.empty()) return;
  dialogueEcho_->Write(bytes);
  echoLineOpen_ = bytes.back() != '\n';
}

void RedirectedConsole::SetExitText(bool lineOpen) {
  if (!setEchoExitText_ || lineOpen == echoExitTextSet_) return;
  setEchoExitText_(lineOpen ? kEchoExitText : std::string_view());
  echoExitTextSet_ = lineOpen;
}

// Set only for what has reached the terminal: a signal loses what the
// echo still holds.
void RedirectedConsole::FlushEcho() {
  dialogueEcho_->Flush();
  SetExitText(echoing_ && echoLineOpen_);
}

void RedirectedConsole::FlushOutput() {
  output_.Flush();
  if (typedOnOutput_) SetExitText(column_ > 0);
}

void RedirectedConsole::WriteText(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      Put(text.substr(start, i - start));
      Put(kLineEndBytes);
      column_ = 0;
      start = i + 1;
    } else if (c == '\t') {
      column_ = (column_ / kTabWidth + 1) * kTabWidth;
    } else {
      ++column_;
    }
  }
  Put(text.substr(start));
}

void RedirectedConsole::EndLine() {
  Put(kLineEndBytes);
  column_ = 0;
}

void RedirectedConsole::Beep() { Put(kBellByte); }

Key RedirectedConsole::ReadKey() {
  FlushOutput();
  if (echoing_) FlushEcho();
  std::optional<Key> key;
  // Nothing to draw again here: a wait that ends without a key goes on.
  do {
    key = keys_.NextKey();
  } while (key && key->kind == KeyKind::kNothing);
  if (!key) Fail(KeysEndedNumber(keys_.InputError()));
  return *key;
}

// Nothing to draw again here; a continue after a stop still sets the
// terminal's raw mode again in the wait, so that the lines typed next
// arrive as typed.
void RedirectedConsole::AwaitKeyboardInput() {
  FlushOutput();
  while (keys_.AwaitInput()) {
  }
}

void RedirectedConsole::Finish() { FlushOutput(); }

void RedirectedConsole::PutItem(std::string_view bytes) {
  int room = column_ < kScreenColumns ? kScreenColumns - column_ : 0;
  if (bytes.size() > static_cast<std::size_t>(room) && column_ > 0) EndLine();
  WriteText(bytes);
}

void RedirectedConsole::PutGlyphsAt(int row, int column, std::string_view glyphs) {
  if (glyphs.empty()) return;
  // The cursor moves nowhere on redirected output, so the one place is
  // tested once.
  RedirectedConsole::MoveCursor(row, column);
  if (!AllSingleColumnBytes(glyphs)) {
    for (const char& glyph : glyphs) RedirectedConsole::PutItem(std::string_view(&glyph, 1));
    return;
  }
  // Glyphs of one column each: as many as the line has room for go out
  // together, and a glyph that finds no room starts a new line.
  while (!glyphs.empty()) {
    if (column_ >= kScreenColumns) EndLine();
    std::size_t room = static_cast<std::size_t>(kScreenColumns - column_);
    std::string_view part = glyphs.substr(0, room);
    Put(part);
    column_ += static_cast<int>(part.size());
    glyphs.remove_prefix(part.size());
  }
}

void RedirectedConsole::EndDialogue() {
  if (!echoing_) return;
  echoing_ = false;
  FlushEcho();
}

void RedirectedConsole::EchoTyped(char character) {
  if (echoing_) WriteToEcho(std::string_view(&character, 1));
  if (typedOnOutput_) {
    output_.Write(std::string_view(&character, 1));
    ++column_;
  }
}

void RedirectedConsole::EchoErased() {
  if (echoing_) WriteToEcho(kEraseOnTerminal);
  if (typedOnOutput_) {
    output_.Write(kEraseOnTerminal);
    --column_;
  }
}

// The answer holds no line-end or tab byte, so it moves the column on by
// its length; the line end that follows starts the count again. On a
// terminal that showed it as it was typed it stands there already.
void RedirectedConsole::EndAnswer(std::string_view entryLine) {
  if (!typedOnOutput_) output_.Write(entryLine);
  EndLine();
}

bool ByteKeySource::AwaitInput() {
  return screenEvents_ != nullptr && screenEvents_->Wait(kWaitWithoutLimit) == TerminalWait::kEvent;
}

std::optional<Key> ByteKeySource::NextKey() {
  if (AwaitInput()) return Key{};
  int byte = input_.ReadByte();
  if (byte < 0) return std::nullopt;
  return Key{KeyKind::kCharacter, static_cast<unsigned char>(byte)};
}

}  // namespace vornalix
