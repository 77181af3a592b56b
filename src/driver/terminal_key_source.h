#pragma once
// Keys typed on a terminal in raw mode, decoded into key classes.

#include <array>
#include <cstddef>
#include <optional>

#include "driver/key_source.h"
#include "platform/key_decoder.h"

namespace vornalix {

class TerminalKeySource : public KeySource {
 public:
  TerminalKeySource(int fd, unsigned char eraseCharacter);
  // Waits for the next key that counts; nothing once the terminal has
  // ended.
  std::optional<Key> NextKey() override;
  void DiscardTypedAhead() override;

 private:
  enum class InputEvent { kByte, kPause, kEnd };
  struct InputStep {
    InputEvent event = InputEvent::kEnd;
    unsigned char byte = 0;
  };
  // The next byte; while an escape sequence is open, a pause of the input
  // instead; the end when the terminal has ended.
  InputStep NextInput();

  int fd_;
  KeyDecoder decoder_;
  std::array<unsigned char, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::size_t position_ = 0;
};

}  // namespace vornalix
