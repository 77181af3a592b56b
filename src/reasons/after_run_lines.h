#pragma once
// The lines for standard error that wait until the run is over: on a
// terminal of a known width each is broken at blanks, so that the terminal
// cuts no word at its right edge; anywhere else each stays one line.

#include <string>

namespace vornalix {

// Turns the last blank before a word that would run past width into a
// line end, in place, line after line; a word longer than width is left
// whole. Columns are counted by characters of UTF-8. A width below 1
// leaves the lines as they are.
void WrapAtBlanks(std::string& lines, int width);

}  // namespace vornalix
