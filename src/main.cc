// VORNALIX: screens one BASIC source for stub file conflicts.

#include <unistd.h>

#include "driver/failure.h"
#include "driver/make_console.h"
#include "driver/run_program.h"
#include "platform/break_keys.h"
#include "platform/clock.h"
#include "platform/memory_reserve.h"
#include "platform/posix_files.h"
#include "platform/std_streams.h"

namespace {

// Runs before the start-up code of the program's own files (the libraries'
// comes first), so that the reserve stands behind every allocation they
// make. Without even the reserve nothing can be reported later: the
// failure's line is written now, before anything has been changed.
[[gnu::constructor(101)]] void TakeMemoryReserveFirst() {
  if (vornalix::TakeMemoryReserve()) return;
  std::string_view line = vornalix::kCannotStartLine;
  (void)!::write(STDOUT_FILENO, line.data(), line.size());
  ::_exit(1);
}

}  // namespace

int main() {
  using namespace vornalix;
  IgnoreBrokenPipes();
  IgnoreFileSizeSignal();
  BreakKeySettings breakKeys = DisableBreakKeys();

  PosixFiles files;
  SystemClock clock;
  FdInput input(STDIN_FILENO);
  FdOutput output(STDOUT_FILENO);
  bool inputIsTerminal = IsTerminal(STDIN_FILENO);
  bool outputIsTerminal = IsTerminal(STDOUT_FILENO);
  ConsoleParts parts = MakeConsole(input, output, inputIsTerminal, outputIsTerminal);
  Environment environment{files, clock, *parts.console, inputIsTerminal && outputIsTerminal};

  ThrowFailedAllocations(true);
  int status = RunProgram(environment);
  ThrowFailedAllocations(false);
  // The run's memory is free again: a reserve spent in it is taken anew, so
  // that it stands behind the last writing of the screen too.
  TakeMemoryReserve();
  parts.console->Finish();
  RestoreBreakKeys(breakKeys);
  return status;
}
