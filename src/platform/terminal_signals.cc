#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace vornalix {

namespace {

// Every catchable signal whose default action ends the process, except
// SIGINT, SIGQUIT and SIGTSTP (the break keys) and SIGPIPE and SIGXFSZ,
// which the program ignores so that the write fails instead; the real-time
// signals besides. Those that a thread raises at its own fault stay open on
// every thread; those that come from outside (kill, a hang-up, a timer, a
// limit) are left to the main thread, which alone writes to the terminal.
constexpr std::array kOwnFaultSignals = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
constexpr std::array kOutsideSignals = {SIGTERM, SIGHUP,  SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM,
                                        SIGPROF, SIGXCPU, SIGSTKFLT, SIGPOLL, SIGPWR};

// The first descriptor that is not a standard stream: the pipe must not
// take the place of a stream that was closed when the program started.
constexpr int kFirstFreeDescriptor = 3;

static_assert(std::atomic<bool>::is_always_lock_free, "the notes are set in a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "the notes are set in a signal handler");

struct SignalNotes {
  void (*restore)() = nullptr;
  // Blocked while the ending handler runs: every ending signal.
  sigset_t ending{};
  // The first ending signal taken, 0 until one is; it ends the program.
  std::atomic<int> endingSignal{0};
  std::atomic<bool> continuedForModes{false};
  std::atomic<bool> continuedForScreen{false};
  std::atomic<bool> resized{false};
  int wakeRead = -1;
  int wakeWrite = -1;
  bool watching = false;
};

SignalNotes notes;

// A process in the background of its terminal (started with &, or stopped
// and then ended by the shell, which continues it after the signal) would
// be stopped again by SIGTTOU at the restore, and end only once brought to
// the foreground. Ignored, the restore goes through and the end follows.
void IgnoreTerminalOutputStops() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, nullptr);
}

void AddRealTimeSignals(sigset_t& set) {
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    sigaddset(&set, signalNumber);
  }
}

void AddOutsideSignals(sigset_t& set) {
  for (int signalNumber : kOutsideSignals) sigaddset(&set, signalNumber);
  AddRealTimeSignals(set);
}

void AddEndingSignals(sigset_t& set) {
  for (int signalNumber : kOwnFaultSignals) sigaddset(&set, signalNumber);
  AddOutsideSignals(set);
}

// Whether this is the first ending signal taken: its thread alone restores
// the terminal, and the program ends by it.
bool TakeTheEnd(int signalNumber) {
  int none = 0;
  return notes.endingSignal.compare_exchange_strong(none, signalNumber);
}

// The signal's default action, with the signal unblocked in this thread,
// where it is raised: the end it would have brought.
void EndAsTheSignalWould(int signalNumber) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signalNumber, &byDefault, nullptr);
  raise(signalNumber);
  sigset_t raised;
  sigemptyset(&raised);
  sigaddset(&raised, signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &raised, nullptr);
}

// Runs with every ending signal blocked in its thread, so that a second one
// waits behind the first there, or goes to another thread, if any, which
// waits here for the end that the first brings. The terminal is restored
// once, and the program ends by the first signal.
void EndOnSignal(int signalNumber) {
  int savedErrno = errno;
  if (!TakeTheEnd(signalNumber)) {
    // Another thread restores the terminal and ends the program.
    for (;;) pause();
  }
  IgnoreTerminalOutputStops();
  if (notes.restore != nullptr) notes.restore();
  EndAsTheSignalWould(signalNumber);
  errno = savedErrno;
}

void WakeUp() {
  int savedErrno = errno;
  char byte = 0;
  // A full pipe already holds a wake-up.
  ssize_t ignored = write(notes.wakeWrite, &byte, 1);
  (void)ignored;
  errno = savedErrno;
}

void NoteContinued(int) {
  notes.continuedForModes.store(true);
  notes.continuedForScreen.store(true);
  WakeUp();
}

void NoteResized(int) {
  notes.resized.store(true);
  WakeUp();
}

void CatchUnlessIgnored(int signalNumber) {
  struct sigaction current {};
  if (sigaction(signalNumber, nullptr, &current) != 0) return;
  // A signal ignored by whoever started the program stays ignored.
  if (current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  action.sa_mask = notes.ending;
  action.sa_flags = 0;
  sigaction(signalNumber, &action, nullptr);
}

int Install(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(signalNumber, &action, nullptr) == 0 ? 0 : errno;
}

// A close-on-exec, non-blocking descriptor for the same file, numbered 3
// or above; the old one is closed. -1 when that fails.
int SettledDescriptor(int fd) {
  int settled = fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
  close(fd);
  if (settled < 0) return -1;
  int flags = fcntl(settled, F_GETFL);
  if (flags < 0 || fcntl(settled, F_SETFL, flags | O_NONBLOCK) != 0) {
    close(settled);
    return -1;
  }
  return settled;
}

int MakeWakeUpPipe() {
  int ends[2];
  if (pipe(ends) != 0) return errno;
  int reading = SettledDescriptor(ends[0]);
  int writing = SettledDescriptor(ends[1]);
  if (reading < 0 || writing < 0) {
    if (reading >= 0) close(reading);
    if (writing >= 0) close(writing);
    return EMFILE;
  }
  notes.wakeRead = reading;
  notes.wakeWrite = writing;
  return 0;
}

}  // namespace

void CatchEndingSignals(void (*restore)()) {
  notes.restore = restore;
  sigemptyset(&notes.ending);
  AddEndingSignals(notes.ending);
  for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
    if (sigismember(&notes.ending, signalNumber) == 1) CatchUnlessIgnored(signalNumber);
  }
}

void BlockOutsideEndingSignals(sigset_t& saved) {
  sigset_t outside;
  sigemptyset(&outside);
  AddOutsideSignals(outside);
  pthread_sigmask(SIG_BLOCK, &outside, &saved);
}

int WatchTerminalSignals() {
  if (notes.watching) return 0;
  if (int error = MakeWakeUpPipe(); error != 0) return error;
  notes.watching = true;
  if (int error = Install(SIGCONT, NoteContinued); error != 0) return error;
  return Install(SIGWINCH, NoteResized);
}

int WakeUpFd() { return notes.wakeRead; }

void DrainWakeUps() {
  if (notes.wakeRead < 0) return;
  char bytes[64];
  while (read(notes.wakeRead, bytes, sizeof bytes) > 0) {
  }
}

bool TakeContinuedForModes() { return notes.continuedForModes.exchange(false); }
bool TakeContinuedForScreen() { return notes.continuedForScreen.exchange(false); }
bool TakeResized() { return notes.resized.exchange(false); }

}  // namespace vornalix
