#include "scanner/plain_lines.h"

#include <algorithm>
#include <bit>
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

constexpr char kBlank = ' ';
// The first piece looked at in a block. Each later piece doubles what has
// been looked at, so the work stays in proportion to the bytes scanned,
// also when the line-by-line path takes over after every few lines.
constexpr std::size_t kFirstPiece = kChunkBytes;
// The screen of a chunk reads one byte past it.
constexpr std::size_t kChunkReadBytes = kChunkBytes + 1;

std::size_t ChunksFor(std::size_t bytes) { return (bytes + kChunkBytes - 1) / kChunkBytes; }

void StartWindow(BlockMaps& window, std::string_view block) {
  window.block = block;
  window.prepared = 0;
  window.nextCandidate = 0;
  std::size_t chunks = ChunksFor(block.size());
  if (window.specialBits.size() < chunks) {
    window.specialBits.resize(chunks);
    window.candidateBits.resize(chunks);
  }
}

// The first place from from on, below limit, whose bit is set in the map;
// limit when there is none.
std::size_t FirstBitFrom(const std::vector<std::uint64_t>& map, std::size_t from, std::size_t limit) {
  if (from >= limit) return limit;
  std::size_t word = from / kChunkBytes;
  std::uint64_t bits = map[word] & (~std::uint64_t{0} << (from % kChunkBytes));
  while (bits == 0) {
    ++word;
    if (word * kChunkBytes >= limit) return limit;
    bits = map[word];
  }
  // Bits of the last word may stand for places past the end of the block.
  return std::min(word * kChunkBytes + static_cast<std::size_t>(std::countr_zero(bits)), limit);
}

void MapChunk(BlockMaps& window, std::size_t chunk, const char* bytes) {
  window.specialBits[chunk / kChunkBytes] = ReaderSpecialBits(bytes);
  window.candidateBits[chunk / kChunkBytes] = PatternCandidateBits(bytes);
}

// Looks at the next piece of the block: maps its special bytes and the
// places the screen marks.
void PrepareNextPiece(BlockMaps& window) {
  std::string_view block = window.block;
  std::size_t from = window.prepared;
  std::size_t to = std::min(block.size(), ChunksFor(std::max(2 * from, kFirstPiece)) * kChunkBytes);
  std::size_t chunk = from;
  for (; chunk < to && block.size() - chunk >= kChunkReadBytes; chunk += kChunkBytes) {
    MapChunk(window, chunk, block.data() + chunk);
  }
  if (chunk < to) {
    // The last chunk of the block is read from a copy with blanks behind
    // it; what the maps say of the places past the block is never used.
    char last[kChunkReadBytes];
    std::memset(last, kBlank, sizeof last);
    std::memcpy(last, block.data() + chunk, block.size() - chunk);
    MapChunk(window, chunk, last);
  }
  window.prepared = to;
  // A search for the next marked place that reached the end of what was
  // looked at goes on into the new piece.
  if (window.nextCandidate == from) window.nextCandidate = FirstBitFrom(window.candidateBits, from, to);
}

// Walks the block's special bytes in order, a word of the map at a time.
struct SpecialWalk {
  std::size_t nextWord = 0;  // the next word of the map to take up
  std::uint64_t marks = 0;   // the marks of the word in hand not yet passed
};

// The place of the next special byte, or nothing when the rest of the
// block has none before its last byte: a line that ends there is not plain,
// since it is not known whether a LF follows. from is the place the walk
// has come to; it lies at most one place past the word in hand.
std::optional<std::size_t> NextSpecial(BlockMaps& window, SpecialWalk& walk, std::size_t from) {
  while (walk.marks == 0) {
    if (walk.nextWord * kChunkBytes >= window.prepared) {
      if (window.prepared == window.block.size()) return std::nullopt;
      PrepareNextPiece(window);
    }
    std::size_t base = walk.nextWord * kChunkBytes;
    walk.marks = window.specialBits[walk.nextWord++];
    if (from > base) walk.marks &= ~std::uint64_t{0} << (from - base);
  }
  std::size_t base = (walk.nextWord - 1) * kChunkBytes;
  std::size_t special = base + static_cast<std::size_t>(std::countr_zero(walk.marks));
  // The last word may also mark places past the end of the block.
  if (special + 1 >= window.block.size()) return std::nullopt;
  return special;
}

