#include "platform/break_keys.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace vornalix {
namespace {

volatile sig_atomic_t interrupts = 0;
void CountInterrupt(int) { interrupts = interrupts + 1; }

struct sigaction ActionOf(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current;
}

TEST(BreakKeys, AreIgnoredDuringTheRunAndRestoredAfter) {
  struct sigaction counting {};
  counting.sa_handler = CountInterrupt;
  sigemptyset(&counting.sa_mask);
  struct sigaction originalInterrupt {};
  struct sigaction originalSuspend {};
  ASSERT_EQ(sigaction(SIGINT, &counting, &originalInterrupt), 0);
  ASSERT_EQ(sigaction(SIGTSTP, &counting, &originalSuspend), 0);

  BreakKeySettings settings = DisableBreakKeys();
  EXPECT_TRUE(settings.saved);
  EXPECT_EQ(ActionOf(SIGINT).sa_handler, SIG_IGN);
  EXPECT_EQ(ActionOf(SIGTSTP).sa_handler, SIG_IGN);
  raise(SIGINT);
  raise(SIGTSTP);
  EXPECT_EQ(interrupts, 0);

  RestoreBreakKeys(settings);
  EXPECT_EQ(ActionOf(SIGINT).sa_handler, &CountInterrupt);
  EXPECT_EQ(ActionOf(SIGTSTP).sa_handler, &CountInterrupt);
  raise(SIGINT);
  EXPECT_EQ(interrupts, 1);

  // A second restore changes nothing.
  sigaction(SIGINT, &originalInterrupt, nullptr);
  RestoreBreakKeys(settings);
  EXPECT_EQ(ActionOf(SIGINT).sa_handler, originalInterrupt.sa_handler);

  sigaction(SIGTSTP, &originalSuspend, nullptr);
}

}  // namespace
}  // namespace vornalix
