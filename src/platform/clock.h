#pragma once
// The system date and the time of day with hundredths of a second.

namespace vornalix {

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

struct TimeOfDay {
  int hours = 0;  // 0 to 23
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate Today() = 0;
  virtual TimeOfDay Now() = 0;
};

// The local date and time of the machine.
class SystemClock : public Clock {
 public:
  CalendarDate Today() override;
  TimeOfDay Now() override;
};

}  // namespace vornalix
