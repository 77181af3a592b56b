#pragma once
// The notes on what the rules' patterns cannot see, once a normal run is
// over: a stub that only likely false alarms ruled out (a keyword in
// quoted text, a comment, DATA or a longer name; an INPUT that reads a
// file for NOEDIT, or only strings for NOFLTIN), the lines that use a form
// of a statement the patterns miss, for the stubs the summary offers, and
// the files that $INCLUDE metacommands in comment lines include, which
// were not screened. They change nothing of the run.

#include <string>

#include "reasons/reason_look.h"
#include "reasons/run_facts.h"

namespace vornalix {

// The notes' lines, each with its line end, in that order: the stubs in
// the order of the stub table, the forms in the order of their table, the
// metacommands in the order of the source. Empty without notes.
std::string ScanNotes(const RunFacts& run, ReasonLook& look);

}  // namespace vornalix
