#pragma once
// Finds the rules' patterns in a working line, at the places that the
// chunk maps mark (pattern_places.h).

#include <cstddef>
#include <string_view>

#include "scanner/rules.h"

namespace vornalix {

// The patterns that occur in the line, byte for byte, with their pair at
// place. A working line is upper-cased, and so are the patterns.
FoundPatterns PatternsAtPlace(std::string_view line, std::size_t place);

// Every pattern that occurs in the line, byte for byte.
FoundPatterns FindPatterns(std::string_view line);

}  // namespace vornalix
