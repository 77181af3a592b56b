#include "scanner/working_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "platform/ascii.h"
#include "support/printable.h"

namespace vornalix {
namespace {

struct PrepareCase {
  std::string raw;
  std::optional<std::string> working;  // nothing: the line is skipped
};

void PrintTo(const PrepareCase& c, std::ostream* os) { *os << Printable(c.raw); }

class PrepareWorkingLineTest : public testing::TestWithParam<PrepareCase> {};

TEST_P(PrepareWorkingLineTest, TrimsUpperCasesAndFilters) {
  std::string raw = GetParam().raw;
  std::optional<std::string_view> working = PrepareWorkingLine(raw);
  if (!GetParam().working) {
    EXPECT_FALSE(working.has_value());
    return;
  }
  ASSERT_TRUE(working.has_value());
  EXPECT_EQ(*working, *GetParam().working);
  // The working line is the tail of the raw line, changed in place.
  EXPECT_EQ(working->data() + working->size(), raw.data() + raw.size());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PrepareWorkingLineTest,
    testing::Values(
        // Too short once trimmed.
        PrepareCase{"", std::nullopt}, PrepareCase{"    ", std::nullopt},
        PrepareCase{"A", std::nullopt}, PrepareCase{"  a", std::nullopt}, PrepareCase{"AB", "AB"},
        // Only leading blanks go; trailing blanks stay.
        PrepareCase{"   print x", "PRINT X"}, PrepareCase{"print x   ", "PRINT X   "},
        PrepareCase{"\t' note", "\t' NOTE"}, PrepareCase{"\tREM note", "\tREM NOTE"},
        // Comments, in any case, and anything that begins with REM.
        PrepareCase{"' note", std::nullopt}, PrepareCase{"    rem note", std::nullopt},
        PrepareCase{"Rem", std::nullopt}, PrepareCase{"REMARK = 1", std::nullopt},
        PrepareCase{" re", "RE"}, PrepareCase{"10 ' note", "10 ' NOTE"},
        PrepareCase{"X = 1 ' note", "X = 1 ' NOTE"}, PrepareCase{"10 REM x", "10 REM X"},
        // Only a to z change.
        PrepareCase{"`az{@AZ[", "`AZ{@AZ["},
        PrepareCase{"\xE9"
                    "a\x80\xFF",
                    "\xE9"
                    "A\x80\xFF"},
        PrepareCase{"a\nb", "A\nB"}));

// Every byte value at every place of texts from 0 to 24 bytes, in place and
// while copying, against upper-casing one byte at a time.
TEST(UpperCaseTest, ChangesOnlyAToZAtEveryPlace) {
  for (std::size_t size = 0; size <= 24; ++size) {
    for (std::size_t place = 0; place < std::max<std::size_t>(size, 1); ++place) {
      for (int value = 0; value < 256; ++value) {
        std::string text(size, 'q');
        for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('`' + i % 28);
        if (size > 0) text[place] = static_cast<char>(value);
        std::string expected = text;
        for (char& c : expected) c = UpperAscii(c);

        std::string inPlace = text;
        CopyUpperCased(inPlace.data(), inPlace.size(), inPlace.data());
        ASSERT_EQ(inPlace, expected) << Printable(text);

        std::string copied(size + 2, '#');
        CopyUpperCased(text.data(), size, copied.data() + 1);
        ASSERT_EQ(copied, "#" + expected + "#") << Printable(text);
      }
    }
  }
}

}  // namespace
}  // namespace vornalix
