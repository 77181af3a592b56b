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

namespace vornalix {

// The line reader's state before a byte.
enum class ReaderEntry : std::size_t {
  kNormal,         // the byte before was neither of the two below
  kAfterLineFeed,  // the byte before was a LF collected into the line
  kAfterLineEnd,   // the byte before was a CR that ended a line
};
constexpr std::size_t kReaderEntries = 3;

// The line ends of the stretch for one entry state, up to a Ctrl-Z. Places
// count from the stretch's first byte; -1 is none.
struct LineEnds {
  std::int64_t count = 0;          // the CRs that end a line
  std::int64_t first = -1;         // the first of them
  std::int64_t lastFollowed = -1;  // the last of them with a byte of the stretch after it
  // The state after the stretch's last byte, when it has no Ctrl-Z, and
  // whether that byte is the LF of a CR LF, so that a line starts behind it.
  ReaderEntry exit = ReaderEntry::kNormal;
  bool exitAtLineStart = false;

  bool operator==(const LineEnds&) const = default;
};

struct StretchLineEnds {
  std::array<LineEnds, kReaderEntries> byEntry{};
  std::int64_t endMark = -1;  // the place of the first Ctrl-Z

  const LineEnds& For(ReaderEntry entry) const { return byEntry[static_cast<std::size_t>(entry)]; }
};

// Looks at the bytes 64 at a time, through the chunk maps of line ends.
StretchLineEnds FindLineEnds(std::string_view bytes);

}  // namespace vornalix
