#pragma once
// The date and time texts of the report header.

#include <string>

#include "platform/clock.h"

namespace vornalix {

// "MM-DD-YYYY".
std::string DateText(const CalendarDate& date);
// "HH:MM:SS", rounded to the nearest second; the hour is not wrapped, so
// the last half second of the day gives "24:00:00".
std::string TimeText(const TimeOfDay& time);

}  // namespace vornalix
