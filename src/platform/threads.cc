#include "platform/threads.h"

#include <signal.h>

#include "platform/terminal_signals.h"

namespace vornalix {

bool StartThread(void* (*run)(void*), void* argument, const ThreadStack& stack, pthread_t& thread) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  // The new thread takes the caller's mask: the ending signals from outside
  // blocked, so that the main thread, which alone writes to the terminal,
  // takes them.
  sigset_t saved;
  BlockOutsideEndingSignals(saved);
  bool started = pthread_attr_setstack(&attributes, stack.bytes, stack.size) == 0 &&
                 pthread_create(&thread, &attributes, run, argument) == 0;
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  pthread_attr_destroy(&attributes);
  return started;
}

// The caller's stack memory must stay mapped until this returns.
void JoinThread(pthread_t thread) { pthread_join(thread, nullptr); }

}  // namespace vornalix
