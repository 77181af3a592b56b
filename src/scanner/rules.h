#pragma once
// The stub conflict rules: one row each, applied in the order of the table
// to every working line (conflicts.h). A rule fires when the line holds one
// of its patterns, byte for byte, and not its exception; it then rules out
// its stubs, one conflict line each, in order. The list of patterns that
// the pattern finder looks for is drawn from the table.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scanner/stubs.h"

namespace vornalix {

constexpr std::size_t kMostRulePatterns = 2;
constexpr std::size_t kMostRuledOutStubs = 2;

// Unused places hold empty texts.
struct ConflictRule {
  std::array<std::string_view, kMostRulePatterns> patterns;  // the line holds one of them
  std::string_view exception;                                // and not this one; empty for none
  std::array<std::string_view, kMostRuledOutStubs> stubs;    // the stubs it rules out, by name
};

constexpr std::array<ConflictRule, 5> kConflictRules = {{
    // An INPUT that is part of an OPEN ... FOR INPUT does not read the keyboard.
    {{"INPUT ", ""}, "FOR INPUT ", {"NOFLTIN", "NOEDIT"}},
    {{"VAL(", ""}, "", {"NOFLTIN", ""}},
    {{"READ ", ""}, "", {"NOFLTIN", ""}},
    {{"LPT1: ", "LPRINT"}, "", {"NOLPT", ""}},
    {{"COM1:", "COM2:"}, "", {"NOCOM", ""}},
}};

// Every text of the rules, patterns and exceptions, once, in the order of
// the table.
constexpr std::size_t kMostPatterns = kConflictRules.size() * (kMostRulePatterns + 1);

struct PatternList {
  std::array<std::string_view, kMostPatterns> texts;
  std::size_t count;
};

constexpr void AddPattern(PatternList& list, std::string_view text) {
  if (text.empty()) return;
  for (std::size_t i = 0; i < list.count; ++i) {
    if (list.texts[i] == text) return;
  }
  list.texts[list.count++] = text;
}

constexpr PatternList ListRulePatterns() {
  PatternList list{{}, 0};
  for (const ConflictRule& rule : kConflictRules) {
    for (std::string_view text : rule.patterns) AddPattern(list, text);
    AddPattern(list, rule.exception);
  }
  return list;
}

constexpr std::size_t kPatternCount = ListRulePatterns().count;

constexpr std::array<std::string_view, kPatternCount> RulePatterns() {
  std::array<std::string_view, kPatternCount> patterns{};
  for (std::size_t i = 0; i < kPatternCount; ++i) patterns[i] = ListRulePatterns().texts[i];
  return patterns;
}
constexpr std::array<std::string_view, kPatternCount> kPatterns = RulePatterns();

// The shortest pattern: a line that holds a pattern has at least so many
// bytes.
constexpr std::size_t ShortestPattern() {
  std::size_t shortest = kPatterns[0].size();
  for (std::string_view pattern : kPatterns) shortest = std::min(shortest, pattern.size());
  return shortest;
}
constexpr std::size_t kShortestPattern = ShortestPattern();

// Which of the patterns a line holds: bit n for kPatterns[n].
using FoundPatterns = std::uint32_t;
static_assert(kPatternCount <= sizeof(FoundPatterns) * 8,
              "more patterns than FoundPatterns has bits");

}  // namespace vornalix
