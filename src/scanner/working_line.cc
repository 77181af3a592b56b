#include "scanner/working_line.h"

#include <cstddef>

#include "scanner/byte_words.h"

namespace vornalix {

namespace {

constexpr char kBlank = ' ';
constexpr std::size_t kShortestWorkingLine = 2;
constexpr char kCommentMark = '\'';
constexpr std::string_view kRemark = "REM";

// Eight bytes at a time; the last few one by one.
void UpperCaseInPlace(char* text, std::size_t size) {
  std::size_t i = 0;
  for (; size - i >= kWordBytes; i += kWordBytes) {
    StoreWord(text + i, UpperCaseWord(LoadWord(text + i)));
  }
  for (; i < size; ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
}

bool IsCommentLine(std::string_view line) {
  return line.front() == kCommentMark || line.starts_with(kRemark);
}

}  // namespace

std::optional<std::string_view> PrepareWorkingLine(std::string& rawLine) {
  std::size_t start = rawLine.find_first_not_of(kBlank);
  if (start == std::string::npos || rawLine.size() - start < kShortestWorkingLine) {
    return std::nullopt;
  }
  UpperCaseInPlace(rawLine.data() + start, rawLine.size() - start);
  std::string_view line(rawLine.data() + start, rawLine.size() - start);
  if (IsCommentLine(line)) return std::nullopt;
  return line;
}

}  // namespace vornalix
