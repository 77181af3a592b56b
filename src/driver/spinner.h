#pragma once
// The progress spinner beside the prompt.

#include "driver/console.h"
#include "driver/run_state.h"

namespace vornalix {

// Index 1 and the row on which the prompt is about to appear.
void SetUpSpinner(RunState& state, Console& console);
// One step of the spinner for each of turns lines.
void TurnSpinner(RunState& state, Console& console, int turns);

}  // namespace vornalix
