#pragma once
// The stub conflict rules: one row each, applied in the order of the table
// to every working line (conflicts.h). A rule fires when the line holds one
// of its patterns, byte for byte, and not its exception; it then rules out
// its stubs, one conflict line each, in order. Beside them, the forms of
// statements that the rules' patterns miss: rows that never touch a flag
// or the report, only the notes that follow a run. The texts that the
// pattern finder looks for are drawn from both tables.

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

// --- Statements that the rules' patterns miss -------------------------------
//
// Rows of a table of their own beside the rules: a form never clears a flag
// or writes a conflict line; the scan notes the lines that use one for the
// notes after the run (basic_reading.h reads them), and the pattern finder
// looks for its texts at the same places as the rules'.

// The check made on the line around a match of a form's search text.
enum class FormCheck : std::uint8_t {
  // An INPUT or LINE INPUT statement that reads the keyboard: the keyboard's
  // editor stub, and the number reading stub unless it reads only strings.
  kKeyboardInput,
  // One that reads a file: the number reading stub unless it reads only
  // strings.
  kFileInput,
  // A function whose name (the search text, with any blanks it ends in) is
  // followed by blanks and its parenthesis.
  kFunctionCall,
  // A device name, in quotes or not.
  kDeviceName,
  // A device name not followed by a blank.
  kDeviceNameWithoutBlank,
  // COM( after the word ON: ON COM(n) GOSUB.
  kComTrap,
  // COM(n) followed by the word ON.
  kComSwitchedOn,
};

// One form of a statement that the rules' patterns miss, as a row that a
// fast search can find by its search text. Statements count outside quoted
// text, comments and DATA, device names also inside quotes and DATA; none
// counts inside a longer name.
struct MissedForm {
  std::string_view search;    // the text looked for
  std::string_view onlyWith;  // only on a line that holds this too; empty for every line
  FormCheck check;
  std::array<std::string_view, kMostRuledOutStubs> stubs;  // that it may concern, by name
  std::string_view name;                                   // as the note shows it
  std::string_view qualifier;                              // after the name; may be empty
  std::string_view use;  // what the statement does, before the name
};

inline constexpr std::string_view kNoBlankAfterInput = "(no blank after INPUT)";
inline constexpr std::string_view kOnLineWithForInput = "(on a line with FOR INPUT)";
inline constexpr std::string_view kReadsTheKeyboard = "reads the keyboard with";
inline constexpr std::string_view kReadsAFile = "reads a file with";

constexpr std::array<MissedForm, 12> kMissedForms = {{
    {"INPUT;",
     "",
     FormCheck::kKeyboardInput,
     {"NOEDIT", "NOFLTIN"},
     "INPUT;",
     kNoBlankAfterInput,
     kReadsTheKeyboard},
    {"INPUT\"",
     "",
     FormCheck::kKeyboardInput,
     {"NOEDIT", "NOFLTIN"},
     "INPUT\"",
     kNoBlankAfterInput,
     kReadsTheKeyboard},
    {"INPUT#",
     "",
     FormCheck::kFileInput,
     {"NOFLTIN", ""},
     "INPUT#",
     kNoBlankAfterInput,
     kReadsAFile},
    // FOR INPUT anywhere turns the INPUT rule off for the whole line.
    {"INPUT ",
     "FOR INPUT ",
     FormCheck::kKeyboardInput,
     {"NOEDIT", "NOFLTIN"},
     "INPUT",
     kOnLineWithForInput,
     kReadsTheKeyboard},
    {"INPUT ",
     "FOR INPUT ",
     FormCheck::kFileInput,
     {"NOFLTIN", ""},
     "INPUT",
     kOnLineWithForInput,
     kReadsAFile},
    {"VAL ",
     "",
     FormCheck::kFunctionCall,
     {"NOFLTIN", ""},
     "VAL (",
     "(blanks before the parenthesis)",
     "converts text to a number with"},
    // OPEN "LPT1:" and WIDTH "LPT1:", 80 hold no blank after the colon.
    {"LPT1:",
     "",
     FormCheck::kDeviceNameWithoutBlank,
     {"NOLPT", ""},
     "LPT1:",
     "(no blank after the colon)",
     "names the printer with"},
    {"LPT2:", "", FormCheck::kDeviceName, {"NOLPT", ""}, "LPT2:", "", "names a printer with"},
    {"LPT3:", "", FormCheck::kDeviceName, {"NOLPT", ""}, "LPT3:", "", "names a printer with"},
    {"LPOS",
     "",
     FormCheck::kFunctionCall,
     {"NOLPT", ""},
     "LPOS(",
     "",
     "asks for the printer's column with"},
    {"COM(",
     "",
     FormCheck::kComTrap,
     {"NOCOM", ""},
     "ON COM(",
     "",
     "traps the serial port's events with"},
    {"COM(",
     "",
     FormCheck::kComSwitchedOn,
     {"NOCOM", ""},
     "COM(n) ON",
     "",
     "turns on the serial port's events with"},
}};

