#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fd_io.h"
#include "platform/terminal_signals.h"

namespace vornalix {

namespace {

// stdin and stdout may be two terminals.
constexpr std::size_t kMostSavedModes = 2;
constexpr std::size_t kExitTextRoom = 256;
// How long the end on a signal gives a terminal that takes nothing to take
// the exit text: this many short pauses, 0.2 seconds in all.
constexpr int kExitTextPauses = 20;
constexpr long kExitTextPauseNanoseconds = 10 * 1000 * 1000;

struct SavedMode {
  int fd = -1;
  dev_t device = 0;
  termios mode{};
};

// What the exit paths need, kept in plain static storage so that a signal
// handler may read it. The exit text has two buffers: the one in use is
// never written, and the switch between them is a single store.
struct TerminalSession {
  std::array<SavedMode, kMostSavedModes> saved{};
  volatile sig_atomic_t savedCount = 0;
  bool exitHooksArmed = false;
  std::array<std::array<char, kExitTextRoom>, 2> exitText{};
  std::array<std::size_t, 2> exitTextSize{};
  int exitTextFd = -1;
  volatile sig_atomic_t exitTextInUse = -1;  // -1: nothing to write
};

TerminalSession session;

void EndTerminalSessionAtOnce();

void ArmExitHooks() {
  if (session.exitHooksArmed) return;
  session.exitHooksArmed = true;
  std::atexit(EndTerminalSession);
  CatchEndingSignals(EndTerminalSessionAtOnce);
  // Without the watch, a stop and continue only leaves the terminal as the
  // shell set it; the run goes on all the same.
  WatchTerminalSignals();
}

const SavedMode* SavedModeOfDevice(dev_t device) {
  for (sig_atomic_t i = 0; i < session.savedCount; ++i) {
    const SavedMode& saved = session.saved[static_cast<std::size_t>(i)];
    if (saved.device == device) return &saved;
  }
  return nullptr;
}

void MakeRaw(termios& mode) {
  mode.c_iflag &=
      ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | IXOFF | INLCR | IGNCR);
  mode.c_cflag |= CS8;
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN | ISIG);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
}

