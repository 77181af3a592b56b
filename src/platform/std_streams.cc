/*
 * Reads input unbuffered and gathers output in a buffer that goes out when full, on Flush or on
 * destruction. Between calls next_ stays below end_, so WriteByte can store first and check
 * afterwards. The code page 437 filter holds no bytes itself and passes converted pieces on to its
 * target.
 */
#include "platform/std_streams.h"

#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "platform/code_page_437.h"
#include "platform/fd_io.h"

namespace vornalix {

namespace {

constexpr std::size_t kOutputBufferSize = 64 * 1024;

}  // namespace

int FdInput::ReadByte() {
  unsigned char byte = 0;
  long count = ReadWaiting(fd_, &byte, 1);
  // A negative count carries the errno; 0 is the end of input and leaves error_ at 0.
  error_ = count < 0 ? static_cast<int>(-count) : 0;
  return count == 1 ? byte : -1;
}

FdOutput::FdOutput(int fd) : fd_(fd), buffer_(kOutputBufferSize) {
  next_ = buffer_.data();
  end_ = buffer_.data() + buffer_.size();
}

FdOutput::~FdOutput() { Flush(); }

// Text that does not fit joins the held text, and all of it goes out in
// one write.
void FdOutput::Write(std::string_view bytes) {
  std::size_t room = static_cast<std::size_t>(end_ - next_);
  // Text that exactly fills the room takes the path below, which keeps a byte free for WriteByte.
  if (bytes.size() < room) {
    std::memcpy(next_, bytes.data(), bytes.size());
    next_ += bytes.size();
    return;
  }
  std::size_t held = static_cast<std::size_t>(next_ - buffer_.data());
  buffer_.resize(held + bytes.size());
  std::memcpy(buffer_.data() + held, bytes.data(), bytes.size());
  WriteAll(fd_, buffer_.data(), buffer_.size());
  buffer_.resize(kOutputBufferSize);
  // Resizing may have moved the storage, so both pointers are set anew.
  next_ = buffer_.data();
  end_ = buffer_.data() + buffer_.size();
}

void FdOutput::WriteByte(char byte) {
  *next_++ = byte;
  if (next_ == end_) Flush();
}

void FdOutput::Flush() {
  WriteAll(fd_, buffer_.data(), static_cast<std::size_t>(next_ - buffer_.data()));
  next_ = buffer_.data();
}

void CodePage437AsUtf8::Write(std::string_view bytes) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    // For 'a', 0x82, 'b' the target gets "a", the glyph's UTF-8 text, then "b" after the loop.
    if (byte < 0x7F) continue;
    target_.Write(bytes.substr(start, i - start));
    target_.Write(CodePage437Utf8(byte));
    start = i + 1;
  }
  target_.Write(bytes.substr(start));
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

void IgnoreBrokenPipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace vornalix
