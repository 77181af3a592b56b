#pragma once
// The conflict report VORNALIX.RPT: a dated header and one line per conflict.

#include <initializer_list>
#include <string_view>

#include "platform/clock.h"
#include "scanner/scan_state.h"
#include "textio/output_destination.h"

namespace vornalix {

void WriteReportHeader(OutputDestination& report, std::string_view sourceFileName, Clock& clock);
// Writes a conflict line for the current line; the region is 300 while it
// is written and 301 when it returns. When the line may reach the disk,
// and so fail, the pending spinner steps are handed on first.
void WriteConflictLine(ScanState& state, std::string_view stubColumnText,
                       std::string_view workingLine);
// The same for a conflict line laid out already, given as its items: the
// line's number, the stub's column text, the gap and the working line.
void WriteConflictItems(ScanState& state, std::initializer_list<std::string_view> items);

}  // namespace vornalix
