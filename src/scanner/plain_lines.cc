#include "scanner/plain_lines.h"

#include <algorithm>
#include <bit>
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
// Room behind the block's copy for the reads of the last chunk, which run
// up to a chunk and a byte past it, and for the word reads of SkipBlanks.
// What these reads find there is masked off or passed over.
constexpr std::size_t kCapitalsPadding = kChunkBytes + kWordBytes;

std::size_t ChunksFor(std::size_t bytes) { return (bytes + kChunkBytes - 1) / kChunkBytes; }

void StartWindow(CapitalWindow& window, std::string_view block) {
  window.block = block;
  window.prepared = 0;
  std::size_t chunks = ChunksFor(block.size());
  if (window.capitals.size() < chunks * kChunkBytes + kCapitalsPadding) {
    window.capitals.resize(chunks * kChunkBytes + kCapitalsPadding);
  }
  // One word more, which BitsFrom reads and masks off at the end.
  if (window.specialBits.size() < chunks + 1) {
    window.specialBits.resize(chunks + 1);
    window.candidateBits.resize(chunks + 1);
  }
}

// Looks at the next piece of the block: copies it in capitals, with one
// byte more for the screen's last place, and maps its special bytes and
// the places the screen marks.
void PrepareNextPiece(CapitalWindow& window) {
  std::size_t size = window.block.size();
  std::size_t from = window.prepared;
  std::size_t to = std::min(size, ChunksFor(std::max(2 * from, kFirstPiece)) * kChunkBytes);
  std::size_t copyEnd = std::min(size, to + 1);
  char* capitals = window.capitals.data();
  CopyUpperCased(window.block.data() + from, copyEnd - from, capitals + from);
  for (std::size_t chunk = from; chunk < to; chunk += kChunkBytes) {
    window.specialBits[chunk / kChunkBytes] = ReaderSpecialBits(capitals + chunk);
    window.candidateBits[chunk / kChunkBytes] = PatternCandidateBits(capitals + chunk);
  }
  window.prepared = to;
}

// The bits of the map for the places from from on, below limit and at most
// 64 of them, the first place in bit 0.
std::uint64_t BitsFrom(const std::vector<std::uint64_t>& map, std::size_t from, std::size_t limit) {
  std::size_t word = from / kChunkBytes;
  std::size_t shift = from % kChunkBytes;
  // The second shift in two steps, so that a shift of 0 leaves nothing.
  std::uint64_t bits = (map[word] >> shift) | ((map[word + 1] << 1) << (kChunkBytes - 1 - shift));
  if (limit - from < kChunkBytes) bits &= (std::uint64_t{1} << (limit - from)) - 1;
  return bits;
}

// The place of the first special byte from from on, or nothing when the
// rest of the block has none.
std::optional<std::size_t> NextSpecial(CapitalWindow& window, std::size_t from) {
  for (;;) {
    while (from < window.prepared) {
      std::uint64_t bits = BitsFrom(window.specialBits, from, window.prepared);
      if (bits != 0) return from + static_cast<std::size_t>(std::countr_zero(bits));
      from = std::min(from + kChunkBytes, window.prepared);
    }
    if (window.prepared == window.block.size()) return std::nullopt;
    PrepareNextPiece(window);
  }
}

// Whether the screen marks a place from start up to end; end lies in the
// part of the block looked at.
bool CandidateBetween(const CapitalWindow& window, std::size_t start, std::size_t end) {
  for (; start < end; start += kChunkBytes) {
    if (BitsFrom(window.candidateBits, start, end) != 0) return true;
  }
  return false;
}

// The first byte from text on that is not a blank. A byte that is not a
// blank must follow within the readable bytes.
const char* SkipBlanks(const char* text) {
  for (;; text += kWordBytes) {
    std::uint64_t others = ~BytesEqualExactly(LoadWord(text), kBlank) & kTopBits;
    if (others == 0) continue;
    // The mask is exact, so on a little-endian machine its first mark is
    // the byte looked for; elsewhere the bytes from it on are looked at.
    text += FirstMarkedIndex(others);
    if constexpr (std::endian::native != std::endian::little) {
      while (*text == kBlank) ++text;
    }
    return text;
  }
}

}  // namespace

void CountLine(std::int32_t& lineCounter) {
  if (lineCounter == std::numeric_limits<std::int32_t>::max()) Fail(error_number::kOverflow);
  ++lineCounter;
}

std::size_t ScanPlainLines(ScanState& state, std::string_view block, CapitalWindow& window) {
  StartWindow(window, block);
  const char* capitals = window.capitals.data();
  std::size_t position = 0;
  for (;;) {
    std::optional<std::size_t> special = NextSpecial(window, position);
    if (!special) break;
    std::size_t end = *special;
    if (block[end] != kCarriageReturn || end + 1 == block.size() || end - position > kLongestLine) {
      break;
    }
    CountLine(state.lineCounter);
    // The CR at the end stops the search for the first byte that is no blank.
    const char* start = SkipBlanks(capitals + position);
    std::string_view trimmed(start, static_cast<std::size_t>(capitals + end - start));
    if (std::optional<std::string_view> workingLine = TrimmedWorkingLine(trimmed)) {
      StepSpinner(state);
      // A line the screen passed over holds no pattern.
      if (CandidateBetween(window, position, end)) CheckConflicts(state, *workingLine);
    }
    position = end + (block[end + 1] == kLineFeed ? 2 : 1);
  }
  return position;
}

}  // namespace vornalix
