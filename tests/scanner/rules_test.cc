#include "scanner/rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "scanner/conflicts.h"
#include "support/failure_number.h"
#include "support/printable.h"
#include "support/scan_fixture.h"
#include "textio/run_time_error.h"

namespace vornalix {
namespace {

using Kinds = std::vector<StubKind>;
constexpr StubKind kFltin = StubNamed("NOFLTIN");
constexpr StubKind kEdit = StubNamed("NOEDIT");
constexpr StubKind kLpt = StubNamed("NOLPT");
constexpr StubKind kCom = StubNamed("NOCOM");

struct RuleCase {
  std::string line;
  Kinds conflicts;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << Printable(c.line); }

class ConflictRulesTest : public testing::TestWithParam<RuleCase> {};

TEST_P(ConflictRulesTest, WritesOneLinePerConflictInRuleOrder) {
  const RuleCase& c = GetParam();
  ScanFixture fixture;
  fixture.state.lineCounter = 12;
  CheckConflicts(fixture.state, c.line);

  std::string expected;
  StubFlags expectedFlags;
  for (StubKind kind : c.conflicts) {
    expected += "  12" + std::string(StubColumnText(kind)) + "  " + c.line + "\r\n";
    expectedFlags[kind] = false;
  }
  EXPECT_EQ(fixture.report.text, expected);
  EXPECT_EQ(fixture.state.flags.usable, expectedFlags.usable);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ConflictRulesTest,
    testing::Values(
        RuleCase{"PRINT X", {}},
        // Rule 1: INPUT with its blank, unless FOR INPUT is anywhere.
        RuleCase{"INPUT N$", {kFltin, kEdit}}, RuleCase{"LINE INPUT #1, A$", {kFltin, kEdit}},
        RuleCase{"INPUT #2, X", {kFltin, kEdit}}, RuleCase{"OPEN F$ FOR INPUT AS #1", {}},
        RuleCase{"OPEN F$ FOR INPUT AS #1: INPUT X", {}}, RuleCase{"INPUT#1, A", {}},
        RuleCase{"A$ = INPUT$(5)", {}}, RuleCase{"X = 1: INPUT", {}},
        RuleCase{"X = 1: INPUT ", {kFltin, kEdit}},
        // Rules 2 and 3.
        RuleCase{"X = VAL(A$)", {kFltin}}, RuleCase{"X = VAL (A$)", {}},
        RuleCase{"Y = INTERVAL(3)", {kFltin}}, RuleCase{"READ A, B", {kFltin}},
        RuleCase{"PRINT \"READ THIS\"", {kFltin}}, RuleCase{"X = 1 ' READ NEXT", {kFltin}},
        RuleCase{"THREAD = 2", {kFltin}}, RuleCase{"READ A: READ B", {kFltin}},
        RuleCase{"INPUT X: Y = VAL(A$): READ Z", {kFltin, kEdit, kFltin, kFltin}},
        // Rule 4: one line also when both patterns occur.
        RuleCase{"LPRINT X", {kLpt}}, RuleCase{"OPEN \"LPT1:\" FOR OUTPUT AS #1", {}},
        RuleCase{"OPEN \"LPT1: \" FOR OUTPUT AS #1", {kLpt}},
        RuleCase{"OPEN \"LPT1: \" AS 1: LPRINT", {kLpt}},
        // Rule 5.
        RuleCase{"OPEN \"COM2:9600,N,8,1\" AS #1", {kCom}},
        RuleCase{"OPEN \"COM3:9600\" AS #1", {}}, RuleCase{"COM1: COM2:", {kCom}},
        // Case matters: the working line is already upper-cased.
        RuleCase{"input x", {}},
        RuleCase{"INPUT A: X = VAL(B$): READ C: LPRINT D: OPEN \"COM1:\" AS 1",
                 {kFltin, kEdit, kFltin, kFltin, kLpt, kCom}}));

TEST(ConflictRulesOrderTest, FlagIsClearedJustBeforeItsLineAndRegionReturnsTo201) {
  struct Snapshot {
    std::size_t items;
    int lineEnds;
    StubFlags flags;
    ErrorRegion region;
  };
  ScanFixture fixture;
  std::vector<Snapshot> snapshots;
  fixture.report.beforeEachWrite = [&] {
    snapshots.push_back({fixture.report.items.size(), fixture.report.lineEnds, fixture.state.flags,
                         fixture.region});
  };
  CheckConflicts(fixture.state, "INPUT X");

  // A conflict line is four items and a line end.
  std::vector<StubFlags> atLineStart;
  for (const Snapshot& snapshot : snapshots) {
    EXPECT_EQ(snapshot.region, ErrorRegion::kConflictLine);
    if (snapshot.items == 4u * static_cast<std::size_t>(snapshot.lineEnds)) {
      atLineStart.push_back(snapshot.flags);
    }
  }
  ASSERT_EQ(atLineStart.size(), 2u);
  EXPECT_FALSE(atLineStart[0][kFltin]);
  EXPECT_TRUE(atLineStart[0][kEdit]);
  EXPECT_FALSE(atLineStart[1][kEdit]);
  EXPECT_EQ(fixture.region, ErrorRegion::kScan);
}

TEST(ConflictRulesOrderTest, FailedConflictLineLeavesRegion300) {
  ScanFixture fixture;
  fixture.report.beforeEachWrite = [] { Fail(61); };
  EXPECT_EQ(FailureNumber([&] { CheckConflicts(fixture.state, "LPRINT X"); }), 61);
  EXPECT_EQ(fixture.region, ErrorRegion::kConflictLine);
  EXPECT_FALSE(fixture.state.flags[kLpt]);
}

// The rules written the plain way, with a search for every pattern.
Kinds PlainRuleConflicts(std::string_view line) {
  auto has = [&](std::string_view pattern) { return line.find(pattern) != std::string_view::npos; };
  Kinds kinds;
  if (!has("FOR INPUT ") && has("INPUT ")) {
    kinds.push_back(kFltin);
    kinds.push_back(kEdit);
  }
  if (has("VAL(")) kinds.push_back(kFltin);
  if (has("READ ")) kinds.push_back(kFltin);
  if (has("LPT1: ") || has("LPRINT")) kinds.push_back(kLpt);
  if (has("COM1:") || has("COM2:")) kinds.push_back(kCom);
  return kinds;
}

// The stubs of the conflict lines written for the line, numbered 0: the
// stub column stands in columns 5 to 15 of each.
Kinds ReportedConflicts(std::string_view line) {
  ScanFixture fixture;
  CheckConflicts(fixture.state, line);
  Kinds kinds;
  const std::string& text = fixture.report.text;
  for (std::size_t at = 0; at < text.size(); at = text.find("\r\n", at) + 2) {
    for (StubKind kind : kStubKinds) {
      if (text.compare(at + 4, 11, StubColumnText(kind)) == 0) kinds.push_back(kind);
    }
  }
  return kinds;
}

// Every pattern at every place of lines from 1 to 40 bytes, so that it
// meets the start, the end and each place within the words that the
// search looks at together.
TEST(ConflictRulesSearchTest, FindsEachPatternAtEveryPlace) {
  for (std::string_view pattern :
       {"FOR INPUT ", "INPUT ", "VAL(", "READ ", "LPT1: ", "LPRINT", "COM1:", "COM2:"}) {
    for (std::size_t size = pattern.size(); size <= 40; ++size) {
      for (std::size_t place = 0; place + pattern.size() <= size; ++place) {
        std::string line(size, 'X');
        line.replace(place, pattern.size(), pattern);
        ASSERT_EQ(ReportedConflicts(line), PlainRuleConflicts(line)) << Printable(line);
        // One byte short of the pattern finds nothing of it.
        line[place + pattern.size() - 1] = 'X';
        ASSERT_EQ(ReportedConflicts(line), PlainRuleConflicts(line)) << Printable(line);
      }
    }
  }
}

// Lines made of pieces of the patterns, their screen bytes and near misses.
TEST(ConflictRulesSearchTest, RandomLinesGiveTheConflictsOfThePlainRules) {
  const std::vector<std::string> pieces = {
      "INPUT ", "FOR ",  "FOR INPUT ", "INPUT", "VAL(",  "VAL",   "(",   "READ ", "READ",
      "LPT1: ", "LPT1:", "LPRINT",     "LP",    "COM1:", "COM2:", "COM", ":",     " ",
      "P",      "D",     "V",          "A",     "\t",    "Ð",     ""};
  std::mt19937 random(5);
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    std::size_t count = 1 + random() % 12;
    for (std::size_t k = 0; k < count; ++k) line += pieces[random() % pieces.size()];
    ASSERT_EQ(ReportedConflicts(line), PlainRuleConflicts(line)) << Printable(line);
  }
}

// The table read the plain way: each rule in order fires when the line
// holds one of its patterns and not its exception.
Kinds TableConflicts(std::string_view line) {
  auto has = [&](std::string_view text) {
    return !text.empty() && line.find(text) != std::string_view::npos;
  };
  Kinds kinds;
  for (const ConflictRule& rule : kConflictRules) {
    bool fires = false;
    for (std::string_view pattern : rule.patterns) fires = fires || has(pattern);
    if (!fires || has(rule.exception)) continue;
    for (std::string_view stub : rule.stubs) {
      if (!stub.empty()) kinds.push_back(StubNamed(stub));
    }
  }
  return kinds;
}

// Every row of the rule table: each of its patterns alone, inside other
// text and with the exception beside it, so that a new row is tested as
// soon as it is written.
TEST(RuleTableTest, EveryRowFiresOnEachPatternAndRulesOutItsStubsInOrder) {
  for (const ConflictRule& rule : kConflictRules) {
    for (std::string_view pattern : rule.patterns) {
      if (pattern.empty()) continue;
      std::string alone(pattern);
      std::string inside = "X = 1: " + alone + "Z";
      for (const std::string& line : {alone, inside}) {
        Kinds expected = TableConflicts(line);
        ASSERT_FALSE(expected.empty()) << Printable(line);
        EXPECT_EQ(ReportedConflicts(line), expected) << Printable(line);
      }
      if (!rule.exception.empty()) {
        std::string excepted = alone + ": " + std::string(rule.exception);
        EXPECT_EQ(ReportedConflicts(excepted), TableConflicts(excepted)) << Printable(excepted);
      }
    }
  }
}

TEST(RuleTableTest, PatternListHoldsEveryTextOfTheTableOnce) {
  std::vector<std::string_view> texts;
  for (const ConflictRule& rule : kConflictRules) {
    for (std::string_view text : rule.patterns) {
      if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end())
        texts.push_back(text);
    }
    if (!rule.exception.empty() &&
        std::find(texts.begin(), texts.end(), rule.exception) == texts.end()) {
      texts.push_back(rule.exception);
    }
  }
  std::vector<std::string_view> listed(kPatterns.begin(), kPatterns.end());
  std::sort(texts.begin(), texts.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, texts);
}

// Each stub row's texts are built from its name.
TEST(StubTableTest, EveryRowHasItsColumnTextAndUsableLine) {
  ASSERT_EQ(kStubKinds.size(), kStubNames.size());
  for (StubKind kind : kStubKinds) {
    std::string name(StubName(kind));
    EXPECT_EQ(StubNamed(name), kind);
    std::string column = "  " + name;
    column.resize(11, ' ');
    EXPECT_EQ(StubColumnText(kind), column);
    std::string usable = name;
    usable.resize(10, ' ');
    EXPECT_EQ(StubUsableLine(kind), usable + "can be used.");
  }
  EXPECT_FALSE(IsStub(StubNamed("NOSUCH")));
}

TEST(StubColumnTextTest, ElevenCharactersWithTheNameFromTheThird) {
  EXPECT_EQ(StubColumnText(kFltin), "  NOFLTIN  ");
  EXPECT_EQ(StubColumnText(kEdit), "  NOEDIT   ");
  EXPECT_EQ(StubColumnText(kCom), "  NOCOM    ");
  EXPECT_EQ(StubColumnText(kLpt), "  NOLPT    ");
}

}  // namespace
}  // namespace vornalix
