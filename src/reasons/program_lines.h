#pragma once
// The one writer of the program's own lines on standard error: the
// program's name, the line's text with every byte that could end the line
// or command the terminal shown as '?', and a line end.

#include <cstddef>
#include <string>
#include <string_view>

#include "reasons/sentences.h"

namespace vornalix {

inline constexpr std::string_view kProgramName = "vornalix";

// Appends "vornalix: ", the text as shown, and a line end.
void AppendProgramLine(std::string& out, std::string_view text);
// The same for a row of the table with its holes filled.
void AppendProgramLine(std::string& out, Sentence sentence, const Holes& holes);
void AppendProgramLine(std::string& out, const Said& said);
// The line of a sentence into a buffer of a fixed size, where nothing may
// be allocated; the length written, cut at the end of the buffer.
std::size_t ProgramLineInto(char* buffer, std::size_t size, Sentence sentence, const Holes& holes);

// Shows, in place from from on, each byte of the text that must not reach
// the terminal as it is as '?'.
void ShowControlBytes(std::string& text, std::size_t from = 0);

}  // namespace vornalix
