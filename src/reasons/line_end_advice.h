#pragma once
// The command that converts a source with Linux line ends to DOS text, as
// the source was reached: a file converted in place, or a link replaced by
// a converted copy of what it leads to, so that no command writes through
// a link or empties the source.

#include <string>
#include <string_view>

#include "reasons/reason_look.h"
#include "reasons/sentences.h"

namespace vornalix {

struct LineEndAdvice {
  // Each the row of the hint that gives the command, or the row of the
  // hint without one when there is no file to convert.
  Sentence note = Sentence::kCount;
  Sentence reason = Sentence::kCount;
  std::string command;  // empty when there is none
};

// For the source read by the Linux path path (empty for the keyboard).
LineEndAdvice AdviceForLinuxLineEnds(std::string_view path, ReasonLook& look);

// The command that makes a short copy with DOS line ends of a long-named
// file: unix2dos -n 'long' SHORT.
std::string ShortCopyCommand(std::string_view from, std::string_view to);

// Whether the first bytes of the file show Linux line ends: a line feed
// without a carriage return before it.
bool HasLinuxLineEnds(ReasonLook& look, const std::string& path);

}  // namespace vornalix
