// Keys read from a real pseudo-terminal: sequences, the pause that ends a
// lone Esc, typed-ahead keys thrown away, a terminal that hangs up, and a
// wait that a change of the window's size ends.

#include "console/terminal_key_source.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/terminal_signals.h"

namespace vornalix {
namespace {

class TerminalKeySourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // The next key as text: the character, or "<none>".
  std::string Next() {
    std::optional<Key> key = keys_.NextKey();
    if (!key) return "<end>";
    if (key->kind == KeyKind::kNothing) return "<event>";
    if (key->kind == KeyKind::kNoCharacter) return "<none>";
    return std::string(1, static_cast<char>(key->character));
  }

  int master_ = -1;
  int slave_ = -1;
  FdTerminalInput input_{-1};
  TerminalKeySource keys_{input_, 127};
};

TEST_F(TerminalKeySourceTest, DecodesWhatTheTerminalSends) {
  input_ = FdTerminalInput(slave_);
  Type("a\x1b[Bb\x7f\x1bOP\r");
  EXPECT_EQ(Next(), "a");
  EXPECT_EQ(Next(), "<none>");
  EXPECT_EQ(Next(), "b");
  EXPECT_EQ(Next(), "\b");
  EXPECT_EQ(Next(), "<none>");
  EXPECT_EQ(Next(), "\r");
}

TEST_F(TerminalKeySourceTest, AnEscFollowedByAPauseIsDropped) {
  input_ = FdTerminalInput(slave_);
  Type("\x1b");
  std::thread later([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Type("c");
  });
  EXPECT_EQ(Next(), "c");
  later.join();
}

TEST_F(TerminalKeySourceTest, TypedAheadKeysCanBeThrownAway) {
  input_ = FdTerminalInput(slave_);
  Type("xy");
  EXPECT_EQ(Next(), "x");  // y now waits in the source's buffer
  Type("z");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  keys_.DiscardTypedAhead();
  Type("q");
  EXPECT_EQ(Next(), "q");
}

TEST_F(TerminalKeySourceTest, AHungUpTerminalEndsTheKeys) {
  input_ = FdTerminalInput(slave_);
  close(master_);
  master_ = -1;
  EXPECT_EQ(Next(), "<end>");
}

// A change of the window's size that arrives before the wait begins still
// ends it, without a key.
TEST_F(TerminalKeySourceTest, AResizeEndsTheWaitWithoutAKey) {
  input_ = FdTerminalInput(slave_);
  ASSERT_EQ(WatchTerminalSignals(), 0);
  raise(SIGWINCH);
  EXPECT_EQ(Next(), "<event>");
  Type("w");
  EXPECT_EQ(Next(), "w");
}

TEST_F(TerminalKeySourceTest, ANonBlockingTerminalIsWaitedFor) {
  input_ = FdTerminalInput(slave_);
  fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
  std::thread later([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Type("n");
  });
  EXPECT_EQ(Next(), "n");
  later.join();
}

}  // namespace
}  // namespace vornalix
