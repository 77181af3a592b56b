#pragma once
// Standard input and output as plain byte streams.

#include <string>
#include <string_view>
#include <vector>

namespace vornalix {

class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // The next byte (0 to 255), or -1 when the input has ended or failed.
  virtual int ReadByte() = 0;
  // After -1: the errno of the read that failed, or 0 when the input ended.
  virtual int ReadError() const { return 0; }
};

class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  // Buffered; failures of the underlying output are ignored.
  virtual void Write(std::string_view bytes) = 0;
  // The same as Write of the one byte; outputs that buffer make it cheap.
  virtual void WriteByte(char byte) { Write(std::string_view(&byte, 1)); }
  virtual void Flush() = 0;
};

// Reads a file descriptor one byte per call, so that nothing beyond the
// bytes the program uses is taken from a shared input. A non-blocking
// input that has no byte yet is waited for; only its end ends it.
class FdInput : public ByteInput {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  int ReadByte() override;
  int ReadError() const override { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

class FdOutput : public ByteOutput {
 public:
  explicit FdOutput(int fd);
  FdOutput(const FdOutput&) = delete;
  FdOutput& operator=(const FdOutput&) = delete;
  ~FdOutput() override;
  void Write(std::string_view bytes) override;
  void WriteByte(char byte) override;
  void Flush() override;

 private:
  int fd_;
  std::vector<char> buffer_;
  // The free room of the buffer. A full buffer is written out at once.
  char* next_ = nullptr;
  char* end_ = nullptr;
};

// Bytes of code page 437 passed on as UTF-8 text, for a terminal that
// shows plain lines: the bytes from 0x80 on and 0x7F as their glyphs, every
// other byte (line ends, the bell, tabs) as it is.
class CodePage437AsUtf8 : public ByteOutput {
 public:
  explicit CodePage437AsUtf8(ByteOutput& target) : target_(target) {}
  void Write(std::string_view bytes) override;
  void Flush() override { target_.Flush(); }

 private:
  ByteOutput& target_;
};

bool IsTerminal(int fd);

// Keeps a write to a closed pipe from ending the process; such writes then
// fail quietly.
void IgnoreBrokenPipes();

}  // namespace vornalix