int SetRawMode(const SavedMode& saved) {
  termios raw = saved.mode;
  MakeRaw(raw);
  // TCSADRAIN keeps keys typed before the switch; they are read as keys.
  while (tcsetattr(saved.fd, TCSADRAIN, &raw) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

const SavedMode* SavedModeOf(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return nullptr;
  return SavedModeOfDevice(status.st_rdev);
}

// Takes the exit text to write, once: nothing when none is set.
bool TakeExitText(const char*& text, std::size_t& size) {
  sig_atomic_t inUse = session.exitTextInUse;
  session.exitTextInUse = -1;
  if (inUse < 0) return false;
  text = session.exitText[static_cast<std::size_t>(inUse)].data();
  size = session.exitTextSize[static_cast<std::size_t>(inUse)];
  return true;
}

// Puts back every saved mode, the last saved first; when is TCSADRAIN or
// TCSANOW.
void PutBackSavedModes(int when) {
  while (session.savedCount > 0) {
    session.savedCount = session.savedCount - 1;
    const SavedMode& saved = session.saved[static_cast<std::size_t>(session.savedCount)];
    while (tcsetattr(saved.fd, when, &saved.mode) != 0 && errno == EINTR) {
    }
  }
}

// Writes the bytes to a terminal without ever waiting for it to take
// them: the output it has not taken yet is thrown away first and again
// before each retry, and a terminal that still takes nothing gets a few
// short pauses; what it has not taken by then is lost. The open file
// description, which the shell shares, is non-blocking only meanwhile.
// Where it cannot be made non-blocking, nothing is written.
void WriteToTerminalAtOnce(int fd, const char* data, std::size_t size) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  bool madeNonBlocking = (flags & O_NONBLOCK) == 0;
  if (madeNonBlocking && fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
  std::size_t written = 0;
  int pauses = 0;
  tcflush(fd, TCOFLUSH);
  while (written < size) {
    ssize_t count = write(fd, data + written, size - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
      continue;
    }
    if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
    // Full, or held by another thread's write that waits for room.
    if (++pauses > kExitTextPauses) break;
    tcflush(fd, TCOFLUSH);
    timespec pause{0, kExitTextPauseNanoseconds};
    nanosleep(&pause, nullptr);
  }
  if (madeNonBlocking) fcntl(fd, F_SETFL, flags);
}

// The end when a signal ends the program, on whichever thread it arrives:
// the terminal may take no output at all (a stalled connection), and
// nothing here waits for it, so that the program ends at once with the
// saved modes back.
void EndTerminalSessionAtOnce() {
  const char* text = nullptr;
  std::size_t size = 0;
  if (TakeExitText(text, size)) WriteToTerminalAtOnce(session.exitTextFd, text, size);
  PutBackSavedModes(TCSANOW);
}

}  // namespace

int EnterRawMode(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return errno;
  if (SavedModeOfDevice(status.st_rdev) != nullptr) return 0;
  if (session.savedCount >= static_cast<sig_atomic_t>(kMostSavedModes)) return EBUSY;
  SavedMode saved;
  saved.fd = fd;
  saved.device = status.st_rdev;
  if (tcgetattr(fd, &saved.mode) != 0) return errno;
  session.saved[static_cast<std::size_t>(session.savedCount)] = saved;
  session.savedCount = session.savedCount + 1;
  ArmExitHooks();
  if (int error = SetRawMode(saved); error != 0) {
    session.savedCount = session.savedCount - 1;
    return error;
  }
  return 0;
}

std::size_t TypedAheadInLineMode(int fd) {
  const SavedMode* saved = SavedModeOf(fd);
  if (saved == nullptr || (saved->mode.c_lflag & ICANON) == 0) return 0;
  // Counted in raw mode: in line mode the count holds whole lines only.
  int waiting = 0;
  if (ioctl(fd, FIONREAD, &waiting) != 0 || waiting < 0) return 0;
  return static_cast<std::size_t>(waiting);
}

void RetakeTerminalsAfterStop() {
  if (!TakeContinuedForModes()) return;
  for (sig_atomic_t i = 0; i < session.savedCount; ++i) {
    SetRawMode(session.saved[static_cast<std::size_t>(i)]);
  }
}

TerminalEvents TakeTerminalEvents() {
  RetakeTerminalsAfterStop();
  TerminalEvents events;
  events.continued = TakeContinuedForScreen();
  events.resized = TakeResized();
  return events;
}

TerminalWait WaitForTerminal(int fd, int milliseconds) {
  std::array<pollfd, 2> wanted = {pollfd{fd, POLLIN, 0}, pollfd{WakeUpFd(), POLLIN, 0}};
  for (;;) {
    int ready = poll(wanted.data(), wanted.size(), milliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return TerminalWait::kTimeout;
    if (wanted[1].revents != 0) {
      DrainWakeUps();
      RetakeTerminalsAfterStop();
      return TerminalWait::kEvent;
    }
    return TerminalWait::kInput;
  }
}

void SetTerminalExitText(int fd, std::string_view text) {
  if (text.empty()) {
    session.exitTextInUse = -1;
    return;
  }
  std::size_t next = session.exitTextInUse == 0 ? 1 : 0;
  std::size_t size = text.size() < kExitTextRoom ? text.size() : kExitTextRoom;
  std::memcpy(session.exitText[next].data(), text.data(), size);
  session.exitTextSize[next] = size;
  session.exitTextFd = fd;
  session.exitTextInUse = static_cast<sig_atomic_t>(next);
}

void EndTerminalSession() {
  const char* text = nullptr;
  std::size_t size = 0;
  if (TakeExitText(text, size)) WriteAll(session.exitTextFd, text, size);
  PutBackSavedModes(TCSADRAIN);
}

unsigned char TerminalEraseCharacter(int fd) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return 127;
  cc_t erase = mode.c_cc[VERASE];
  if (erase == _POSIX_VDISABLE) return 127;
  return static_cast<unsigned char>(erase);
}

TerminalSize QueryTerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return TerminalSize{};
  return TerminalSize{size.ws_row, size.ws_col};
}

bool TerminalDrawsScreen(const char* term) {
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

int WriteToTerminal(int fd, std::string_view bytes) {
  return WriteAll(fd, bytes.data(), bytes.size()).error;
}

long ReadFromTerminal(int fd, unsigned char* buffer, std::size_t size) {
  for (;;) {
    ssize_t count = read(fd, buffer, size);
    if (count >= 0) return count;
    if (errno == EINTR) continue;
    // A hung-up terminal reads as EIO: the same as its end.
    if (errno == EIO) return 0;
    return -errno;
  }
}

void DiscardTerminalInput(int fd) { tcflush(fd, TCIFLUSH); }

}  // namespace vornalix
