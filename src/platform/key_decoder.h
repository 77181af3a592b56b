#pragma once
// Turns the bytes that a terminal sends for typed keys into key classes:
// characters, and keys that give no character (arrows, Home, End, Insert,
// Delete, the page keys, F1 to F12, Alt with a key), which arrive as escape
// sequences. A lone Esc and the bytes of non-ASCII characters give nothing.

namespace vornalix {

// A typed key as the program sees it. kNothing: no key, for a byte that
// completes none, or a key wait that ended for another reason.
enum class KeyKind { kNothing, kCharacter, kNoCharacter };

struct Key {
  KeyKind kind = KeyKind::kNothing;
  unsigned char character = 0;
};

constexpr unsigned char kBackspaceCharacter = 8;
constexpr unsigned char kEscapeByte = 0x1B;
constexpr unsigned char kDefaultEraseCharacter = 127;

enum class DecoderState {
  kGround,
  kEscape,           // Esc seen
  kControlSequence,  // Esc [
  kSingleShift,      // Esc O
  kLinuxFunction,    // Esc [ [, the Linux console's F1 to F5
};

struct KeyDecoder {
  // The terminal's erase character: what its Backspace key sends.
  unsigned char eraseCharacter = kDefaultEraseCharacter;
  DecoderState state = DecoderState::kGround;
  bool sequenceStarted = false;  // a byte has followed Esc [
};

// Feeds one byte; the result is the key it completes, if any.
Key DecodeByte(KeyDecoder& decoder, unsigned char byte);
// No byte came for a while: a lone Esc is dropped, and a sequence cut off
// in its middle counts as a key that gives no character.
Key DecodePause(KeyDecoder& decoder);
// True while an escape sequence has begun and not ended.
bool SequencePending(const KeyDecoder& decoder);

}  // namespace vornalix
