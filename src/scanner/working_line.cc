#include "scanner/working_line.h"

#include <cstddef>

namespace vornalix {

namespace {

constexpr char kBlank = ' ';
constexpr std::size_t kShortestWorkingLine = 2;
constexpr char kCommentMark = '\'';
constexpr std::string_view kRemark = "REM";

void UpperCaseInPlace(char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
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
