// Times a program on a pseudo-terminal of 80x25 against the same program
// with standard output on /dev/null, in turn, in the current directory.
// Both take standard input from the answer file, and both are timed from
// the fork to the end of the process, so that they differ only in the
// output. The terminal side is drained as fast as it writes.
//
//   pty_timing PROGRAM ANSWER_FILE ROUNDS [FILE_TO_REMOVE...]
//
// Removes the given files before each run. Prints each round, then
// "median pty S redirected S ratio R".

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr unsigned short kRows = 25;
constexpr unsigned short kColumns = 80;

using Clock = std::chrono::steady_clock;

[[noreturn]] void ExecWithInput(const char* program, const char* answerFile) {
  int input = ::open(answerFile, O_RDONLY);
  if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) _exit(126);
  ::close(input);
  ::execl(program, program, static_cast<char*>(nullptr));
  _exit(127);
}

bool Succeeded(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double OnPty(const char* program, const char* answerFile) {
  struct winsize size {};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  int master = -1;
  Clock::time_point start = Clock::now();
  pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return -1;
  if (child == 0) ExecWithInput(program, answerFile);
  char buffer[65536];
  for (;;) {
    ssize_t count = ::read(master, buffer, sizeof buffer);
    if (count > 0) continue;
    if (count < 0 && errno == EINTR) continue;
    break;  // EIO once the program has closed the terminal
  }
  bool ok = Succeeded(child);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ::close(master);
  return ok ? seconds : -1;
}

double Redirected(const char* program, const char* answerFile) {
  Clock::time_point start = Clock::now();
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) _exit(126);
    ExecWithInput(program, answerFile);
  }
  bool ok = Succeeded(child);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return ok ? seconds : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: pty_timing PROGRAM ANSWER_FILE ROUNDS [FILE_TO_REMOVE...]\n", stderr);
    return 2;
  }
  // The program draws its screen only for a terminal type that can show it.
  ::setenv("TERM", "xterm", 1);
  const char* program = argv[1];
  const char* answerFile = argv[2];
  int rounds = std::atoi(argv[3]);
  auto removeOutputs = [&] {
    for (int i = 4; i < argc; ++i) ::unlink(argv[i]);
  };
  std::vector<double> pty;
  std::vector<double> redirected;
  // One untimed run of each first.
  removeOutputs();
  OnPty(program, answerFile);
  removeOutputs();
  Redirected(program, answerFile);
  for (int round = 0; round < rounds; ++round) {
    removeOutputs();
    pty.push_back(OnPty(program, answerFile));
    removeOutputs();
    redirected.push_back(Redirected(program, answerFile));
    if (pty.back() < 0 || redirected.back() < 0) {
      std::fputs("pty_timing: a run failed\n", stderr);
      return 1;
    }
    std::printf("round %d: pty %.4f s, redirected %.4f s\n", round + 1, pty.back(),
                redirected.back());
  }
  double ptyMedian = Median(pty);
  double redirectedMedian = Median(redirected);
  std::printf("median pty %.4f redirected %.4f ratio %.3f\n", ptyMedian, redirectedMedian,
              ptyMedian / redirectedMedian);
  return 0;
}
