// The 64-byte maps of the scan's fast path: the byte-wise form against the
// bytes, and every other form the machine runs against the byte-wise one;
// the lighter map of line ends against the full one.

#include "scanner/chunk_maps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/rules.h"
#include "support/printable.h"

namespace vornalix {
namespace {

constexpr std::size_t kChunk = 64;

const ChunkMapForm& ByteWise() { return ChunkMapForms().front(); }

ChunkMap MapOne(const ChunkMapForm& form, const std::string& text) {
  ChunkMap map;
  form.map(text.data(), 1, &map);
  return map;
}

std::uint64_t Bit(std::size_t place) { return std::uint64_t{1} << place; }

TEST(ChunkMapsTest, ByteWiseFormComesFirst) {
  ASSERT_FALSE(ChunkMapForms().empty());
  EXPECT_STREQ(ByteWise().name, "byte-wise");
}

// Each byte value at each place of a chunk of plain letters: the words
// that mark one byte mark it exactly there.
TEST(ChunkMapsTest, MarksEachByteValueAtEachPlace) {
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    for (std::size_t place = 0; place < kChunk; ++place) {
      std::string text(kChunkMapReach, 'x');
      text[place] = byte;
      ChunkMap map = MapOne(ByteWise(), text);
      auto at = [&](bool marked) { return marked ? Bit(place) : 0; };
      ASSERT_EQ(map.carriageReturns, at(byte == '\r')) << value << " at " << place;
      ASSERT_EQ(map.lineFeeds, at(byte == '\n')) << value << " at " << place;
      ASSERT_EQ(map.nulsAndEndMarks, at(byte == '\0' || byte == '\x1A'))
          << value << " at " << place;
      ASSERT_EQ(map.blanks, at(byte == ' ')) << value << " at " << place;
      ASSERT_EQ(map.crLfPairs, 0u);
      // A CR also marks the place before it: a line of one byte ends there.
      std::uint64_t skips = at(byte == '\r' || byte == '\'');
      if (byte == '\r' && place > 0) skips |= Bit(place - 1);
      ASSERT_EQ(map.skipMarks, skips) << value << " at " << place;
      for (const ChunkMapForm& form : ChunkMapForms()) {
        ASSERT_EQ(MapOne(form, text), map) << form.name << ": " << value << " at " << place;
      }
    }
  }
}

struct SkipCase {
  std::string text;
  std::uint64_t marks;  // of the first four places
};

TEST(ChunkMapsTest, SkipMarksFollowThePreFilter) {
  const std::vector<SkipCase> cases = {
      {"REM x", 0b0001}, {"rEm", 0b0001},  {"REMARK", 0b0001}, {"RE\rM", 0b0110}, {"'x", 0b0001},
      {"x\r", 0b0011},   {"xy\r", 0b0110}, {"REN", 0b0000},    {"\tREM", 0b0010}, {"xREM", 0b0010}};
  for (const SkipCase& c : cases) {
    std::string text = c.text;
    text.resize(kChunkMapReach, 'z');
    for (const ChunkMapForm& form : ChunkMapForms()) {
      EXPECT_EQ(MapOne(form, text).skipMarks & 0b1111, c.marks)
          << form.name << ": " << Printable(c.text);
    }
  }
}

TEST(ChunkMapsTest, CrLfPairsLookOneByteAhead) {
  std::string text(kChunkMapReach, 'x');
  text[3] = '\r';
  text[4] = '\n';
  text[10] = '\n';
  text[11] = '\r';
  text[kChunk - 1] = '\r';
  text[kChunk] = '\n';  // the first byte after the chunk
  for (const ChunkMapForm& form : ChunkMapForms()) {
    EXPECT_EQ(MapOne(form, text).crLfPairs, Bit(3) | Bit(kChunk - 1)) << form.name;
  }
}

std::string RandomBytes(std::mt19937& random, std::string_view alphabet, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += alphabet[random() % alphabet.size()];
  return text;
}

TEST(ChunkMapsTest, EveryFormAgreesWithTheByteWiseOne) {
  std::mt19937 random(7);
  const std::string everyByte = [] {
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    return bytes;
  }();
  for (std::string_view alphabet :
       {std::string_view(everyByte), std::string_view("PpUuLl(AaDdMm12RrEe' \r\n\0\x1A", 26)}) {
    for (int round = 0; round < 2000; ++round) {
      std::size_t chunks = 1 + round % 3;
      std::string text = RandomBytes(random, alphabet, chunks * kChunk + 2);
      std::vector<ChunkMap> expected(chunks);
      ByteWise().map(text.data(), chunks, expected.data());
      for (const ChunkMapForm& form : ChunkMapForms()) {
        std::vector<ChunkMap> maps(chunks);
        form.map(text.data(), chunks, maps.data());
        ASSERT_EQ(maps, expected) << form.name;
        std::vector<LineEndMap> lineEnds(chunks);
        form.lineEnds(text.data(), chunks, lineEnds.data());
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
          ASSERT_EQ(form.patternPlaces(text.data() + chunk * kChunk), expected[chunk].patternPlaces)
              << form.name;
          LineEndMap lineEndsOfMap{expected[chunk].carriageReturns, expected[chunk].lineFeeds};
          ASSERT_EQ(lineEnds[chunk], lineEndsOfMap) << form.name;
        }
      }
    }
  }
}

// Every pattern of the rules, its letters in any mix of case, at any place
// of the chunk (also running into the byte after it), is marked somewhere
// inside.
TEST(ChunkMapsTest, MarksEveryPatternInAnyCase) {
  std::mt19937 random(11);
  for (std::string_view pattern : kPatterns) {
    for (std::size_t place = 0; place + 1 < kChunk; ++place) {
      if (place + pattern.size() > kChunk + 1) continue;
      std::string text = RandomBytes(random, "xyz =,", 2 * kChunk);
      for (std::size_t i = 0; i < pattern.size(); ++i) {
        char byte = pattern[i];
        if (byte >= 'A' && byte <= 'Z' && random() % 2 == 0)
          byte = static_cast<char>(byte - 'A' + 'a');
        text[place + i] = byte;
      }
      // The marks of the places of the chunk that the pattern covers, the
      // last place's pair reaching one byte past the chunk at most.
      std::size_t last = std::min(place + pattern.size() - 1, kChunk - 1);
      std::uint64_t covered =
          (last == 63 ? ~std::uint64_t{0} : Bit(last + 1) - 1) & ~(Bit(place) - 1);
      for (const ChunkMapForm& form : ChunkMapForms()) {
        EXPECT_NE(MapOne(form, text).patternPlaces & covered, 0u)
            << form.name << ": " << pattern << " at " << place;
      }
    }
  }
}

// Text with none of the pairs' letters is not marked at all.
TEST(ChunkMapsTest, LeavesOrdinaryTextUnmarked) {
  std::string text = "X = Y + 1: GOTO 100 ' NOTHING HERE, JUST TEXT AND SOME, MORE..XX";
  text.resize(kChunkMapReach, ' ');
  for (const ChunkMapForm& form : ChunkMapForms()) {
    EXPECT_EQ(MapOne(form, text).patternPlaces, 0u) << form.name;
    EXPECT_EQ(form.patternPlaces(text.data()), 0u) << form.name;
  }
}

}  // namespace
}  // namespace vornalix
