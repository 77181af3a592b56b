/*
 * Turns the raw bytes of a terminal into keys. NextKey pulls steps from NextInput, which serves
 * bytes from a small buffer and refills it when it is used up, and feeds them to the decoder until
 * a key results. The decoder keeps a partly read escape sequence between steps, so buffer and
 * decoder must be reset together.
 */
#include "driver/terminal_key_source.h"

#include "platform/terminal.h"

namespace vornalix {

namespace {

// The bytes of one escape sequence arrive together; after this long
// without a byte, an Esc stands alone.
constexpr int kSequencePauseMilliseconds = 50;

std::optional<Key> AsKey(TypedKey typed) {
  switch (typed.kind) {
    case TypedKeyKind::kCharacter:
      return Key{KeyKind::kCharacter, typed.character};
    case TypedKeyKind::kNoCharacter:
      return Key{KeyKind::kNoCharacter, 0};
    // Leads to nullopt, which here means no key yet; NextKey goes on reading, whereas its own
    // nullopt means the input has ended.
    case TypedKeyKind::kNothing:
      break;
  }
  return std::nullopt;
}

}  // namespace

TerminalKeySource::TerminalKeySource(int fd, unsigned char eraseCharacter) : fd_(fd) {
  decoder_.eraseCharacter = eraseCharacter;
}

TerminalKeySource::InputStep TerminalKeySource::NextInput() {
  if (position_ == buffered_) {
    // The timed wait happens only with the buffer used up and a sequence open; otherwise the read
    // follows at once, however long the next key takes.
    if (SequencePending(decoder_) && !InputArrives(fd_, kSequencePauseMilliseconds)) {
      return InputStep{InputEvent::kPause, 0};
    }
    long count = ReadFromTerminal(fd_, buffer_.data(), buffer_.size());
    // Zero and negative counts both end the input, and are caught before the cast would turn a
    // negative one into a huge size.
    if (count <= 0) return InputStep{InputEvent::kEnd, 0};
    buffered_ = static_cast<std::size_t>(count);
    position_ = 0;
  }
  return InputStep{InputEvent::kByte, buffer_[position_++]};
}

std::optional<Key> TerminalKeySource::NextKey() {
  for (;;) {
    InputStep step = NextInput();
    if (step.event == InputEvent::kEnd) return std::nullopt;
    TypedKey typed =
        step.event == InputEvent::kPause ? DecodePause(decoder_) : DecodeByte(decoder_, step.byte);
    if (std::optional<Key> key = AsKey(typed)) return key;
  }
}

void TerminalKeySource::DiscardTypedAhead() {
  DiscardTerminalInput(fd_);
  buffered_ = 0;
  position_ = 0;
  // A fresh decoder forgets a half-read sequence, whose rest may just have been discarded; only
  // the erase character is carried over.
  decoder_ = KeyDecoder{decoder_.eraseCharacter};
}

}  // namespace vornalix
