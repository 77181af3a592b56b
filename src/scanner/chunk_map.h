#pragma once
// The map of a 64-byte chunk of text: for each byte of the chunk, one bit
// in each of a few words.

#include <cstddef>
#include <cstdint>

namespace vornalix {

constexpr std::size_t kChunkBytes = 64;
// How many bytes a chunk map reads: the chunk, and the three bytes after
// it for the marks that look ahead (a place of four bytes).
constexpr std::size_t kChunkMapReach = kChunkBytes + 3;
// The same for the pattern places alone.
constexpr std::size_t kPatternPlacesReach = kChunkBytes + 3;

// Bit i of each word tells of the byte text[i].
struct ChunkMap {
  std::uint64_t carriageReturns = 0;
  std::uint64_t lineFeeds = 0;
  std::uint64_t crLfPairs = 0;        // a CR with a LF right after it
  std::uint64_t nulsAndEndMarks = 0;  // NUL or Ctrl-Z
  std::uint64_t blanks = 0;
  // A line whose first byte that is no blank stands here is dropped by the
  // pre-filter: the byte is a CR or "'", the next byte is a CR (a line of
  // one byte), or "REM" in any case starts here.
  std::uint64_t skipMarks = 0;
  // One of the pattern finder's places starts here (a pair, or the four
  // bytes of a text), its letters in any case.
  std::uint64_t patternPlaces = 0;

  bool operator==(const ChunkMap&) const = default;
};

// The line ends of a chunk alone, for counting lines: a lighter map that
// reads the chunk's own bytes and no more.
struct LineEndMap {
  std::uint64_t carriageReturns = 0;
  std::uint64_t lineFeeds = 0;

  bool operator==(const LineEndMap&) const = default;
};

}  // namespace vornalix
