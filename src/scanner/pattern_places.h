#pragma once
// The places where the rules' patterns are looked for: each pattern only
// where one of a few two-byte pairs starts, a pair that the pattern holds.
// The pairs are rare in BASIC text, so most lines hold no such place and
// need no comparison at all. The chunk maps mark the places 64 bytes at a
// time, in text of any case; the pattern finder checks the patterns there.

#include <array>
#include <cstddef>
#include <string_view>

#include "scanner/byte_words.h"
#include "scanner/rules.h"

namespace vornalix {

struct BytePair {
  char first;
  char second;
};

// Pairs chosen for being rare in BASIC text; between them they lie in
// every pattern of the rules today.
constexpr std::array<BytePair, 6> kRarePairs = {
    {{'P', 'U'}, {'L', '('}, {'A', 'D'}, {'L', 'P'}, {'M', '1'}, {'M', '2'}}};

// A pair that folds to a blank first (a blank or a NUL) would mark places
// before a line's first byte that is no blank.
constexpr bool CanStartAPlace(BytePair pair) { return FoldedCase(pair.first) != FoldedCase(' '); }

constexpr bool IsRarePair(BytePair pair) {
  for (BytePair rare : kRarePairs) {
    if (rare.first == pair.first && rare.second == pair.second) return true;
  }
  return false;
}

// The place in the pattern of the pair it is looked for by: its first rare
// pair, or else its first pair that can start a place.
constexpr std::size_t PlaceInPattern(std::string_view pattern) {
  for (std::size_t at = 0; at + 1 < pattern.size(); ++at) {
    if (IsRarePair({pattern[at], pattern[at + 1]})) return at;
  }
  for (std::size_t at = 0; at + 1 < pattern.size(); ++at) {
    if (CanStartAPlace({pattern[at], pattern[at + 1]})) return at;
  }
  return pattern.size();
}

constexpr bool EveryPatternHasAPlace() {
  for (std::string_view pattern : kPatterns) {
    if (PlaceInPattern(pattern) >= pattern.size()) return false;
  }
  for (BytePair pair : kRarePairs) {
    if (!CanStartAPlace(pair)) return false;
  }
  return true;
}
static_assert(EveryPatternHasAPlace(),
              "a pattern is shorter than two bytes or holds only pairs that start with a blank");

// The pairs the places are marked by: the rare ones, and the pair of each
// pattern that holds none of them.
constexpr std::size_t CountPlacePairs() {
  std::size_t count = kRarePairs.size();
  for (std::string_view pattern : kPatterns) {
    if (!IsRarePair({pattern[PlaceInPattern(pattern)], pattern[PlaceInPattern(pattern) + 1]}))
      ++count;
  }
  return count;
}

constexpr std::array<BytePair, CountPlacePairs()> ListPlacePairs() {
  std::array<BytePair, CountPlacePairs()> pairs{};
  std::size_t count = 0;
  for (BytePair pair : kRarePairs) pairs[count++] = pair;
  for (std::string_view pattern : kPatterns) {
    BytePair pair{pattern[PlaceInPattern(pattern)], pattern[PlaceInPattern(pattern) + 1]};
    if (!IsRarePair(pair)) pairs[count++] = pair;
  }
  return pairs;
}
constexpr auto kPlacePairs = ListPlacePairs();

}  // namespace vornalix
