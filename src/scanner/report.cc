#include "scanner/report.h"

#include "textio/date_time.h"
#include "textio/items.h"

namespace vornalix {

namespace {

constexpr std::string_view kBlankLine = " ";
constexpr std::string_view kSourceFileAsOf = " BASIC source file as of ";
constexpr std::string_view kAt = " at ";
constexpr std::size_t kHoursAndMinutes = 5;
constexpr std::string_view kOClock = " o`clock.";
constexpr std::string_view kColumnTitles =
    "Line  --Stub--   Source statement which may conflict...";
constexpr std::string_view kColumnRules = "----  --------   --------------------------------------";
constexpr std::string_view kBeforeStatement = "  ";

}  // namespace

void WriteReportHeader(OutputDestination& report, std::string_view sourceFileName, Clock& clock) {
  // The date is read before the time.
  std::string date = DateText(clock.Today());
  std::string time = TimeText(clock.Now());
  WriteLine(report, kBlankLine);
  WriteTextItem(report, sourceFileName);
  WriteTextItem(report, kSourceFileAsOf);
  WriteTextItem(report, date);
  WriteTextItem(report, kAt);
  WriteTextItem(report, std::string_view(time).substr(0, kHoursAndMinutes));
  WriteLine(report, kOClock);
  WriteLine(report, kBlankLine);
  WriteLine(report, kColumnTitles);
  WriteLine(report, kColumnRules);
}

void WriteConflictLine(ScanState& state, std::string_view stubColumnText,
                       std::string_view workingLine) {
  // A line's conflict lines share its number, built once.
  if (state.lineFieldNumber != state.lineCounter) {
    state.lineField = CountFieldOf(state.lineCounter);
    state.lineFieldNumber = state.lineCounter;
  }
  WriteConflictItems(state,
                     {state.lineField.View(), stubColumnText, kBeforeStatement, workingLine});
}

void WriteConflictItems(ScanState& state, std::initializer_list<std::string_view> items) {
  std::size_t size = 0;
  for (std::string_view item : items) size += item.size();
  if (!state.report.TakesLineWithoutWriting(size)) PutPendingTurns(state);
  state.region = ErrorRegion::kConflictLine;
  state.report.PutItemLine(items);
  state.region = ErrorRegion::kConflictLineReturn;
}

}  // namespace vornalix
