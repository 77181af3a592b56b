/*
 * Finds which patterns a line holds by comparing them only where the chunk maps mark a pair, each
 * pattern shifted back by its pair's offset, and gathers the hits as one bit per pattern id.
 */
#include "scanner/pattern_finder.h"

#include <bit>
#include <cstring>

#include "scanner/chunk_maps.h"
#include "scanner/pattern_places.h"

namespace vornalix {

namespace {

constexpr std::array<std::size_t, kPatternCount> PatternPlaces() {
  std::array<std::size_t, kPatternCount> places{};
  for (std::size_t id = 0; id < kPatternCount; ++id) places[id] = PlaceInPattern(kPatterns[id]);
  return places;
}
constexpr std::array<std::size_t, kPatternCount> kPlaceInPattern = PatternPlaces();

// Comparisons run on the whole line, so a pattern may reach across chunk borders; with chunkStart
// 64, bit 3 means place 67.
FoundPatterns PatternsAtMarkedPlaces(std::string_view line, std::size_t chunkStart,
                                     std::uint64_t places) {
  FoundPatterns found = 0;
  for (; places != 0; places &= places - 1) {
    found |= PatternsAtPlace(line, chunkStart + static_cast<std::size_t>(std::countr_zero(places)));
  }
  return found;
}

}  // namespace

FoundPatterns PatternsAtPlace(std::string_view line, std::size_t place) {
  FoundPatterns found = 0;
  for (std::size_t id = 0; id < kPatternCount; ++id) {
    std::string_view pattern = kPatterns[id];
    std::size_t offset = kPlaceInPattern[id];
    // The pattern would begin before the line, and the unsigned subtraction below would wrap.
    if (place < offset) continue;
    std::size_t start = place - offset;
    if (line.size() - start < pattern.size()) continue;
    if (line.substr(start, pattern.size()) == pattern) found |= FoundPatterns{1} << id;
  }
  return found;
}

FoundPatterns FindPatterns(std::string_view line) {
  FoundPatterns found = 0;
  std::size_t chunk = 0;
  // Stops while a full reach is still readable, so the map never reads past the line.
  for (; line.size() - chunk >= kPatternPlacesReach; chunk += kChunkBytes) {
    found |= PatternsAtMarkedPlaces(line, chunk, PatternPlaces(line.data() + chunk));
  }
  if (chunk < line.size()) {
    // The rest is mapped from a copy with blanks behind it; a blank starts
    // no place, and places past the line are dropped.
    char rest[kPatternPlacesReach];
    std::size_t size = line.size() - chunk;
    std::memset(rest, ' ', sizeof rest);
    std::memcpy(rest, line.data() + chunk, size);
    std::uint64_t places = PatternPlaces(rest);
    // Size 5 gives mask 31, keeping places 0 to 4; a shift by 64 would be undefined, and a full
    // chunk needs no mask.
    if (size < kChunkBytes) places &= (std::uint64_t{1} << size) - 1;
    found |= PatternsAtMarkedPlaces(line, chunk, places);
  }
  return found;
}

}  // namespace vornalix
