#pragma once
// Threads on stacks of the caller's memory, so that a thread costs no more
// address space than its caller gives it and none is kept once it ends.

#include <pthread.h>

#include <cstddef>

namespace vornalix {

struct ThreadStack {
  char* bytes;  // its lowest page is a guard page
  std::size_t size;
};

// Starts run(argument) on a new thread on the stack, with the ending
// signals that come from outside blocked in it; false when the system gives
// no thread.
bool StartThread(void* (*run)(void*), void* argument, const ThreadStack& stack, pthread_t& thread);
void JoinThread(pthread_t thread);

}  // namespace vornalix
