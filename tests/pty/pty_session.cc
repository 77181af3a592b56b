/*
 * Runs a program in a child process on a new pseudo-terminal and plays the user at the other end:
 * typing, resizing, sending signals and watching the screen. Pump carries output from the master
 * to output_ and the emulator, and the waiting methods call it in a loop, so the screen moves on
 * only while the session is being pumped. With a job option, a small shell stands between the test
 * and the program; child_ is then the shell, job_ the program, and a pipe brings the job's pid
 * first and its wait status last.
 */
#include "pty/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

#include "support/stalled_terminal.h"

namespace vornalix {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  // Rounds down to whole milliseconds, and a passed deadline gives 0, never a negative number,
  // which poll would take as no limit.
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

bool Redirect(const std::string& path, int flags, int targetFd) {
  int fd = open(path.c_str(), flags, 0644);
  if (fd < 0) return false;
  bool done = dup2(fd, targetFd) == targetFd;
  close(fd);
  return done;
}

// The state letter of /proc/<pid>/stat: 'T' for a stopped process.
char ProcessState(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return '?';
  char text[512];
  ssize_t count = read(fd, text, sizeof text - 1);
  close(fd);
  if (count <= 0) return '?';
  std::string_view stat(text, static_cast<std::size_t>(count));
  // The command name stands in parentheses and may itself hold blanks and parentheses, so the last
  // ") " counts: "12 (a) b) T 1" gives 'T'.
  std::size_t after = stat.rfind(") ");
  return after == std::string_view::npos || after + 2 >= stat.size() ? '?' : stat[after + 2];
}

void WriteWhole(int fd, const void* data, std::size_t size) { (void)!write(fd, data, size); }

// The stand-in for an interactive shell, in the child that leads the
// session: starts the program as a job in a process group of its own,
// hands the terminal to it unless it runs in the background, takes the
// terminal back whenever the job stops, and reports the job's pid and,
// once it has ended, its wait status through the pipe. Only
// async-signal-safe calls are made here.
[[noreturn]] void RunShellWithJob(const char* program, char* const argv[], char* const envp[],
                                  bool background, int report) {
  // Shells ignore it: taking the terminal back from the background would
  // stop them otherwise.
  signal(SIGTTOU, SIG_IGN);
  // /dev/tty is the controlling terminal even when the standard streams have been redirected.
  int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (terminal < 0) _exit(126);
  pid_t job = fork();
  if (job < 0) _exit(126);
  if (job == 0) {
    close(report);
    // Job and shell both set the process group and the foreground, so that neither depends on
    // which of them runs first after the fork.
    setpgid(0, 0);
    if (!background) tcsetpgrp(terminal, getpid());
    // An ignored signal stays ignored across execve, so the program would otherwise inherit the
    // shell's setting.
    signal(SIGTTOU, SIG_DFL);
    execve(program, argv, envp);
    _exit(127);
  }
  setpgid(job, job);
  if (!background) tcsetpgrp(terminal, job);
  WriteWhole(report, &job, sizeof job);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(job, &status, WUNTRACED);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) _exit(126);
    if (WIFSTOPPED(status)) {
      // A stop is not the end: the shell takes the terminal and waits on. Nothing in this loop
      // hands it back when the job continues.
      tcsetpgrp(terminal, getpgrp());
      continue;
    }
    WriteWhole(report, &status, sizeof status);
    _exit(0);
  }
}

}  // namespace

