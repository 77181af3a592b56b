#pragma once
// Reads and writes on file descriptors that another program may have made
// non-blocking (a shared pipe or terminal): a call that finds no data yet,
// or no room yet, waits for it with poll, and one cut short by a signal is
// made again. Nothing here throws or allocates; both may be used in a
// signal handler.

#include <cstddef>

namespace vornalix {

struct WriteOutcome {
  std::size_t written = 0;
  // errno of the call that stopped the writing; 0 when every byte went out
  // or a write took none without saying why.
  int error = 0;
};

// Writes the bytes until all are out or a write fails.
WriteOutcome WriteAll(int fd, const char* data, std::size_t size);

// Up to size bytes, waiting for the first: the count, 0 at the end of the
// input, or -errno.
long ReadWaiting(int fd, void* buffer, std::size_t size);

}  // namespace vornalix
