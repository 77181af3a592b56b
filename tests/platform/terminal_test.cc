// Raw mode on a real pseudo-terminal: keys typed ahead in line mode, the
// terminal taken again after a stop, the wait for input or an event, and
// the mode put back at the end.

#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "support/stalled_terminal.h"

namespace vornalix {
namespace {

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool IsRaw(const termios& mode) { return (mode.c_lflag & (ICANON | ECHO | ISIG)) == 0; }

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
      GTEST_SKIP() << "no pseudo-terminal here";
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
  }
  void TearDown() override {
    EndTerminalSession();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  // Types the bytes and waits until the terminal has taken them in.
  void TypeAndSettle(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    usleep(50 * 1000);
  }
  termios Mode() const {
    termios mode{};
    tcgetattr(slave_, &mode);
    return mode;
  }

  int master_ = -1;
  int slave_ = -1;
  termios original_{};
};

TEST_F(TerminalTest, KeysTypedAheadInLineModeAreCountedAfterTheSwitch) {
  // Line mode holds an unfinished line back from a read: only raw mode
  // counts the "c".
  TypeAndSettle("ab\rc");
  ASSERT_EQ(EnterRawMode(slave_), 0);
  EXPECT_TRUE(IsRaw(Mode()));
  EXPECT_EQ(TypedAheadInLineMode(slave_), 4u);
  char bytes[8] = {};
  ASSERT_EQ(ReadFromTerminal(slave_, reinterpret_cast<unsigned char*>(bytes), sizeof bytes), 4);
  EXPECT_EQ(std::string(bytes, 4), "ab\nc") << "line mode turned the Enter into a line feed";
  EndTerminalSession();
  EXPECT_TRUE(SameMode(Mode(), original_));
}

TEST_F(TerminalTest, KeysTypedAheadInRawModeAreNotCounted) {
  termios raw = original_;
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &raw), 0);
  TypeAndSettle("x\n");
  ASSERT_EQ(EnterRawMode(slave_), 0);
  EXPECT_EQ(TypedAheadInLineMode(slave_), 0u);
}

// While the program is stopped the shell puts its own mode on the
// terminal; the continue takes the terminal again, and the end still puts
// back the mode found at the start.
TEST_F(TerminalTest, AContinueTakesTheTerminalAgainAndTheEndRestoresTheFirstMode) {
  ASSERT_EQ(EnterRawMode(slave_), 0);
  TakeTerminalEvents();
  termios shells = original_;
  shells.c_lflag |= ECHOCTL;
  shells.c_lflag &= ~static_cast<tcflag_t>(ECHOE);
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &shells), 0);

  raise(SIGCONT);
  EXPECT_TRUE(SameMode(Mode(), shells)) << "nothing happens in the signal handler";
  TerminalEvents events = TakeTerminalEvents();
  EXPECT_TRUE(events.continued);
  EXPECT_FALSE(events.resized);
  EXPECT_TRUE(IsRaw(Mode()));
  EXPECT_FALSE(TakeTerminalEvents().continued);

  EndTerminalSession();
  EXPECT_TRUE(SameMode(Mode(), original_)) << "the saved mode was overwritten";
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &shells), 0);
  raise(SIGCONT);
  TakeTerminalEvents();
  EXPECT_TRUE(SameMode(Mode(), shells)) << "a terminal given back is not taken again";
}

TEST_F(TerminalTest, TheWaitEndsForInputForAnEventOrWhenTheTimeIsUp) {
  ASSERT_EQ(EnterRawMode(slave_), 0);
  WaitForTerminal(slave_, 0);
  TakeTerminalEvents();
  EXPECT_EQ(WaitForTerminal(slave_, 30), TerminalWait::kTimeout);

  // A signal that arrives before the wait is not lost; the terminal is
  // taken again before the wait returns, and the event stays for the
  // renderer.
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &original_), 0);
  raise(SIGCONT);
  EXPECT_EQ(WaitForTerminal(slave_, 1000), TerminalWait::kEvent);
  EXPECT_TRUE(IsRaw(Mode()));
  EXPECT_EQ(WaitForTerminal(slave_, 0), TerminalWait::kTimeout) << "the wake-up was used up";
  EXPECT_TRUE(TakeTerminalEvents().continued);

  raise(SIGWINCH);
  EXPECT_EQ(WaitForTerminal(slave_, 1000), TerminalWait::kEvent);
  EXPECT_TRUE(TakeTerminalEvents().resized);

  TypeAndSettle("k");
  EXPECT_EQ(WaitForTerminal(slave_, 1000), TerminalWait::kInput);
}

