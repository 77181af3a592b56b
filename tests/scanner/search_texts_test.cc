// The texts that the pattern finder looks for, those of the rules and
// those of the forms the rules' patterns miss: each is marked by the chunk
// maps of every form in any case and found wherever it stands, and the
// maps of the vector forms agree with the byte-wise one on text made of
// the places' bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/chunk_maps.h"
#include "scanner/pattern_finder.h"
#include "scanner/pattern_places.h"
#include "scanner/rules.h"
#include "support/printable.h"

namespace vornalix {
namespace {

// The texts of the rules first, in their places, then the forms' own.
TEST(SearchTextsTest, HoldTheRulesTextsInTheirPlacesAndEveryFormsTexts) {
  for (std::size_t id = 0; id < kPatternCount; ++id) EXPECT_EQ(kSearchTexts[id], kPatterns[id]);
  for (const MissedForm& form : kMissedForms) {
    EXPECT_NE(SearchTextBit(form.search), 0u) << form.search;
    if (!form.onlyWith.empty()) {
      EXPECT_NE(SearchTextBit(form.onlyWith), 0u) << form.onlyWith;
    }
  }
}

FoundPatterns PlainlyFound(std::string_view line) {
  FoundPatterns found = 0;
  for (std::size_t id = 0; id < kSearchTextCount; ++id) {
    if (line.find(kSearchTexts[id]) != std::string_view::npos) found |= FoundPatterns{1} << id;
  }
  return found;
}

// Every text at every place of lines from 1 to 70 bytes, so that it meets
// the start, the end and the chunk's edge.
TEST(SearchTextsTest, FindsEveryTextAtEveryPlace) {
  for (std::string_view text : kSearchTexts) {
    for (std::size_t size = text.size(); size <= 70; ++size) {
      for (std::size_t place = 0; place + text.size() <= size; ++place) {
        std::string line(size, 'X');
        line.replace(place, text.size(), text);
        ASSERT_EQ(FindPatterns(line), PlainlyFound(line)) << Printable(line);
        line[place + text.size() - 1] = 'X';
        ASSERT_EQ(FindPatterns(line), PlainlyFound(line)) << Printable(line);
      }
    }
  }
}

TEST(SearchTextsTest, RandomLinesOfTheirPiecesAreFoundAsAPlainSearchFinds) {
  const std::vector<std::string> pieces = {
      "INPUT", "INPUT;", "INPUT\"", "INPUT#", "INPUT ", "FOR INPUT ", "VAL",   "VAL ",
      "VAL(",  "VALUE",  "COM",     "COM(",   "COM1:",  "LPT",        "LPT1:", "LPT2:",
      "LPT3:", "LPOS",   "LP",      "PU",     "L(",     "M(",         "$I",    " ",
      "(",     ":",      ";",       "\"",     "#",      "X",          "1"};
  std::mt19937 random(27);
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    std::size_t count = 1 + random() % 14;
    for (std::size_t k = 0; k < count; ++k) line += pieces[random() % pieces.size()];
    ASSERT_EQ(FindPatterns(line), PlainlyFound(line)) << Printable(line);
  }
}

constexpr std::size_t kChunk = 64;

ChunkMap MapOne(const ChunkMapForm& form, const std::string& text) {
  ChunkMap map;
  form.map(text.data(), 1, &map);
  return map;
}

std::uint64_t Bit(std::size_t place) { return std::uint64_t{1} << place; }

// Every text looked for and the metacommand's pair, its letters in any mix
// of case, at any place of the chunk, is marked within it by every form.
TEST(SearchTextsTest, TheMapsMarkEveryTextAndTheMetacommandInAnyCase) {
  std::vector<std::string> texts(kSearchTexts.begin(), kSearchTexts.end());
  texts.push_back("$INCLUDE");
  std::mt19937 random(31);
  for (const std::string& text : texts) {
    for (std::size_t place = 0; place + 1 < kChunk; ++place) {
      // The place of the text, where it is marked, lies in the chunk.
      if (place + PlaceInPattern(text) >= kChunk || place + text.size() > 2 * kChunk) continue;
      std::string bytes(2 * kChunk, 'x');
      for (std::size_t i = 0; i < text.size(); ++i) {
        char byte = text[i];
        if (byte >= 'A' && byte <= 'Z' && random() % 2 == 0)
          byte = static_cast<char>(byte - 'A' + 'a');
        bytes[place + i] = byte;
      }
      std::size_t last = std::min(place + text.size() - 1, kChunk - 1);
      std::uint64_t covered =
          (last == kChunk - 1 ? ~std::uint64_t{0} : Bit(last + 1) - 1) & ~(Bit(place) - 1);
      for (const ChunkMapForm& form : ChunkMapForms()) {
        EXPECT_NE(MapOne(form, bytes).patternPlaces & covered, 0u)
            << form.name << ": " << text << " at " << place;
        EXPECT_NE(form.patternPlaces(bytes.data()) & covered, 0u)
            << form.name << ": " << text << " at " << place;
      }
    }
  }
}

// Text of the bytes that the pairs and quads are made of, in either case,
// with near misses of the quads: every form's places are the byte-wise
// form's, place for place.
TEST(SearchTextsTest, EveryFormMarksThePlacesTheByteWiseFormMarks) {
  const std::string alphabet("VvAaLlCcOoMm( $IiPpUuDd12;\"#:T\x08\x04\x00\xC1\xEC", 35);
  std::mt19937 random(37);
  const ChunkMapForm& byteWise = ChunkMapForms().front();
  std::size_t marked = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    while (text.size() < kChunkMapReach) {
      // Whole quads now and then, so that their places come up.
      if (random() % 8 == 0) {
        text += random() % 2 == 0 ? "vAl " : "CoM(";
      } else {
        text += alphabet[random() % alphabet.size()];
      }
    }
    text.resize(kChunkMapReach);
    std::uint64_t expected = MapOne(byteWise, text).patternPlaces;
    marked += expected != 0 ? 1 : 0;
    for (const ChunkMapForm& form : ChunkMapForms()) {
      ASSERT_EQ(MapOne(form, text).patternPlaces, expected) << form.name << ": " << Printable(text);
      ASSERT_EQ(form.patternPlaces(text.data()), expected) << form.name << ": " << Printable(text);
    }
  }
  EXPECT_GT(marked, 3000u);
}

// A text that holds no rare pair is marked by its four bytes alone: a
// common pair of it marks nothing.
TEST(SearchTextsTest, TheQuadsMarkOnlyTheirFourBytes) {
  for (const char* text : {"VALUE OF THE TOTAL", "COMMON SHARED COUNT", "COLOR 4: VALID"}) {
    std::string bytes(text);
    bytes.resize(kChunkMapReach, ' ');
    for (const ChunkMapForm& form : ChunkMapForms()) {
      EXPECT_EQ(MapOne(form, bytes).patternPlaces, 0u) << form.name << ": " << text;
    }
  }
}

}  // namespace
}  // namespace vornalix
