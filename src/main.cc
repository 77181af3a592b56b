// VORNALIX: screens one BASIC source for stub file conflicts.

#include <unistd.h>

#include "driver/redirected_console.h"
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
  ByteKeySource keys(input);
  RedirectedConsole console(output, keys);
  bool interactive = IsTerminal(STDIN_FILENO) && IsTerminal(STDOUT_FILENO);
  Environment environment{files, clock, console, interactive};

  int status = RunProgram(environment);
  console.Finish();
  RestoreBreakKeys(breakKeys);
  return status;
}
