#include "reasons/after_run_lines.h"

namespace vornalix {

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int ColumnsBetween(const std::string& text, std::size_t from, std::size_t to) {
  int columns = 0;
  for (std::size_t i = from; i < to; ++i) columns += IsContinuationByte(text[i]) ? 0 : 1;
  return columns;
}

}  // namespace

void WrapAtBlanks(std::string& lines, int width) {
  if (width < 1) return;
  int column = 0;
  std::size_t lastBlank = std::string::npos;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    char c = lines[i];
    if (c == '\n') {
      column = 0;
      lastBlank = std::string::npos;
      continue;
    }
    if (IsContinuationByte(c)) continue;
    if (c == ' ') lastBlank = i;
    ++column;
    if (column > width && lastBlank != std::string::npos) {
      lines[lastBlank] = '\n';
      column = ColumnsBetween(lines, lastBlank + 1, i + 1);
      lastBlank = std::string::npos;
    }
  }
}

}  // namespace vornalix
