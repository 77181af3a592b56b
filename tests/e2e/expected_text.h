#pragma once
// The texts that a run over pipes writes, built piece by piece for the
// end-to-end tests, and the checks that compare a run with them.

#include <gtest/gtest.h>
#include <time.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace vornalix::e2e {

constexpr std::string_view kBinary = VORNALIX_BINARY;
constexpr std::string_view kExamples = VORNALIX_EXAMPLES;

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kHorizontal = '\xC4';
constexpr char kBell = '\a';
constexpr char kCtrlZ = '\x1A';
constexpr std::string_view kBannerTitle = "\xC4\xC4 VORNALIX parses .BAS for stub file conflicts \xC4\xC4";
constexpr std::string_view kPrompt = "Enter  INPUT <.BAS> path\\filename:   ";
constexpr std::string_view kRedo = "Redo from start";
constexpr std::string_view kLinesIn = "BASIC source file lines in.....: ";
constexpr std::string_view kReportIsIn = "Conflict report is in file.....:  VORNALIX.RPT";
constexpr std::string_view kAnnounce = "STUB.BAT will link stubs with ";
constexpr std::string_view kNotFound = " not found or error OPENing it.  Halting.";
constexpr std::string_view kReportError = "Error handling VORNALIX.RPT output file.  Halting.";
constexpr std::string_view kUntrapped = "Untrapped error ";
constexpr std::string_view kSorry = " in VORNALIX.EXE.  Sorry.";
constexpr std::string_view kReportColumns = "Line  --Stub--   Source statement which may conflict...";
constexpr std::string_view kReportDashes = "----  --------   --------------------------------------";
// Stand-ins for the date and time of the report title once they are checked.
constexpr std::string_view kDateMark = "MM-DD-YYYY";
constexpr std::string_view kTimeMark = "HH:MM";

inline std::string Line(std::string_view text) { return std::string(text) + std::string(kLineEnd); }

inline std::string RuleLine() { return std::string(50, kHorizontal); }

inline std::string Banner() { return Line(RuleLine()) + Line(kBannerTitle) + Line(RuleLine()); }

// The prompt, the bells rung while typing, and the entry line written once after Enter.
inline std::string Answer(std::string_view entry, int bells = 0) {
  return std::string(kPrompt) + std::string(bells, kBell) + Line(entry);
}

inline std::string Rejected(std::string_view entry) { return Answer(entry) + std::string(kLineEnd) + Line(kRedo); }

// Everything up to and including the rule line below an accepted answer.
inline std::string Accepted(std::string_view entry) { return Banner() + Answer(entry) + Line(RuleLine()); }

// The glyphs of `turns` spinner steps appended after a line end, with a line
// end before each glyph that would be the 81st on its line.
inline std::string Spinner(long turns) {
  constexpr std::string_view glyphs = "|/\xC4\\";
  std::string text;
  int column = 0;
  for (long turn = 1; turn <= turns; ++turn) {
    if (column == 80) {
      text += kLineEnd;
      column = 0;
    }
    text += glyphs[turn % 4];
    ++column;
  }
  return text;
}

enum class Stub { kNoFltin, kNoEdit, kNoCom, kNoLpt };

struct Usable {
  bool noFltin = true;
  bool noEdit = true;
  bool noCom = true;
  bool noLpt = true;
};

constexpr Usable kAllUsable{};
constexpr Usable kOnlySmallErr{false, false, false, false};

// The summary, from its opening line end to its last rule line.
inline std::string Summary(long lines, Usable usable) {
  std::string text(kLineEnd);
  text += Line(RuleLine());
  text += Line(std::string(kLinesIn) + " " + std::to_string(lines) + " ");
  text += Line(kReportIsIn);
  text += Line(RuleLine());
  if (usable.noFltin) text += Line("NOFLTIN   can be used.");
  if (usable.noEdit) text += Line("NOEDIT    can be used.");
  if (usable.noCom) text += Line("NOCOM     can be used.");
  if (usable.noLpt) text += Line("NOLPT     can be used.");
  text += Line("SMALLERR  can be used.");
  text += Line(RuleLine());
  return text;
}

