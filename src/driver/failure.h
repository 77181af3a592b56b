#pragma once
// The failure handler, the end of the run and the last-resort report.

#include <string>
#include <string_view>

#include "driver/run_state.h"

namespace vornalix {

// The untrapped-error line of number 7 as the item layout writes it, for a
// program that cannot even take its memory reserve: it is written straight
// to standard output before anything else is set up.
inline constexpr std::string_view kCannotStartLine =
    "Untrapped error  7  in VORNALIX.EXE.  Sorry.\r\n";

// Closes every channel; a failure here is raised like any other.
void EndRun(RunState& state);
// Writes the message of the failure's region, then ends the run.
void FailureHandler(RunState& state, Environment& environment, int errorNumber);
// For a failure met while the failure handler itself was running: the
// failure text and its location, written straight to the console.
void WriteLastResortReport(RunState& state, Environment& environment, int errorNumber);
// The key wait that ends the last-resort report on an interactive console.
void AwaitKeyToReturn(Environment& environment);

// "Error 61 occurred" or "Unprintable error".
std::string LastResortText(int errorNumber);
// XXXX:XXXX in upper-case hexadecimal, naming the failing point.
std::string FailureAddress(const RunState& state, int errorNumber);

}  // namespace vornalix
