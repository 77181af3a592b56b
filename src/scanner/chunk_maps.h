#pragma once
// The 64-byte maps of the scan: for each byte of a chunk, one bit in each
// of a few words. They come in a byte-wise form, which any machine runs and
// which is the reference, an SSE2 form and an AVX2 form; the fastest that
// the machine runs is chosen once, before the program starts. A map is a
// function of the bytes alone: any stretch of any block can be mapped.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scanner/chunk_map.h"

namespace vornalix {

// Maps count chunks one after the other from text, which has
// count * kChunkBytes + 3 bytes, into maps.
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
