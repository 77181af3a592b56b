#include "platform/key_decoder.h"

namespace vornalix {

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDeleteByte = 0x7F;
constexpr unsigned char kControlSequenceIntroducer = '[';
constexpr unsigned char kSingleShiftThree = 'O';

constexpr Key kNoKey{};
constexpr Key kKeyWithoutCharacter{KeyKind::kNoCharacter, 0};

Key Character(unsigned char byte) { return Key{KeyKind::kCharacter, byte}; }

bool IsParameterOrIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsFinalByte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

Key EndSequence(KeyDecoder& decoder, Key key) {
  decoder.state = DecoderState::kGround;
  decoder.sequenceStarted = false;
  return key;
}

Key DecodeGround(KeyDecoder& decoder, unsigned char byte) {
  if (byte == kEscapeByte) {
    decoder.state = DecoderState::kEscape;
    return kNoKey;
  }
  if (byte == decoder.eraseCharacter || byte == kBackspaceCharacter) {
    return Character(kBackspaceCharacter);
  }
  // Enter, the printable characters, 127 when it is not the erase
  // character, and the other control characters, which the name entry
  // ignores but which still count as a key pressed.
  if (byte <= kDeleteByte) return Character(byte);
  // Lead and continuation bytes of a UTF-8 character.
  return kNoKey;
}

// A byte that cannot belong to the sequence ends it without a key and is
// then taken on its own.
Key AbandonSequence(KeyDecoder& decoder, unsigned char byte) {
  EndSequence(decoder, kNoKey);
  return DecodeGround(decoder, byte);
}

Key DecodeAfterEscape(KeyDecoder& decoder, unsigned char byte) {
  if (byte == kControlSequenceIntroducer) {
    decoder.state = DecoderState::kControlSequence;
    return kNoKey;
  }
  if (byte == kSingleShiftThree) {
    decoder.state = DecoderState::kSingleShift;
    return kNoKey;
  }
  if (byte == kEscapeByte) return kNoKey;  // the first Esc was a lone one
  // Esc and a printable character: the terminal's form of Alt with a key.
  if (byte >= kFirstPrintable && byte < kDeleteByte)
    return EndSequence(decoder, kKeyWithoutCharacter);
  return AbandonSequence(decoder, byte);
}

Key DecodeControlSequence(KeyDecoder& decoder, unsigned char byte) {
  bool first = !decoder.sequenceStarted;
  decoder.sequenceStarted = true;
  if (first && byte == kControlSequenceIntroducer) {
    decoder.state = DecoderState::kLinuxFunction;
    return kNoKey;
  }
  if (IsParameterOrIntermediate(byte)) return kNoKey;
  if (IsFinalByte(byte)) return EndSequence(decoder, kKeyWithoutCharacter);
  return AbandonSequence(decoder, byte);
}

// Esc O and a letter; some terminals put modifier digits before it.
Key DecodeSingleShift(KeyDecoder& decoder, unsigned char byte) {
  if (byte >= '0' && byte <= ';') return kNoKey;
  if (IsFinalByte(byte)) return EndSequence(decoder, kKeyWithoutCharacter);
  return AbandonSequence(decoder, byte);
}

Key DecodeLinuxFunction(KeyDecoder& decoder, unsigned char byte) {
  if (IsFinalByte(byte)) return EndSequence(decoder, kKeyWithoutCharacter);
  return AbandonSequence(decoder, byte);
}

}  // namespace

Key DecodeByte(KeyDecoder& decoder, unsigned char byte) {
  switch (decoder.state) {
    case DecoderState::kGround: return DecodeGround(decoder, byte);
    case DecoderState::kEscape: return DecodeAfterEscape(decoder, byte);
    case DecoderState::kControlSequence: return DecodeControlSequence(decoder, byte);
    case DecoderState::kSingleShift: return DecodeSingleShift(decoder, byte);
    case DecoderState::kLinuxFunction: return DecodeLinuxFunction(decoder, byte);
  }
  return kNoKey;
}

Key DecodePause(KeyDecoder& decoder) {
  if (decoder.state == DecoderState::kGround || decoder.state == DecoderState::kEscape) {
    return EndSequence(decoder, kNoKey);
  }
  return EndSequence(decoder, kKeyWithoutCharacter);
}

bool SequencePending(const KeyDecoder& decoder) { return decoder.state != DecoderState::kGround; }

}  // namespace vornalix
