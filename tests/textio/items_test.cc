/*
 * Pins down the exact bytes of numbers and text items as they go to a report. Tables of values
 * check the two number layouts; walks then compare the running count field with the field laid out
 * from nothing, which serves as the reference. The last tests write into a capturing destination,
 * to see both the bytes and how they are split into items.
 */
#include "textio/items.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>

#include "support/capture_destination.h"

namespace vornalix {
namespace {

// The lowest value has no positive counterpart in 32 bits, so it shows whether the digits are
// formed without negating it in that width.
constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

struct NumberCase {
  std::int32_t value;
  const char* text;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.value; }

class IntegerTextTest : public testing::TestWithParam<NumberCase> {};

TEST_P(IntegerTextTest, SignPositionThenDigits) {
  EXPECT_EQ(IntegerText(GetParam().value), GetParam().text);
}

// A number that is not negative has a blank where the minus would stand: 42 gives " 42", -7 gives
// "-7".
INSTANTIATE_TEST_SUITE_P(Values, IntegerTextTest,
                         testing::Values(NumberCase{0, " 0"}, NumberCase{7, " 7"},
                                         NumberCase{42, " 42"}, NumberCase{-7, "-7"},
                                         NumberCase{10, " 10"}, NumberCase{-100, "-100"},
                                         NumberCase{kHighest, " 2147483647"},
                                         NumberCase{kLowest, "-2147483648"}));

class CountFieldTextTest : public testing::TestWithParam<NumberCase> {};

TEST_P(CountFieldTextTest, FourPositionTemplate) {
  EXPECT_EQ(CountFieldText(GetParam().value), GetParam().text);
}

// The minus takes a position, so -10000000 already has nine and goes to the exponent form while
// 99999999 keeps its digits. Rounding looks at the fourth digit: 123549999 has a 5 there and gives
// 124E+06, 999499999 has a 4 and stays at 999. 999999999 would round to 1000, so it becomes 100
// with the exponent one higher, E+07.
INSTANTIATE_TEST_SUITE_P(Values, CountFieldTextTest,
                         testing::Values(
                             // Right-aligned in four positions.
                             NumberCase{0, "   0"}, NumberCase{7, "   7"}, NumberCase{42, "  42"},
                             NumberCase{9999, "9999"}, NumberCase{-5, "  -5"},
                             NumberCase{-999, "-999"},
                             // Too wide by one to four positions: "%" and every digit.
                             NumberCase{10000, "%10000"}, NumberCase{99999999, "%99999999"},
                             NumberCase{-1000, "%-1000"}, NumberCase{-9999999, "%-9999999"},
                             // Nine positions and more: three digits rounded on the fourth.
                             NumberCase{100000000, "% 100E+06"}, NumberCase{123456789, "% 123E+06"},
                             NumberCase{123549999, "% 124E+06"}, NumberCase{999499999, "% 999E+06"},
                             NumberCase{999999999, "% 100E+07"}, NumberCase{kHighest, "% 215E+07"},
                             NumberCase{-10000000, "%-100E+05"},
                             NumberCase{-123456789, "%-123E+06"},
                             NumberCase{kLowest, "%-215E+07"}));

// A running field walked up from a start by steps that cross the places
// where the field changes its form: every value must give CountFieldOf's
// bytes, whether carried on or laid out afresh.
struct CountWalk {
  const char* title;
  std::int32_t start;
  std::int32_t values;  // walked through, by the steps in turn
};

void PrintTo(const CountWalk& walk, std::ostream* os) { *os << walk.title; }

// The walks run under names that begin with Walks/, which keeps them apart from the plain TEST of
// the same suite name below.
class RunningCountFieldTest : public testing::TestWithParam<CountWalk> {};

TEST_P(RunningCountFieldTest, GivesTheFieldOfEveryValue) {
  // Ones mostly, as lines that all conflict give, then larger steps, a
  // repeat, and steps past what is carried.
  constexpr std::int32_t kSteps[] = {1, 1, 1, 2, 1, 9, 1, 0, 3, 10, 1, 7, 11, 1, 5};
  // One object serves the whole walk, so that anything wrong left behind by one value shows at a
  // later one.
  RunningCountField running;
  std::int32_t value = GetParam().start;
  for (std::int32_t i = 0; i < GetParam().values; ++i) {
    ASSERT_EQ(CountFieldFor(running, value), CountFieldOf(value).View()) << "at " << value;
    std::int32_t step = kSteps[i % std::size(kSteps)];
    // Tested before adding, since signed overflow is undefined. The walk to the counter's end
    // stops here: its steps land on 2147483647 exactly, that value is checked, and the next step
    // of 7 no longer fits.
    if (value > kHighest - step) break;
    value += step;
  }
}

// Fifteen steps add 54, so the 30000 values from zero reach 107995 and pass both 10000 and 100000.
// The shorter walks start just below a change of form and cross it within their first rounds of
// steps.
INSTANTIATE_TEST_SUITE_P(Walks, RunningCountFieldTest,
                         testing::Values(CountWalk{"FromZero", 0, 30000},
                                         CountWalk{"AcrossTenThousand", 9900, 200},
                                         CountWalk{"AcrossAHundredThousand", 99950, 100},
                                         CountWalk{"IntoTheExponentForm", 99999900, 200},
                                         CountWalk{"AcrossAPowerInTheExponentForm", 999999900, 200},
                                         CountWalk{"ToTheCountersEnd", kHighest - 300, 400},
                                         CountWalk{"FromBelowZero", -30, 100}));

TEST(RunningCountFieldTest, AValueBelowTheRunningOneIsLaidOutAfresh) {
  RunningCountField running;
  // The falls go back across changes of form: 10003 to 4 leaves the "%" form, 99999999 to 3 drops
  // from eight digits to one, and 4 to -1 brings in a sign.
  for (std::int32_t value : {5, 6, 10004, 10005, 10003, 4, 9999, 99999999, 3, 4, -1, 0}) {
    ASSERT_EQ(CountFieldFor(running, value), CountFieldOf(value).View()) << "at " << value;
  }
}

TEST(WriteItemsTest, IntegerItemIsOneItemWithTrailingBlank) {
  CaptureDestination out;
  WriteIntegerItem(out, 0);
  WriteIntegerItem(out, kLowest);
  // Two calls must make two items, so the blank belongs to the number's own write. The assertion
  // also stops the test before the items are indexed.
  ASSERT_EQ(out.items.size(), 2u);
  EXPECT_EQ(out.items[0], " 0 ");
  EXPECT_EQ(out.items[1], "-2147483648 ");
}

TEST(WriteItemsTest, CountFieldHasNoTrailingBlank) {
  // 12 fills its four positions and 10000 follows directly; a trailing blank would show between
  // them.
  EXPECT_EQ(std::string(CountFieldOf(12).View()) + std::string(CountFieldOf(10000).View()),
            "  12%10000");
}

TEST(WriteItemsTest, EmptyTextItemWritesNothingAndALineEndStillFollows) {
  CaptureDestination out;
  WriteTextItem(out, "");
  // The item list tells an empty write from none at all, which the joined text could not.
  EXPECT_TRUE(out.items.empty());
  WriteLineEnd(out);
  EXPECT_EQ(out.text, "\r\n");
}

TEST(WriteItemsTest, JoinedItemsContinueTheLine) {
  CaptureDestination out;
  WriteTextItem(out, "A");
  WriteTextItem(out, "B");
  WriteTextItem(out, "C");
  WriteLineEnd(out);
  EXPECT_EQ(out.text, "ABC\r\n");
}

}  // namespace
}  // namespace vornalix
