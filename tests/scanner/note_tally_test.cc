// The notes of a scan over two parts, the lines before a stretch and the
// stretch scanned apart from them, as a worker of the parallel pass scans
// a segment: joined, they are the notes of one scan over both, whether the
// stretch's scan knew what the lines before settled or not.

#include "scanner/note_tally.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanner/parallel/parallel_pass.h"
#include "scanner/scan.h"
#include "support/channel_scan.h"
#include "support/notes_programs.h"

namespace vornalix {
namespace {

using notes_programs::Lines;

NoteLines Of(std::vector<std::int32_t> lines) {
  NoteLines list;
  for (std::int32_t line : lines) AddLine(list, line);
  return list;
}

TEST(NoteLinesTest, KeepTheFirstLinesAndCountTheRest) {
  NoteLines lines = Of({4, 9, 12, 30, 31});
  EXPECT_EQ(lines.count, 5u);
  EXPECT_EQ(lines.Named(), kNamedLines);
  EXPECT_EQ(lines.first, (std::array<std::int32_t, kNamedLines>{4, 9, 12}));
}

struct LinesCase {
  std::vector<std::int32_t> a;
  std::vector<std::int32_t> b;
};

TEST(NoteLinesTest, JoinedAndMergedAreTheListsOfAllTheirLines) {
  for (const LinesCase& c : std::vector<LinesCase>{{{}, {}},
                                                   {{1}, {}},
                                                   {{}, {2, 3}},
                                                   {{1, 2}, {5, 6}},
                                                   {{1, 2, 3, 4}, {7}},
                                                   {{1}, {5, 6, 7, 8}},
                                                   {{1, 2, 3}, {4, 5, 6}}}) {
    std::vector<std::int32_t> all = c.a;
    all.insert(all.end(), c.b.begin(), c.b.end());
    EXPECT_EQ(JoinedLines(Of(c.a), Of(c.b)), Of(all));
    // Merged in the order of the source, from lists that take turns.
    std::vector<std::int32_t> odd;
    std::vector<std::int32_t> even;
    for (std::int32_t line : all) (line % 2 == 1 ? odd : even).push_back(line);
    EXPECT_EQ(MergedLines(Of(odd), Of(even)), Of(all));
    EXPECT_EQ(MergedLines(Of(even), Of(odd)), Of(all));
  }
}

std::string DosLines(const Lines& lines, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += lines[i] + "\r\n";
  return text;
}

ScanTally TallyOfScan(const std::string& bytes, std::int32_t linesBefore,
                      const SettledNotes& settled) {
  ScanRun run{bytes, kReadBlockSize, {}, false};
  return RunScan(run,
                 [&](ScanState& state) {
                   TallyOf(state) = ScanTally{.lineCounter = linesBefore};
                   state.settled = settled;
                   ScanSource(state, ParallelSettings{});
                 })
      .tally;
}

// Every line of the programs, one after the other in several orders, is
// once where the stretch begins.
TEST(JoinedNotesTest, NotesOfEveryStretchJoinToThoseOfOneScan) {
  const Lines& inventory = notes_programs::kInventory;
  const Lines& dialer = notes_programs::kDialer;
  const Lines& graph = notes_programs::kGraph;
  const Lines& labels = notes_programs::kLabels;
  for (const std::vector<const Lines*>& order :
       std::vector<std::vector<const Lines*>>{{&dialer, &inventory, &graph},
                                              {&graph, &inventory, &dialer, &dialer},
                                              {&inventory, &graph, &dialer},
                                              {&labels, &inventory, &labels},
                                              {&inventory, &labels, &dialer},
                                              {&labels, &dialer, &inventory}}) {
    Lines lines;
    for (const Lines* program : order) lines.insert(lines.end(), program->begin(), program->end());
    ScanTally whole = TallyOfScan(DosLines(lines, 0, lines.size()), 0, {});
    for (std::size_t split = 0; split <= lines.size(); ++split) {
      ScanTally before = TallyOfScan(DosLines(lines, 0, split), 0, {});
      std::string rest = DosLines(lines, split, lines.size());
      auto linesBefore = static_cast<std::int32_t>(split);
      ScanTally alone = TallyOfScan(rest, linesBefore, {});
      ScanTally told = TallyOfScan(rest, linesBefore, SettledBy(before));
      ASSERT_EQ(JoinedTally(before, alone).notes, whole.notes) << "split before line " << split + 1;
      ASSERT_EQ(JoinedTally(before, told).notes, whole.notes)
          << "split before line " << split + 1 << ", what was settled told";
      ASSERT_TRUE(JoinedTally(before, alone) == whole);
    }
  }
}

// Hand-made notes where the join must take a stretch's lines apart: a form
// line that concerned both stubs, one of which was ruled out before.
TEST(JoinedNotesTest, AFormLineKeepsOnlyTheStubsStillUsableBefore) {
  constexpr std::size_t kInputSemicolon = 0;  // INPUT; : NOEDIT, NOFLTIN
  ASSERT_EQ(kMissedForms[kInputSemicolon].search, "INPUT;");
  const std::size_t both = FormListOf(kInputSemicolon, 0b11);
  const std::size_t editorOnly = FormListOf(kInputSemicolon, 0b01);
  const std::size_t numbersOnly = FormListOf(kInputSemicolon, 0b10);
  NoteTally before;
  AddLine(before.formLines[editorOnly], 3);
  NoteTally stretch;
  AddLine(stretch.formLines[both], 10);
  AddLine(stretch.formLines[editorOnly], 12);
  AddLine(stretch.formLines[both], 14);
  StubFlags usable;
  usable[StubNamed("NOFLTIN")] = false;
  NoteTally joined = JoinedNotes(before, stretch, usable);
  EXPECT_EQ(joined.formLines[editorOnly], Of({3, 10, 12, 14}));
  EXPECT_EQ(joined.formLines[both], Of({}));
  EXPECT_EQ(joined.formLines[numbersOnly], Of({}));
  // For the stub ruled out before, the stretch's lines are a use by a form.
  EXPECT_EQ(joined.formUses, StubBit(StubNamed("NOFLTIN")));
  EXPECT_EQ(joined.noted, 5u);
}

// A use by a form counts until a conflict shows the stub in use, on either
// side of the join.
TEST(JoinedNotesTest, AUseByAFormGivesWayToAUse) {
  const StubSet edit = StubBit(StubNamed("NOEDIT"));
  const StubSet lpt = StubBit(StubNamed("NOLPT"));
  NoteTally before;
  before.formUses = edit | lpt;
  NoteTally stretch;
  stretch.uses = edit;
  NoteTally joined = JoinedNotes(before, stretch, StubFlags{});
  EXPECT_EQ(joined.uses, edit);
  EXPECT_EQ(joined.formUses, lpt);
  EXPECT_EQ(joined.noted, 3u);
}

TEST(JoinedNotesTest, AStubInUseBeforeTakesNothingOfTheStretch) {
  StubKind lpt = StubNamed("NOLPT");
  NoteTally before;
  before.uses = StubBit(lpt);
  NoteTally stretch;
  AddLine(stretch.falseAlarms[static_cast<std::size_t>(lpt)].lines, 20);
  stretch.falseAlarms[static_cast<std::size_t>(lpt)].kind = FalseAlarmKind::kLongerName;
  NoteTally joined = JoinedNotes(before, stretch, StubFlags{});
  EXPECT_EQ(joined.falseAlarms[static_cast<std::size_t>(lpt)], FalseAlarmLines{});
  EXPECT_EQ(joined.uses, StubBit(lpt));
}

TEST(JoinedNotesTest, MetacommandsAreKeptInTheOrderOfTheSource) {
  NoteTally before;
  before.includes[0] = IncludeLine{2, KeepText<kKeptFileBytes>("A.BI")};
  before.includeCount = 1;
  NoteTally stretch;
  stretch.includes[0] = IncludeLine{7, KeepText<kKeptFileBytes>("B.BI")};
  stretch.includes[1] = IncludeLine{8, KeepText<kKeptFileBytes>("C.BI")};
  stretch.includes[2] = IncludeLine{9, KeepText<kKeptFileBytes>("D.BI")};
  stretch.includeCount = 4;
  NoteTally joined = JoinedNotes(before, stretch, StubFlags{});
  EXPECT_EQ(joined.includeCount, 5u);
  EXPECT_EQ(joined.includes[0].line, 2);
  EXPECT_EQ(joined.includes[1].line, 7);
  EXPECT_EQ(joined.includes[2].file.View(), "C.BI");
}

}  // namespace
}  // namespace vornalix
