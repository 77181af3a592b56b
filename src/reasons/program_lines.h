#pragma once
// The one writer of the program's own lines on standard error: the
// program's name, the line's text with every control that could end the
// line or command the terminal shown as '?' (C0 controls, DEL, and the C1
// controls raw or in UTF-8, which a terminal in 8-bit mode obeys), and a
// line end.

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

// Shows, in place from from on, each control of the text that must not
// reach the terminal as '?'; a C1 control in UTF-8 becomes one '?'. Bytes
// from 0x80 up that are no control stay, and so do the UTF-8 characters
// whose bytes they are (MENÜ stays MENÜ).
void ShowControlBytes(std::string& text, std::size_t from = 0);

}  // namespace vornalix
