#pragma once
// The places where the texts of the rules and the forms are looked for:
// each text only where one of a few two-byte pairs starts, a pair that the
// text holds, or, for a text that holds none of them, where its first four
// bytes stand. The pairs are rare in BASIC text, so most lines hold no such
// place and need no comparison at all. The chunk maps mark the places 64
// bytes at a time, in text of any case; the pattern finder checks the texts
// there.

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
// every text of the rules and the forms but "VAL " and "COM(", whose pairs
// are all common (VALUE, TOTAL, CALL; COLOR, COUNT, SUM(, ITEM().
constexpr std::array<BytePair, 6> kRarePairs = {
    {{'P', 'U'}, {'L', '('}, {'A', 'D'}, {'L', 'P'}, {'M', '1'}, {'M', '2'}}};

// The pair of a $INCLUDE metacommand, which the pre-filter drops with its
// comment line: a comment line with a place is read for one.
constexpr BytePair kMetacommandPair = {'$', 'I'};

// A text with none of the rare pairs is marked by its first four bytes.
constexpr std::size_t kQuadBytes = 4;
using ByteQuad = std::array<char, kQuadBytes>;

// A place that folds to a blank first (a blank or a NUL) would lie before
// a line's first byte that is no blank.
constexpr bool CanStartAPlace(char first) { return FoldedCase(first) != FoldedCase(' '); }

constexpr bool IsRarePair(BytePair pair) {
  for (BytePair rare : kRarePairs) {
    if (rare.first == pair.first && rare.second == pair.second) return true;
  }
  return false;
}

// The place in the text of the pair it is looked for by, its first rare
// pair; the text's size when it holds none and is marked by its first four
// bytes.
constexpr std::size_t RarePairInText(std::string_view text) {
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    if (IsRarePair({text[at], text[at + 1]})) return at;
  }
  return text.size();
}

constexpr bool MarkedByItsStart(std::string_view text) {
  return RarePairInText(text) == text.size();
}

// Where in the text its place lies: at its rare pair, or at its start.
constexpr std::size_t PlaceInPattern(std::string_view text) {
  return MarkedByItsStart(text) ? 0 : RarePairInText(text);
}

constexpr bool EveryTextHasAPlace() {
  for (std::string_view text : kSearchTexts) {
    if (MarkedByItsStart(text) && (text.size() < kQuadBytes || !CanStartAPlace(text[0])))
      return false;
  }
  for (BytePair pair : kRarePairs) {
    if (!CanStartAPlace(pair.first)) return false;
  }
  return CanStartAPlace(kMetacommandPair.first);
}
static_assert(EveryTextHasAPlace(),
              "a text holds no rare pair and is shorter than four bytes or starts with a blank");

// The pairs the places are marked by: the rare ones and the metacommand's.
constexpr std::array<BytePair, kRarePairs.size() + 1> ListPlacePairs() {
  std::array<BytePair, kRarePairs.size() + 1> pairs{};
  for (std::size_t i = 0; i < kRarePairs.size(); ++i) pairs[i] = kRarePairs[i];
  pairs[kRarePairs.size()] = kMetacommandPair;
  return pairs;
}
constexpr auto kPlacePairs = ListPlacePairs();

// The first four bytes of each text that holds no rare pair.
constexpr std::size_t CountPlaceQuads() {
  std::size_t count = 0;
  for (std::string_view text : kSearchTexts) count += MarkedByItsStart(text) ? 1 : 0;
  return count;
}

constexpr std::array<ByteQuad, CountPlaceQuads()> ListPlaceQuads() {
  std::array<ByteQuad, CountPlaceQuads()> quads{};
  std::size_t count = 0;
  for (std::string_view text : kSearchTexts) {
    if (!MarkedByItsStart(text)) continue;
    for (std::size_t i = 0; i < kQuadBytes; ++i) quads[count][i] = text[i];
    ++count;
  }
  return quads;
}
constexpr auto kPlaceQuads = ListPlaceQuads();

// --- The places as table lookups -------------------------------------------
//
// A vector form that looks bytes up in tables of sixteen (by the low half
// of a byte, and by its high half) marks the places in one go: each bit of
// a mark byte stands for one pair or quad, or for pairs that differ only in
// one byte whose high half they share (M1 and M2), and the tables of each
// position of a place give, for a byte there, the bits of the pairs and
// quads that take it in either case. A place is where the bits of all its
// positions leave one.

constexpr std::size_t kMarkBits = 8;

