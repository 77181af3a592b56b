#pragma once
// Reads DOS text lines from a channel: CR or CR LF ends a line, LF alone
// does not, NUL bytes are dropped and Ctrl-Z ends the file for good.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "textio/text_channel.h"

namespace vornalix {

constexpr std::size_t kLongestLine = 32767;
constexpr char kEndOfFileMark = 0x1A;

// True when the channel has no byte left or its next byte is Ctrl-Z.
bool SourceAtEnd(ChannelTable& table, int channel);
// Reads one line into rawLine (replacing its content). A line longer than
// kLongestLine fails with error 5 without reading the rest of it.
void ReadSourceLine(ChannelTable& table, int channel, std::string& rawLine);

// A line that ReadSourceLine would read as a plain copy of its bytes: it
// lies whole in the bytes at hand, holds no LF, NUL or Ctrl-Z, is no longer
// than kLongestLine, and ends with a CR that is followed by at least one
// more byte, so that it is known whether a LF belongs to the line end.
struct PlainLine {
  std::size_t length;  // the bytes of the line
  std::size_t taken;   // with its CR, and the LF after it if there is one
};

// The plain line at the start of bytes, or nothing when that line is not
// plain and must be read by ReadSourceLine.
std::optional<PlainLine> PlainLineAt(std::string_view bytes);

}  // namespace vornalix
