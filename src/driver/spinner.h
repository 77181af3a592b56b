#pragma once
// The progress spinner beside the prompt.

#include "console/console.h"
#include "driver/run_state.h"

namespace vornalix {

// Index 1 and the row on which the prompt is about to appear.
void SetUpSpinner(RunState& state, Console& console);
// So many steps of the spinner, one for each working line.
void StepSpinner(RunState& state, Console& console, int steps);

}  // namespace vornalix
