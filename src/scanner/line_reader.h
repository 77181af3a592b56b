#pragma once
// Reads DOS text lines from a channel: CR or CR LF ends a line, LF alone
// does not, NUL bytes are dropped and Ctrl-Z ends the file for good.

#include <cstddef>
#include <string>

#include "textio/text_channel.h"

namespace vornalix {

constexpr std::size_t kLongestLine = 32767;
constexpr char kEndOfFileMark = 0x1A;

// True when the channel has no byte left or its next byte is Ctrl-Z.
bool SourceAtEnd(ChannelTable& table, int channel);
// Reads one line into rawLine (replacing its content). A line longer than
// kLongestLine fails with error 5 without reading the rest of it.
void ReadSourceLine(ChannelTable& table, int channel, std::string& rawLine);

}  // namespace vornalix
