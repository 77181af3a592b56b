#include "scanner/report.h"

#include <exception>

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

void PutItemsOf(OutputDestination& report, const ConflictLine& line) {
  report.PutItemLine({line.number, line.stub, kBeforeStatement, line.statement});
}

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
  PutConflictLine(state, ConflictLine{CountFieldFor(state.lineField, state.lineCounter),
                                      stubColumnText, workingLine});
}

void PutConflictLine(ScanState& state, const ConflictLine& line) {
  if (!state.sink.TakesWithoutWriting(line.Bytes())) PutPendingSteps(state);
  state.region = ErrorRegion::kConflictLine;
  state.sink.PutConflictLine(state, line);
  state.region = ErrorRegion::kConflictLineReturn;
}

void ReportSink::PutConflictLine(const ScanState&, const ConflictLine& line) {
  PutItemsOf(report_, line);
}

// It takes none: no room was given.
void ReportSink::PutLaidOutLines(std::string_view lines) {
  if (!lines.empty()) std::terminate();
}

void ChannelReportSink::PutConflictLine(const ScanState& state, const ConflictLine& line) {
  // A line shorter than the buffer reaches the disk in the same writes as
  // one piece as it does as its items: only a piece of a buffer's size or
  // more is written past the buffer.
  if (!line.laidOut.empty() && line.laidOut.size() < kChannelBufferSize) {
    WriteToChannel(channels_, channel_, line.laidOut, state.region);
    return;
  }
  ChannelDestination report(channels_, channel_, state.region);
  PutItemsOf(report, line);
}

}  // namespace vornalix
