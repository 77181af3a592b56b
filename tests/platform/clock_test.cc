#include "platform/clock.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>

namespace vornalix {
namespace {

// Runs the test under a fixed time zone ten hours east of UTC, so that a
// clock reading UTC instead of local time shows.
class SystemClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* zone = getenv("TZ")) savedZone = zone;
    setenv("TZ", "VXT-10", 1);
    tzset();
  }
  void TearDown() override {
    if (savedZone) {
      setenv("TZ", savedZone->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // The same clock the program reads: time() may lag it by a tick.
  static time_t Seconds() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
  }
  static struct tm UtcNow() {
    time_t now = Seconds();
    struct tm utc {};
    gmtime_r(&now, &utc);
    return utc;
  }

  std::optional<std::string> savedZone;
  SystemClock clock;
};

TEST_F(SystemClockTest, ReadsTheLocalTimeOfDay) {
  // Retried when the second turns between the readings.
  for (int attempt = 0; attempt < 5; ++attempt) {
    struct tm before = UtcNow();
    TimeOfDay now = clock.Now();
    struct tm after = UtcNow();
    if (before.tm_sec != after.tm_sec) continue;
    EXPECT_EQ(now.hours, (before.tm_hour + 10) % 24);
    EXPECT_EQ(now.minutes, before.tm_min);
    EXPECT_EQ(now.seconds, before.tm_sec);
    return;
  }
  FAIL() << "the second kept turning between readings";
}

TEST_F(SystemClockTest, ReadsTheLocalDate) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    time_t before = Seconds();
    CalendarDate today = clock.Today();
    time_t after = Seconds();
    if (before != after) continue;
    time_t local = before + 10 * 3600;
    struct tm expected {};
    gmtime_r(&local, &expected);
    EXPECT_EQ(today.year, expected.tm_year + 1900);
    EXPECT_EQ(today.month, expected.tm_mon + 1);
    EXPECT_EQ(today.day, expected.tm_mday);
    return;
  }
  FAIL() << "the second kept turning between readings";
}

TEST_F(SystemClockTest, HundredthsComeFromTheSubSecondPart) {
  std::set<int> seen;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
  while (std::chrono::steady_clock::now() < end) {
    int hundredths = clock.Now().hundredths;
    ASSERT_GE(hundredths, 0);
    ASSERT_LE(hundredths, 99);
    seen.insert(hundredths);
  }
  // Sixty milliseconds span at least five different hundredths.
  EXPECT_GE(seen.size(), 5u);
}

}  // namespace
}  // namespace vornalix
