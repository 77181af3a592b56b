#pragma once
// A word on standard error, once the run is over, when the source cannot be
// what the user meant: a file with Linux line ends, which the DOS line-end
// rule reads as a few long lines, or a BASIC file saved in tokenized form.
// The run itself is not changed by it.

#include <string>

#include "reasons/reason_look.h"
#include "reasons/run_facts.h"

namespace vornalix {

// One line (with its line end) for what the scan found, or nothing. A
// tokenized file says more than the line feeds in it, so it comes first.
// A scan that did not finish (the run failed first) counted only the line
// feeds it read, so the count is then a lower bound.
// A file with Linux line ends gets the command that converts it as it was
// reached (run.sourcePath): in place, or through the link it was read by.
std::string SourceNote(const RunFacts& run, ReasonLook& look);

}  // namespace vornalix
