#pragma once
// DOS-style file names on Linux. "\" and "/" both separate directories; a
// leading separator is the root of the Linux file system; drive C: (either
// case) has the Linux root as its root and the working directory as its
// current directory; no other drive letter is valid. Each part of the name
// is matched against the directory entries ignoring case.

#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace vornalix {

struct HostPath {
  std::string path;     // the Linux path to open, when errorNumber is 0
  int errorNumber = 0;  // the run-time error number when the name cannot be used
};

// Turns a DOS name into the Linux path to open or create. The last part
// keeps its typed spelling when no entry matches it, so that a new file is
// created under the name as given.
HostPath ResolveDosName(HostFiles& files, std::string_view dosName);

}  // namespace vornalix
