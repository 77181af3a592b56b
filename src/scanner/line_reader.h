#pragma once
// Reads DOS text lines from the source's bytes: CR or CR LF ends a line,
// LF alone does not, NUL bytes are dropped and Ctrl-Z ends the file for good.

#include <cstddef>
#include <cstdint>
#include <string>

#include "scanner/source_bytes.h"

namespace vornalix {

constexpr std::size_t kLongestLine = 32767;
constexpr char kEndOfFileMark = 0x1A;
constexpr char kCarriageReturn = 0x0D;
constexpr char kLineFeed = 0x0A;
constexpr char kNul = 0x00;

// The bytes that the reader's state table treats specially; it copies
// every other byte into the line as it is.
constexpr bool IsReaderSpecial(char byte) {
  return byte == kCarriageReturn || byte == kLineFeed || byte == kNul || byte == kEndOfFileMark;
}

// The reader's state before a byte: what the byte before it was.
enum class ReaderState : std::size_t {
  kNormal,         // neither of the two below
  kAfterLineFeed,  // a LF collected into the line: a CR after it stays in the line
  kAfterLineEnd,   // a CR that ended a line: a LF after it belongs to that line end
};
constexpr std::size_t kReaderStates = 3;

// True when the source has no byte left or its next byte is Ctrl-Z.
bool SourceAtEnd(SourceBytes& source);
// Reads one line into rawLine (replacing its content) and adds the number
// of LF bytes collected into it to lineFeeds. A line longer than
// kLongestLine fails with error 5 without reading the rest of it; the LFs
// collected until then are counted.
void ReadSourceLine(SourceBytes& source, std::string& rawLine, std::uint64_t& lineFeeds);
// The same; a line that is too long sets tooLong to the bytes of it known
// when it failed (more than kLongestLine, the collected ones and those of
// the block in hand up to the next special byte).
void ReadSourceLine(SourceBytes& source, std::string& rawLine, std::uint64_t& lineFeeds,
                    std::size_t& tooLong);

}  // namespace vornalix
