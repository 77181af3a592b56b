// The 64-byte maps of the scan's fast path, in both their vector and their
// byte-wise forms.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "scanner/conflict_rules.h"
#include "scanner/line_reader.h"

namespace vornalix {
namespace {

constexpr std::size_t kChunk = 64;

bool IsSpecial(unsigned char byte) { return byte == '\r' || byte == '\n' || byte == 0 || byte == 0x1A; }

TEST(ReaderSpecialBits, MarksEachSpecialByteAtEachPlace) {
  for (int value = 0; value < 256; ++value) {
    for (std::size_t place = 0; place < kChunk; ++place) {
      std::string text(kChunk + 1, 'x');
      text[place] = static_cast<char>(value);
      std::uint64_t expected = IsSpecial(static_cast<unsigned char>(value)) ? std::uint64_t{1} << place : 0;
      for (const ChunkMapForm& form : ReaderSpecialBitsForms()) {
        ASSERT_EQ(form.map(text.data()), expected) << form.name << ": " << value << " at " << place;
      }
    }
  }
}

std::string RandomBytes(std::mt19937& random, std::string_view alphabet, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += alphabet[random() % alphabet.size()];
  return text;
}

TEST(ChunkBits, EveryFormAgreesWithTheByteWiseOne) {
  std::mt19937 random(7);
  const std::string everyByte = [] {
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    return bytes;
  }();
  for (std::string_view alphabet : {std::string_view(everyByte), std::string_view("PpUuLl(AaDdMm12 \r\n")}) {
    for (int round = 0; round < 2000; ++round) {
      std::string text = RandomBytes(random, alphabet, kChunk + 1);
      for (const ChunkMapForm& form : ReaderSpecialBitsForms()) {
        ASSERT_EQ(form.map(text.data()), ReaderSpecialBitsByteWise(text.data())) << form.name;
      }
      for (const ChunkMapForm& form : PatternCandidateBitsForms()) {
        ASSERT_EQ(form.map(text.data()), PatternCandidateBitsByteWise(text.data())) << form.name;
      }
    }
  }
}

// Every pattern, its letters in any mix of case, at any place of the chunk
// (also running into the byte after it), is marked somewhere inside.
TEST(PatternCandidateBits, MarksEveryPatternInAnyCase) {
  const std::string_view patterns[] = {"FOR INPUT ", "INPUT ", "VAL(", "READ ",
                                       "LPT1: ",     "LPRINT", "COM1:", "COM2:"};
  std::mt19937 random(11);
  for (std::string_view pattern : patterns) {
    for (std::size_t place = 0; place + 1 < kChunk; ++place) {
      std::string text = RandomBytes(random, "xyz =,", 2 * kChunk);
      for (std::size_t i = 0; i < pattern.size() && place + i < text.size(); ++i) {
        char byte = pattern[i];
        if (byte >= 'A' && byte <= 'Z' && random() % 2 == 0) byte = static_cast<char>(byte - 'A' + 'a');
        text[place + i] = byte;
      }
      // The marks of the places of the chunk that the pattern covers, the
      // last place's pair reaching one byte past the chunk at most.
      std::size_t last = std::min(place + pattern.size() - 1, kChunk - 1);
      std::uint64_t covered = (last == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (last + 1)) - 1) &
                              ~((std::uint64_t{1} << place) - 1);
      if (place + pattern.size() > kChunk + 1) continue;
      for (const ChunkMapForm& form : PatternCandidateBitsForms()) {
        EXPECT_NE(form.map(text.data()) & covered, 0u) << form.name << ": " << pattern << " at " << place;
      }
    }
  }
}

// Text with none of the screen's letters is not marked at all.
TEST(PatternCandidateBits, LeavesOrdinaryTextUnmarked) {
  std::string text = "X = Y + 1: GOTO 100 ' NOTHING HERE, JUST TEXT AND SOME, MORE..XX";
  text.resize(kChunk + 1, ' ');
  for (const ChunkMapForm& form : PatternCandidateBitsForms()) {
    EXPECT_EQ(form.map(text.data()), 0u) << form.name;
  }
}

}  // namespace
}  // namespace vornalix
