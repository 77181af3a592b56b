/*
 * Wraps POSIX thread start and join, with a failed start reported as false.
 */
#include "platform/threads.h"

namespace vornalix {

bool StartThread(void* (*run)(void*), void* argument, const ThreadStack& stack, pthread_t& thread) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  // A refused stack skips creation; thread is valid only on true.
  bool started = pthread_attr_setstack(&attributes, stack.bytes, stack.size) == 0 &&
                 pthread_create(&thread, &attributes, run, argument) == 0;
  pthread_attr_destroy(&attributes);
  return started;
}

// The caller's stack memory must stay mapped until this returns.
void JoinThread(pthread_t thread) { pthread_join(thread, nullptr); }

}  // namespace vornalix
