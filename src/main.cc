// VORNALIX: screens one BASIC source for stub file conflicts.

#include <unistd.h>

#include "driver/make_console.h"
#include "driver/run_program.h"
#include "platform/break_keys.h"
#include "platform/clock.h"
#include "platform/posix_files.h"
#include "platform/std_streams.h"

int main() {
  using namespace vornalix;
  IgnoreBrokenPipes();
  BreakKeySettings breakKeys = DisableBreakKeys();

  PosixFiles files;
  SystemClock clock;
  FdInput input(STDIN_FILENO);
  FdOutput output(STDOUT_FILENO);
  bool inputIsTerminal = IsTerminal(STDIN_FILENO);
  bool outputIsTerminal = IsTerminal(STDOUT_FILENO);
  ConsoleParts parts = MakeConsole(input, output, inputIsTerminal, outputIsTerminal);
  Environment environment{files, clock, *parts.console, inputIsTerminal && outputIsTerminal};

  int status = RunProgram(environment);
  parts.console->Finish();
  RestoreBreakKeys(breakKeys);
  return status;
}
