#include "reasons/program_lines.h"

#include <algorithm>
#include <cstring>

namespace vornalix {

namespace {

constexpr std::string_view kAfterName = ": ";
constexpr std::string_view kLineEnd = "\n";
constexpr char kShownForControlByte = '?';

constexpr unsigned char kFirstC1 = 0x80;
constexpr unsigned char kLastC1 = 0x9F;
// The lead byte of the two-byte UTF-8 forms of the C1 controls.
constexpr unsigned char kC1Lead = 0xC2;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 character that starts at text[at], or 0
// when none does.
std::size_t CharacterLength(const char* text, std::size_t length, std::size_t at) {
  auto lead = static_cast<unsigned char>(text[at]);
  std::size_t size = lead >= 0xC2 && lead <= 0xDF   ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                    : 0;
  if (size == 0 || at + size > length) return 0;
  for (std::size_t i = 1; i < size; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
  }
  return size;
}

// Shows in place each C0 control, DEL and C1 control of the text as '?': a
// C1 control raw, where it is no part of a valid UTF-8 character, or in its
// two-byte UTF-8 form. Every other byte, and every other UTF-8 character,
// stays. Returns the new length.
std::size_t ShowControlBytesOf(char* text, std::size_t length) {
  std::size_t kept = 0;
  for (std::size_t at = 0; at < length;) {
    auto byte = static_cast<unsigned char>(text[at]);
    std::size_t size = byte < 0x80 ? 1 : CharacterLength(text, length, at);
    bool control =
        byte < 0x20 || byte == 0x7F || (size == 0 && byte >= kFirstC1 && byte <= kLastC1) ||
        (size == 2 && byte == kC1Lead && static_cast<unsigned char>(text[at + 1]) <= kLastC1);
    if (size == 0) size = 1;
    if (control) {
      text[kept++] = kShownForControlByte;
    } else {
      for (std::size_t i = 0; i < size; ++i) text[kept++] = text[at + i];
    }
    at += size;
  }
  return kept;
}

// Appends the line's start, lets fill add the text, then shows the text
// and ends the line.
template <typename Fill>
void AppendLine(std::string& out, Fill&& fill) {
  out.append(kProgramName).append(kAfterName);
  std::size_t start = out.size();
  fill();
  vornalix::ShowControlBytes(out, start);
  out.append(kLineEnd);
}

}  // namespace

void ShowControlBytes(std::string& text, std::size_t from) {
  if (from >= text.size()) return;
  text.resize(from + ShowControlBytesOf(text.data() + from, text.size() - from));
}

void AppendProgramLine(std::string& out, std::string_view text) {
  AppendLine(out, [&] { out.append(text); });
}

void AppendProgramLine(std::string& out, Sentence sentence, const Holes& holes) {
  AppendLine(out, [&] { AppendSentence(out, sentence, holes); });
}

void AppendProgramLine(std::string& out, const Said& said) {
  AppendLine(out, [&] { AppendSaid(out, said); });
}

std::size_t ProgramLineInto(char* buffer, std::size_t size, Sentence sentence, const Holes& holes) {
  std::size_t length = 0;
  auto put = [&](std::string_view text) {
    std::size_t taken = std::min(text.size(), size - length);
    std::memcpy(buffer + length, text.data(), taken);
    length += taken;
  };
  put(kProgramName);
  put(kAfterName);
  std::size_t start = length;
  // Room is kept for the line end.
  std::size_t room = size - length > kLineEnd.size() ? size - length - kLineEnd.size() : 0;
  length += FillSentenceInto(buffer + length, room, sentence, holes);
  length = start + ShowControlBytesOf(buffer + start, length - start);
  put(kLineEnd);
  return length;
}

}  // namespace vornalix
