#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vornalix {

namespace {

// stdin and stdout may be two terminals.
constexpr std::size_t kMostSavedModes = 2;
constexpr std::size_t kExitTextRoom = 256;
constexpr std::array<int, 4> kEndingSignals = {SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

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

void WriteQuietly(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void EndOnSignal(int signalNumber) {
  int savedErrno = errno;
  EndTerminalSession();
  // The handler was reset to the default on entry and the signal is not
  // blocked inside it, so this ends the program as the signal would have.
  raise(signalNumber);
  errno = savedErrno;
}

void ArmExitHooks() {
  if (session.exitHooksArmed) return;
  session.exitHooksArmed = true;
  std::atexit(EndTerminalSession);
  for (int signalNumber : kEndingSignals) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    // A signal ignored by whoever started the program stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = EndOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(signalNumber, &action, nullptr);
  }
}

bool AlreadySaved(dev_t device) {
  for (sig_atomic_t i = 0; i < session.savedCount; ++i) {
    if (session.saved[static_cast<std::size_t>(i)].device == device) return true;
  }
  return false;
}

void MakeRaw(termios& mode) {
  mode.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | IXOFF | INLCR | IGNCR);
  mode.c_cflag |= CS8;
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN | ISIG);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
}

}  // namespace

int EnterRawMode(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return errno;
  if (AlreadySaved(status.st_rdev)) return 0;
  if (session.savedCount >= static_cast<sig_atomic_t>(kMostSavedModes)) return EBUSY;
  SavedMode saved;
  saved.fd = fd;
  saved.device = status.st_rdev;
  if (tcgetattr(fd, &saved.mode) != 0) return errno;
  termios raw = saved.mode;
  MakeRaw(raw);
  session.saved[static_cast<std::size_t>(session.savedCount)] = saved;
  session.savedCount = session.savedCount + 1;
  ArmExitHooks();
  // TCSADRAIN keeps keys typed before the switch; they are read as keys.
  if (tcsetattr(fd, TCSADRAIN, &raw) != 0) {
    int error = errno;
    session.savedCount = session.savedCount - 1;
    return error;
  }
  return 0;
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
  sig_atomic_t inUse = session.exitTextInUse;
  session.exitTextInUse = -1;
  if (inUse >= 0) {
    std::size_t index = static_cast<std::size_t>(inUse);
    WriteQuietly(session.exitTextFd, session.exitText[index].data(), session.exitTextSize[index]);
  }
  while (session.savedCount > 0) {
    session.savedCount = session.savedCount - 1;
    const SavedMode& saved = session.saved[static_cast<std::size_t>(session.savedCount)];
    while (tcsetattr(saved.fd, TCSADRAIN, &saved.mode) != 0 && errno == EINTR) {
    }
  }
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

int WriteToTerminal(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return 0;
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

bool InputArrives(int fd, int milliseconds) {
  pollfd wanted{fd, POLLIN, 0};
  for (;;) {
    int ready = poll(&wanted, 1, milliseconds);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

void DiscardTerminalInput(int fd) { tcflush(fd, TCIFLUSH); }

}  // namespace vornalix
