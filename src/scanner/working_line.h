#pragma once
// The pre-filter: left-trims blanks, upper-cases a to z, and drops short
// and comment lines.

#include <optional>
#include <string>
#include <string_view>

namespace vornalix {

// Upper-cases rawLine in place and returns the working line inside it, or
// nothing when the line is to be skipped.
std::optional<std::string_view> PrepareWorkingLine(std::string& rawLine);

}  // namespace vornalix
