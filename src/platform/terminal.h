#pragma once
// The terminal: raw mode with the saved mode put back on every way out,
// its size, and plain reads and writes. Nothing here throws; failures come
// back as errno values.

#include <cstddef>
#include <string_view>

namespace vornalix {

struct TerminalSize {
  int rows = 0;  // 0 when the size is unknown
  int columns = 0;
};

// Saves the mode of the terminal on fd, once per terminal device, and
// switches it to raw mode: no echo, no line editing, no signals from the
// interrupt, quit and suspend keys, no flow control, bytes as typed. The
// first call also arranges for the saved modes to come back at exit and
// when SIGTERM, SIGHUP, SIGQUIT or SIGABRT ends the program. Returns 0 or
// an errno value.
int EnterRawMode(int fd);

// Sets the text that is written to fd just before the saved modes are put
// back, should the program end without drawing its last screen (a signal,
// or an exit that skips the normal end). An empty text writes nothing.
// Texts longer than the room kept for them are cut.
void SetTerminalExitText(int fd, std::string_view text);

// Writes the exit text (once) and puts back every saved mode, the last
// saved first. Safe to call more than once, and from a signal handler.
void EndTerminalSession();

// The character the terminal's Backspace key sends (127 when unknown).
unsigned char TerminalEraseCharacter(int fd);

TerminalSize QueryTerminalSize(int fd);

// Writes all bytes, going on after interruptions; 0 or an errno value.
int WriteToTerminal(int fd, std::string_view bytes);

// Up to size bytes as they arrive: the count, 0 when the terminal has
// ended (hung up), or -errno. Waits for at least one byte.
long ReadFromTerminal(int fd, unsigned char* buffer, std::size_t size);

// True when a byte can be read from fd within the given time.
bool InputArrives(int fd, int milliseconds);

// Throws away what has been typed and not yet read.
void DiscardTerminalInput(int fd);

}  // namespace vornalix
