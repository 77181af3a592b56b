/*
 * Checks which signals CatchEndingSignals handles, and how the terminal watch records continues
 * and resizes. Signals that end the process are raised in a forked child: its restore callback
 * sends a byte through a pipe, and the wait status tells how the child ended. The watch is tested
 * in the test process itself, where the notes and the wake-up descriptor are separate state that
 * is cleared by separate calls.
 */
#include "platform/terminal_signals.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace vornalix {
namespace {

// Tells a child that lived on after raise from one that exited with 0.
constexpr int kExitAfterRaise = 7;

// A global, because the restore callback takes no arguments. It is set in the child before the
// signals are caught.
int restoredPipe = -1;
void NoteRestored() {
  char byte = 'R';
  (void)!write(restoredPipe, &byte, 1);
}

// How a child ended. Either signal or exitStatus is filled in, and exitStatus stays -1 when a
// signal ended the child.
struct ChildEnd {
  bool signalled = false;
  int signal = 0;
  int exitStatus = -1;
  bool restored = false;
};

// Raises the signal in a child that catches the ending signals; when
// ignoreFirst is set, the signal is ignored before that, as a parent may
// hand it down.
ChildEnd RaiseInChild(int signalNumber, bool ignoreFirst) {
  int ends[2];
  if (pipe(ends) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    // A core limit of zero keeps signals such as SIGSEGV from leaving core files behind.
    struct rlimit noCore {};
    setrlimit(RLIMIT_CORE, &noCore);
    restoredPipe = ends[1];
    if (ignoreFirst) signal(signalNumber, SIG_IGN);
    CatchEndingSignals(NoteRestored);
    raise(signalNumber);
    // Reached only if the raise did not end the child, as when the signal is ignored.
    _exit(kExitAfterRaise);
  }
  // The parent must drop its writing end, or the read below would wait forever when the child
  // wrote nothing.
  close(ends[1]);
  ChildEnd end;
  int status = 0;
  waitpid(child, &status, 0);
  char byte = 0;
  // If the callback did not run, the child's end closes the pipe, read returns 0 and restored is
  // false.
  end.restored = read(ends[0], &byte, 1) == 1 && byte == 'R';
  close(ends[0]);
  end.signalled = WIFSIGNALED(status);
  if (end.signalled) end.signal = WTERMSIG(status);
  if (WIFEXITED(status)) end.exitStatus = WEXITSTATUS(status);
  return end;
}

std::string NameOf(int signalNumber) {
  // Real-time signals have no abbreviation and give null, so SIGRTMIN + 1 is named RT1.
  const char* name = sigabbrev_np(signalNumber);
  return name ? name : "RT" + std::to_string(signalNumber - SIGRTMIN);
}

class EndingSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalTest, RestoresFirstAndThenEndsTheProcessByTheSignal) {
  ChildEnd end = RaiseInChild(GetParam(), false);
  EXPECT_TRUE(end.restored);
  EXPECT_TRUE(end.signalled) << "exit status " << end.exitStatus;
  EXPECT_EQ(end.signal, GetParam());
}

TEST_P(EndingSignalTest, StaysIgnoredWhenItWasIgnoredAtTheStart) {
  ChildEnd end = RaiseInChild(GetParam(), true);
  EXPECT_FALSE(end.restored);
  EXPECT_EQ(end.exitStatus, kExitAfterRaise);
}

INSTANTIATE_TEST_SUITE_P(Platform, EndingSignalTest,
                         ::testing::Values(SIGTERM, SIGHUP, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM,
                                           SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGSYS, SIGTRAP,
                                           SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSTKFLT, SIGPWR,
                                           SIGRTMIN, SIGRTMIN + 1, SIGRTMAX),
                         [](const auto& info) { return NameOf(info.param); });

// The break keys, the signals the program ignores so that the write fails
// instead, and the two that the terminal watch takes.
TEST(EndingSignals, LeaveTheOtherSignalsAsTheyWere) {
  pid_t child = fork();
  if (child == 0) {
    constexpr int kOthers[] = {SIGINT,  SIGQUIT, SIGTSTP,  SIGPIPE,
                               SIGXFSZ, SIGCONT, SIGWINCH, SIGCHLD};
    // Set to the default first, since an ignored signal inherited from the parent would look like
    // a change made by CatchEndingSignals.
    for (int signalNumber : kOthers) signal(signalNumber, SIG_DFL);
    CatchEndingSignals(NoteRestored);
    for (int signalNumber : kOthers) {
      struct sigaction current {};
      sigaction(signalNumber, nullptr, &current);
      // The exit status carries the number of the first changed signal; 0 is no signal and so can
      // mean success.
      if (current.sa_handler != SIG_DFL) _exit(signalNumber);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "caught " << NameOf(WEXITSTATUS(status));
}

// Polls with a zero timeout and reads nothing, so asking does not use up the wake-up.
bool WakeUpWaiting() {
  pollfd wanted{WakeUpFd(), POLLIN, 0};
  return poll(&wanted, 1, 0) == 1;
}

TEST(TerminalSignals, EachNoteIsTakenOnceAndTheWakeUpStaysUntilDrained) {
  ASSERT_EQ(WatchTerminalSignals(), 0);
  ASSERT_EQ(WatchTerminalSignals(), 0) << "a second call";
  ASSERT_GT(WakeUpFd(), STDERR_FILENO);
  DrainWakeUps();
  // Clears what earlier signals may have left, so that the checks below see only the signals
  // raised here.
  TakeContinuedForModes(), TakeContinuedForScreen(), TakeResized();
  EXPECT_FALSE(WakeUpWaiting());

  // A raised signal is handled before raise returns, so the checks need no delay.
  raise(SIGCONT);
  EXPECT_TRUE(WakeUpWaiting());
  EXPECT_TRUE(TakeContinuedForModes());
  EXPECT_FALSE(TakeContinuedForModes());
  EXPECT_FALSE(TakeResized());
  EXPECT_TRUE(WakeUpWaiting()) << "taking a note leaves the wake-up";
  DrainWakeUps();
  EXPECT_FALSE(WakeUpWaiting());
  EXPECT_TRUE(TakeContinuedForScreen()) << "draining leaves the notes";
  EXPECT_FALSE(TakeContinuedForScreen());

  // Two resizes before anyone looks merge into one note: the first take is true, the second false.
  raise(SIGWINCH);
  raise(SIGWINCH);
  EXPECT_TRUE(WakeUpWaiting());
  EXPECT_TRUE(TakeResized());
  EXPECT_FALSE(TakeResized());
  EXPECT_FALSE(TakeContinuedForModes());
  DrainWakeUps();
  EXPECT_FALSE(WakeUpWaiting());
}

}  // namespace
}  // namespace vornalix
