/*
 * Splits the real-time clock into local date and time, read anew at each call, so Today and Now
 * can fall on either side of midnight.
 */
#include "platform/clock.h"

#include <time.h>

namespace vornalix {

namespace {

constexpr long kNanosecondsPerHundredth = 10'000'000;

struct LocalReading {
  struct tm local {};
  long nanoseconds = 0;
};

LocalReading ReadLocalClock() {
  LocalReading reading;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  localtime_r(&now.tv_sec, &reading.local);
  reading.nanoseconds = now.tv_nsec;
  return reading;
}

}  // namespace

CalendarDate SystemClock::Today() {
  LocalReading reading = ReadLocalClock();
  // tm_year counts from 1900 and tm_mon from 0: 95 and 0 give January 1995.
  return CalendarDate{reading.local.tm_year + 1900, reading.local.tm_mon + 1,
                      reading.local.tm_mday};
}

TimeOfDay SystemClock::Now() {
  LocalReading reading = ReadLocalClock();
  // The division drops the rest: 999,999,999 nanoseconds give 99, never 100.
  return TimeOfDay{reading.local.tm_hour, reading.local.tm_min, reading.local.tm_sec,
                   static_cast<int>(reading.nanoseconds / kNanosecondsPerHundredth)};
}

}  // namespace vornalix
