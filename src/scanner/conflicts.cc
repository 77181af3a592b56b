/*
 * Compiles the rule table into arrays and bit sets at compile time, then applies it to one working
 * line at a time. CheckConflicts finds the line's patterns, and ApplyRules tests the rules against
 * them in table order. Flags and conflict lines change as each rule fires; the line notes come
 * last.
 */
#include "scanner/conflicts.h"

#include "scanner/line_notes.h"
#include "scanner/pattern_finder.h"
#include "scanner/report.h"
#include "scanner/rules.h"

namespace vornalix {

namespace {

// A rule in the form the scan applies it.
struct CompiledRule {
  RuleBits bits{};
  std::array<StubKind, kMostRuledOutStubs> stubs{};
  std::size_t stubCount = 0;
  StubSet stubSet = 0;
};

constexpr std::array<CompiledRule, kConflictRules.size()> CompileRules() {
  std::array<CompiledRule, kConflictRules.size()> compiled{};
  for (std::size_t r = 0; r < kConflictRules.size(); ++r) {
    compiled[r].bits = kRuleBits[r];
    for (std::string_view name : kConflictRules[r].stubs) {
      // Empty names are skipped, so the stubs in use fill places 0 to stubCount - 1.
      if (name.empty()) continue;
      compiled[r].stubs[compiled[r].stubCount++] = StubNamed(name);
      compiled[r].stubSet |= StubBit(StubNamed(name));
    }
  }
  return compiled;
}
constexpr std::array<CompiledRule, kConflictRules.size()> kCompiledRules = CompileRules();

constexpr bool EveryRuleIsWhole() {
  for (const CompiledRule& rule : kCompiledRules) {
    if (rule.bits.patterns == 0 || rule.stubCount == 0) return false;
    for (std::size_t i = 0; i < rule.stubCount; ++i) {
      if (!IsStub(rule.stubs[i])) return false;
    }
  }
  return true;
}
static_assert(EveryRuleIsWhole(),
              "a rule has no pattern, no stub, or names a stub that is not in the table");

void ReportConflict(ScanState& state, StubKind kind, std::string_view workingLine) {
  // Cleared before the write, so a write that fails still leaves the stub ruled out.
  state.flags[kind] = false;
  WriteConflictLine(state, StubColumnText(kind), workingLine);
  state.region = ErrorRegion::kScan;
}

}  // namespace

void ApplyRules(ScanState& state, FoundPatterns found, std::string_view workingLine) {
  if (found == 0) return;
  StubSet ruledOut = 0;
  for (const CompiledRule& rule : kCompiledRules) {
    if (!rule.bits.FiresOn(found)) continue;
    for (std::size_t i = 0; i < rule.stubCount; ++i)
      ReportConflict(state, rule.stubs[i], workingLine);
    // Two firing rules that share a stub write two conflict lines but set one bit here.
    ruledOut |= rule.stubSet;
  }
  // Runs even when no rule fired, and after the flags are cleared, since the notes read them.
  NoteLine(state, found, ruledOut, workingLine);
}

void CheckConflicts(ScanState& state, std::string_view workingLine) {
  ApplyRules(state, FindPatterns(workingLine), workingLine);
}

}  // namespace vornalix
