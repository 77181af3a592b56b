/*
 * Compares the date and time texts with tables of expected strings, one parameterised suite for
 * each. A new case is a new row; the test bodies do no more than format the row's value and
 * compare.
 */
#include "textio/date_time.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vornalix {
namespace {

struct DateCase {
  CalendarDate date;
  const char* text;
};

// GoogleTest finds this by argument lookup and names a failing case by its text instead of dumping
// the struct's bytes.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.text; }

class DateTextTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateTextTest, MonthDayFourDigitYear) {
  EXPECT_EQ(DateText(GetParam().date), GetParam().text);
}

// 7 March gives 03-07: month first, both parts padded to two digits.
INSTANTIATE_TEST_SUITE_P(Dates, DateTextTest,
                         testing::Values(DateCase{{2024, 3, 7}, "03-07-2024"},
                                         DateCase{{1999, 12, 31}, "12-31-1999"},
                                         DateCase{{2000, 1, 1}, "01-01-2000"},
                                         DateCase{{2031, 10, 10}, "10-10-2031"}));

struct TimeCase {
  TimeOfDay time;
  const char* text;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.text; }

class TimeTextTest : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeTextTest, RoundedToTheNearestSecond) {
  EXPECT_EQ(TimeText(GetParam().time), GetParam().text);
}

// The last number counts hundredths: 49 leaves 13:45:07 as it is, 50 makes it 13:45:08. The added
// second carries on, so 10:14:59 with 50 becomes 10:15:00.
INSTANTIATE_TEST_SUITE_P(
    Times, TimeTextTest,
    testing::Values(TimeCase{{9, 5, 3, 20}, "09:05:03"}, TimeCase{{0, 0, 0, 0}, "00:00:00"},
                    TimeCase{{13, 45, 7, 49}, "13:45:07"}, TimeCase{{13, 45, 7, 50}, "13:45:08"},
                    TimeCase{{10, 14, 59, 50}, "10:15:00"}, TimeCase{{8, 59, 59, 50}, "09:00:00"},
                    TimeCase{{8, 59, 59, 49}, "08:59:59"},
                    // The hour is not wrapped at midnight.
                    TimeCase{{23, 59, 59, 50}, "24:00:00"},
                    TimeCase{{23, 59, 59, 99}, "24:00:00"}));

}  // namespace
}  // namespace vornalix
