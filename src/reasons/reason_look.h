#pragma once
// What the reason lines after a failure share: the look they take at the
// files and the system once the run is over, and how what they find there
// is shown in a line.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host_facts.h"
#include "platform/host_files.h"

namespace vornalix {

struct ReasonLook {
  HostFiles& files;
  // Nothing is asked of the system beyond the files when it is null.
  HostFacts* facts = nullptr;
};

// A Linux path as the user can find it: absolute, without "." parts, and
// with ".." parts taken away with the part before them.
std::string ShownPath(ReasonLook& look, std::string_view path);
// The directory that holds what path names, as ShownPath shows it.
std::string ShownDirectoryOf(ReasonLook& look, std::string_view path);
// The system's text for an errno value.
std::string SystemText(int error);
// The text between single quotes, as a shell reads it back.
std::string ShellQuoted(std::string_view text);
// The text as it is when a shell takes it as one word, else quoted.
std::string ShellWord(std::string_view text);
// Who owns an entry and how its permission bits read, as in
// "root (rwxr-xr-x)".
std::string OwnerAndMode(ReasonLook& look, const EntryStatus& status);
// The user the program runs as, by name.
std::string CurrentUser(ReasonLook& look);

}  // namespace vornalix
