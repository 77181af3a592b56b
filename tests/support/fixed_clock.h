#pragma once
// A clock that always reads the same date and time.

#include "platform/clock.h"

namespace vornalix {

class FixedClock : public Clock {
 public:
  FixedClock(CalendarDate date, TimeOfDay time) : date_(date), time_(time) {}
  CalendarDate Today() override { return date_; }
  TimeOfDay Now() override { return time_; }

 private:
  CalendarDate date_;
  TimeOfDay time_;
};

}  // namespace vornalix
