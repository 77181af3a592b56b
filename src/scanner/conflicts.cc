/*
 * Turns the rule table into bit masks at compile time and applies them to working lines. A line's
 * patterns arrive as one bit set, found here or handed in by the caller, so each rule costs two
 * mask tests. Rules that fire clear stub flags in the shared state and write conflict lines in
 * table order.
 */
#include "scanner/conflicts.h"

#include "scanner/pattern_finder.h"
#include "scanner/report.h"
#include "scanner/rules.h"

namespace vornalix {

namespace {

// A rule in the form the scan applies it.
struct CompiledRule {
  // One bit per pattern; any single one present is enough to fire the rule.
  FoundPatterns patterns = 0;
  FoundPatterns exception = 0;
  std::array<StubKind, kMostRuledOutStubs> stubs{};
  std::size_t stubCount = 0;
};

// Bit n stands for kPatterns[n], so the text at index 3 gives 8. Empty text gives 0, which leaves
// a mask unchanged.
constexpr FoundPatterns PatternBit(std::string_view text) {
  if (text.empty()) return 0;
  for (std::size_t id = 0; id < kPatternCount; ++id) {
    if (kPatterns[id] == text) return FoundPatterns{1} << id;
  }
  return 0;
}

constexpr std::array<CompiledRule, kConflictRules.size()> CompileRules() {
  std::array<CompiledRule, kConflictRules.size()> compiled{};
  for (std::size_t r = 0; r < kConflictRules.size(); ++r) {
    const ConflictRule& rule = kConflictRules[r];
    for (std::string_view text : rule.patterns) compiled[r].patterns |= PatternBit(text);
    compiled[r].exception = PatternBit(rule.exception);
    // Empty names are skipped, so the used stubs lie packed below stubCount.
    for (std::string_view name : rule.stubs) {
      if (!name.empty()) compiled[r].stubs[compiled[r].stubCount++] = StubNamed(name);
    }
  }
  return compiled;
}
constexpr std::array<CompiledRule, kConflictRules.size()> kCompiledRules = CompileRules();

constexpr bool EveryRuleIsWhole() {
  for (const CompiledRule& rule : kCompiledRules) {
    if (rule.patterns == 0 || rule.stubCount == 0) return false;
    for (std::size_t i = 0; i < rule.stubCount; ++i) {
      if (!IsStub(rule.stubs[i])) return false;
    }
  }
  return true;
}
static_assert(EveryRuleIsWhole(),
              "a rule has no pattern, no stub, or names a stub that is not in the table");

void ReportConflict(ScanState& state, StubKind kind, std::string_view workingLine) {
  // Cleared before the write, so the flag stays false even if writing throws.
  state.flags[kind] = false;
  WriteConflictLine(state, StubColumnText(kind), workingLine);
  state.region = ErrorRegion::kScan;
}

}  // namespace

void ApplyRules(ScanState& state, FoundPatterns found, std::string_view workingLine) {
  if (found == 0) return;
  for (const CompiledRule& rule : kCompiledRules) {
    // With patterns 0b0110 and exception 0b1000, found 0b0010 fires but 0b1010 does not. An
    // exception of 0 never blocks.
    if ((found & rule.patterns) == 0 || (found & rule.exception) != 0) continue;
    for (std::size_t i = 0; i < rule.stubCount; ++i)
      ReportConflict(state, rule.stubs[i], workingLine);
  }
}

void CheckConflicts(ScanState& state, std::string_view workingLine) {
  ApplyRules(state, FindPatterns(workingLine), workingLine);
}

}  // namespace vornalix
