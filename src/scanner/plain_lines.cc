#include "scanner/plain_lines.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/error_numbers.h"
#include "scanner/byte_words.h"
#include "scanner/conflict_rules.h"
#include "scanner/line_reader.h"
#include "scanner/working_line.h"
#include "textio/run_time_error.h"

namespace vornalix {

namespace {

// The first piece prepared of a block. Later pieces double the prepared
// part, so preparing costs time in proportion to the bytes scanned, also
// when the line-by-line path takes over after every few lines.
constexpr std::size_t kFirstPiece = 1024;

void StartWindow(CapitalWindow& window, std::string_view block) {
  window.block = block;
  window.prepared = 0;
  window.candidates.clear();
  window.nextCandidate = 0;
  if (window.capitals.size() < block.size()) window.capitals.resize(block.size());
  if (window.marks.size() < block.size()) window.marks.resize(block.size());
}

// Notes the marked places among count marks of places from first on.
void CollectCandidates(CapitalWindow& window, std::size_t first, std::size_t count) {
  const unsigned char* marks = window.marks.data();
  std::size_t i = 0;
  for (; count - i >= kWordBytes; i += kWordBytes) {
    if (LoadWord(reinterpret_cast<const char*>(marks + i)) == 0) continue;
    for (std::size_t k = i; k < i + kWordBytes; ++k) {
      if (marks[k] != 0) window.candidates.push_back(first + k);
    }
  }
  for (; i < count; ++i) {
    if (marks[i] != 0) window.candidates.push_back(first + i);
  }
}

// Upper-cases and screens the block up to at least end bytes.
void PrepareUpTo(CapitalWindow& window, std::size_t end) {
  if (end <= window.prepared) return;
  std::size_t from = window.prepared;
  std::size_t to = std::min(window.block.size(), std::max({end, 2 * from, kFirstPiece}));
  char* capitals = window.capitals.data();
  std::memcpy(capitals + from, window.block.data() + from, to - from);
  UpperCaseInPlace(capitals + from, to - from);
  // The mark of the last place prepared before needed the byte after it.
  std::size_t firstPlace = from == 0 ? 0 : from - 1;
  MarkPatternCandidates(capitals + firstPlace, to - firstPlace, window.marks.data());
  CollectCandidates(window, firstPlace, to - firstPlace - 1);
  window.prepared = to;
}

// Whether the screen marked a place from start up to end.
bool CandidateBetween(CapitalWindow& window, std::size_t start, std::size_t end) {
  const std::vector<std::size_t>& candidates = window.candidates;
  while (window.nextCandidate < candidates.size() && candidates[window.nextCandidate] < start) {
    ++window.nextCandidate;
  }
  return window.nextCandidate < candidates.size() && candidates[window.nextCandidate] < end;
}

}  // namespace

void CountLine(std::int32_t& lineCounter) {
  if (lineCounter == std::numeric_limits<std::int32_t>::max()) Fail(error_number::kOverflow);
  ++lineCounter;
}

std::size_t ScanPlainLines(ScanState& state, std::string_view block, CapitalWindow& window) {
  StartWindow(window, block);
  std::size_t position = 0;
  while (std::optional<PlainLine> line = PlainLineAt(block.substr(position))) {
    std::size_t end = position + line->length;
    // The byte after the line too: the screen's mark of its last byte needs it.
    PrepareUpTo(window, end + 1);
    CountLine(state.lineCounter);
    std::string_view capitals(window.capitals.data() + position, line->length);
    if (std::optional<std::string_view> workingLine = TrimmedWorkingLine(capitals)) {
      state.turnSpinner();
      // A line the screen passed over holds no pattern.
      if (CandidateBetween(window, position, end)) CheckConflicts(state, *workingLine);
    }
    position += line->taken;
  }
  return position;
}

}  // namespace vornalix