// The bytes of a pair or quad, each one any case of the byte given or, in
// a mark for several, of either of two bytes that share their high half.
struct PlaceMark {
  std::array<char, kQuadBytes> bytes{};
  std::array<char, kQuadBytes> others{};  // the other byte of the position, or 0
  std::size_t size = 0;                   // 2 for a pair, 4 for a quad
};

// Whether the mark takes the place too: the same in all but one byte,
// which shares its high half with the mark's there.
constexpr bool TakesToo(const PlaceMark& mark, const PlaceMark& place) {
  if (mark.size != place.size) return false;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < place.size; ++i) {
    if (mark.bytes[i] == place.bytes[i]) continue;
    if (mark.others[i] != 0 || (static_cast<unsigned char>(mark.bytes[i]) >> 4) !=
                                   (static_cast<unsigned char>(place.bytes[i]) >> 4))
      return false;
    ++differing;
  }
  return differing == 1;
}

struct PlaceMarks {
  std::array<PlaceMark, kMarkBits> marks{};
  std::size_t count = 0;
};

constexpr void AddMark(PlaceMarks& list, const PlaceMark& place) {
  for (std::size_t m = 0; m < list.count && m < kMarkBits; ++m) {
    PlaceMark& mark = list.marks[m];
    if (!TakesToo(mark, place)) continue;
    for (std::size_t i = 0; i < place.size; ++i) {
      if (mark.bytes[i] != place.bytes[i]) mark.others[i] = place.bytes[i];
    }
    return;
  }
  // A place past the bits is only counted, which the check below refuses.
  if (list.count < kMarkBits) list.marks[list.count] = place;
  ++list.count;
}

constexpr PlaceMarks ListPlaceMarks() {
  PlaceMarks list;
  for (BytePair pair : kPlacePairs) {
    PlaceMark place;
    place.bytes[0] = pair.first;
    place.bytes[1] = pair.second;
    place.size = 2;
    AddMark(list, place);
  }
  for (const ByteQuad& quad : kPlaceQuads) {
    PlaceMark place;
    place.bytes = quad;
    place.size = kQuadBytes;
    AddMark(list, place);
  }
  return list;
}
constexpr PlaceMarks kPlaceMarks = ListPlaceMarks();
static_assert(kPlaceMarks.count <= kMarkBits, "more places than a mark byte has bits");

// A table lookup gives nothing for a byte from 0x80 up, which no place
// takes.
constexpr bool EveryMarkIsAscii() {
  for (const PlaceMark& mark : kPlaceMarks.marks) {
    for (std::size_t i = 0; i < kQuadBytes; ++i) {
      if (static_cast<unsigned char>(mark.bytes[i]) >= 0x80 ||
          static_cast<unsigned char>(mark.others[i]) >= 0x80)
        return false;
    }
  }
  return true;
}
static_assert(EveryMarkIsAscii(), "a place holds a byte from 0x80 up");

// For each position of a place, the marks that take a byte there, looked up
// by the byte's low half and by its high half; a byte is taken where both
// give the mark. Where a pair has no byte (its third and fourth), its bit
// stands in kPairMarks instead.
struct MarkTables {
  std::array<std::array<unsigned char, 16>, kQuadBytes> low{};
  std::array<std::array<unsigned char, 16>, kQuadBytes> high{};
  unsigned char pairMarks = 0;
  std::array<unsigned char, kPlaceQuads.size()> quadMarks{};
};

constexpr void TakeByte(MarkTables& tables, std::size_t position, char byte, unsigned char bit) {
  // Either case: the byte as given and with bit 5 flipped.
  for (char either : {byte, static_cast<char>(byte ^ 0x20)}) {
    auto value = static_cast<unsigned char>(either);
    tables.low[position][value & 0x0F] |= bit;
    tables.high[position][value >> 4] |= bit;
  }
}

constexpr MarkTables ListMarkTables() {
  MarkTables tables;
  for (std::size_t m = 0; m < kPlaceMarks.count; ++m) {
    const PlaceMark& mark = kPlaceMarks.marks[m];
    auto bit = static_cast<unsigned char>(1u << m);
    for (std::size_t i = 0; i < mark.size; ++i) {
      TakeByte(tables, i, mark.bytes[i], bit);
      if (mark.others[i] != 0) TakeByte(tables, i, mark.others[i], bit);
    }
    if (mark.size == 2) tables.pairMarks |= bit;
    for (std::size_t q = 0; q < kPlaceQuads.size(); ++q) {
      if (mark.size == kQuadBytes && mark.bytes == kPlaceQuads[q]) tables.quadMarks[q] |= bit;
    }
  }
  return tables;
}
constexpr MarkTables kMarkTables = ListMarkTables();

}  // namespace vornalix
