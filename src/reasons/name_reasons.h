#pragma once
// The reasons for a name that leads to no file: the DOS rule it breaks, a
// missing directory, a drive or a device that cannot be used, or no entry
// of that name; with what the directory holds that may have been meant,
// such as a long Linux name that only a short link can reach.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reasons/reason_look.h"
#include "reasons/sentences.h"
#include "textio/failure_cause.h"

namespace vornalix {

// For a failure of the name itself (FailedCall::kResolveName) or of a
// device name (FailedCall::kDevice).
Said NameReason(const FailureCause& cause, ReasonLook& look);
// For a source whose file is not there: the Linux path looked for, and a
// file of the name without the .BAS that completion added.
Said MissingFileReason(const FailureCause& cause, ReasonLook& look);

}  // namespace vornalix
