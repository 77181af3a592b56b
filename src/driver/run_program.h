#pragma once
// The whole run, from the start-up screen to the end; returns the exit
// status: 0 for a normal end or an empty answer, 1 after a failure
// message, 255 after the last-resort report.

#include "driver/run_state.h"

namespace vornalix {

int RunProgram(Environment& environment);

}  // namespace vornalix
