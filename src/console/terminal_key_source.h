#pragma once
// Keys typed on a terminal in raw mode, decoded into key classes.

#include <array>
#include <cstddef>
#include <optional>

#include "console/key_source.h"
#include "platform/key_decoder.h"
#include "platform/terminal.h"

namespace vornalix {

// The time limit of a wait that waits as long as it takes.
constexpr int kWaitWithoutLimit = -1;

// What the key source needs of the terminal, so that tests can stand in
// for it.
class TerminalInput {
 public:
  virtual ~TerminalInput() = default;
  // Until input is there (or the terminal has ended), a terminal event
  // arrives, or the time runs out; -1 waits without limit.
  virtual TerminalWait Wait(int milliseconds) = 0;
  // Up to size bytes: the count, 0 when the terminal has ended, or -errno
  // (-EAGAIN when nothing is there yet after all).
  virtual long Read(unsigned char* buffer, std::size_t size) = 0;
  // Throws away what has been typed and not yet read.
  virtual void Discard() = 0;
};

// The terminal on a file descriptor.
class FdTerminalInput : public TerminalInput {
 public:
  explicit FdTerminalInput(int fd) : fd_(fd) {}
  TerminalWait Wait(int milliseconds) override;
  long Read(unsigned char* buffer, std::size_t size) override;
  void Discard() override;

 private:
  int fd_;
};

class TerminalKeySource : public KeySource {
 public:
  // typedAhead: how many of the first bytes were typed while the terminal
  // was still in line mode, where a line feed among them was an Enter.
  TerminalKeySource(TerminalInput& input, unsigned char eraseCharacter, std::size_t typedAhead = 0);
  // Waits for the next key that counts; a key of kind kNothing when a
  // terminal event ends the wait; nothing once the terminal has ended.
  std::optional<Key> NextKey() override;
  // A hang-up is the end of the input, not a failed read.
  int InputError() const override { return inputError_; }
  void DiscardTypedAhead() override;
  // The bytes of the last read not decoded yet, a line feed typed ahead in
  // line mode given as the carriage return it was.
  std::size_t TakeUnused(char* buffer, std::size_t size) override;
  bool AwaitInput() override;

 private:
  enum class InputEvent { kByte, kPause, kTerminalEvent, kEnd };
  struct InputStep {
    InputEvent event = InputEvent::kEnd;
    unsigned char byte = 0;
  };
  // The next byte; while an escape sequence is open, a pause of the input
  // instead; a terminal event; the end when the terminal has ended.
  InputStep NextInput();
  // Waits for bytes and fills the buffer; a step other than kByte when
  // none came.
  InputStep FillBuffer();

  TerminalInput& input_;
  KeyDecoder decoder_;
  std::size_t typedAhead_;
  std::array<unsigned char, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::size_t position_ = 0;
  int inputError_ = 0;
};

}  // namespace vornalix
