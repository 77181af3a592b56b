#pragma once
// Asking for the source file name: the prompt, the line editor, taking the
// value out of the typed line, and completing it.

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "reasons/run_facts.h"

namespace vornalix {

constexpr std::size_t kLongestEntry = 255;

// The value of a typed line, or nothing when the answer is rejected.
std::optional<std::string> TakeValueOut(std::string_view entryLine);
// Upper-cases a to z and appends ".BAS" when the name holds no dot.
std::string CompleteSourceFileName(std::string_view name);

// Prompts until an answer is accepted; the value may be empty. A given
// answer is the first one, typed key by key as if by hand up to a carriage
// return in it or its end, and Enter pressed; only a refused one makes the
// console's keys count. facts, when given, is kept up to date.
std::string AskSourceFileName(Console& console,
                              std::optional<std::string_view> givenAnswer = std::nullopt,
                              AnswerFacts* facts = nullptr);

}  // namespace vornalix
