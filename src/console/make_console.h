#pragma once
// Builds the console and the key source that fit standard input and
// output: the 80x25 screen when standard output is a terminal that can show
// it, plain bytes otherwise (as UTF-8 lines on a terminal that cannot);
// keys decoded from the terminal in raw mode when standard input is one,
// bytes as they come otherwise.

#include <memory>

#include "console/console.h"
#include "console/key_source.h"
#include "console/screen_console.h"
#include "console/terminal_key_source.h"
#include "console/terminal_renderer.h"
#include "platform/std_streams.h"

namespace vornalix {

// Members are destroyed in reverse order: the console before what it
// uses. The port and the renderer are there only for the screen.
struct ConsoleParts {
  std::unique_ptr<TerminalInput> terminalInput;  // when input or the screen is a terminal
  std::unique_ptr<KeySource> keys;
  std::unique_ptr<TerminalPort> port;
  std::unique_ptr<ScreenRenderer> renderer;
  std::unique_ptr<ByteOutput> plainOutput;  // for a terminal that cannot show the screen
  std::unique_ptr<Console> console;
};

// input and output are standard input and output (fd 0 and fd 1); they
// must outlive the parts. A terminal is switched to raw mode here, and its
// mode comes back at Console::Finish, at exit, or when a signal ends the
// program. dialogueEcho, when given, is where the redirected console also
// shows the name entry (standard error, when it and standard input are
// terminals); the screen ignores it. A terminal as standard output that
// cannot draw the screen (screenDrawable false) gets the redirected
// console's text as UTF-8, with the answer shown as it is typed.
ConsoleParts MakeConsole(ByteInput& input, ByteOutput& output, bool inputIsTerminal,
                         bool outputIsTerminal, ByteOutput* dialogueEcho,
                         bool screenDrawable = true);

}  // namespace vornalix
