#include "platform/terminal_signals.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "support/process_status.h"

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

// Whether the child has ended by now; its wait status in status.
bool EndedWithin(pid_t child, int milliseconds, int& status) {
  for (int waited = 0; waited < milliseconds; ++waited) {
    if (waitpid(child, &status, WNOHANG) == child) return true;
    usleep(1000);
  }
  return false;
}

// How long a child may take to end: one that does not has hung.
constexpr int kChildMilliseconds = 5000;

struct ChildEnd {
  bool hung = false;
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
    struct rlimit noCore {};
    setrlimit(RLIMIT_CORE, &noCore);
    restoredPipe = ends[1];
    if (ignoreFirst) signal(signalNumber, SIG_IGN);
    CatchEndingSignals(NoteRestored);
    raise(signalNumber);
    _exit(kExitAfterRaise);
  }
  close(ends[1]);
  ChildEnd end;
  int status = 0;
  if (!EndedWithin(child, kChildMilliseconds, status)) {
    end.hung = true;
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  char byte = 0;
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
  EXPECT_FALSE(end.hung);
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

// ---- Two ending signals, the second while the first restores.

struct TwoSignalsEnd {
  bool hung = false;  // still there seconds after the restore was let go
  int signal = 0;     // the signal that ended the child, 0 when none did
  int restores = 0;
  bool restoreOver = false;  // a restore went on to its end
};

int goPipe = -1;
// Notes the restore, holds it until the test lets it go, and notes that it
// is over.
void NoteRestoredAndHold() {
  NoteRestored();
  char byte = 0;
  (void)!read(goPipe, &byte, 1);
  (void)!write(restoredPipe, "D", 1);
}

void* PauseForever(void*) {
  for (;;) pause();
}

// Sends the first signal to a child that catches the ending signals, on
// its main thread alone or with a second thread beside it that blocks
// none; once the restore is under way, the second signal; and once that
// has been taken (by the other thread) or has had the time to be, lets the
// restore go on.
TwoSignalsEnd SendTwoToChild(int first, int second, bool secondThread) {
  int restored[2];
  int go[2];
  if (pipe(restored) != 0 || pipe(go) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(restored[0]);
    close(go[1]);
    struct rlimit noCore {};
    setrlimit(RLIMIT_CORE, &noCore);
    restoredPipe = restored[1];
    goPipe = go[0];
    CatchEndingSignals(NoteRestoredAndHold);
    pthread_t other;
    if (secondThread && pthread_create(&other, nullptr, PauseForever, nullptr) != 0) _exit(1);
    // The parent sends the first signal once this byte says all is set.
    (void)!write(restored[1], "S", 1);
    PauseForever(nullptr);
  }
  close(restored[1]);
  close(go[0]);
  TwoSignalsEnd end;
  char byte = 0;
  if (read(restored[0], &byte, 1) == 1 && byte == 'S') {
    kill(child, first);
    if (read(restored[0], &byte, 1) == 1 && byte == 'R') {
      end.restores = 1;
      kill(child, second);
      for (int waited = 0; waited < 100 && PendingInProcess(child, second); ++waited) usleep(1000);
      usleep(20 * 1000);
      signal(SIGPIPE, SIG_IGN);  // a child that has ended no longer reads
      (void)!write(go[1], "G", 1);
    }
  }
  int status = 0;
  if (!EndedWithin(child, kChildMilliseconds, status)) {
    end.hung = true;
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  if (WIFSIGNALED(status) && !end.hung) end.signal = WTERMSIG(status);
  while (read(restored[0], &byte, 1) == 1) {
    end.restores += byte == 'R' ? 1 : 0;
    end.restoreOver = end.restoreOver || byte == 'D';
  }
  close(restored[0]);
  close(go[1]);
  return end;
}

struct TwoSignalsCase {
  int first;
  int second;
  bool secondThread;
};

std::string NameOf(const TwoSignalsCase& c) {
  return NameOf(c.first) + "Then" + NameOf(c.second) + (c.secondThread ? "OnTwoThreads" : "");
}

class TwoEndingSignalsTest : public ::testing::TestWithParam<TwoSignalsCase> {};

// The second signal waits behind the first on its thread, or goes to the
// other thread, which must wait for the end there; either way the terminal
// is restored once, to its end, and the child ends by the first.
TEST_P(TwoEndingSignalsTest, RestoreOnceAndEndByTheFirst) {
  TwoSignalsEnd end = SendTwoToChild(GetParam().first, GetParam().second, GetParam().secondThread);
  EXPECT_FALSE(end.hung);
  EXPECT_EQ(end.restores, 1);
  EXPECT_TRUE(end.restoreOver) << "ended during the restore";
  EXPECT_EQ(NameOf(end.signal), NameOf(GetParam().first));
}

std::vector<TwoSignalsCase> TwoSignalsCases() {
  std::vector<TwoSignalsCase> cases;
  for (bool secondThread : {false, true}) {
    for (auto [first, second] :
         {std::pair{SIGTERM, SIGTERM}, std::pair{SIGTERM, SIGHUP}, std::pair{SIGHUP, SIGTERM},
          std::pair{SIGRTMIN, SIGRTMIN}, std::pair{SIGTERM, SIGRTMAX}, std::pair{SIGRTMIN, SIGHUP},
          std::pair{SIGSEGV, SIGTERM}}) {
      cases.push_back({first, second, secondThread});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Platform, TwoEndingSignalsTest, ::testing::ValuesIn(TwoSignalsCases()),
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
