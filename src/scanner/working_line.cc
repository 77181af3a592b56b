#include "scanner/working_line.h"

#include "scanner/byte_words.h"

namespace vornalix {

namespace {

using working_text::kBlank;

// Whether an upper-cased line that starts with no blank is a working line:
// it has two bytes or more and is no comment.
bool IsWorkingText(std::string_view line) {
  using namespace working_text;
  return line.size() >= kShortestWorkingLine && line.front() != kCommentMark &&
         !line.starts_with(kRemark);
}

}  // namespace

// Eight bytes at a time. A line of eight bytes or more ends with a word
// that may overlap the one before it: it is read before that one is
// stored, and upper-casing a byte twice gives the same byte. The bytes of
// a shorter line go one by one, each through a word of its own.
void CopyUpperCased(const char* source, std::size_t size, char* target) {
  if (size < kWordBytes) {
    for (std::size_t i = 0; i < size; ++i) {
      target[i] = static_cast<char>(UpperCaseWord(static_cast<unsigned char>(source[i])));
    }
    return;
  }
  std::uint64_t lastWord = UpperCaseWord(LoadWord(source + size - kWordBytes));
  for (std::size_t i = 0; size - i >= kWordBytes; i += kWordBytes) {
    StoreWord(target + i, UpperCaseWord(LoadWord(source + i)));
  }
  StoreWord(target + size - kWordBytes, lastWord);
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
