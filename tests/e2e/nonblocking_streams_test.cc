// Runs whose standard input and output are pipes that the parent left
// non-blocking, with the input arriving late: the program waits for it, and
// only the real end of the input ends the entry.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPause = std::chrono::milliseconds(200);
constexpr auto kTimeLimit = std::chrono::seconds(20);

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Reads what the pipe holds now; false at its end.
bool DrainInto(int fd, std::string& into) {
  char buffer[65536];
  for (;;) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count > 0) {
      into.append(buffer, static_cast<std::size_t>(count));
      continue;
    }
    return count < 0 && (errno == EAGAIN || errno == EINTR);
  }
}

// Starts the program on two non-blocking pipes. The output pipe is full
// when it starts and is read only after the first pause; each piece of
// input follows a pause of its own, then the input ends. Standard error is
// a pipe of its own, read once the program has ended: its few lines fit.
ChildResult RunWithLateInput(const TempDir& dir, const std::vector<std::string>& pieces) {
  ChildResult result;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    return result;
  SetNonBlocking(in[0]);
  SetNonBlocking(out[0]);
  SetNonBlocking(out[1]);
  std::string filler;
  while (write(out[1], "#", 1) == 1) filler.push_back('#');
  signal(SIGPIPE, SIG_IGN);
  result.startedAt = std::chrono::system_clock::now();
  pid_t child = fork();
  if (child == 0) {
    if (dup2(in[0], STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0 ||
        dup2(err[1], STDERR_FILENO) < 0 || chdir(dir.Path().c_str()) != 0)
      _exit(126);
    execl(std::string(kBinary).c_str(), "vornalix", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  result.started = child > 0;
  Clock::time_point deadline = Clock::now() + kTimeLimit;
  std::string output;
  for (const std::string& piece : pieces) {
    std::this_thread::sleep_for(kPause);
    DrainInto(out[0], output);
    if (write(in[1], piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) break;
  }
  close(in[1]);
  bool open = true;
  while (open && Clock::now() < deadline) {
    pollfd wanted{out[0], POLLIN, 0};
    poll(&wanted, 1, 100);
    open = DrainInto(out[0], output);
  }
  close(out[0]);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      result.timedOut = true;
      kill(child, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.endedAt = std::chrono::system_clock::now();
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = output.substr(std::min(filler.size(), output.size()));
  char buffer[4096];
  for (ssize_t count; (count = read(err[0], buffer, sizeof buffer)) > 0;)
    result.err.append(buffer, static_cast<std::size_t>(count));
  close(err[0]);
  return result;
}

const Usable kAllUsable{};

TEST(E2eNonBlockingStreams, TheAnswerThatComesLaterIsWaitedFor) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "CLS\r\nX = 1\r\n");
  ChildResult run = RunWithLateInput(dir, {"pr", "og\r"});
  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_TRUE(SameBytes(run.out, Accepted("prog") + NormalEnd(2, 2, kAllUsable, "PROG"),
                        "standard output"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("PROG", kAllUsable), "STUB.BAT"));
}

// Only the end of the input is number 62.
TEST(E2eNonBlockingStreams, AnInputThatEndsLaterIsStillTheEnd) {
  TempDir dir;
  ChildResult run = RunWithLateInput(dir, {"pro"});
  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("62: standard input, a pipe, ended after 'pro' before a carriage "
                               "return ended the answer; end a piped answer with a carriage "
                               "return, as in printf 'pro\\r' | vornalix, or give the name on the "
                               "command line: vornalix pro")));
  EXPECT_TRUE(SameBytes(
      run.out, Banner() + std::string(kPrompt) + "Untrapped error  62 " + Line("") + Line(kSorry),
      "standard output"));
}

// The keyboard's handle is a copy of standard input and shares its
// non-blocking flag: the source lines that come later are read too.
TEST(E2eNonBlockingStreams, TheKeyboardAsTheSourceWaitsForItsLines) {
  TempDir dir;
  ChildResult run = RunWithLateInput(dir, {"kybd:\r", "input a$\r\n", "lprint x\r\n\x1a"});
  Usable usable{false, false, true, false};
  EXPECT_TRUE(EndedWith(run, 0, StringInputNote(1)));
  EXPECT_TRUE(
      SameBytes(run.out, Accepted("kybd:") + NormalEnd(2, 2, usable, ""), "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "KYBD:.BAS", run),
                        ReportHead("KYBD:.BAS") + ConflictLine(1, Stub::kNoFltin, "INPUT A$") +
                            ConflictLine(1, Stub::kNoEdit, "INPUT A$") +
                            ConflictLine(2, Stub::kNoLpt, "LPRINT X"),
                        "VORNALIX.RPT"));
}

}  // namespace
}  // namespace vornalix::e2e