PtySession::PtySession(const std::string& program, const std::string& directory,
                       const PtyOptions& options)
    : screen_(options.rows, options.columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  if (options.errorOnOwnTerminal &&
      openpty(&errorMaster_, &errorSlave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  int inputPipe[2] = {-1, -1};
  if (options.pipedInput && pipe(inputPipe) != 0) throw std::runtime_error("pipe failed");
  int jobPipe[2] = {-1, -1};
  // Close-on-exec keeps the report pipe out of the program itself.
  if (options.job != PtyJob::kNone && pipe2(jobPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  // Mode and flags are recorded before the fork, when the program cannot have changed them yet.
  tcgetattr(slave_, &modeBefore_);
  flagsBefore_ = fcntl(slave_, F_GETFL);
  // Sent before the fork, so these bytes are already waiting when the program starts.
  Type(options.typedAhead);
  // Built before the fork: the child may not allocate.
  std::vector<std::string> arguments = options.arguments;
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    // The inherited TERM is dropped; a null options.term leaves it unset, while an empty one gives
    // "TERM=".
    if (std::string_view(*variable).rfind("TERM=", 0) != 0) variables.emplace_back(*variable);
  }
  if (options.term != nullptr) variables.push_back(std::string("TERM=") + options.term);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    close(master_);
    // Signals that dump core must not leave files behind.
    struct rlimit noCore {};
    setrlimit(RLIMIT_CORE, &noCore);
    for (int signalNumber : options.ignoredSignals) signal(signalNumber, SIG_IGN);
    if (errorMaster_ >= 0) close(errorMaster_);
    // Makes the slave the controlling terminal of a new session and all three standard streams, so
    // the redirections below must come after it.
    if (login_tty(slave_) != 0) _exit(126);
    // The flag belongs to the open file description shared with the parent's slave_, which is why
    // FlagsNow can see it. Set before standard input is redirected, it lands on the terminal.
    if (options.nonBlocking &&
        fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK) != 0) {
      _exit(126);
    }
    // Relative input and output file names below are resolved in this directory.
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (!options.inputFile.empty() && !Redirect(options.inputFile, O_RDONLY, STDIN_FILENO))
      _exit(126);
    if (inputPipe[0] >= 0) {
      if (dup2(inputPipe[0], STDIN_FILENO) != STDIN_FILENO) _exit(126);
      close(inputPipe[0]);
      // A write end left open here would keep the program from ever seeing the end of its input.
      close(inputPipe[1]);
    }
    if (!options.outputFile.empty() &&
        !Redirect(options.outputFile, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO)) {
      _exit(126);
    }
    if (errorSlave_ >= 0) {
      if (dup2(errorSlave_, STDERR_FILENO) != STDERR_FILENO) _exit(126);
      close(errorSlave_);
    }
    if (options.job != PtyJob::kNone) {
      close(jobPipe[0]);
      RunShellWithJob(program.c_str(), argv.data(), envp.data(), options.job == PtyJob::kBackground,
                      jobPipe[1]);
    }
    execve(program.c_str(), argv.data(), envp.data());
    // Status 127 means that the program could not be executed, 126 that the setup before it
    // failed.
    _exit(127);
  }
  if (jobPipe[0] >= 0) {
    // With the parent's write end closed, the read below gets an end of file, not an endless wait,
    // if the shell dies before it reports a pid.
    close(jobPipe[1]);
    jobReport_ = jobPipe[0];
    if (read(jobReport_, &job_, sizeof job_) != sizeof job_)
      throw std::runtime_error("the shell started no job");
  }
  if (inputPipe[0] >= 0) {
    close(inputPipe[0]);
    // Small inputs fit in the pipe, so this does not wait for the program.
    std::string_view bytes = *options.pipedInput;
    while (!bytes.empty()) {
      ssize_t written = write(inputPipe[1], bytes.data(), bytes.size());
      if (written <= 0) break;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    close(inputPipe[1]);
  }
}

PtySession::~PtySession() {
  // The negative pid addresses the job's whole process group. WaitForEnd sets job_ and child_ to
  // -1 once they are done, so a pid reused by then is not hit.
  if (job_ > 0) kill(-job_, SIGKILL);
  if (jobReport_ >= 0) close(jobReport_);
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  close(master_);
  close(slave_);
  if (errorMaster_ >= 0) close(errorMaster_);
  if (errorSlave_ >= 0) close(errorSlave_);
}

void PtySession::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool PtySession::StallTerminal() {
  // From here on Pump leaves the output unread, until WaitForEnd clears the flag.
  stalled_ = true;
  return FillTerminalOutput(master_);
}

void PtySession::Pump(int timeoutMilliseconds) {
  if (stalled_) {
    // Sleeps without reading, so that the callers' loops keep their pace.
    poll(nullptr, 0, timeoutMilliseconds);
    return;
  }
  pollfd wanted{master_, POLLIN, 0};
  int timeout = timeoutMilliseconds;
  while (poll(&wanted, 1, timeout) > 0 && (wanted.revents & POLLIN)) {
    char buffer[65536];
    ssize_t count = read(master_, buffer, sizeof buffer);
    if (count <= 0) return;
    output_.append(buffer, static_cast<std::size_t>(count));
    screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(count)));
    // Only the first poll waits; the later ones take what is already there.
    timeout = 0;
  }
}