TEST_F(TerminalTest, ANonBlockingTerminalWithNothingTypedReadsAsNotYet) {
  ASSERT_EQ(EnterRawMode(slave_), 0);
  fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
  unsigned char byte = 0;
  EXPECT_EQ(ReadFromTerminal(slave_, &byte, 1), -EAGAIN);
  EXPECT_EQ(WriteToTerminal(slave_, "drawn"), 0);
}

// ---- A signal that ends the program while the terminal takes no output.

constexpr std::string_view kExitText = "[exit text]";
constexpr int kChildSetUpFailed = 2;

// Where the write of a frame waits when the signal arrives.
enum class WaitingWrite { kOnTheSignalledThread, kOnAnotherThread };

std::string NameOf(WaitingWrite write) {
  return write == WaitingWrite::kOnTheSignalledThread ? "OnTheSignalledThread" : "OnAnotherThread";
}

void PrintTo(WaitingWrite write, std::ostream* os) { *os << NameOf(write); }

class StalledTerminalEnd : public TerminalTest,
                           public ::testing::WithParamInterface<WaitingWrite> {};

// A child takes the terminal, sets its exit text, and writes a frame into
// the full terminal; the signal comes while that write waits. The child
// must end by the signal within a second, leaving the terminal's mode and
// the flags of its open file (shared with the test here, as with a shell)
// as they were.
TEST_P(StalledTerminalEnd, EndsAtOnceWithTheModeAndTheFlagsPutBack) {
  int flagsBefore = fcntl(slave_, F_GETFL);
  int signalNumber = GetParam() == WaitingWrite::kOnTheSignalledThread ? SIGALRM : SIGTERM;
  pid_t child = fork();
  if (child == 0) {
    if (EnterRawMode(slave_) != 0 || !FillTerminalOutput(master_)) _exit(kChildSetUpFailed);
    SetTerminalExitText(slave_, kExitText);
    std::string frame(64 * 1024, 'f');
    if (GetParam() == WaitingWrite::kOnTheSignalledThread) {
      ualarm(100 * 1000, 0);
      WriteToTerminal(slave_, frame);
    } else {
      std::thread([&] { WriteToTerminal(slave_, frame); }).detach();
      usleep(100 * 1000);
      raise(signalNumber);
    }
    _exit(0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  pid_t ended = 0;
  for (int waited = 0; waited < 1500 && ended == 0; waited += 10) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) usleep(10 * 1000);
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "still there 1.5 seconds after it started";
  }
  ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == kChildSetUpFailed)
      << "the terminal could not be taken or filled";
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), signalNumber);
  EXPECT_TRUE(SameMode(Mode(), original_)) << "terminal mode not restored";
  EXPECT_EQ(fcntl(slave_, F_GETFL), flagsBefore);
  if (GetParam() == WaitingWrite::kOnTheSignalledThread) {
    // The exit text got through: what the terminal had not taken was
    // thrown away to make room for it. (The reader's side of a
    // pseudo-terminal keeps what it already holds.)
    std::string taken;
    pollfd wanted{master_, POLLIN, 0};
    char bytes[4096];
    while (poll(&wanted, 1, 0) > 0 && (wanted.revents & POLLIN)) {
      ssize_t count = read(master_, bytes, sizeof bytes);
      if (count <= 0) break;
      taken.append(bytes, static_cast<std::size_t>(count));
    }
    ASSERT_GE(taken.size(), kExitText.size());
    EXPECT_EQ(taken.substr(taken.size() - kExitText.size()), kExitText);
  }
}

INSTANTIATE_TEST_SUITE_P(Platform, StalledTerminalEnd,
                         ::testing::Values(WaitingWrite::kOnTheSignalledThread,
                                           WaitingWrite::kOnAnotherThread),
                         [](const auto& info) { return NameOf(info.param); });

TEST(TerminalDrawsScreen, NotForATerminalTypeThatCannot) {
  EXPECT_TRUE(TerminalDrawsScreen("xterm"));
  EXPECT_TRUE(TerminalDrawsScreen("linux"));
  EXPECT_TRUE(TerminalDrawsScreen("dumber"));
  EXPECT_FALSE(TerminalDrawsScreen("dumb"));
  EXPECT_FALSE(TerminalDrawsScreen(""));
  EXPECT_FALSE(TerminalDrawsScreen(nullptr));
}

}  // namespace
}  // namespace vornalix
