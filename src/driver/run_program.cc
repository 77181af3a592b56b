#include "driver/run_program.h"

#include <string>

#include "driver/failure.h"
#include "driver/name_entry.h"
#include "driver/screen_texts.h"
#include "driver/spinner.h"
#include "driver/summary.h"
#include "linkbatch/link_batch.h"
#include "scanner/report.h"
#include "scanner/scan.h"
#include "textio/items.h"
#include "textio/run_time_error.h"

namespace vornalix {

namespace {

constexpr std::string_view kReportFileName = "VORNALIX.RPT";
constexpr int kExitNormal = 0;
constexpr int kExitAfterFailureMessage = 1;
constexpr int kExitAfterLastResort = 255;

// Everything up to the closing note, in the order of the run. Returns early
// when the answer is empty.
void RunSteps(RunState& state, Environment& environment) {
  Console& console = environment.console;
  ShowStartScreen(console);
  SetUpSpinner(state, console);
  state.sourceFileName = AskSourceFileName(console);
  WriteTextItem(console, kRuleLine);
  WriteLineEnd(console);
  if (state.sourceFileName.empty()) return;
  state.sourceFileName = CompleteSourceFileName(state.sourceFileName);

  state.region = ErrorRegion::kOpenSource;
  CloseChannel(state.channels, kSourceChannel);
  OpenForReading(state.channels, kSourceChannel, state.sourceFileName);

  state.region = ErrorRegion::kOpenReport;
  CloseChannel(state.channels, kReportChannel);
  OpenForWriting(state.channels, kReportChannel, std::string(kReportFileName));

  state.region = ErrorRegion::kScan;
  ChannelDestination report(state.channels, kReportChannel);
  WriteReportHeader(report, state.sourceFileName, environment.clock);
  ScanState scan{state.channels, report, state.flags, state.lineCounter, state.region,
                 [&state, &console](int turns) { TurnSpinner(state, console, turns); }};
  ScanSource(scan);
  ShowSummary(state, console);
  std::string linkList = BuildLinkList(state.flags);
  if (!linkList.empty()) WriteLinkBatch(state.channels, console, state.sourceFileName, linkList);
  ShowClosingNote(console);
}

// Closes what the last-resort report finds open; a further failure has no
// one left to report to.
void CloseChannelsQuietly(RunState& state) {
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    try {
      CloseChannel(state.channels, channel);
    } catch (const RunTimeError&) {
    }
  }
}

}  // namespace

int RunProgram(Environment& environment) {
  RunState state;
  state.channels.files = &environment.files;
  try {
    RunSteps(state, environment);
    state.region = ErrorRegion::kConflictLineReturn;
    EndRun(state, environment);
    return kExitNormal;
  } catch (const RunTimeError& failure) {
    try {
      FailureHandler(state, environment, failure.number);
      return kExitAfterFailureMessage;
    } catch (const RunTimeError& second) {
      WriteLastResortReport(state, environment, second.number);
      CloseChannelsQuietly(state);
      if (environment.interactive) {
        try {
          AwaitKeyToReturn(environment);
        } catch (const RunTimeError&) {
        }
      }
      return kExitAfterLastResort;
    }
  }
}

}  // namespace vornalix