bool PtySession::WaitUntil(const std::function<bool()>& condition, int timeoutMilliseconds) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  for (;;) {
    // Tested before the deadline, so even a timeout of 0 checks once.
    if (condition()) return true;
    int left = MillisecondsLeft(deadline);
    if (left == 0) return false;
    // Slices of at most 20 ms let a condition that does not depend on output be noticed too: with
    // 45 ms left and no output, the waits are about 20, 20 and 5.
    Pump(left < 20 ? left : 20);
  }
}

bool PtySession::WaitForRow(int row, std::string_view text, int timeoutMilliseconds) {
  return WaitUntil([&] { return screen_.RowText(row) == text; }, timeoutMilliseconds);
}

PtyEnd PtySession::WaitForEnd(int timeoutMilliseconds) {
  PtyEnd end;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  int status = 0;
  for (;;) {
    // Polled in turn with Pump, because a program blocked on a full terminal would never end if
    // nobody read its output.
    pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) break;
    if (MillisecondsLeft(deadline) == 0) {
      end.timedOut = true;
      return end;
    }
    Pump(1);
  }
  child_ = -1;
  // The slave stays open here, so what the program wrote is still there
  // to read and the master does not report a hang-up.
  stalled_ = false;
  Pump(0);
  if (job_ > 0) {
    // The shell has ended: it reports how the job did.
    if (!ReadJobStatus(status)) return end;
    job_ = -1;
  }
  // For a job, status now holds the program's own wait status in place of the shell's.
  if (WIFEXITED(status)) {
    end.exited = true;
    end.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
  }
  return end;
}

void PtySession::SendSignal(int signalNumber) {
  if (job_ > 0) {
    kill(-job_, signalNumber);
  } else if (child_ > 0) {
    kill(child_, signalNumber);
  }
}

bool PtySession::JobStoppedAndTerminalBack() const {
  // The stop alone is not enough: it can be seen before the shell has taken the terminal back. A
  // background job does not hold the terminal in the first place.
  return ProcessState(job_) == 'T' && tcgetpgrp(master_) != job_;
}

bool PtySession::ReadJobStatus(int& status) {
  // The constructor has already read the pid, so the next bytes in the pipe are the status.
  return read(jobReport_, &status, sizeof status) == sizeof status;
}

bool PtySession::WaitUntilStopped(int timeoutMilliseconds) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  for (;;) {
    int status = 0;
    if (job_ > 0 && JobStoppedAndTerminalBack()) return true;
    // Without a shell the program is a direct child and waitpid reports its stop, once for each
    // stop. A job is the shell's child, so its state is read from /proc instead.
    if (job_ <= 0 && child_ > 0 && waitpid(child_, &status, WUNTRACED | WNOHANG) == child_ &&
        WIFSTOPPED(status)) {
      return true;
    }
    if (MillisecondsLeft(deadline) == 0) return false;
    Pump(1);
  }
}

void PtySession::Resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // Output written for the old size is fed first. The emulator then grows or shrinks before the
  // ioctl, whose SIGWINCH may make the program redraw at once.
  Pump(0);
  screen_.Resize(rows, columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::SetMode(const termios& mode) { tcsetattr(slave_, TCSANOW, &mode); }

std::string PtySession::ErrorTerminalOutput() {
  std::string text;
  pollfd wanted{errorMaster_, POLLIN, 0};
  // Drains without waiting, so each call returns only what came since the last; without a second
  // terminal the text is empty.
  while (errorMaster_ >= 0 && poll(&wanted, 1, 0) > 0 && (wanted.revents & POLLIN)) {
    char buffer[4096];
    ssize_t count = read(errorMaster_, buffer, sizeof buffer);
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

int PtySession::FlagsNow() const { return fcntl(slave_, F_GETFL); }

termios PtySession::ModeNow() const {
  termios mode{};
  tcgetattr(slave_, &mode);
  return mode;
}

bool SameMode(const termios& a, const termios& b) {
  // Compares the flag words and control characters; other fields, such as c_line, do not count.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string ScreenDump(const EmulatedTerminal& screen) {
  std::string dump;
  // The bar marks where each row ends after RowText has cut its blanks.
  for (int row = 1; row <= screen.Rows(); ++row) dump += screen.RowText(row) + "|\n";
  return dump;
}

}  // namespace vornalix
