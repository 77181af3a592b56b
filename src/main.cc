// VORNALIX: screens one BASIC source for stub file conflicts.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/make_console.h"
#include "driver/command_line.h"
#include "driver/failure.h"
#include "driver/given_name.h"
#include "driver/output_file_streams.h"
#include "driver/run_program.h"
#include "driver/write_batch.h"
#include "platform/break_keys.h"
#include "platform/clock.h"
#include "platform/error_numbers.h"
#include "platform/fd_io.h"
#include "platform/host_facts.h"
#include "platform/memory_reserve.h"
#include "platform/posix_files.h"
#include "platform/std_streams.h"
#include "platform/terminal.h"
#include "reasons/after_run_lines.h"
#include "reasons/program_lines.h"
#include "version.h"

namespace {

// Runs before the start-up code of the program's own files (the libraries'
// comes first), so that the reserve stands behind every allocation they
// make. Without even the reserve nothing can be reported later: the
// failure's line is written now, before anything has been changed, and
// its reason on standard error.
[[gnu::constructor(101)]] void TakeMemoryReserveFirst() {
  if (vornalix::TakeMemoryReserve()) return;
  vornalix::IgnoreFileSizeSignal();
  std::string_view line = vornalix::kCannotStartLine;
  (void)!::write(STDOUT_FILENO, line.data(), line.size());
  // Its reason, built where nothing may be allocated.
  vornalix::Holes holes;
  holes.number = std::to_string(vornalix::error_number::kOutOfMemory);
  holes.reserve = std::to_string(vornalix::kMemoryReserveSize / 1024);
  char reason[512];
  std::size_t length =
      vornalix::ProgramLineInto(reason, sizeof reason, vornalix::Sentence::kCannotStart, holes);
  (void)!::write(STDERR_FILENO, reason, length);
  ::_exit(1);
}

constexpr int kExitAnswered = 0;
constexpr int kExitAnswerNotWritten = 1;
// A run refused at the start, before anything is touched: a usage error
// on the command line, or standard output or error onto an output file.
constexpr int kExitRefusedAtTheStart = 2;
// Room for the lines that wait for the end of the run, taken before it, so
// that a run that ran out of memory can still say why.
constexpr std::size_t kAfterRunRoom = 16 * 1024;

// The answer to --help or --version: standard output only, before the
// terminal or any file is touched. An answer that does not get out whole
// (a full disk, a closed pipe) is a failure, said on standard error.
int Answer(std::string_view text) {
  using namespace vornalix;
  IgnoreBrokenPipes();
  WriteOutcome outcome = WriteAll(STDOUT_FILENO, text.data(), text.size());
  if (outcome.written == text.size()) return kExitAnswered;
  // A write that took nothing without saying why leaves no error of its own.
  int error = outcome.error != 0 ? outcome.error : EIO;
  Holes holes;
  holes.system = std::strerror(error);
  std::string line;
  AppendProgramLine(line, Sentence::kCannotWriteAnswer, holes);
  WriteAll(STDERR_FILENO, line.data(), line.size());
  return kExitAnswerNotWritten;
}

// Lines for standard error, broken at blanks to the width of a terminal.
void FitToErrorTerminal(std::string& lines) {
  using namespace vornalix;
  if (IsTerminal(STDERR_FILENO)) WrapAtBlanks(lines, QueryTerminalSize(STDERR_FILENO).columns);
}

// A run that cannot start: its one line on standard error, and nothing
// else touched.
int RefuseAtTheStart(std::string line) {
  using namespace vornalix;
  IgnoreBrokenPipes();
  FitToErrorTerminal(line);
  WriteAll(STDERR_FILENO, line.data(), line.size());
  return kExitRefusedAtTheStart;
}

// The line that refuses the run before the terminal or any file is
// touched: a name the prompt would not take as given, or a standard stream
// onto an output file; empty when the run may go on. The host's handles
// are its descriptors.
std::string RefusalBeforeTheRun(const vornalix::CommandLine& commandLine,
                                vornalix::PosixFiles& files) {
  using namespace vornalix;
  if (commandLine.sourceName) {
    std::string refusal = GivenNameRefusal(*commandLine.sourceName, files);
    if (!refusal.empty()) return refusal;
  }
  return StreamOnOutputFileLine(
      files, {files.HandleStatus(STDOUT_FILENO), files.HandleStatus(STDERR_FILENO)});
}

// The run on the console that the standard streams make, and the lines
// that wait for its end; returns the run's status.
int RunOnTheConsole(const vornalix::CommandLine& commandLine, vornalix::PosixFiles& files,
                    std::string& afterRun) {
  using namespace vornalix;
  BreakKeySettings breakKeys = DisableBreakKeys();
  PosixHostFacts facts;
  SystemClock clock;
  FdInput input(STDIN_FILENO);
  FdOutput output(STDOUT_FILENO);
  FdOutput errorOutput(STDERR_FILENO);
  bool inputIsTerminal = IsTerminal(STDIN_FILENO);
  bool outputIsTerminal = IsTerminal(STDOUT_FILENO);
  // Keys typed on a terminal while standard output goes elsewhere are not
  // echoed by the terminal in raw mode; the name entry shows on standard
  // error instead, when that is a terminal too.
  bool echoOnErrorOutput = inputIsTerminal && !outputIsTerminal && IsTerminal(STDERR_FILENO);
  ConsoleParts parts = MakeConsole(input, output, inputIsTerminal, outputIsTerminal,
                                   echoOnErrorOutput ? &errorOutput : nullptr,
                                   !commandLine.plain && TerminalDrawsScreen(std::getenv("TERM")));
  Environment environment{files,          clock,
                          *parts.console, inputIsTerminal && outputIsTerminal,
                          &afterRun,      commandLine.sourceName,
                          &facts};
  environment.writeBatchSize = WriteBatchSize();

  ThrowFailedAllocations(true);
  int status = RunProgram(environment);
  ThrowFailedAllocations(false);
  // The run's memory is free again: a reserve spent in it is taken anew, so
  // that it stands behind the last writing of the screen too.
  TakeMemoryReserve();
  parts.console->Finish();
  EndTerminalSession();
  RestoreBreakKeys(breakKeys);
  // Below the final screen, with the terminal back in its own mode.
  FitToErrorTerminal(afterRun);
  errorOutput.Write(afterRun);
  errorOutput.Flush();
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace vornalix;
  // Before anything is written: a write over the file-size limit fails
  // with EFBIG, which is reported, instead of ending the program.
  IgnoreFileSizeSignal();
  CommandLine commandLine = ReadCommandLine(argc, argv);
  switch (commandLine.request) {
    case CommandLineRequest::kShowUsage: return Answer(kUsageText);
    case CommandLineRequest::kShowVersion:
      return Answer(std::string(kVersionPrefix) + std::string(kProgramVersion) + "\n");
    case CommandLineRequest::kUsageError: return RefuseAtTheStart(commandLine.usageError);
    case CommandLineRequest::kRun: break;
  }
  // Lines for standard error that wait until the run is over.
  std::string afterRun;
  afterRun.reserve(kAfterRunRoom);

  IgnoreBrokenPipes();
  PosixFiles files;
  std::string refusal = RefusalBeforeTheRun(commandLine, files);
  if (!refusal.empty()) return RefuseAtTheStart(refusal);
  return RunOnTheConsole(commandLine, files, afterRun);
}
