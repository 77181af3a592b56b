/*
 * Hands out keys from a terminal by pulling bytes through a small buffer into a decoder that keeps
 * its state between calls. NextKey asks NextInput for a step, and NextInput calls FillBuffer only
 * once the buffered bytes are used up. Pauses, terminal events and the end of input travel the
 * same path as steps without a byte.
 */
#include "console/terminal_key_source.h"

#include <algorithm>
#include <cerrno>

namespace vornalix {

namespace {

// The bytes of one escape sequence arrive together; after this long
// without a byte, an Esc stands alone.
constexpr int kSequencePauseMilliseconds = 50;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kEnter = 13;

}  // namespace

TerminalWait FdTerminalInput::Wait(int milliseconds) { return WaitForTerminal(fd_, milliseconds); }

long FdTerminalInput::Read(unsigned char* buffer, std::size_t size) {
  return ReadFromTerminal(fd_, buffer, size);
}

void FdTerminalInput::Discard() { DiscardTerminalInput(fd_); }

TerminalKeySource::TerminalKeySource(TerminalInput& input, unsigned char eraseCharacter,
                                     std::size_t typedAhead)
    : input_(input), typedAhead_(typedAhead) {
  decoder_.eraseCharacter = eraseCharacter;
}

TerminalKeySource::InputStep TerminalKeySource::FillBuffer() {
  for (;;) {
    // The short limit applies only inside an open sequence, so an idle terminal never yields a
    // pause step.
    int limit = SequencePending(decoder_) ? kSequencePauseMilliseconds : kWaitWithoutLimit;
    TerminalWait wait = input_.Wait(limit);
    if (wait == TerminalWait::kTimeout) return InputStep{InputEvent::kPause, 0};
    if (wait == TerminalWait::kEvent) return InputStep{InputEvent::kTerminalEvent, 0};
    long count = input_.Read(buffer_.data(), buffer_.size());
    // A non-blocking terminal whose byte was taken by someone else.
    if (count == -EAGAIN || count == -EWOULDBLOCK) continue;
    if (count <= 0) {
      // A count of 0 leaves the error at 0, a plain end; -5 is stored as 5.
      inputError_ = static_cast<int>(-count);
      return InputStep{InputEvent::kEnd, 0};
    }
    buffered_ = static_cast<std::size_t>(count);
    position_ = 0;
    return InputStep{InputEvent::kByte, 0};
  }
}

TerminalKeySource::InputStep TerminalKeySource::NextInput() {
  if (position_ == buffered_) {
    InputStep filled = FillBuffer();
    if (filled.event != InputEvent::kByte) return filled;
  }
  unsigned char byte = buffer_[position_++];
  // Counts down for every byte: with 2 typed ahead, the input 'a', 10, 10 gives 'a', 13, 10.
  if (typedAhead_ > 0) {
    --typedAhead_;
    if (byte == kLineFeed) byte = kEnter;
  }
  return InputStep{InputEvent::kByte, byte};
}

std::optional<Key> TerminalKeySource::NextKey() {
  for (;;) {
    InputStep step = NextInput();
    if (step.event == InputEvent::kEnd) return std::nullopt;
    if (step.event == InputEvent::kTerminalEvent) return Key{};
    Key key =
        step.event == InputEvent::kPause ? DecodePause(decoder_) : DecodeByte(decoder_, step.byte);
    // An unfinished sequence must not be returned, since callers take kNothing for a terminal
    // event.
    if (key.kind != KeyKind::kNothing) return key;
  }
}

std::size_t TerminalKeySource::TakeUnused(char* buffer, std::size_t size) {
  std::size_t count = std::min(size, buffered_ - position_);
  // Within what is buffered, so no input is waited for.
  for (std::size_t i = 0; i < count; ++i) buffer[i] = static_cast<char>(NextInput().byte);
  return count;
}

bool TerminalKeySource::AwaitInput() {
  // Bytes already read would not wake the terminal wait, so it could block with input at hand.
  if (position_ < buffered_) return false;
  return input_.Wait(kWaitWithoutLimit) == TerminalWait::kEvent;
}

void TerminalKeySource::DiscardTypedAhead() {
  input_.Discard();
  buffered_ = 0;
  position_ = 0;
  typedAhead_ = 0;
  // Drops a half-read sequence but keeps the erase character.
  decoder_ = KeyDecoder{decoder_.eraseCharacter};
}

}  // namespace vornalix
