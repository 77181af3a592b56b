#include "scanner/working_line.h"

#include "scanner/byte_words.h"

namespace vornalix {

namespace {

constexpr char kBlank = ' ';
constexpr std::size_t kShortestWorkingLine = 2;

char UpperCaseByte(char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

}  // namespace

// Eight bytes at a time. The last word may overlap the one before it; it
// is read before anything is stored, and upper-casing a byte twice gives
// the same byte, so the overlap does no harm.
void UpperCaseInPlace(char* text, std::size_t size) {
  if (size < kWordBytes) {
    for (std::size_t i = 0; i < size; ++i) text[i] = UpperCaseByte(text[i]);
    return;
  }
  std::uint64_t lastWord = UpperCaseWord(LoadWord(text + size - kWordBytes));
  for (std::size_t i = 0; size - i >= kWordBytes; i += kWordBytes) {
    StoreWord(text + i, UpperCaseWord(LoadWord(text + i)));
  }
  StoreWord(text + size - kWordBytes, lastWord);
}

// The last word may overlap the one before it, as in UpperCaseInPlace.
void CopyUpperCased(const char* source, std::size_t size, char* target) {
  if (size < kWordBytes) {
    for (std::size_t i = 0; i < size; ++i) target[i] = UpperCaseByte(source[i]);
    return;
  }
  for (std::size_t i = 0; size - i >= kWordBytes; i += kWordBytes) {
    StoreWord(target + i, UpperCaseWord(LoadWord(source + i)));
  }
  StoreWord(target + size - kWordBytes, UpperCaseWord(LoadWord(source + size - kWordBytes)));
}

std::optional<std::string_view> TrimmedWorkingLine(std::string_view upperCasedLine) {
  std::size_t start = upperCasedLine.find_first_not_of(kBlank);
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view line = upperCasedLine.substr(start);
  if (!IsWorkingText(line)) return std::nullopt;
  return line;
}

std::optional<std::string_view> PrepareWorkingLine(std::string& rawLine) {
  std::size_t start = rawLine.find_first_not_of(kBlank);
  if (start == std::string::npos || rawLine.size() - start < kShortestWorkingLine) {
    return std::nullopt;
  }
  UpperCaseInPlace(rawLine.data() + start, rawLine.size() - start);
  return TrimmedWorkingLine(std::string_view(rawLine).substr(start));
}

}  // namespace vornalix
