// Whole runs of build/vornalix on an 80x25 pseudo-terminal, read back
// through a terminal emulator: screen rows, colours, cursor, bells, and the
// terminal mode after the run.

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pty/screen_run.h"

namespace vornalix {
namespace {

struct TypicalCase {
  const char* label;
  std::string source;
  int lineTotal;
  int spinnerSteps;
  std::array<bool, 5> usable;
  // The lines on standard error below the screen once it is restored.
  std::vector<std::string> below = {};
};

void PrintTo(const TypicalCase& c, std::ostream* out) { *out << c.label; }

class TypicalRun : public ScreenRun, public ::testing::WithParamInterface<TypicalCase> {};

TEST_P(TypicalRun, LeavesTheScreenOfTheRun) {
  const TypicalCase& c = GetParam();
  dir_.WriteFile("PROG.BAS", c.source);
  Start();
  WaitForPrompt(4);
  session_->Type("prog\r");
  ExpectEnd(kExitNormal);

  ExpectedScreen expected = Banner();
  expected.Put(4, PromptWithGlyph(LastGlyph(c.spinnerSteps)) + "prog");
  expected.PutLines(5, SummaryLines(c.lineTotal, c.usable));
  ExpectScreen(expected, c.below);
  EXPECT_EQ(session_->Screen().Bells(), 0);
  EXPECT_FALSE(dir_.ReadFile("STUB.BAT").empty());
}

std::string ExampleSource() { return ReadWholeFile(std::string(VORNALIX_EXAMPLES) + "/PROG.BAS"); }

INSTANTIATE_TEST_SUITE_P(
    Pty, TypicalRun,
    ::testing::Values(
        TypicalCase{"AllStubsUsable", kPlainSource, 3, 3, kAllUsable},
        TypicalCase{"ExampleSource", ExampleSource(), 21, 18, {false, false, true, true, true}},
        TypicalCase{"OverviewRun",
                    "x1 = 1\r\nx2 = 2\r\nx3 = 3\r\nx4 = 4\r\nx5 = 5\r\nx6 = 6\r\nx7 = 7\r\n"
                    "x8 = 8\r\nx9 = 9\r\nx10 = 10\r\nx11 = 11\r\n    input a$\r\n",
                    12,
                    12,
                    {false, false, true, true, true},
                    // The note, broken at blanks to the terminal's width.
                    {"vornalix: note: NOFLTIN was ruled out only by line 12 of the source (as in",
                     "VORNALIX.RPT), where INPUT reads only strings; it may still be usable"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ScreenRun, EmptyAnswerLeavesBannerPromptAndRuleLine) {
  Start();
  WaitForPrompt(4);
  session_->Type("\r");
  ExpectEnd(kExitNormal);
  ExpectedScreen expected = Banner();
  expected.PutLines(4, {kPrompt, kRule});
  ExpectScreen(expected);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{});
}

TEST_F(ScreenRun, SourceWithoutGlyphLeavesAnEmptyRowBeforeTheSummary) {
  dir_.WriteFile("PROG.BAS", "' only a comment\r\nREM and a remark\r\n");
  Start();
  WaitForPrompt(4);
  session_->Type("prog\r");
  ExpectEnd(kExitNormal);
  ExpectedScreen expected = Banner();
  expected.PutLines(4, {kPrompt + "prog", kRule, ""});
  expected.PutLines(expected.cursorRow, SummaryLines(2, kAllUsable));
  ExpectScreen(expected);
}

TEST_F(ScreenRun, RedoFromStartTwiceKeepsTheSpinnerOnTheFirstPromptsRow) {
  dir_.WriteFile("PROG.BAS", kPlainSource);
  Start();
  WaitForPrompt(4);
  session_->Type("a,b\r");
  WaitForPrompt(7);
  session_->Type("\"c\" d\r");
  WaitForPrompt(10);
  session_->Type("prog\r");
  ExpectEnd(kExitNormal);

  ExpectedScreen expected = Banner();
  expected.PutLines(
      4, {kPrompt + "a,b", "", kRedo, kPrompt + "\"c\" d", "", kRedo, kPrompt + "prog", kRule});
  expected.Put(4, LastGlyph(3), 36);
  // The summary starts below the first prompt and covers only what its
  // own lines reach: the rest of the longer rows stays.
  expected.PutLines(5, SummaryLines(3, kAllUsable));
  ExpectScreen(expected);
  EXPECT_EQ(ShownAs(std::string(expected::kUsableStubLines[1]) + kPrompt.substr(22) + "prog"),
            session_->Screen().RowText(10));
}

// Rejected answers move the prompt down until the text area scrolls; row
// 25 takes no part in it.
TEST_F(ScreenRun, TheTextAreaScrollsAtRow24AndRow25StaysBlank) {
  dir_.WriteFile("PROG.BAS", kPlainSource);
  Start();
  WaitForPrompt(4);
  for (int answer = 0; answer < 7; ++answer) {
    session_->Type("x," + std::to_string(answer) + "\r");
    if (answer < 6) WaitForPrompt(7 + 3 * answer);
  }
  WaitForPrompt(24);

  // One scroll so far: row r shows what was written on row r + 1.
  ExpectedScreen waiting;
  waiting.PutLines(1, {kTitle, kRule});
  for (int answer = 0; answer < 7; ++answer) {
    waiting.PutLines(3 + 3 * answer, {kPrompt + "x," + std::to_string(answer), "", kRedo});
  }
  waiting.Put(24, kPrompt);
  waiting.cursorRow = 24;
  waiting.cursorColumn = 38;
  ExpectScreen(waiting);

  session_->Type("prog\r");
  ExpectEnd(kExitNormal);
  // Two more scrolls for the answer and the rule line; the spinner row 4
  // now holds the second prompt, and the summary is written from row 5.
  ExpectedScreen expected;
  for (int answer = 0; answer < 7; ++answer) {
    expected.PutLines(1 + 3 * answer, {kPrompt + "x," + std::to_string(answer), "", kRedo});
  }
  expected.PutLines(22, {kPrompt + "prog", kRule});
  expected.Put(4, LastGlyph(3), 36);
  expected.PutLines(5, SummaryLines(3, kAllUsable));
  ExpectScreen(expected);
  EXPECT_EQ(session_->Screen().RowText(25), "");
}

TEST_F(ScreenRun, ALongAnswerWrapsAndBackspaceAtColumn1ErasesTheRowAbove) {
  Start();
  WaitForPrompt(4);
  std::string name(43, 'a');
  session_->Type(name + "bc");
  WaitForCursor(5, 3);
  EXPECT_EQ(session_->Screen().RowText(4), ShownAs(kPrompt + name));
  EXPECT_EQ(session_->Screen().RowText(5), "bc");
  session_->Type("\x7f\x7f");
  WaitForCursor(5, 1);
  EXPECT_EQ(session_->Screen().RowText(5), "");
  session_->Type("\x7f");
  WaitForCursor(4, 80);
  EXPECT_EQ(session_->Screen().RowText(4), ShownAs(kPrompt + name.substr(1)));
  session_->Type("\r");
  ExpectEnd(kExitAfterFailureMessage);

  // The completed name does not fit beside itself the message: the
  // message starts a row of its own. Below the screen the reason, broken
  // at blanks to the terminal's 80 columns.
  ExpectedScreen expected = Banner();
  expected.PutLines(4, {kPrompt + name.substr(1), kRule, std::string(42, 'A') + ".BAS",
                        " not found or error OPENing it.  Halting."});
  ExpectScreen(expected,
               {"vornalix: error 64: " + std::string(42, 'A') + ".BAS is not a",
                "valid DOS name: it has more than 8 characters before its dot, so DOS cuts it to",
                std::string(8, 'A') + "." + std::string(34, 'A') + ".BAS, which has two dots"});
}

TEST_F(ScreenRun, KeysWithoutACharacterBeepAndControlKeysAreIgnored) {
  dir_.WriteFile("PROG.BAS", kPlainSource);
  Start();
  WaitForPrompt(4);
  // Arrows, Home, Delete, Page Down, F1, F5, F12, with and without
  // modifiers: eight beeps.
  session_->Type("p\x1b[A\x1b[1;5D\x1b[H\x1b[3~\x1b[6~\x1bOP\x1b[15~\x1b[24;2~");
  // Ctrl-C, Ctrl-Z, Ctrl-\, Tab and a UTF-8 character: nothing, no beep.
  session_->Type("r\x03\x1a\x1c\t\xc3\xa9");
  WaitForCursor(4, 40);
  // A lone Esc, then the rest after a pause.
  session_->Type("\x1b");
  session_->WaitUntil([] { return false; }, 300);
  session_->SendSignal(SIGINT);
  session_->SendSignal(SIGQUIT);
  session_->SendSignal(SIGTSTP);
  session_->Type("og\r");
  ExpectEnd(kExitNormal);
  EXPECT_EQ(session_->Screen().Bells(), 8);
  EXPECT_EQ(session_->Screen().RowText(4), ShownAs(PromptWithGlyph(LastGlyph(3)) + "prog"));
  EXPECT_FALSE(dir_.ReadFile("STUB.BAT").empty());
}

TEST_F(ScreenRun, TheAnswerStopsAt255CharactersWithABeepForEachFurtherKey) {
  Start();
  WaitForPrompt(4);
  session_->Type(std::string(260, 'n'));
  // 37 + 255 characters: rows 4 to 6 full, 52 on row 7.
  WaitForCursor(7, 53);
  EXPECT_TRUE(session_->WaitUntil([&] { return session_->Screen().Bells() == 5; }));
  session_->Type("\x7fz\r");
  ExpectEnd(kExitAfterFailureMessage);
  std::string typed = kPrompt + std::string(254, 'n') + "z";
  EXPECT_EQ(session_->Screen().RowText(4), ShownAs(typed.substr(0, 80)));
  EXPECT_EQ(session_->Screen().RowText(7), ShownAs(typed.substr(240)));
  EXPECT_EQ(session_->Screen().RowText(8), ShownAs(kRule));
  EXPECT_EQ(session_->Screen().Bells(), 5);
}

TEST_F(ScreenRun, WithInputRedirectedTheScreenIsStillDrawn) {
  dir_.WriteFile("PROG.BAS", kPlainSource);
  dir_.WriteFile("in.txt", "prog\r");
  PtyOptions options;
  options.inputFile = "in.txt";
  Start(options);
  ExpectEnd(kExitNormal);
  ExpectedScreen expected = Banner();
  expected.Put(4, PromptWithGlyph(LastGlyph(3)) + "prog");
  expected.PutLines(5, SummaryLines(3, kAllUsable));
  ExpectScreen(expected);
}

TEST_F(ScreenRun, ALargerTerminalHoldsTheScreenInItsTopLeftCorner) {
  dir_.WriteFile("PROG.BAS", kPlainSource);
  PtyOptions options;
  options.rows = 40;
  options.columns = 120;
  Start(options);
  WaitForPrompt(4);
  session_->Type("prog\r");
  ExpectEnd(kExitNormal);
  ExpectedScreen expected = Banner();
  expected.Put(4, PromptWithGlyph(LastGlyph(3)) + "prog");
  expected.PutLines(5, SummaryLines(3, kAllUsable));
  ExpectScreen(expected);
  for (int row = 26; row <= 40; ++row) EXPECT_EQ(session_->Screen().RowText(row), "") << row;
  EXPECT_EQ(session_->Screen().Colours(1, 81), (EmulatedColours{-1, -1}));
}

TEST_F(ScreenRun, ASmallerTerminalEndsWithTheWholeScreenAsPlainRows) {
  dir_.WriteFile("PROG.BAS", kPlainSource);
  PtyOptions options;
  options.rows = 15;
  options.columns = 60;
  Start(options);
  session_->WaitUntil([&] { return session_->Screen().RowText(4) == Trimmed(kPrompt); });
  session_->Type("prog\r");
  PtyEnd end = session_->WaitForEnd();
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, kExitNormal);
  ExpectTerminalLeftAsFound();
  // The last rows of the screen, then the cursor on a row of its own.
  const EmulatedTerminal& screen = session_->Screen();
  std::vector<std::string> lines = SummaryLines(3, kAllUsable);
  int row = screen.CursorRow();
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.RowText(row), "");
  for (auto line = lines.rbegin(); line != lines.rbegin() + 8; ++line) {
    EXPECT_EQ(screen.RowText(--row), ShownAs(*line));
  }
}

}  // namespace
}  // namespace vornalix
