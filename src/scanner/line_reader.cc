#include "scanner/line_reader.h"

#include <string_view>

#include "platform/error_numbers.h"
#include "scanner/byte_words.h"
#include "textio/run_time_error.h"

namespace vornalix {

namespace {

// The four bytes that the reader treats specially are all control bytes.
constexpr unsigned char kFirstPrintable = 0x20;

// The first CR, LF, NUL or Ctrl-Z in [from, end), or end. Words without
// any control byte are passed over whole; the rare tab or other control
// byte is checked and passed.
const char* FindSpecial(const char* from, const char* end) {
  while (static_cast<std::size_t>(end - from) >= kWordBytes) {
    std::uint64_t controls = BytesBelow(LoadWord(from), kFirstPrintable);
    if (controls != 0) {
      for (std::size_t i = FirstMarkedIndex(controls); i < kWordBytes; ++i) {
        if (IsReaderSpecial(from[i])) return from + i;
      }
    }
    from += kWordBytes;
  }
  while (from < end && !IsReaderSpecial(*from)) ++from;
  return from;
}

// A line that would grow too long fails; tooLong is then what was known of
// its length: the bytes collected and those in hand.
void Collect(std::string& rawLine, const char* from, std::size_t count, std::size_t& tooLong) {
  if (count > kLongestLine - rawLine.size()) {
    tooLong = rawLine.size() + count;
    Fail(error_number::kArgumentOutOfRange);
  }
  rawLine.append(from, count);
}

// After the CR that ends a line, in the state kAfterLineEnd: a LF right
// behind it belongs to that line end.
void ConsumeLineFeedAfterEnd(SourceBytes& source) {
  std::string_view next = source.Peek();
  if (!next.empty() && next.front() == kLineFeed) source.Consume(1);
}

}  // namespace

bool SourceAtEnd(SourceBytes& source) {
  std::string_view next = source.Peek();
  return next.empty() || next.front() == kEndOfFileMark;
}

void ReadSourceLine(SourceBytes& source, std::string& rawLine, std::uint64_t& lineFeeds) {
  std::size_t tooLong = 0;
  ReadSourceLine(source, rawLine, lineFeeds, tooLong);
}

void ReadSourceLine(SourceBytes& source, std::string& rawLine, std::uint64_t& lineFeeds,
                    std::size_t& tooLong) {
  rawLine.clear();
  ReaderState state = ReaderState::kNormal;
  for (;;) {
    std::string_view block = source.Peek();
    if (block.empty()) return;
    const char* begin = block.data();
    const char* end = begin + block.size();
    const char* position = begin;
    for (;;) {
      const char* special = FindSpecial(position, end);
      if (special > position) {
        Collect(rawLine, position, static_cast<std::size_t>(special - position), tooLong);
        state = ReaderState::kNormal;
        position = special;
      }
      if (position == end) break;
      const char byte = *position;
      if (byte == kEndOfFileMark) {
        // Neither the mark nor anything behind it is ever consumed.
        source.Consume(static_cast<std::size_t>(position - begin));
        return;
      }
      if (byte == kCarriageReturn && state == ReaderState::kNormal) {
        source.Consume(static_cast<std::size_t>(position + 1 - begin));
        ConsumeLineFeedAfterEnd(source);
        return;
      }
      ++position;
      if (byte == kNul) {
        state = ReaderState::kNormal;
      } else {
        // A LF, or a CR directly after a collected LF, which stays in the line.
        Collect(rawLine, &byte, 1, tooLong);
        if (byte == kLineFeed) ++lineFeeds;
        state = byte == kLineFeed ? ReaderState::kAfterLineFeed : ReaderState::kNormal;
      }
    }
    source.Consume(block.size());
  }
}

}  // namespace vornalix
