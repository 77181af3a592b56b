#pragma once
// Fixed texts that more than one screen step writes.

#include <string_view>

namespace vornalix {

// 50 times character 196, the horizontal line of code page 437.
constexpr std::string_view kRuleLine =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4";

// The name entry's prompt: 37 characters, the last three blanks.
constexpr std::string_view kPrompt = "Enter  INPUT <.BAS> path\\filename:   ";

}  // namespace vornalix
