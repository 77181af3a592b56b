#include "driver/run_program.h"

#include <new>
#include <string>

#include "driver/failure.h"
#include "driver/keyboard_files.h"
#include "driver/name_entry.h"
#include "driver/output_file_streams.h"
#include "driver/screen_texts.h"
#include "driver/screens.h"
#include "driver/spinner.h"
#include "linkbatch/link_batch.h"
#include "platform/error_numbers.h"
#include "platform/memory_reserve.h"
#include "reasons/failure_reasons.h"
#include "reasons/program_lines.h"
#include "reasons/scan_notes.h"
#include "reasons/source_notes.h"
#include "scanner/report.h"
#include "scanner/scan.h"
#include "textio/items.h"
#include "textio/run_time_error.h"

namespace vornalix {

namespace {

constexpr int kExitNormal = 0;
constexpr int kExitAfterFailureMessage = 1;
constexpr int kExitNotDosText = 3;
constexpr int kExitAfterLastResort = 255;

// Everything up to the closing note, in the order of the run. Returns early
// when the answer is empty. The scan's state lives as long as the run, so
// that what the scan learned of the source is known on every way out.
void RunSteps(RunState& state, Environment& environment, ScanState& scan) {
  Console& console = environment.console;
  ShowStartScreen(console);
  SetUpSpinner(state, console);
  state.sourceFileName = AskSourceFileName(console, environment.givenAnswer, &state.answer);
  WriteTextItem(console, kRuleLine);
  WriteLineEnd(console);
  if (state.sourceFileName.empty()) return;
  state.sourceFileName = CompleteSourceFileName(state.sourceFileName);

  state.region = ErrorRegion::kOpenSource;
  CloseChannel(state.channels, kSourceChannel);
  OpenForReading(state.channels, kSourceChannel, state.sourceFileName);
  state.sourcePath = state.channels.channels[kSourceChannel - 1].path;

  state.region = ErrorRegion::kOpenReport;
  CloseChannel(state.channels, kReportChannel);
  OpenForWriting(state.channels, kReportChannel, std::string(kReportFileName));

  state.region = ErrorRegion::kScan;
  ChannelDestination report(state.channels, kReportChannel, state.region);
  WriteReportHeader(report, state.sourceFileName, environment.clock);
  ScanSource(scan);
  // The report's disk writes come before the summary shows, and a failure
  // among them before the scan counts as finished.
  WriteOutHeldWrites(state.channels);
  state.scanFinished = true;
  ShowSummary(scan, console);
  std::string linkList = BuildLinkList(scan.flags);
  if (!linkList.empty())
    WriteLinkBatch(state.channels, console, state.sourceFileName, linkList, state.region);
  ShowClosingNote(console);
}

// Carries out one stage of the run and gives back the number of the
// failure that stopped it, or 0. The one place where failures are caught:
// a RunTimeError brings its number, and an allocation that fails anywhere
// is number 7, out of memory.
template <typename Stage>
int FailureOf(Stage&& stage) {
  try {
    stage();
  } catch (const RunTimeError& failure) {
    return failure.number;
  } catch (const std::bad_alloc&) {
    return error_number::kOutOfMemory;
  }
  return 0;
}

// Closes what the last-resort report finds open; a further failure has no
// one left to report to.
void CloseChannelsQuietly(RunState& state) {
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    FailureOf([&] { CloseChannel(state.channels, channel); });
  }
}

// What is known of a failure just caught: its number, the region it arose
// in and the channels' record. A held disk write's failure comes from the
// region the write was made in, which the record tells; the run goes back
// to it. The record is cleared, so that a later failure elsewhere does not
// take it for its own.
FailureRecord Caught(RunState& state, int number) {
  state.region = RegionOfFailure(state.channels.failure, number, state.region);
  FailureRecord record{number, state.region, std::move(state.channels.failure)};
  state.channels.failure = FailureCause{};
  return record;
}

// The run and its ways out; returns the exit status.
int RunToItsEnd(RunState& state, Environment& environment, ScanState& scan) {
  int failure = FailureOf([&] {
    // An allocation that failed before the run, where no one could report
    // it, is the run's first failure.
    if (MemoryRanOut()) Fail(error_number::kOutOfMemory);
    RunSteps(state, environment, scan);
    state.region = ErrorRegion::kEndOfRun;
    EndRun(state);
  });
  if (failure == 0) return kExitNormal;
  // The report's disk writes still held were made before this failure:
  // one of them that fails is the failure that stopped the run.
  if (int held = FailureOf([&] { WriteOutHeldWrites(state.channels); })) failure = held;
  state.firstFailure = Caught(state, failure);
  int second = FailureOf([&] { FailureHandler(state, environment, failure); });
  if (second == 0) return kExitAfterFailureMessage;
  state.secondFailure = Caught(state, second);
  // The last-resort report is the end: a failure of its own is not reported.
  FailureOf([&] { WriteLastResortReport(state, environment, second); });
  CloseChannelsQuietly(state);
  if (environment.interactive) FailureOf([&] { AwaitKeyToReturn(environment); });
  return kExitAfterLastResort;
}

// What the run knew when it ended, for the lines after it.
RunFacts FactsOf(const RunState& state, const ScanState& scan, const Console& console) {
  return RunFacts{.sourceName = state.sourceFileName,
                  .lineCounter = scan.lineCounter,
                  .scanFinished = state.scanFinished,
                  .lineFeeds = scan.lineFeedsInLines,
                  .longLineBytes = scan.longLineBytes,
                  .firstByte = scan.firstByte,
                  .answer = &state.answer,
                  .keyInputError = console.KeyInputError(),
                  .sourcePath = state.sourcePath,
                  .notes = &scan.notes,
                  .usable = scan.flags};
}

// Why the run failed, below its last screen; returns whether the line told
// of the line feeds read into lines, which the source note then need not.
bool AppendFailureLines(const RunState& state, const RunFacts& run, ReasonLook& look,
                        std::string& lines) {
  if (state.firstFailure.number == 0) return false;
  std::size_t before = lines.size();
  bool lineFeedsTold = false;
  int lost = FailureOf([&] {
    const FailureRecord* second = state.secondFailure.number != 0 ? &state.secondFailure : nullptr;
    lineFeedsTold = AppendFailureLine(lines, state.firstFailure, second, run, look);
  });
  // The lines' room is taken before the run, so this stays within it.
  if (lost != 0) {
    lines.resize(before);
    Holes holes;
    holes.number = std::to_string(state.firstFailure.number);
    AppendProgramLine(lines, Sentence::kReasonLost, holes);
  }
  return lineFeedsTold;
}

}  // namespace

