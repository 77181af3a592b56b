#pragma once
// The pre-filter: left-trims blanks, upper-cases a to z, and drops short
// and comment lines.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vornalix {

namespace working_text {
constexpr char kBlank = ' ';  // trimmed from a line's start
constexpr std::size_t kShortestWorkingLine = 2;
constexpr char kCommentMark = '\'';
constexpr std::string_view kRemark = "REM";
}  // namespace working_text

// Upper-cases rawLine in place and returns the working line inside it, or
// nothing when the line is to be skipped.
std::optional<std::string_view> PrepareWorkingLine(std::string& rawLine);

// Changes a to z into A to Z while copying size bytes from source to
// target; every other byte stays. source and target may be the same.
void CopyUpperCased(const char* source, std::size_t size, char* target);

}  // namespace vornalix
