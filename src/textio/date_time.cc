/*
 * Lays out a calendar date and a time of day as fixed-width text, rounding the time on its
 * hundredths before any digit is written.
 */
#include "textio/date_time.h"

namespace vornalix {

namespace {

constexpr int kRoundUpHundredths = 50;
constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;

// Expects a value of zero or more; above 99 only the last two digits remain, so 123 gives "23".
void AppendTwoDigits(std::string& text, int value) {
  text += static_cast<char>('0' + value / 10 % 10);
  text += static_cast<char>('0' + value % 10);
}

void AppendFourDigits(std::string& text, int value) {
  AppendTwoDigits(text, value / 100);
  AppendTwoDigits(text, value % 100);
}

}  // namespace

std::string DateText(const CalendarDate& date) {
  std::string text;
  AppendTwoDigits(text, date.month);
  text += '-';
  AppendTwoDigits(text, date.day);
  text += '-';
  AppendFourDigits(text, date.year);
  return text;
}

std::string TimeText(const TimeOfDay& time) {
  int hours = time.hours;
  int minutes = time.minutes;
  int seconds = time.seconds;
  if (time.hundredths >= kRoundUpHundredths) ++seconds;
  // Seconds carry before minutes so that one round-up can ripple through both: 09:59:59 with 50
  // hundredths becomes 10:00:00.
  if (seconds == kSecondsPerMinute) {
    seconds = 0;
    ++minutes;
  }
  if (minutes == kMinutesPerHour) {
    minutes = 0;
    ++hours;
  }
  std::string text;
  AppendTwoDigits(text, hours);
  text += ':';
  AppendTwoDigits(text, minutes);
  text += ':';
  AppendTwoDigits(text, seconds);
  return text;
}

}  // namespace vornalix
