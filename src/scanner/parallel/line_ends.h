#pragma once
// Where the lines end in a stretch of the source that is looked at apart
// from the bytes before it, for each state in which the line reader may
// meet its first byte. A CR ends a line unless a LF collected into the
// line stands right before it; a LF is collected unless it is the rest of
// a CR LF line end. Whether a CR or a LF counts thus hangs on the byte
// before it, through any run of CR and LF bytes in turn, and only the
// stretch's first such run hangs on the bytes before the stretch. Nothing
// behind the first Ctrl-Z counts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scanner/line_reader.h"

namespace vornalix {

// The line ends of the stretch for one entry state, up to a Ctrl-Z. Places
// count from the stretch's first byte; -1 is none.
struct LineEnds {
  std::int64_t count = 0;          // the CRs that end a line
  std::int64_t first = -1;         // the first of them
  std::int64_t lastFollowed = -1;  // the last of them with a byte of the stretch after it
  // The state after the stretch's last byte, when it has no Ctrl-Z, and
  // whether that byte is the LF of a CR LF, so that a line starts behind it.
  ReaderState exit = ReaderState::kNormal;
  bool exitAtLineStart = false;

  bool operator==(const LineEnds&) const = default;
};

struct StretchLineEnds {
  std::array<LineEnds, kReaderStates> byEntry{};
  std::int64_t endMark = -1;  // the place of the first Ctrl-Z

  const LineEnds& For(ReaderState entry) const { return byEntry[static_cast<std::size_t>(entry)]; }
};

// Looks at the bytes 64 at a time, through the chunk maps of line ends.
StretchLineEnds FindLineEnds(std::string_view bytes);

}  // namespace vornalix