// Every text of the rules, patterns and exceptions, once, in the order of
// the table.
constexpr std::size_t kMostPatterns = kConflictRules.size() * (kMostRulePatterns + 1);
// With the texts of the forms: their search texts and the texts they need
// beside them.
constexpr std::size_t kMostSearchTexts = kMostPatterns + 2 * kMissedForms.size();

struct PatternList {
  std::array<std::string_view, kMostSearchTexts> texts;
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

// The first kCount texts of a list, as an array of that size.
template <std::size_t kCount>
constexpr std::array<std::string_view, kCount> TextsOf(const PatternList& list) {
  std::array<std::string_view, kCount> texts{};
  for (std::size_t i = 0; i < kCount; ++i) texts[i] = list.texts[i];
  return texts;
}

constexpr std::size_t kPatternCount = ListRulePatterns().count;
constexpr std::array<std::string_view, kPatternCount> kPatterns =
    TextsOf<kPatternCount>(ListRulePatterns());

// The shortest pattern: a line that holds a pattern has at least so many
// bytes.
constexpr std::size_t ShortestPattern() {
  std::size_t shortest = kPatterns[0].size();
  for (std::string_view pattern : kPatterns) shortest = std::min(shortest, pattern.size());
  return shortest;
}
constexpr std::size_t kShortestPattern = ShortestPattern();

// The texts that the pattern finder looks for: the rules' texts, as
// kPatterns lists them, then each text of the forms that is not among them.
constexpr PatternList ListSearchTexts() {
  PatternList list = ListRulePatterns();
  for (const MissedForm& form : kMissedForms) {
    AddPattern(list, form.search);
    AddPattern(list, form.onlyWith);
  }
  return list;
}

constexpr std::size_t kSearchTextCount = ListSearchTexts().count;
constexpr std::array<std::string_view, kSearchTextCount> kSearchTexts =
    TextsOf<kSearchTextCount>(ListSearchTexts());

constexpr bool RuleTextsComeFirst() {
  for (std::size_t i = 0; i < kPatternCount; ++i) {
    if (kSearchTexts[i] != kPatterns[i]) return false;
  }
  return true;
}
static_assert(RuleTextsComeFirst(),
              "the rules' texts keep their places among the texts looked for");

// A line that holds a text looked for has at least so many bytes.
constexpr std::size_t ShortestSearchText() {
  std::size_t shortest = kSearchTexts[0].size();
  for (std::string_view text : kSearchTexts) shortest = std::min(shortest, text.size());
  return shortest;
}
constexpr std::size_t kShortestSearchText = ShortestSearchText();

// Which of the texts looked for a line holds: bit n for kSearchTexts[n],
// which is kPatterns[n] for each pattern of the rules.
using FoundPatterns = std::uint32_t;
static_assert(kSearchTextCount <= sizeof(FoundPatterns) * 8,
              "more texts looked for than FoundPatterns has bits");

// The bit of a text looked for; 0 for an empty text.
constexpr FoundPatterns SearchTextBit(std::string_view text) {
  if (text.empty()) return 0;
  for (std::size_t id = 0; id < kSearchTextCount; ++id) {
    if (kSearchTexts[id] == text) return FoundPatterns{1} << id;
  }
  return 0;
}

// A rule's texts as bits of FoundPatterns: it fires on a line whose bits
// hold one of its patterns and not its exception.
struct RuleBits {
  FoundPatterns patterns = 0;
  FoundPatterns exception = 0;

  constexpr bool FiresOn(FoundPatterns found) const {
    return (found & patterns) != 0 && (found & exception) == 0;
  }
};

constexpr std::array<RuleBits, kConflictRules.size()> ListRuleBits() {
  std::array<RuleBits, kConflictRules.size()> bits{};
  for (std::size_t r = 0; r < kConflictRules.size(); ++r) {
    for (std::string_view text : kConflictRules[r].patterns)
      bits[r].patterns |= SearchTextBit(text);
    bits[r].exception = SearchTextBit(kConflictRules[r].exception);
  }
  return bits;
}
constexpr std::array<RuleBits, kConflictRules.size()> kRuleBits = ListRuleBits();

}  // namespace vornalix
