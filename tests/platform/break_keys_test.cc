/*
 * Checks that the break key signals are ignored between DisableBreakKeys and RestoreBreakKeys and
 * get their earlier handlers back, using a counting handler to tell an ignored signal from a
 * delivered one.
 */
#include "platform/break_keys.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>

namespace vornalix {
namespace {

// The handler changes this between ordinary statements, so it needs the type that a signal handler
// may write.
volatile sig_atomic_t interrupts = 0;
void CountInterrupt(int) { interrupts = interrupts + 1; }

struct sigaction ActionOf(int signal) {
  struct sigaction current {};
  // With a null new action, sigaction only reports the current one.
  sigaction(signal, nullptr, &current);
  return current;
}

constexpr int kBreakKeySignals[] = {SIGINT, SIGQUIT, SIGTSTP};

TEST(BreakKeys, AreIgnoredDuringTheRunAndRestoredAfter) {
  struct sigaction counting {};
  counting.sa_handler = CountInterrupt;
  sigemptyset(&counting.sa_mask);
  struct sigaction original[3]{};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(sigaction(kBreakKeySignals[i], &counting, &original[i]), 0);

  BreakKeySettings settings = DisableBreakKeys();
  EXPECT_TRUE(settings.saved);
  for (int signal : kBreakKeySignals) {
    EXPECT_EQ(ActionOf(signal).sa_handler, SIG_IGN) << sigabbrev_np(signal);
    raise(signal);
  }
  EXPECT_EQ(interrupts, 0);

  RestoreBreakKeys(settings);
  for (int signal : kBreakKeySignals) {
    EXPECT_EQ(ActionOf(signal).sa_handler, &CountInterrupt) << sigabbrev_np(signal);
  }
  raise(SIGINT);
  raise(SIGQUIT);
  EXPECT_EQ(interrupts, 2);

  // A second restore changes nothing.
  sigaction(SIGINT, &original[0], nullptr);
  RestoreBreakKeys(settings);
  EXPECT_EQ(ActionOf(SIGINT).sa_handler, original[0].sa_handler);

  // SIGINT was already put back above, so the loop starts at 1.
  for (int i = 1; i < 3; ++i) sigaction(kBreakKeySignals[i], &original[i], nullptr);
}

}  // namespace
}  // namespace vornalix
