#pragma once
// The checks that compare a run over pipes with the texts it writes, which
// support/expected_screen.h builds.

#include <gtest/gtest.h>
#include <time.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "support/child_process.h"
#include "support/expected_screen.h"
#include "support/temp_dir.h"

namespace vornalix::e2e {

constexpr std::string_view kBinary = VORNALIX_BINARY;
constexpr std::string_view kExamples = VORNALIX_EXAMPLES;

using namespace vornalix::expected;

constexpr char kCtrlZ = '\x1A';
// Stand-ins for the date and time of the report title once they are checked.
constexpr std::string_view kDateMark = "MM-DD-YYYY";
constexpr std::string_view kTimeMark = "HH:MM";

// The five header lines, with the date and time masked.
inline std::string ReportHead(std::string_view sourceName) {
  return expected::ReportHead(sourceName, kDateMark, kTimeMark);
}

// The date texts and the hour-and-minute texts that a clock read at any
// moment between the two instants can give, the time rounded to the nearest
// second (so up to half a second ahead, and 24:00 in the day's last half second).
struct ClockTexts {
  std::set<std::string> dates;
  std::set<std::string> times;
};

inline ClockTexts PossibleClockTexts(std::chrono::system_clock::time_point from,
                                     std::chrono::system_clock::time_point to) {
  ClockTexts texts;
  time_t first = std::chrono::system_clock::to_time_t(from) - 1;
  time_t last = std::chrono::system_clock::to_time_t(to) + 2;
  for (time_t second = first; second <= last; ++second) {
    struct tm local {};
    localtime_r(&second, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900);
    texts.dates.insert(text);
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    texts.times.insert(text);
    if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0) texts.times.insert("24:00");
  }
  return texts;
}

// Checks the layout of the report's title line and that its date and time
// were read during the run; returns the report with both masked.
inline std::string MaskReportClock(std::string report, std::string_view sourceName,
                                   const ChildResult& run) {
  std::string prefix = Line(" ") + std::string(sourceName) + " BASIC source file as of ";
  if (report.compare(0, prefix.size(), prefix) != 0) {
    ADD_FAILURE() << "the report does not begin with a blank line and the title for " << sourceName;
    return report;
  }
  std::size_t at = prefix.size();
  std::string date = report.substr(at, 10);
  std::string middle = report.substr(at + 10, 4);
  std::string time = report.substr(at + 14, 5);
  bool dateShaped = date.size() == 10 && date[2] == '-' && date[5] == '-';
  bool timeShaped = time.size() == 5 && time[2] == ':';
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    dateShaped = dateShaped && std::isdigit(static_cast<unsigned char>(date[i]));
  for (std::size_t i : {0, 1, 3, 4})
    timeShaped = timeShaped && std::isdigit(static_cast<unsigned char>(time[i]));
  if (!dateShaped || middle != " at " || !timeShaped) {
    ADD_FAILURE() << "the report title has no date and time in the form MM-DD-YYYY at HH:MM: "
                  << report.substr(at, 30);
    return report;
  }
  ClockTexts possible = PossibleClockTexts(run.startedAt, run.endedAt);
  EXPECT_TRUE(possible.dates.count(date)) << "date " << date << " was not the date during the run";
  EXPECT_TRUE(possible.times.count(time)) << "time " << time << " was not the time during the run";
  report.replace(at, 10, kDateMark);
  report.replace(at + 14, 5, kTimeMark);
  return report;
}

inline std::string Printable(std::string_view bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    }
  }
  return text;
}

// Compares two byte strings and, when they differ, shows where: the offset
// of the first difference and the bytes around it on both sides.
inline ::testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected,
                                            std::string_view what) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  std::size_t from = at > 60 ? at - 60 : 0;
  return ::testing::AssertionFailure()
         << what << " differs at byte " << at << " (actual " << actual.size() << " bytes, expected "
         << expected.size() << ")\n  actual:   ..." << Printable(actual.substr(from, 120))
         << "\n  expected: ..." << Printable(expected.substr(from, 120));
}

// The run ended by itself with this status and wrote exactly errorOutput
// (by default nothing) to standard error.
inline ::testing::AssertionResult EndedWith(const ChildResult& run, int status,
                                            std::string_view errorOutput = "") {
  if (!run.started || run.timedOut || run.signal != 0 || run.exitStatus != status) {
    return ::testing::AssertionFailure()
           << "expected exit status " << status << ", the program " << DescribeEnd(run);
  }
  if (run.err != errorOutput) {
    return ::testing::AssertionFailure()
           << "standard error: " << Printable(run.err) << "\nexpected: " << Printable(errorOutput);
  }
  return ::testing::AssertionSuccess();
}

// The line on standard error that says why a run failed: "vornalix: error
// " and the body, in which "{dir}" stands for the directory's path as the
// system names it.
inline std::string Reason(std::string_view body, const TempDir* dir = nullptr) {
  std::string line = "vornalix: error " + std::string(body) + "\n";
  if (dir == nullptr) return line;
  char* real = realpath(dir->Path().c_str(), nullptr);
  std::string path = real != nullptr ? real : dir->Path();
  std::free(real);
  constexpr std::string_view kMark = "{dir}";
  for (std::size_t at = line.find(kMark); at != std::string::npos; at = line.find(kMark, at)) {
    line.replace(at, kMark.size(), path);
    at += path.size();
  }
  return line;
}
inline std::string Reason(std::string_view body, const TempDir& dir) { return Reason(body, &dir); }

// What a failure's reason line adds when a STUB.BAT that the run did not
// write stands in the directory.
constexpr std::string_view kEarlierBatch =
    "; the STUB.BAT here is from an earlier run, not this one";

inline ChildResult RunVornalix(const TempDir& dir, std::string_view typed,
                               std::string_view subdirectory = "") {
  return RunChild(std::string(kBinary), dir.PathOf(subdirectory), typed);
}

}  // namespace vornalix::e2e
