#pragma once
// Where the scan puts what it finds: the spinner's steps and the conflict
// lines. The sequential pass puts them into the report and the spinner
// (report.h); a worker of the parallel pass records them, and the main
// thread plays the records back into the report's sink. Every sink takes
// both kinds, so that nothing the scan puts out can be lost on the way.

#include <cstddef>
#include <string_view>

#include "textio/text_channel.h"

namespace vornalix {

struct ScanState;

// What stands between a line's number and its statement in a conflict
// line: the stub's column, then these blanks.
constexpr std::string_view kBeforeStatement = "  ";

// A conflict line, as its items: the line's number in its count field, the
// stub's column, kBeforeStatement and the statement, then the line end.
struct ConflictLine {
  std::string_view number;
  std::string_view stub;
  std::string_view statement;
  // The same laid out, its line end included, where a record holds it.
  std::string_view laidOut = {};

  std::size_t Bytes() const {
    return number.size() + stub.size() + kBeforeStatement.size() + statement.size() +
           kFileLineEnd.size();
  }
};

class ConflictSink {
 public:
  virtual ~ConflictSink() = default;
  // The spinner's steps for so many working lines, handed on where the
  // state is.
  virtual void PutSteps(const ScanState& state, int steps) = 0;
  // Whether a conflict line of so many bytes, its line end included, goes
  // in without a write that may fail. Where it may not, the steps counted
  // before it go first, so that the spinner shows them also when it fails.
  virtual bool TakesWithoutWriting(std::size_t lineBytes) const = 0;
  // A conflict line of the line that the state is at.
  virtual void PutConflictLine(const ScanState& state, const ConflictLine& line) = 0;
  // Conflict lines laid out already, line ends included, as a worker's
  // records hold them: how many bytes of such lines the sink takes now
  // without a write, so that they can neither fail nor make the steps go
  // first; 0 when it takes every line as its items.
  virtual std::size_t RoomForLaidOutLines() const = 0;
  // Such lines, of no more bytes than RoomForLaidOutLines, as
  // PutConflictLine would put each.
  virtual void PutLaidOutLines(std::string_view lines) = 0;
};

}  // namespace vornalix
