#pragma once
// The reasons for a file that the system would not open, create, read,
// write or close, or that another channel or process holds: what Linux
// answered, what stands at the path, and what to do.

#include <string>
#include <string_view>

#include "reasons/reason_look.h"
#include "reasons/sentences.h"
#include "textio/failure_cause.h"

namespace vornalix {

Said FileReason(const FailureCause& cause, ReasonLook& look);
// For a lack of file handles while subject was doing something to a path:
// the system's text, and the open-files limit when there is one.
Said NoFreeHandleReason(std::string_view subject, std::string_view doing, std::string path,
                        int error, ReasonLook& look);

}  // namespace vornalix