inline std::string ClosingNote() {
  return Line(RuleLine()) + Line("NOTE:") + Line("Review VORNALIX.RPT report file.  It may") +
         Line("be possible to use additional stub files.") + Line(RuleLine());
}

// Standard output from the first spinner glyph to the end of a normal run.
inline std::string NormalEnd(long turns, long lines, Usable usable, std::string_view base) {
  return Spinner(turns) + Summary(lines, usable) + Line(std::string(kAnnounce) + std::string(base) + ".OBJ.") +
         ClosingNote();
}

inline std::string StubBat(std::string_view base, Usable usable) {
  std::string links;
  if (usable.noFltin) links += "+NOFLTIN";
  if (usable.noEdit) links += "+NOEDIT";
  if (usable.noCom) links += "+NOCOM";
  if (usable.noLpt) links += "+NOLPT";
  links += "+SMALLERR";
  std::string name(base);
  return Line("  @Echo OFF") + Line("  Rem STUB.BAT for " + name + ".OBJ screened by VORNALIX.EXE") +
         Line("  LINK /NOE " + name + ".OBJ" + links + ";");
}

// The five header lines, with the date and time masked.
inline std::string ReportHead(std::string_view sourceName) {
  return Line(" ") +
         Line(std::string(sourceName) + " BASIC source file as of " + std::string(kDateMark) + " at " +
              std::string(kTimeMark) + " o`clock.") +
         Line(" ") + Line(kReportColumns) + Line(kReportDashes);
}

// The line number in the four-position field, widened with "%" from five digits on.
inline std::string CountField(long line) {
  std::string digits = std::to_string(line);
  if (digits.size() > 4) return "%" + digits;
  return std::string(4 - digits.size(), ' ') + digits;
}

inline std::string ConflictLine(long line, Stub stub, std::string_view statement) {
  constexpr std::string_view columns[] = {"  NOFLTIN  ", "  NOEDIT   ", "  NOCOM    ", "  NOLPT    "};
  return Line(CountField(line) + std::string(columns[static_cast<int>(stub)]) + "  " + std::string(statement));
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
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    texts.dates.insert(text);
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    texts.times.insert(text);
    if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0) texts.times.insert("24:00");
  }
  return texts;
}

// Checks the layout of the report's title line and that its date and time
// were read during the run; returns the report with both masked.
inline std::string MaskReportClock(std::string report, std::string_view sourceName, const ChildResult& run) {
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
  for (std::size_t i : {0, 1, 3, 4}) timeShaped = timeShaped && std::isdigit(static_cast<unsigned char>(time[i]));
  if (!dateShaped || middle != " at " || !timeShaped) {
    ADD_FAILURE() << "the report title has no date and time in the form MM-DD-YYYY at HH:MM: " << report.substr(at, 30);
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
inline ::testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected, std::string_view what) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  std::size_t from = at > 60 ? at - 60 : 0;
  return ::testing::AssertionFailure() << what << " differs at byte " << at << " (actual " << actual.size()
                                       << " bytes, expected " << expected.size() << ")\n  actual:   ..."
                                       << Printable(actual.substr(from, 120)) << "\n  expected: ..."
                                       << Printable(expected.substr(from, 120));
}

// The run ended by itself with this status and wrote nothing to standard error.
inline ::testing::AssertionResult EndedWith(const ChildResult& run, int status) {
  if (!run.started || run.timedOut || run.signal != 0 || run.exitStatus != status) {
    return ::testing::AssertionFailure() << "expected exit status " << status << ", the program " << DescribeEnd(run);
  }
  if (!run.err.empty()) return ::testing::AssertionFailure() << "standard error: " << Printable(run.err);
  return ::testing::AssertionSuccess();
}

inline ChildResult RunVornalix(const TempDir& dir, std::string_view typed, std::string_view subdirectory = "") {
  return RunChild(std::string(kBinary), dir.PathOf(subdirectory), typed);
}

}  // namespace vornalix::e2e
