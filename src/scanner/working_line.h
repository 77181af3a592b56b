#pragma once
// The pre-filter: left-trims blanks, upper-cases a to z, and drops short
// and comment lines.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vornalix {

// Upper-cases rawLine in place and returns the working line inside it, or
// nothing when the line is to be skipped.
std::optional<std::string_view> PrepareWorkingLine(std::string& rawLine);

// The same for a line whose letters are capitals already: the line without
// its leading blanks, or nothing when it is to be skipped.
std::optional<std::string_view> TrimmedWorkingLine(std::string_view upperCasedLine);

// Changes a to z into A to Z; every other byte stays.
void UpperCaseInPlace(char* text, std::size_t size);
// The same while copying size bytes from source to target.
void CopyUpperCased(const char* source, std::size_t size, char* target);

}  // namespace vornalix
