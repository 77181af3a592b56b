#include "scanner/line_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/error_numbers.h"
#include "textio/run_time_error.h"

namespace vornalix {

namespace {

constexpr char kCarriageReturn = 0x0D;
constexpr char kLineFeed = 0x0A;
constexpr char kNul = 0x00;

enum class ReaderState { kNormal, kAfterLineFeed };

// The first place of a byte in [from, limit), or limit.
const char* Find(const char* from, const char* limit, char byte) {
  const void* found = std::memchr(from, byte, static_cast<std::size_t>(limit - from));
  return found != nullptr ? static_cast<const char*>(found) : limit;
}

// Where the next byte of each kind that the state table treats specially
// lies in one block. Every search stops at the next CR, which ends most
// lines, so the work per line stays in proportion to the line.
struct SpecialBytes {
  const char* end;
  const char* carriageReturn;
  const char* lineFeed;
  const char* nul;
  const char* endMark;
};

SpecialBytes FindSpecialBytes(const char* from, const char* end) {
  SpecialBytes found{end, Find(from, end, kCarriageReturn), nullptr, nullptr, nullptr};
  found.lineFeed = Find(from, found.carriageReturn, kLineFeed);
  found.nul = Find(from, found.carriageReturn, kNul);
  found.endMark = Find(from, found.carriageReturn, kEndOfFileMark);
  return found;
}

const char* NextSpecial(const SpecialBytes& found) {
  return std::min({found.carriageReturn, found.lineFeed, found.nul, found.endMark});
}

void Collect(std::string& rawLine, const char* from, std::size_t count) {
  if (count > kLongestLine - rawLine.size()) Fail(error_number::kArgumentOutOfRange);
  rawLine.append(from, count);
}

// After the CR that ends a line: a LF right behind it belongs to that line end.
void ConsumeLineFeedAfterEnd(ChannelTable& table, int channel) {
  std::string_view next = PeekInput(table, channel);
  if (!next.empty() && next.front() == kLineFeed) ConsumeInput(table, channel, 1);
}

}  // namespace

bool SourceAtEnd(ChannelTable& table, int channel) {
  std::string_view next = PeekInput(table, channel);
  return next.empty() || next.front() == kEndOfFileMark;
}

void ReadSourceLine(ChannelTable& table, int channel, std::string& rawLine) {
  rawLine.clear();
  ReaderState state = ReaderState::kNormal;
  for (;;) {
    std::string_view block = PeekInput(table, channel);
    if (block.empty()) return;
    const char* begin = block.data();
    const char* end = begin + block.size();
    const char* position = begin;
    SpecialBytes found = FindSpecialBytes(position, end);
    for (;;) {
      const char* special = NextSpecial(found);
      if (special > position) {
        Collect(rawLine, position, static_cast<std::size_t>(special - position));
        state = ReaderState::kNormal;
        position = special;
      }
      if (position == end) break;
      const char byte = *position;
      if (byte == kEndOfFileMark) {
        // Neither the mark nor anything behind it is ever consumed.
        ConsumeInput(table, channel, static_cast<std::size_t>(position - begin));
        return;
      }
      if (byte == kCarriageReturn && state == ReaderState::kNormal) {
        ConsumeInput(table, channel, static_cast<std::size_t>(position + 1 - begin));
        ConsumeLineFeedAfterEnd(table, channel);
        return;
      }
      ++position;
      if (byte == kNul) {
        state = ReaderState::kNormal;
        found.nul = Find(position, found.carriageReturn, kNul);
      } else if (byte == kLineFeed) {
        Collect(rawLine, &byte, 1);
        state = ReaderState::kAfterLineFeed;
        found.lineFeed = Find(position, found.carriageReturn, kLineFeed);
      } else {
        // A CR directly after a collected LF stays in the line.
        Collect(rawLine, &byte, 1);
        state = ReaderState::kNormal;
        found = FindSpecialBytes(position, end);
      }
    }
    ConsumeInput(table, channel, block.size());
  }
}

}  // namespace vornalix
