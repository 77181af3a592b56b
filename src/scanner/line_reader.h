#pragma once
// Reads DOS text lines from a channel: CR or CR LF ends a line, LF alone
// does not, NUL bytes are dropped and Ctrl-Z ends the file for good.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scanner/byte_words.h"
#include "textio/text_channel.h"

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

// True when the channel has no byte left or its next byte is Ctrl-Z.
bool SourceAtEnd(ChannelTable& table, int channel);
// Reads one line into rawLine (replacing its content). A line longer than
// kLongestLine fails with error 5 without reading the rest of it.
void ReadSourceLine(ChannelTable& table, int channel, std::string& rawLine);

// Bit i is set where text[i] is one of the reader's special bytes, for i
// from 0 to 63; text holds at least 64 bytes. The fastest form that the
// machine can run.
std::uint64_t ReaderSpecialBits(const char* text);
// The same one byte at a time, on any machine.
std::uint64_t ReaderSpecialBitsByteWise(const char* text);
// Every form the machine can run, the byte-wise one first.
const std::vector<ChunkMapForm>& ReaderSpecialBitsForms();

}  // namespace vornalix
