#include "console/make_console.h"

#include <unistd.h>

#include "console/redirected_console.h"
#include "platform/terminal.h"

namespace vornalix {

namespace {

// The echo is on standard error, and there is no screen to take the
// terminal's exit text.
void SetErrorOutputExitText(std::string_view text) { SetTerminalExitText(STDERR_FILENO, text); }

// Plain lines on the terminal of standard output take its exit text.
void SetOutputExitText(std::string_view text) { SetTerminalExitText(STDOUT_FILENO, text); }

}  // namespace

ConsoleParts MakeConsole(ByteInput& input, ByteOutput& output, bool inputIsTerminal,
                         bool outputIsTerminal, ByteOutput* dialogueEcho, bool screenDrawable) {
  ConsoleParts parts;
  bool screen = outputIsTerminal && screenDrawable;
  bool plainTerminal = outputIsTerminal && !screenDrawable;
  // A terminal that refuses raw mode is used as it is.
  if (inputIsTerminal) {
    EnterRawMode(STDIN_FILENO);
    parts.terminalInput = std::make_unique<FdTerminalInput>(STDIN_FILENO);
    parts.keys = std::make_unique<TerminalKeySource>(*parts.terminalInput,
                                                     TerminalEraseCharacter(STDIN_FILENO),
                                                     TypedAheadInLineMode(STDIN_FILENO));
  } else {
    // Redirected input under a screen: its waits watch the terminal's events.
    if (screen) parts.terminalInput = std::make_unique<FdTerminalInput>(STDIN_FILENO);
    parts.keys = std::make_unique<ByteKeySource>(input, parts.terminalInput.get());
  }
  if (screen) {
    // Raw mode on the screen's terminal too, so that keys typed there
    // while input comes from elsewhere neither echo into the screen nor
    // send signals.
    EnterRawMode(STDOUT_FILENO);
    parts.port = std::make_unique<FdTerminalPort>(STDOUT_FILENO);
    parts.renderer = std::make_unique<TerminalRenderer>(*parts.port);
    parts.console = std::make_unique<ScreenConsole>(*parts.renderer, *parts.keys);
  } else if (plainTerminal) {
    parts.plainOutput = std::make_unique<CodePage437AsUtf8>(output);
    parts.console = std::make_unique<RedirectedConsole>(*parts.plainOutput, *parts.keys, nullptr,
                                                        SetOutputExitText, inputIsTerminal);
  } else {
    parts.console = std::make_unique<RedirectedConsole>(
        output, *parts.keys, dialogueEcho, dialogueEcho ? SetErrorOutputExitText : nullptr);
  }
  return parts;
}

}  // namespace vornalix
