#include "driver/make_console.h"

#include <unistd.h>

#include "driver/redirected_console.h"
#include "platform/terminal.h"

namespace vornalix {

namespace {

// The echo is on standard error, and there is no screen to take the
// terminal's exit text.
void SetErrorOutputExitText(std::string_view text) { SetTerminalExitText(STDERR_FILENO, text); }

}  // namespace

ConsoleParts MakeConsole(ByteInput& input, ByteOutput& output, bool inputIsTerminal,
                         bool outputIsTerminal, ByteOutput* dialogueEcho) {
  ConsoleParts parts;
  // A terminal that refuses raw mode is used as it is.
  if (inputIsTerminal) {
    EnterRawMode(STDIN_FILENO);
    parts.terminalInput = std::make_unique<FdTerminalInput>(STDIN_FILENO);
    parts.keys = std::make_unique<TerminalKeySource>(*parts.terminalInput,
                                                     TerminalEraseCharacter(STDIN_FILENO),
                                                     TypedAheadInLineMode(STDIN_FILENO));
  } else {
    // Redirected input under a screen: its waits watch the terminal's events.
    if (outputIsTerminal) parts.terminalInput = std::make_unique<FdTerminalInput>(STDIN_FILENO);
    parts.keys = std::make_unique<ByteKeySource>(input, parts.terminalInput.get());
  }
  if (outputIsTerminal) {
    // Raw mode on the screen's terminal too, so that keys typed there
    // while input comes from elsewhere neither echo into the screen nor
    // send signals.
    EnterRawMode(STDOUT_FILENO);
    parts.port = std::make_unique<FdTerminalPort>(STDOUT_FILENO);
    parts.renderer = std::make_unique<TerminalRenderer>(*parts.port);
    parts.console = std::make_unique<ScreenConsole>(*parts.renderer, *parts.keys);
  } else {
    parts.console = std::make_unique<RedirectedConsole>(
        output, *parts.keys, dialogueEcho, dialogueEcho ? SetErrorOutputExitText : nullptr);
  }
  return parts;
}

}  // namespace vornalix
