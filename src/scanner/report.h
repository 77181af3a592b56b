#pragma once
// The conflict report VORNALIX.RPT: a dated header and one line per
// conflict, which the scan writes through its sink. The report's sinks
// hand the spinner's steps to the console and write the conflict lines.

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "scanner/conflict_sink.h"
#include "scanner/scan_state.h"
#include "textio/output_destination.h"
#include "textio/text_channel.h"

namespace vornalix {

void WriteReportHeader(OutputDestination& report, std::string_view sourceFileName, Clock& clock);

// Writes a conflict line for the current line through the state's sink;
// the region is 300 while it is written and 301 when it returns. When the
// line may reach the disk, and so fail, the pending spinner steps are
// handed on first.
void WriteConflictLine(ScanState& state, std::string_view stubColumnText,
                       std::string_view workingLine);
// The same for a conflict line laid out already.
void PutConflictLine(ScanState& state, const ConflictLine& line);

// Steps the spinner so many times.
using SpinnerSteps = std::function<void(int steps)>;

// The report as any output destination: every conflict line may fail.
class ReportSink : public ConflictSink {
 public:
  ReportSink(OutputDestination& report, SpinnerSteps spinner)
      : report_(report), spinner_(std::move(spinner)) {}
  void PutSteps(const ScanState&, int steps) override { spinner_(steps); }
  bool TakesWithoutWriting(std::size_t) const override { return false; }
  void PutConflictLine(const ScanState& state, const ConflictLine& line) override;
  std::size_t RoomForLaidOutLines() const override { return 0; }
  void PutLaidOutLines(std::string_view lines) override;

 private:
  OutputDestination& report_;
  SpinnerSteps spinner_;
};

// The report on a writing channel: a line that the channel's buffer takes
// whole makes no write to the disk. A line's disk writes are made in the
// scan's region of the moment.
class ChannelReportSink : public ConflictSink {
 public:
  ChannelReportSink(ChannelTable& channels, int channel, SpinnerSteps spinner)
      : channels_(channels), channel_(channel), spinner_(std::move(spinner)) {}
  void PutSteps(const ScanState&, int steps) override { spinner_(steps); }
  bool TakesWithoutWriting(std::size_t lineBytes) const override {
    return lineBytes <= RoomWithoutWriting(channels_, channel_);
  }
  void PutConflictLine(const ScanState& state, const ConflictLine& line) override;
  std::size_t RoomForLaidOutLines() const override {
    return RoomWithoutWriting(channels_, channel_);
  }
  void PutLaidOutLines(std::string_view lines) override {
    PutWithoutWriting(channels_, channel_, lines);
  }

 private:
  ChannelTable& channels_;
  int channel_;
  SpinnerSteps spinner_;
};

}  // namespace vornalix
