#pragma once
// The reasons for a file that the system would not open, create, read,
// write or close, or that another channel or process holds: what Linux
// answered, what stands at the path, and what to do.

#include <string>

#include "reasons/reason_texts.h"
#include "textio/failure_cause.h"

namespace vornalix {

void AppendFileReason(std::string& out, const FailureCause& cause, ReasonLook& look);

}  // namespace vornalix
