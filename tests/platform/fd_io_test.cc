/*
 * Runs ReadWaiting and WriteAll on a pipe whose ends fail with EAGAIN instead of blocking, so the
 * waiting has to happen inside the two calls. The fixture owns both descriptors, and where a call
 * must wait, a helper thread plays the other side.
 */
#include "platform/fd_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace vornalix {
namespace {

using std::chrono::milliseconds;

// A pipe whose both ends are non-blocking, as a parent may hand them over.
class NonBlockingPipe : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe2(ends_, O_NONBLOCK), 0); }
  void TearDown() override {
    for (int fd : ends_) {
      // An end that a test closed itself is -1 here; closing its old number again could hit a
      // descriptor opened since.
      if (fd >= 0) close(fd);
    }
  }
  int Reading() const { return ends_[0]; }
  int Writing() const { return ends_[1]; }
  void CloseWriting() {
    close(ends_[1]);
    ends_[1] = -1;
  }
  // What the pipe holds now.
  std::string Drain() {
    std::string bytes;
    char buffer[65536];
    ssize_t count;
    // An empty pipe ends the loop with -1 and a closed one with 0, so the result does not tell
    // them apart.
    while ((count = read(ends_[0], buffer, sizeof buffer)) > 0)
      bytes.append(buffer, static_cast<std::size_t>(count));
    return bytes;
  }

  int ends_[2] = {-1, -1};
};

TEST_F(NonBlockingPipe, AReadWaitsForBytesThatComeLater) {
  std::thread later([this] {
    std::this_thread::sleep_for(milliseconds(200));
    ASSERT_EQ(write(Writing(), "prog\r", 5), 5);
  });
  char buffer[16];
  long count = ReadWaiting(Reading(), buffer, sizeof buffer);
  later.join();
  ASSERT_EQ(count, 5);
  EXPECT_EQ(std::string(buffer, 5), "prog\r");
}

TEST_F(NonBlockingPipe, OnlyTheRealEndReadsAsTheEnd) {
  std::thread later([this] {
    std::this_thread::sleep_for(milliseconds(100));
    CloseWriting();
  });
  char byte;
  EXPECT_EQ(ReadWaiting(Reading(), &byte, 1), 0);
  later.join();
}

// More than the pipe holds: the write waits while a slow reader empties it.
TEST_F(NonBlockingPipe, AWriteWaitsWhileTheOutputIsFull) {
  // 1 << 20 is 1048576 bytes, sixteen times the 65536 that a Linux pipe holds by default.
  const std::string bytes(1 << 20, 'v');
  std::string received;
  std::thread reader([&] {
    while (received.size() < bytes.size()) {
      std::this_thread::sleep_for(milliseconds(5));
      received += Drain();
    }
  });
  WriteOutcome outcome = WriteAll(Writing(), bytes.data(), bytes.size());
  reader.join();
  EXPECT_EQ(outcome.written, bytes.size());
  EXPECT_EQ(outcome.error, 0);
  EXPECT_EQ(received, bytes);
}

TEST_F(NonBlockingPipe, AWriteStopsAtTheFirstRealFailure) {
  close(ends_[0]);
  ends_[0] = -1;
  // Without this the write to a pipe with no reader would end the test process instead of
  // returning EPIPE.
  signal(SIGPIPE, SIG_IGN);
  WriteOutcome outcome = WriteAll(Writing(), "abc", 3);
  EXPECT_EQ(outcome.written, 0u);
  EXPECT_EQ(outcome.error, EPIPE);
}

TEST(FdIo, BadDescriptorsFailWithTheirErrno) {
  char byte;
  // ReadWaiting returns the errno negated, while WriteAll gives it as a positive number beside the
  // count.
  EXPECT_EQ(ReadWaiting(-1, &byte, 1), -EBADF);
  EXPECT_EQ(WriteAll(-1, "x", 1).error, EBADF);
}

}  // namespace
}  // namespace vornalix
