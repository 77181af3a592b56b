#pragma once
// DOS 8.3 names to suggest for Linux entries that have none: a long name,
// or one with letters outside ASCII, gets a short link of this name.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornalix {

// The entry's name in ASCII: the letters of Latin-1 in UTF-8 (and single
// bytes of Latin-1 that are no UTF-8) as the nearest ASCII letters (Ü as U,
// ß as ss); every other byte from 0x80 up left out.
std::string AsciiSpelling(std::string_view name);

// A DOS 8.3 name for a Linux entry that has none, among the entries of its
// directory (names, the entry among them). It keeps the program's own
// name where it can: the whole base without the characters a DOS name
// cannot hold when that fits in 8 characters (a,b.bas gives AB.BAS, MENÜ.BAS
// MENU.BAS), else the longest ending of the name's base that starts a
// word and fits in 8 characters (Zannick__CHESS.BAS gives CHESS.BAS,
// kevinbyrom__CNTR-ACT.BAS gives CNTR-ACT.BAS), with a number at its end
// when that is taken, else its last word, its first or all its words; for
// a file its extension too. The name is free:
// no entry answers to it, and the other entries without a DOS name that
// come before it in byte order take theirs first, so that two of them that
// come to the same form get two names (CHESS.BAS, then CHESS2.BAS).
// Nothing when no name can be made.
std::optional<std::string> SuggestShortName(std::string_view entry,
                                            const std::vector<std::string>& names,
                                            bool withExtension = true);

}  // namespace vornalix
