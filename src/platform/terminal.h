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

// What happened to the terminal since the last look.
struct TerminalEvents {
  bool continued = false;  // the program was continued after a stop
  bool resized = false;    // the window changed its size
};

// How a wait for the terminal ended.
enum class TerminalWait { kInput, kEvent, kTimeout };

// Saves the mode of the terminal on fd, once per terminal device, and
// switches it to raw mode: no echo, no line editing, no signals from the
// interrupt, quit and suspend keys, no flow control, bytes as typed. The
// first call also arranges for the saved modes to come back at exit and
// when a signal ends the program, and starts watching for the program
// being continued after a stop and for changes of the window's size.
// Returns 0 or an errno value.
int EnterRawMode(int fd);

// The bytes typed on fd before EnterRawMode and still waiting to be read,
// when the mode saved then was line mode; 0 otherwise. A line feed among
// them was an Enter: line mode turns the typed carriage return into one.
// Call right after EnterRawMode.
std::size_t TypedAheadInLineMode(int fd);

// Sets raw mode again on every saved terminal when the program has been
// continued after a stop since the last look; the saved modes stay as they
// were found at the start. A stop hands the terminal to the shell, which
// sets its own mode.
void RetakeTerminalsAfterStop();

// The events since the last call, after RetakeTerminalsAfterStop.
TerminalEvents TakeTerminalEvents();

// Waits until fd has input (or has ended), or a terminal event arrives
// (after RetakeTerminalsAfterStop; the event itself stays for
// TakeTerminalEvents), or the time runs out; -1 waits without limit.
TerminalWait WaitForTerminal(int fd, int milliseconds);

// Sets the text that is written to fd just before the saved modes are put
// back, should the program end without drawing its last screen (a signal,
// or an exit that skips the normal end). An empty text writes nothing.
// Texts longer than the room kept for them are cut. There is one such text:
// the screen's, or without a screen that of the name entry's echo.
void SetTerminalExitText(int fd, std::string_view text);

// Writes the exit text (once) and puts back every saved mode, the last
// saved first, once the output before it has gone out. Safe to call more
// than once. Afterwards no terminal is saved, and a continue takes none
// again. A signal that ends the program does the same without waiting for
// the terminal: the output it has not taken is thrown away, the exit text
// gets at most a fraction of a second, and the modes come back at once.
void EndTerminalSession();

// The character the terminal's Backspace key sends (127 when unknown).
unsigned char TerminalEraseCharacter(int fd);

TerminalSize QueryTerminalSize(int fd);

// Whether a terminal of the type named by TERM can show the screen: its
// cursor moves, colours and modes. Not when TERM is unset, empty or
// "dumb"; such a terminal gets plain lines.
bool TerminalDrawsScreen(const char* term);

// Writes all bytes, going on after interruptions and waiting while a
// non-blocking terminal is full; 0 or an errno value.
int WriteToTerminal(int fd, std::string_view bytes);

// Up to size bytes as they arrive: the count, 0 when the terminal has
// ended (hung up), or -errno (-EAGAIN when fd is non-blocking and nothing
// is there yet). Waits for at least one byte otherwise.
long ReadFromTerminal(int fd, unsigned char* buffer, std::size_t size);

// Throws away what has been typed and not yet read.
void DiscardTerminalInput(int fd);

}  // namespace vornalix
