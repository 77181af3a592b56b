/*
 * Runs the stream classes on real pipes, files and a pseudo-terminal, and checks the far side for
 * what got through. The input tests read from descriptors that the test prepared; the output tests
 * read the file back by name, so text still held in FdOutput shows up as missing. Where a signal
 * may interrupt or end the process, the work is done in a forked child and judged by its wait
 * status. The code page test needs no descriptor and collects its output in memory.
 */
#include "platform/std_streams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "support/byte_streams.h"
#include "support/temp_dir.h"

namespace vornalix {
namespace {

// Owns both ends of a pipe. A closed end becomes -1, so a test can close one early and the
// destructor will not close that number again.
class Pipe {
 public:
  Pipe() { ok_ = ::pipe(ends_) == 0; }
  ~Pipe() {
    CloseReading();
    CloseWriting();
  }
  bool Ok() const { return ok_; }
  int Reading() const { return ends_[0]; }
  int Writing() const { return ends_[1]; }
  void CloseReading() { CloseEnd(0); }
  void CloseWriting() { CloseEnd(1); }
  // What is waiting in the pipe, read without blocking.
  std::string Waiting() {
    // The flags belong to the open pipe end, which an FdInput on the same descriptor shares, so
    // they are put back after the loop.
    int flags = ::fcntl(ends_[0], F_GETFL);
    ::fcntl(ends_[0], F_SETFL, flags | O_NONBLOCK);
    std::string bytes;
    char buffer[4096];
    // The loop ends on 0 when no writer is left, or on -1 when the pipe is empty but still open
    // for writing.
    ssize_t count;
    while ((count = ::read(ends_[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, count);
    ::fcntl(ends_[0], F_SETFL, flags);
    return bytes;
  }

 private:
  void CloseEnd(int end) {
    if (ends_[end] >= 0) ::close(ends_[end]);
    ends_[end] = -1;
  }
  int ends_[2] = {-1, -1};
  bool ok_ = false;
};

TEST(FdInput, ReadsOneByteAtATimeAndLeavesTheRest) {
  Pipe pipe;
  ASSERT_TRUE(pipe.Ok());
  // The literal is split because b and c are hexadecimal digits and would otherwise be taken into
  // the \xff escape.
  ASSERT_EQ(::write(pipe.Writing(),
                    "a\xff"
                    "bc",
                    4),
            4);
  // With no writer left, the read after the last byte reports the end instead of blocking.
  pipe.CloseWriting();
  FdInput input(pipe.Reading());
  EXPECT_EQ(input.ReadByte(), 'a');
  // The byte must come back as 255; as a signed char it would be -1 and look like the end of the
  // input.
  EXPECT_EQ(input.ReadByte(), 0xff);
  EXPECT_EQ(pipe.Waiting(), "bc");
  EXPECT_EQ(input.ReadByte(), -1);
  EXPECT_EQ(input.ReadError(), 0) << "the end of the input is no failed read";
  EXPECT_EQ(input.ReadByte(), -1);
}

// A failed read gives no byte either, and keeps the errno for the caller.
TEST(FdInput, AFailedReadEndsTheInputWithItsErrno) {
  FdInput closed(-1);
  EXPECT_EQ(closed.ReadByte(), -1);
  EXPECT_EQ(closed.ReadError(), EBADF);

  TempDir dir;
  // A directory can be opened for reading, but read on it fails, which gives a second errno to
  // tell apart from EBADF.
  int directory = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  FdInput input(directory);
  EXPECT_EQ(input.ReadByte(), -1);
  EXPECT_EQ(input.ReadError(), EISDIR);
  ::close(directory);
}

// A child blocked in ReadByte on an empty pipe gets SIGALRM, whose handler
// does not restart calls; the byte that follows must still arrive.
TEST(FdInput, IsRetriedAfterAnInterruption) {
  Pipe pipe;
  ASSERT_TRUE(pipe.Ok());
  // The parent sleeps before it sends the signal so that the child can install its handler and
  // block; without the handler SIGALRM would end the child.
  pid_t child = ::fork();
  if (child == 0) {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    ::sigaction(SIGALRM, &action, nullptr);
    FdInput input(pipe.Reading());
    ::_exit(input.ReadByte() == 'k' ? 0 : 1);
  }
  ::usleep(100 * 1000);
  ::kill(child, SIGALRM);
  ::usleep(50 * 1000);
  ASSERT_EQ(::write(pipe.Writing(), "k", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Gives a test an empty file to write to. An FdOutput in the test body is destroyed before
// TearDown closes fd, so its last write still finds the descriptor open.
class FdOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fd = ::open(directory.PathOf("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
  }
  void TearDown() override { ::close(fd); }
  std::string Written() const { return directory.ReadFile("out"); }

  TempDir directory;
  int fd = -1;
};

TEST_F(FdOutputTest, HoldsTextUntilFlushed) {
  FdOutput output(fd);
  output.Write("Enter ");
  output.Write("name");
  EXPECT_EQ(Written(), "");
  output.Flush();
  EXPECT_EQ(Written(), "Enter name");
  // A second flush with nothing held must not write the text again.
  output.Flush();
  EXPECT_EQ(Written(), "Enter name");
}

TEST_F(FdOutputTest, WritesWhatIsHeldWhenDestroyed) {
  {
    FdOutput output(fd);
    output.Write("last words\r\n");
  }
  EXPECT_EQ(Written(), "last words\r\n");
}

// 65535 bytes stay held; two more make 65537, and all of them go out, including the one past the
// limit. The five bytes of "after" are then held again, so the size stays 65537.
TEST_F(FdOutputTest, WritesWhenSixtyFourKibibytesAreHeld) {
  constexpr std::size_t kBuffer = 64 * 1024;
  FdOutput output(fd);
  output.Write(std::string(kBuffer - 1, 'x'));
  EXPECT_EQ(Written().size(), 0u);
  output.Write("yz");
  EXPECT_EQ(Written(), std::string(kBuffer - 1, 'x') + "yz");
  output.Write("after");
  EXPECT_EQ(Written().size(), kBuffer + 1);
}

// Three bytes and 65531 make 65534; y brings 65535, still held, and z reaches 65536, which writes
// everything in order.
TEST_F(FdOutputTest, SingleBytesJoinTheHeldTextAndFlushAtSixtyFourKibibytes) {
  constexpr std::size_t kBuffer = 64 * 1024;
  FdOutput output(fd);
  output.Write("a");
  output.WriteByte('b');
  output.Write("c");
  EXPECT_EQ(Written(), "");
  output.Write(std::string(kBuffer - 5, 'x'));
  output.WriteByte('y');
  EXPECT_EQ(Written().size(), 0u);
  output.WriteByte('z');
  EXPECT_EQ(Written(), "abc" + std::string(kBuffer - 5, 'x') + "yz");
}

TEST(IgnoreBrokenPipes, LetsAWriteToAClosedPipeFailQuietly) {
  Pipe pipe;
  ASSERT_TRUE(pipe.Ok());
  // Closed before the fork, so that neither process holds a reading end and the write in the child
  // really fails.
  pipe.CloseReading();
  pid_t child = ::fork();
  if (child == 0) {
    IgnoreBrokenPipes();
    {
      // The inner block runs the destructor before _exit, which would skip it, so its handling of
      // the failed write is tested too.
      FdOutput output(pipe.Writing());
      output.Write("nobody reads this");
      output.Flush();
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(IsTerminal, TellsTerminalsFromOtherFiles) {
  Pipe pipe;
  ASSERT_TRUE(pipe.Ok());
  EXPECT_FALSE(IsTerminal(pipe.Reading()));
  EXPECT_FALSE(IsTerminal(-1));
  int devNull = ::open("/dev/null", O_RDWR);
  ASSERT_GE(devNull, 0);
  EXPECT_FALSE(IsTerminal(devNull));
  ::close(devNull);

  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    if (master >= 0) ::close(master);
    GTEST_SKIP() << "no pseudo-terminal available here";
  }
  int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  EXPECT_TRUE(IsTerminal(terminal));
  ::close(terminal);
  ::close(master);
}

// A terminal that shows plain lines gets the glyphs of code page 437 as
// UTF-8; line ends, the bell and every other byte below 0x7F pass as they
// are.
TEST(CodePage437AsUtf8, WritesTheGlyphsAsUtf8) {
  CollectedOutput target;
  CodePage437AsUtf8 output(target);
  output.Write("\xC4\xC4 VORNALIX \xC4\r\n");
  // 0x7F, 0xB3 and 0xFF become U+2302, U+2502 and U+00A0, while the bell, the bar and both slashes
  // stay single bytes.
  output.Write("\a|/\\\x7F\xB3\xFF");
  output.Write("");
  EXPECT_EQ(target.text, "\u2500\u2500 VORNALIX \u2500\r\n\a|/\\\u2302\u2502\u00A0");
  output.Flush();
  // One flush in all: the writes before it caused none, and Flush was passed on to the target.
  EXPECT_EQ(target.flushes, 1);
}

}  // namespace
}  // namespace vornalix
