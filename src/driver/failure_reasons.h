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

#include "driver/name_entry.h"
#include "driver/reason_texts.h"
#include "textio/error_region.h"
#include "textio/failure_cause.h"

namespace vornalix {

struct FailureRecord {
  int number = 0;  // 0: no failure
  ErrorRegion region = ErrorRegion::kBeforeFiles;
  // The channels' record of their last failure; it tells of this one only
  // when its number is this failure's.
  FailureCause cause{};
};

// What the run knew when it ended.
struct RunKnowledge {
  std::string_view sourceName;  // as completed
  std::int32_t lineCounter = 0;
  bool scanFinished = false;
  std::uint64_t lineFeeds = 0;    // LF bytes read into lines
  std::size_t longLineBytes = 0;  // of a line too long, when one stopped the scan
  const AnswerFacts* answer = nullptr;
  int keyInputError = 0;  // the errno of a failed read of the answer
};

// Appends the line, its line end included, for a run that failed once
// (second null) or ended in the last-resort report. Returns whether it
// told of the line feeds read into lines, which the source note then need
// not tell again.
bool AppendFailureLine(std::string& out, const FailureRecord& first, const FailureRecord* second,
                       const RunKnowledge& run, ReasonLook& look);

}  // namespace vornalix
