#pragma once
// The line on standard error that says why a run failed: after the
// failure message, once the terminal is restored, "vornalix: error N: "
// and what Linux reported and, where there is something to do, what. It is
// built from the failure's number and region, the record the channels kept
// of it, what the run knew (the answer, the scan) and a look at the files
// and the system after the failure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reasons/reason_look.h"
#include "reasons/run_facts.h"
#include "textio/error_region.h"
#include "textio/failure_cause.h"

namespace vornalix {

// Appends the line, its line end included, for a run that failed once
// (second null) or ended in the last-resort report. Returns whether it
// told of the line feeds read into lines, which the source note then need
// not tell again.
bool AppendFailureLine(std::string& out, const FailureRecord& first, const FailureRecord* second,
                       const RunFacts& run, ReasonLook& look);

}  // namespace vornalix
