/*
 * Writes what the console shows when a run fails. FailureHandler picks its message by the region
 * the run was in and closes the channels through EndRun. For a failure inside that handler,
 * WriteLastResortReport puts together LastResortText and FailureAddress, and AwaitKeyToReturn
 * holds the screen until a key comes. The stages share the RunState, whose region says where the
 * latest failure arose.
 */
#include "driver/failure.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>

#include "platform/error_numbers.h"
#include "textio/items.h"

namespace vornalix {

namespace {

constexpr std::string_view kNotFoundOrError = " not found or error OPENing it.  Halting.";
constexpr std::string_view kReportError = "Error handling VORNALIX.RPT output file.  Halting.";
constexpr std::string_view kUntrappedError = "Untrapped error ";
constexpr std::string_view kInVornalix = " in VORNALIX.EXE.  Sorry.";
constexpr std::string_view kUnprintableError = "Unprintable error";
constexpr std::string_view kLastResortLocation = " in line 301 of module VORNALIX at address ";
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
constexpr auto kPauseBeforeKeyWait = std::chrono::milliseconds(500);

}  // namespace

void EndRun(RunState& state) { CloseAllChannels(state.channels); }

void FailureHandler(RunState& state, Environment& environment, int errorNumber) {
  // Set before the first write, so that a failure raised by the console is already marked as one
  // inside the handler.
  state.inHandler = true;
  Console& console = environment.console;
  ErrorRegion region = state.region;
  if (region == ErrorRegion::kOpenSource) {
    WriteTextItem(console, state.sourceFileName);
    WriteTextItem(console, kNotFoundOrError);
  } else if (region == ErrorRegion::kOpenReport || region == ErrorRegion::kConflictLine) {
    WriteTextItem(console, kReportError);
  } else {
    WriteTextItem(console, kUntrappedError);
    WriteIntegerItem(console, errorNumber);
    WriteTextItem(console, kInVornalix);
  }
  WriteLineEnd(console);
  // Moved on before EndRun, so that a failure in closing a channel is placed at the end of the run
  // and not at the region that failed first.
  state.region = ErrorRegion::kEndOfRun;
  EndRun(state);
}

std::string LastResortText(int errorNumber) {
  if (!LastResortPrints(errorNumber)) return std::string(kUnprintableError);
  char text[32];
  // A number below 10 gets a leading zero, as 07 for 7.
  std::snprintf(text, sizeof text, "Error %02d occurred", errorNumber);
  return text;
}

std::string FailureAddress(const RunState& state, int errorNumber) {
  char text[16];
  // The masks keep each half to four digits: number 61 gives 003D after the colon.
  std::snprintf(text, sizeof text, "%04X:%04X", RegionNumber(state.region) & 0xFFFF,
                errorNumber & 0xFFFF);
  return text;
}

void WriteLastResortReport(RunState& state, Environment& environment, int errorNumber) {
  Console& console = environment.console;
  console.EndLine();
  console.WriteText(LastResortText(errorNumber));
  console.WriteText(kLastResortLocation);
  console.WriteText(FailureAddress(state, errorNumber));
  console.EndLine();
}

void AwaitKeyToReturn(Environment& environment) {
  Console& console = environment.console;
  console.EndLine();
  console.WriteText(kHitAnyKey);
  std::this_thread::sleep_for(kPauseBeforeKeyWait);
  // Keys typed before or during the pause are dropped, so that they cannot answer the prompt
  // unseen.
  console.DiscardTypedAhead();
  console.ReadKey();
  console.DiscardTypedAhead();
  console.EndLine();
}

}  // namespace vornalix