int RunProgram(Environment& environment) {
  RunState state;
  Console& console = environment.console;
  KeyboardFiles files(environment.files, console);
  state.channels.files = &files;
  state.channels.writeBatchSize = environment.writeBatchSize;
  ChannelReportSink sink(state.channels, kReportChannel,
                         [&state, &console](int steps) { StepSpinner(state, console, steps); });
  ScanState scan{state.channels, sink, state.region};
  int status = RunToItsEnd(state, environment, scan);
  // Below the last screen: why the run failed, then what the scan found.
  ReasonLook look{environment.files, environment.facts};
  RunFacts run = FactsOf(state, scan, console);
  std::string discarded;
  std::string& lines =
      environment.afterRunNotes != nullptr ? *environment.afterRunNotes : discarded;
  if (AppendFailureLines(state, run, look, lines)) run.lineFeeds = 0;
  std::string notes;
  FailureOf([&] { notes = SourceNote(run, look); });
  lines += notes;
  // A normal end over a source that is not DOS text is no success.
  if (status == kExitNormal && !notes.empty()) return kExitNotDosText;
  // What the rules' patterns cannot see, after a normal run over DOS text
  // alone: where a source note fires, the lines ran together.
  if (status == kExitNormal) {
    std::string scanNotes;
    if (FailureOf([&] { scanNotes = ScanNotes(run, look); }) == 0) lines += scanNotes;
  }
  return status;
}

}  // namespace vornalix
