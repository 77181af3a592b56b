#pragma once
// The pre-filter: left-trims blanks, upper-cases a to z, and drops short
// and comment lines.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "scanner/byte_words.h"

namespace vornalix {

// Upper-cases rawLine in place and returns the working line inside it, or
// nothing when the line is to be skipped.
std::optional<std::string_view> PrepareWorkingLine(std::string& rawLine);

// The same for a line whose letters are capitals already: the line without
// its leading blanks, or nothing when it is to be skipped.
std::optional<std::string_view> TrimmedWorkingLine(std::string_view upperCasedLine);

namespace working_text {
constexpr std::size_t kShortestWorkingLine = 2;
constexpr char kCommentMark = '\'';
constexpr std::string_view kRemark = "REM";
}  // namespace working_text

// Whether an upper-cased line that starts with no blank is a working line:
// it has two bytes or more and is no comment.
inline bool IsWorkingText(std::string_view line) {
  using namespace working_text;
  return line.size() >= kShortestWorkingLine && line.front() != kCommentMark &&
         !line.starts_with(kRemark);
}

// The same for the line before it is upper-cased.
inline bool IsWorkingTextInAnyCase(std::string_view line) {
  using namespace working_text;
  if (line.size() < kShortestWorkingLine || line.front() == kCommentMark) return false;
  if (line.size() < kRemark.size()) return true;
  for (std::size_t i = 0; i < kRemark.size(); ++i) {
    if (FoldedCase(line[i]) != FoldedCase(kRemark[i])) return true;
  }
  return false;
}

// Changes a to z into A to Z; every other byte stays.
void UpperCaseInPlace(char* text, std::size_t size);
// The same while copying size bytes from source to target.
void CopyUpperCased(const char* source, std::size_t size, char* target);

}  // namespace vornalix
