#pragma once
// A name given on the command line is used as given, or refused: where the
// prompt would drop a byte of it, cut it or refuse it, the run would
// screen another file than the one named, or none, and say nothing.

#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace vornalix {

// The line (with its line end) for standard error that refuses the name,
// or empty when the prompt takes it as given: a byte outside 32 to 127,
// more than 255 characters, a comma outside double quotes, text after the
// closing quote, or no name at all. Where a file of the name is there, the
// line gives it a short link to be named by.
std::string GivenNameRefusal(std::string_view name, HostFiles& files);

}  // namespace vornalix