// Drops the marks of the places up to place, the last byte of a line end.
void PassUpTo(SpecialWalk& walk, std::size_t place) {
  if (place / kChunkBytes + 1 == walk.nextWord) {
    // The second shift in two steps, so that place 63 drops them all.
    walk.marks &= (~std::uint64_t{0} << (place % kChunkBytes)) << 1;
  } else {
    walk.marks = 0;  // the LF lies in the next word, which is masked as it is taken up
  }
}

void PutPendingTurns(ScanState& state, int& pendingTurns) {
  if (pendingTurns == 0) return;
  StepSpinner(state, pendingTurns);
  pendingTurns = 0;
}

// Checks a working line that holds marked places. line lies in the block
// from the place lineStart on and ends before the place end. The spinner's
// pending steps go out before a conflict line is written.
void CheckMarkedLine(ScanState& state, BlockMaps& window, std::string_view line,
                     std::size_t lineStart, std::size_t end, int& pendingTurns) {
  window.line.resize(line.size());
  CopyUpperCased(line.data(), line.size(), window.line.data());
  std::string_view capitals = window.line;
  FoundPatterns found = 0;
  do {
    found |= PatternsAtScreenPlace(capitals, window.nextCandidate - lineStart);
    window.nextCandidate = FirstBitFrom(window.candidateBits, window.nextCandidate + 1, window.prepared);
  } while (window.nextCandidate < end);
  if (found == 0) return;
  PutPendingTurns(state, pendingTurns);
  ReportConflicts(state, found, capitals);
}

// The first byte from text on that is not a blank; the line's end, a CR,
// stops the search.
const char* SkipBlanks(const char* text, const char* lineEnd) {
  while (static_cast<std::size_t>(lineEnd - text) >= kWordBytes) {
    std::uint64_t others = ~BytesEqualExactly(LoadWord(text), kBlank) & kTopBits;
    if (others != 0) {
      // The mask is exact, so on a little-endian machine its first mark is
      // the byte looked for; elsewhere the bytes from it on are looked at.
      text += FirstMarkedIndex(others);
      if constexpr (std::endian::native == std::endian::little) return text;
      break;
    }
    text += kWordBytes;
  }
  while (*text == kBlank) ++text;
  return text;
}

}  // namespace

void CountLine(std::int32_t& lineCounter) {
  if (lineCounter == std::numeric_limits<std::int32_t>::max()) Fail(error_number::kOverflow);
  ++lineCounter;
}

std::size_t ScanPlainLines(ScanState& state, std::string_view block, BlockMaps& window) {
  StartWindow(window, block);
  const char* bytes = block.data();
  // The spinner's steps are handed on in one call, before anything that
  // the scan may write or fail with and at the end.
  int pendingTurns = 0;
  // The count is kept here and stored before anything that reads it or
  // may fail, and at the end.
  std::int32_t lines = state.lineCounter;
  SpecialWalk walk;
  std::size_t position = 0;
  for (;;) {
    std::optional<std::size_t> special = NextSpecial(window, walk, position);
    if (!special) break;
    std::size_t end = *special;
    if (bytes[end] != kCarriageReturn || end - position > kLongestLine) {
      break;
    }
    if (lines == std::numeric_limits<std::int32_t>::max()) {
      state.lineCounter = lines;
      PutPendingTurns(state, pendingTurns);
    }
    CountLine(lines);
    const char* start = SkipBlanks(bytes + position, bytes + end);
    std::string_view line(start, static_cast<std::size_t>(bytes + end - start));
    if (IsWorkingTextInAnyCase(line)) {
      ++pendingTurns;
      // Marked places lie only on bytes that are no blanks, so from the
      // line's first such byte on; a line with none holds no pattern.
      if (window.nextCandidate < position) {
        window.nextCandidate = FirstBitFrom(window.candidateBits, position, window.prepared);
      }
      if (window.nextCandidate < end) {
        state.lineCounter = lines;
        CheckMarkedLine(state, window, line, static_cast<std::size_t>(start - bytes), end,
                        pendingTurns);
      }
    }
    position = end + (bytes[end + 1] == kLineFeed ? 2 : 1);
    PassUpTo(walk, position - 1);
  }
  state.lineCounter = lines;
  PutPendingTurns(state, pendingTurns);
  return position;
}

}  // namespace vornalix
