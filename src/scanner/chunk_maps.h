#pragma once
// The 64-byte maps of the scan: for each byte of a chunk, one bit in each
// of a few words. They come in a byte-wise form, which any machine runs and
// which is the reference, an SSE2 form and an AVX2 form; the fastest that
// the machine runs is chosen once, before the program starts. A map is a
// function of the bytes alone: any stretch of any block can be mapped.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vornalix {

constexpr std::size_t kChunkBytes = 64;
// How many bytes a chunk map reads: the chunk, and the two bytes after it
// for the marks that look ahead.
constexpr std::size_t kChunkMapReach = kChunkBytes + 2;
// The same for the pattern places alone, whose pairs look one byte ahead.
constexpr std::size_t kPatternPlacesReach = kChunkBytes + 1;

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
  // One of the pattern finder's pairs starts here, its letters in any case.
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

// Maps count chunks one after the other from text, which has
// count * kChunkBytes + 2 bytes, into maps.
void MapChunks(const char* text, std::size_t count, ChunkMap* maps);
// The same for the line ends alone; text has count * kChunkBytes bytes.
void MapLineEnds(const char* text, std::size_t count, LineEndMap* maps);
// The pattern places of the chunk at text, which has kPatternPlacesReach
// bytes.
std::uint64_t PatternPlaces(const char* text);

// One form of the maps, for the tests that compare them all.
struct ChunkMapForm {
  const char* name;
  void (*map)(const char* text, std::size_t count, ChunkMap* maps);
  std::uint64_t (*patternPlaces)(const char* text);
  void (*lineEnds)(const char* text, std::size_t count, LineEndMap* maps);
};
// Every form the machine runs, the byte-wise one first.
const std::vector<ChunkMapForm>& ChunkMapForms();

}  // namespace vornalix
