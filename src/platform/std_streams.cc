#include "platform/std_streams.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace vornalix {

namespace {

constexpr std::size_t kOutputBufferSize = 64 * 1024;

// Writes all bytes, waiting when a non-blocking output is full; gives up
// quietly on any other failure.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd ready {fd, POLLOUT, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    return;
  }
}

}  // namespace

int FdInput::ReadByte() {
  unsigned char byte = 0;
  ssize_t count;
  do {
    count = ::read(fd_, &byte, 1);
  } while (count < 0 && errno == EINTR);
  return count == 1 ? byte : -1;
}

FdOutput::~FdOutput() { Flush(); }

void FdOutput::Write(std::string_view bytes) {
  pending_.append(bytes);
  if (pending_.size() >= kOutputBufferSize) Flush();
}

void FdOutput::WriteByte(char byte) {
  pending_.push_back(byte);
  if (pending_.size() >= kOutputBufferSize) Flush();
}

void FdOutput::Flush() {
  WriteAll(fd_, pending_);
  pending_.clear();
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

void IgnoreBrokenPipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace vornalix
