#include "scanner/pattern_finder.h"

#include <bit>
#include <cstring>

#include "scanner/byte_words.h"
#include "scanner/chunk_maps.h"
#include "scanner/pattern_places.h"

namespace vornalix {

namespace {

// A text as the finder compares it: the pair at its place, then its first
// bytes as one word, the rest byte for byte.
struct TextKey {
  std::size_t offset;  // of its place in the text
  char first;          // the pair at the place
  char second;
  std::uint64_t head;  // its first kWordBytes bytes, as a word loads them
  std::uint64_t headMask;
};

constexpr std::uint64_t ByteOfWord(char byte, std::size_t at) {
  std::size_t shift = std::endian::native == std::endian::little ? at : kWordBytes - 1 - at;
  return std::uint64_t{static_cast<unsigned char>(byte)} << (8 * shift);
}

constexpr std::array<TextKey, kSearchTextCount> ListTextKeys() {
  std::array<TextKey, kSearchTextCount> keys{};
  for (std::size_t id = 0; id < kSearchTextCount; ++id) {
    std::string_view text = kSearchTexts[id];
    TextKey& key = keys[id];
    key.offset = PlaceInPattern(text);
    key.first = text[key.offset];
    key.second = text[key.offset + 1];
    for (std::size_t at = 0; at < text.size() && at < kWordBytes; ++at) {
      key.head |= ByteOfWord(text[at], at);
      key.headMask |= ByteOfWord('\xFF', at);
    }
  }
  return keys;
}
constexpr std::array<TextKey, kSearchTextCount> kTextKeys = ListTextKeys();

// For each of the four bytes from a place on, the texts that take each
// byte there: a place's bytes give, between them, the texts that may stand
// there. A text that ends before a byte takes every byte there.
constexpr std::size_t kFilterBytes = 4;
using TextsByByte = std::array<FoundPatterns, 256>;

constexpr TextsByByte ListTextsByByte(std::size_t fromPlace) {
  TextsByByte texts{};
  for (std::size_t id = 0; id < kSearchTextCount; ++id) {
    std::string_view text = kSearchTexts[id];
    std::size_t at = kTextKeys[id].offset + fromPlace;
    FoundPatterns bit = FoundPatterns{1} << id;
    if (at < text.size()) {
      texts[static_cast<unsigned char>(text[at])] |= bit;
    } else {
      for (FoundPatterns& byte : texts) byte |= bit;
    }
  }
  return texts;
}
constexpr std::array<TextsByByte, kFilterBytes> kTextsByByte = {
    ListTextsByByte(0), ListTextsByByte(1), ListTextsByByte(2), ListTextsByByte(3)};

// The texts are short, so the bytes past the word are compared one by one.
bool TextAt(std::string_view line, std::size_t start, std::uint64_t word, std::size_t id) {
  std::string_view text = kSearchTexts[id];
  std::size_t from = 0;
  if (line.size() - start >= kWordBytes) {
    const TextKey& key = kTextKeys[id];
    if ((word & key.headMask) != key.head) return false;
    from = kWordBytes;
  }
  for (std::size_t at = from; at < text.size(); ++at) {
    if (line[start + at] != text[at]) return false;
  }
  return true;
}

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
  // Every text's place is a pair of bytes.
  if (line.size() - place < 2) return 0;
  FoundPatterns found = 0;
  FoundPatterns candidates = kTextsByByte[0][static_cast<unsigned char>(line[place])] &
                             kTextsByByte[1][static_cast<unsigned char>(line[place + 1])];
  if (line.size() - place >= kFilterBytes) {
    candidates &= kTextsByByte[2][static_cast<unsigned char>(line[place + 2])] &
                  kTextsByByte[3][static_cast<unsigned char>(line[place + 3])];
  }
  // Texts that share their place, such as INPUT's, mostly share their
  // start: its word is loaded once.
  std::size_t loaded = line.size();
  std::uint64_t word = 0;
  for (; candidates != 0; candidates &= candidates - 1) {
    std::size_t id = static_cast<std::size_t>(std::countr_zero(candidates));
    std::size_t offset = kTextKeys[id].offset;
    if (place < offset) continue;
    std::size_t start = place - offset;
    if (line.size() - start < kSearchTexts[id].size()) continue;
    if (start != loaded && line.size() - start >= kWordBytes) {
      word = LoadWord(line.data() + start);
      loaded = start;
    }
    if (TextAt(line, start, word, id)) found |= FoundPatterns{1} << id;
  }
  return found;
}

FoundPatterns FindPatterns(std::string_view line) {
  FoundPatterns found = 0;
  std::size_t chunk = 0;
  for (; line.size() - chunk >= kPatternPlacesReach; chunk += kChunkBytes) {
    found |= PatternsAtMarkedPlaces(line, chunk, PatternPlaces(line.data() + chunk));
  }
  // The rest, which may reach into a second chunk, is mapped from a copy
  // with blanks behind it; a blank starts no place, and places past the
  // line are dropped.
  for (; chunk < line.size(); chunk += kChunkBytes) {
    char rest[kPatternPlacesReach];
    std::size_t size = line.size() - chunk;
    std::memset(rest, ' ', sizeof rest);
    std::memcpy(rest, line.data() + chunk, size);
    std::uint64_t places = PatternPlaces(rest);
    if (size < kChunkBytes) places &= (std::uint64_t{1} << size) - 1;
    found |= PatternsAtMarkedPlaces(line, chunk, places);
  }
  return found;
}

}  // namespace vornalix
