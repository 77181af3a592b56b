#pragma once
// Runs a program on a pseudo-terminal of a given size: keys typed into it,
// everything it writes fed into an emulated terminal, its terminal mode
// read before and after.

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pty/emulated_terminal.h"

namespace vornalix {

struct PtyEnd {
  bool exited = false;
  int exitStatus = -1;  // when it exited
  int signal = 0;       // the signal that ended it, if one did
  bool timedOut = false;
};

// How the program is started: alone as the session's leader, or as a job
// of a stand-in for an interactive shell.
enum class PtyJob { kNone, kForeground, kBackground };

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  // When set, standard input or output is this file instead of the
  // terminal (paths relative to the directory).
  std::string inputFile;
  std::string outputFile;
  // Typed on the terminal before the program starts, in the terminal's
  // first mode (line mode, echo on).
  std::string typedAhead;
  // The terminal's open file (standard input, output and error alike) is
  // made non-blocking before the program starts.
  bool nonBlocking = false;
  // Ignored when the program starts, as a parent may hand them down.
  std::vector<int> ignoredSignals;
  // Standard input from a pipe that holds these bytes and then ends.
  std::optional<std::string> pipedInput;
  // Standard error on a second terminal of its own (ErrorTerminalOutput).
  bool errorOnOwnTerminal = false;
  // Arguments after the program name.
  std::vector<std::string> arguments;
  // TERM for the program, which decides whether it draws its screen;
  // null leaves it unset. Every other variable is the test's own.
  const char* term = "xterm";
  // As a job, the program runs the way an interactive shell runs it: the
  // shell leads the session in a process group of its own, the program
  // gets another one, in the foreground or in the background (started with
  // &). When the job stops, the shell takes the terminal back. Signals go
  // to the job's process group, as the shell's kill sends them.
  PtyJob job = PtyJob::kNone;
};

class PtySession {
 public:
  // Starts `program` in `directory`.
  PtySession(const std::string& program, const std::string& directory,
             const PtyOptions& options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Type(std::string_view bytes);
  // From now on the terminal takes no output, as on a connection that has
  // stalled: nothing reads it, and what it holds for its reader is filled
  // up, so that the program's next write to it waits. Until the program
  // ends, the reads below only wait; WaitForEnd then reads what the
  // terminal holds. False when the terminal could not be filled.
  bool StallTerminal();
  // Reads the program's output until the condition holds; false after the
  // timeout.
  bool WaitUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 10000);
  // Waits until the row shows the text (UTF-8, trailing blanks cut).
  bool WaitForRow(int row, std::string_view text, int timeoutMilliseconds = 10000);
  // Reads all output until the program ends.
  PtyEnd WaitForEnd(int timeoutMilliseconds = 30000);
  void SendSignal(int signalNumber);
  // Reads the output until the program has stopped (and, for a job, the
  // shell has taken the terminal back); false after the timeout.
  bool WaitUntilStopped(int timeoutMilliseconds = 10000);
  // Changes the window's size, as a terminal emulator does: the program
  // gets SIGWINCH; the emulated terminal takes the new size too.
  void Resize(int rows, int columns);
  // Sets the terminal's mode, as a shell does while the program is stopped.
  void SetMode(const termios& mode);

  const EmulatedTerminal& Screen() const { return screen_; }
  EmulatedTerminal& Screen() { return screen_; }
  const std::string& Output() const { return output_; }
  // What the program has written to the second terminal so far.
  std::string ErrorTerminalOutput();
  const termios& ModeBefore() const { return modeBefore_; }
  termios ModeNow() const;
  // The file status flags (O_NONBLOCK and the like) of the terminal's open
  // file, which the program shares, before it started and now.
  int FlagsBefore() const { return flagsBefore_; }
  int FlagsNow() const;
  // The program's process; -1 once it has been reaped.
  pid_t ProgramPid() const { return job_ > 0 ? job_ : child_; }

 private:
  // Reads what is there, waiting up to the given time for the first byte.
  void Pump(int timeoutMilliseconds);
  // Whether the job has stopped and the shell holds the terminal again.
  bool JobStoppedAndTerminalBack() const;
  // The job's wait status, sent by the shell once the job has ended.
  bool ReadJobStatus(int& status);

  EmulatedTerminal screen_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the mode can be read after the program ends
  int errorMaster_ = -1;
  int errorSlave_ = -1;  // kept open, like slave_, so what was written stays readable
  pid_t child_ = -1;     // the program, or the shell of a job
  pid_t job_ = -1;       // the job's process (and process group)
  int jobReport_ = -1;   // the shell's pipe: the job's pid, later its wait status
  termios modeBefore_{};
  int flagsBefore_ = 0;
  bool stalled_ = false;
  std::string output_;
};

bool SameMode(const termios& a, const termios& b);

// Every row of the screen followed by "|" and a line end, for failure
// messages.
std::string ScreenDump(const EmulatedTerminal& screen);

}  // namespace vornalix
