#include "platform/fd_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace vornalix {

namespace {

bool NotReadyYet(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Waits until fd is ready for the given poll events: 0 or an errno value.
// A hang-up or an error on fd also ends the wait; the next call reports it.
int AwaitReady(int fd, short events) {
  pollfd wanted{fd, events, 0};
  for (;;) {
    if (poll(&wanted, 1, -1) >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

WriteOutcome WriteAll(int fd, const char* data, std::size_t size) {
  WriteOutcome outcome;
  while (outcome.written < size) {
    ssize_t count = write(fd, data + outcome.written, size - outcome.written);
    if (count > 0) {
      outcome.written += static_cast<std::size_t>(count);
      continue;
    }
    if (count == 0) break;
    if (errno == EINTR) continue;
    int error = errno;
    if (NotReadyYet(error)) error = AwaitReady(fd, POLLOUT);
    if (error != 0) {
      outcome.error = error;
      break;
    }
  }
  return outcome;
}

long ReadWaiting(int fd, void* buffer, std::size_t size) {
  for (;;) {
    ssize_t count = read(fd, buffer, size);
    if (count >= 0) return static_cast<long>(count);
    if (errno == EINTR) continue;
    int error = errno;
    if (NotReadyYet(error)) error = AwaitReady(fd, POLLIN);
    if (error != 0) return -error;
  }
}

}  // namespace vornalix
