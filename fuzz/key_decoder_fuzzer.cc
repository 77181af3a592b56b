// The keyboard decoder fed the bytes a terminal might send, with pauses in
// between. The first byte is the terminal's erase character; after it, a
// byte of 0xFF followed by any byte is a pause, and every other byte is
// fed as it is (a lone 0xFF at the very end is fed too).

#include <cstddef>
#include <cstdint>

#include "fuzz/require.h"
#include "platform/key_decoder.h"

namespace vornalix {
namespace {

constexpr unsigned char kPauseMark = 0xFF;

void CheckKey(const KeyDecoder& decoder, Key key) {
  if (key.kind == KeyKind::kNothing || key.kind == KeyKind::kNoCharacter) {
    Require(key.character == 0, "a key without a character carries none");
    return;
  }
  Require(key.character <= 127, "a character key is ASCII");
  Require(key.character != kEscapeByte, "Esc never reaches the entry as a character");
  Require(key.character != decoder.eraseCharacter || decoder.eraseCharacter == kBackspaceCharacter,
          "the erase character arrives as Backspace");
}

// A byte fed while no sequence is pending is a key of its own.
void CheckGroundByte(const KeyDecoder& decoder, unsigned char byte, Key key) {
  if (byte == kEscapeByte) {
    Require(key.kind == KeyKind::kNothing && SequencePending(decoder), "Esc starts a sequence");
  } else if (byte == decoder.eraseCharacter || byte == kBackspaceCharacter) {
    Require(key.kind == KeyKind::kCharacter && key.character == kBackspaceCharacter,
            "the erase character and Ctrl-H are Backspace");
  } else if (byte < 0x80) {
    Require(key.kind == KeyKind::kCharacter && key.character == byte,
            "an ASCII byte is its own character");
  } else {
    Require(key.kind == KeyKind::kNothing, "a byte of a non-ASCII character gives nothing");
  }
  if (byte != kEscapeByte) Require(!SequencePending(decoder), "only Esc starts a sequence");
}

}  // namespace
}  // namespace vornalix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vornalix;
  if (size == 0) return 0;
  KeyDecoder decoder;
  decoder.eraseCharacter = data[0];
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == kPauseMark && i + 1 < size) {
      ++i;
      bool wasPending = SequencePending(decoder);
      Key key = DecodePause(decoder);
      CheckKey(decoder, key);
      Require(!SequencePending(decoder), "a pause ends every sequence");
      Require(wasPending || key.kind == KeyKind::kNothing, "a pause alone gives no key");
      continue;
    }
    bool wasPending = SequencePending(decoder);
    Key key = DecodeByte(decoder, data[i]);
    CheckKey(decoder, key);
    if (!wasPending) CheckGroundByte(decoder, data[i], key);
  }
  return 0;
}
