#pragma once
// The facts of a run that the lines after it are made from: what the name
// entry knew, the failures caught with the channels' record of each, and
// what the scan learned of the source. The driver fills them in; the
// reasons and the notes only read them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scanner/note_tally.h"
#include "scanner/stubs.h"
#include "textio/error_region.h"
#include "textio/failure_cause.h"

namespace vornalix {

// What the name entry knew when the input ended before an answer was
// accepted.
struct AnswerFacts {
  std::string entryLine;            // the answer typed so far
  bool answerStarted = false;       // a key of it came from the console
  bool lineFeedLast = false;        // the last key was a line feed
  std::string refusedEntry;         // the last answer met with "Redo from start"
  bool givenAnswerRefused = false;  // the name given on the command line was one
};

struct FailureRecord {
  int number = 0;  // 0: no failure
  ErrorRegion region = ErrorRegion::kBeforeFiles;
  // The channels' record of their last failure; it tells of this one only
  // when its number is this failure's.
  FailureCause cause{};
};

// What the run knew when it ended.
struct RunFacts {
  std::string_view sourceName;  // as completed
  std::int32_t lineCounter = 0;
  bool scanFinished = false;
  std::uint64_t lineFeeds = 0;    // LF bytes read into lines
  std::size_t longLineBytes = 0;  // of a line too long, when one stopped the scan
  std::optional<unsigned char> firstByte{};
  const AnswerFacts* answer = nullptr;
  int keyInputError = 0;  // the errno of a failed read of the answer
  // The Linux path the source was opened by; empty for none or the keyboard.
  std::string_view sourcePath = {};
  // What the scan noted for the notes on what the rules' patterns cannot
  // see, and the stubs it left usable; no notes when null.
  const NoteTally* notes = nullptr;
  StubFlags usable{};
};

}  // namespace vornalix
