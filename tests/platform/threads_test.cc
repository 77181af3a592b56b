#include "platform/threads.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace vornalix {
namespace {

void* NoteMask(void* mask) {
  pthread_sigmask(SIG_BLOCK, nullptr, static_cast<sigset_t*>(mask));
  return nullptr;
}

std::string NameOf(int signalNumber) {
  const char* name = sigabbrev_np(signalNumber);
  return name ? name : "RT" + std::to_string(signalNumber - SIGRTMIN);
}

// A started thread leaves the signals that end the program from outside to
// the main thread, and takes those of its own faults itself; the caller's
// mask stays as it was.
TEST(StartThreadTest, BlocksTheEndingSignalsFromOutsideInTheNewThreadAlone) {
  constexpr std::size_t kStackBytes = 256 * 1024;
  std::unique_ptr<char, decltype(&std::free)> stack(
      static_cast<char*>(std::aligned_alloc(4096, kStackBytes)), &std::free);
  ASSERT_NE(stack, nullptr);
  sigset_t threadMask;
  sigemptyset(&threadMask);
  sigset_t before;
  sigset_t after;
  pthread_sigmask(SIG_BLOCK, nullptr, &before);
  pthread_t thread;
  ASSERT_TRUE(StartThread(NoteMask, &threadMask, ThreadStack{stack.get(), kStackBytes}, thread));
  JoinThread(thread);
  pthread_sigmask(SIG_BLOCK, nullptr, &after);

  for (int signalNumber :
       {SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGXCPU, SIGPWR, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX}) {
    EXPECT_EQ(sigismember(&threadMask, signalNumber), 1) << NameOf(signalNumber) << " open";
    EXPECT_EQ(sigismember(&after, signalNumber), sigismember(&before, signalNumber))
        << NameOf(signalNumber) << " in the caller";
  }
  for (int signalNumber :
       {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGCONT, SIGWINCH, SIGINT}) {
    EXPECT_EQ(sigismember(&threadMask, signalNumber), 0) << NameOf(signalNumber) << " blocked";
  }
}

}  // namespace
}  // namespace vornalix
