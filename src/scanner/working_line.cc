#include "scanner/working_line.h"

#include "scanner/byte_words.h"

namespace vornalix {

namespace {

constexpr char kBlank = ' ';

// Whether an upper-cased line that starts with no blank is a working line:
// it has two bytes or more and is no comment.
bool IsWorkingText(std::string_view line) {
  using namespace working_text;
  return line.size() >= kShortestWorkingLine && line.front() != kCommentMark && !line.starts_with(kRemark);
}

}  // namespace

// Eight bytes at a time; the bytes of a last part word go through a word
// of their own, moved a byte at a time, which beats a call to memcpy for
// so few.
void CopyUpperCased(const char* source, std::size_t size, char* target) {
  std::size_t i = 0;
  for (; size - i >= kWordBytes; i += kWordBytes) StoreWord(target + i, UpperCaseWord(LoadWord(source + i)));
  if (i == size) return;
  char rest[kWordBytes] = {};
  for (std::size_t k = 0; i + k < size; ++k) rest[k] = source[i + k];
  StoreWord(rest, UpperCaseWord(LoadWord(rest)));
  for (std::size_t k = 0; i + k < size; ++k) target[i + k] = rest[k];
}

std::optional<std::string_view> PrepareWorkingLine(std::string& rawLine) {
  std::size_t start = rawLine.find_first_not_of(kBlank);
  if (start == std::string::npos) return std::nullopt;
  CopyUpperCased(rawLine.data() + start, rawLine.size() - start, rawLine.data() + start);
  std::string_view line = std::string_view(rawLine).substr(start);
  if (!IsWorkingText(line)) return std::nullopt;
  return line;
}

}  // namespace vornalix
