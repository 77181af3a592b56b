#pragma once
// Finds the texts of the rules and the forms (kSearchTexts) in a working
// line, at the places that the chunk maps mark (pattern_places.h).

#include <cstddef>
#include <string_view>

#include "scanner/rules.h"

namespace vornalix {

// The texts that occur in the line, byte for byte, with their place at
// place. A working line is upper-cased, and so are the texts.
FoundPatterns PatternsAtPlace(std::string_view line, std::size_t place);

// Every text that occurs in the line, byte for byte.
FoundPatterns FindPatterns(std::string_view line);

}  // namespace vornalix
