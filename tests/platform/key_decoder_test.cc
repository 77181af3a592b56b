/*
 * Feeds byte strings to the key decoder one byte at a time and compares the resulting keys,
 * written as text. The decoder is a state object handed to each call, and an escape sequence stays
 * open in it until a later byte or a pause ends it.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornalix {
namespace {

// Keys written as text: a character as itself, "<none>" for a key that
// gives no character; a pause of the input as "|" in the bytes.
std::string Decode(std::string_view bytes, unsigned char eraseCharacter = 127) {
  // A new decoder for each string keeps a sequence left open by one case from swallowing the start
  // of the next.
  KeyDecoder decoder;
  decoder.eraseCharacter = eraseCharacter;
  std::string keys;
  auto note = [&](Key key) {
    if (key.kind == KeyKind::kCharacter) keys.push_back(static_cast<char>(key.character));
    if (key.kind == KeyKind::kNoCharacter) keys += "<none>";
  };
  for (char c : bytes) {
    note(c == '|' ? DecodePause(decoder) : DecodeByte(decoder, static_cast<unsigned char>(c)));
  }
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  std::string keys;
};

TEST(KeyDecoderTest, BytesBecomeKeyClasses) {
  const Case cases[] = {
      {"printable characters", "ab Z~", "ab Z~"},
      {"Enter", "\r", "\r"},
      {"erase character and 8 are Backspace", std::string("\x7f\b"), "\b\b"},
      {"control characters stay characters for the entry to ignore", "\x03\x1a\x1c\t\n",
       "\x03\x1a\x1c\t\n"},
      {"arrow keys", "\x1b[A\x1b[B\x1b[C\x1b[D", "<none><none><none><none>"},
      {"application-mode arrows and Home", "\x1bOA\x1bOH", "<none><none>"},
      {"Home, End, Insert, Delete, Page keys", "\x1b[H\x1b[F\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       "<none><none><none><none><none><none>"},
      {"F1 to F4 and F5, F12", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[24~",
       "<none><none><none><none><none><none>"},
      {"modifiers", "\x1b[1;5C\x1b[3;2~\x1b[24;6~\x1bO5P\x1b[1;2P",
       "<none><none><none><none><none>"},
      {"Linux console F1", "\x1b[[A", "<none>"},
      {"Alt with a letter", "\x1bx", "<none>"},
      {"a sequence is one key, the next byte is a key again", "\x1b[Ax", "<none>x"},
      {"a lone Esc before a pause gives nothing", "\x1b|a", "a"},
      {"two Escs and an arrow", "\x1b\x1b[A", "<none>"},
      {"a sequence cut off by a pause", "\x1b[1;|a", "<none>a"},
      {"a control character ends a sequence and counts on its own", "\x1b[\r", "\r"},
      {"bytes of UTF-8 characters", "\xc3\xa9x\xe2\x94\x80", "x"},
      {"a pause with nothing open gives nothing", "|a|", "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoderTest, WhenTheEraseCharacterIs8Then127IsAnOrdinaryCharacter) {
  // With the default of 127 both bytes give \b; with 8 only the second does.
  EXPECT_EQ(Decode("\x7f\b", 8), "\x7f\b");
}

TEST(KeyDecoderTest, SequencePendingFollowsTheSequence) {
  KeyDecoder decoder;
  EXPECT_FALSE(SequencePending(decoder));
  DecodeByte(decoder, 0x1b);
  EXPECT_TRUE(SequencePending(decoder));
  // The bracket and the digit both keep the sequence open; the tilde is its final byte.
  DecodeByte(decoder, '[');
  DecodeByte(decoder, '1');
  EXPECT_TRUE(SequencePending(decoder));
  DecodeByte(decoder, '~');
  EXPECT_FALSE(SequencePending(decoder));
}

}  // namespace
}  // namespace vornalix
