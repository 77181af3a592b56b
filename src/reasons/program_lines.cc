#include "reasons/program_lines.h"

#include <algorithm>
#include <cstring>

namespace vornalix {

namespace {

constexpr std::string_view kAfterName = ": ";
constexpr std::string_view kLineEnd = "\n";
constexpr char kShownForControlByte = '?';

bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void ShowControlBytesOf(char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (IsControlByte(static_cast<unsigned char>(text[i]))) text[i] = kShownForControlByte;
  }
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
  if (from < text.size()) ShowControlBytesOf(text.data() + from, text.size() - from);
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
  ShowControlBytesOf(buffer + start, length - start);
  put(kLineEnd);
  return length;
}

}  // namespace vornalix
