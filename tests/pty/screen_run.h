#pragma once
// What the whole-run tests on a pseudo-terminal share: the texts of the
// screen, the screen a test expects, and a fixture that starts the program
// and compares what the emulated terminal shows.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "pty/pty_session.h"
#include "support/expected_screen.h"
#include "support/temp_dir.h"

namespace vornalix {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kExitNormal = 0;
constexpr int kExitAfterFailureMessage = 1;
constexpr int kBrightWhite = 15;
constexpr int kBlack = 0;

// The texts of the screen, in code page 437 as the program writes them.
const std::string kRule = expected::RuleLine();
const std::string kTitle(expected::kBannerTitle);
const std::string kPrompt(expected::kPrompt);
const std::string kRedo(expected::kRedo);
const std::array<std::string, 4> kGlyphs = {
    std::string(1, expected::kSpinnerGlyphs[0]), std::string(1, expected::kSpinnerGlyphs[1]),
    std::string(1, expected::kSpinnerGlyphs[2]), std::string(1, expected::kSpinnerGlyphs[3])};
// Three lines that turn the spinner and conflict with no stub.
const std::string kPlainSource = "CLS\r\nX = 1\r\nPRINT X\r\n";

// The glyph left after a number of spinner steps.
inline std::string LastGlyph(int steps) { return kGlyphs[static_cast<std::size_t>(steps % 4)]; }

inline std::string PromptWithGlyph(const std::string& glyph) {
  std::string prompt = kPrompt;
  prompt.replace(35, 1, glyph);
  return prompt;
}

// A screen as the test expects it: code page 437 text per row, written
// over what stands there, as the program writes it.
struct ExpectedScreen {
  std::array<std::string, kRows + 1> rows;  // 1-based
  int cursorRow = 1;
  int cursorColumn = 1;

  void Put(int row, const std::string& text, int column = 1) {
    std::string& cells = rows[static_cast<std::size_t>(row)];
    std::size_t end = static_cast<std::size_t>(column - 1) + text.size();
    if (cells.size() < end) cells.resize(end, ' ');
    cells.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  }
  // The lines one below the other from a row; the cursor ends below them.
  void PutLines(int row, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) Put(row++, line);
    cursorRow = row;
    cursorColumn = 1;
  }
};

inline ExpectedScreen Banner() {
  ExpectedScreen screen;
  screen.PutLines(1, {kRule, kTitle, kRule});
  return screen;
}

// The summary, the batch file line and the closing note, as written from
// the first row below the prompt.
inline std::vector<std::string> SummaryLines(int lineTotal, const std::array<bool, 5>& usable) {
  std::vector<std::string> lines = {
      kRule, std::string(expected::kLinesIn) + " " + std::to_string(lineTotal),
      std::string(expected::kReportIsIn), kRule};
  for (std::size_t stub = 0; stub < usable.size(); ++stub) {
    if (usable[stub]) lines.emplace_back(expected::kUsableStubLines[stub]);
  }
  lines.push_back(kRule);
  lines.push_back(std::string(expected::kAnnounce) + "PROG.OBJ.");
  for (const std::string& line : expected::ClosingNoteLines()) lines.push_back(line);
  return lines;
}

constexpr std::array<bool, 5> kAllUsable = {true, true, true, true, true};

inline std::string Trimmed(std::string text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// What a shell may do with the terminal while the program is stopped:
// clear it, write its own lines, show the cursor, switch autowrap back on.
constexpr std::string_view kShellWhileStopped =
    "\x1b[0m\x1b[?7h\x1b[?25h\x1b[H\x1b[2J[1]+  Stopped\r\n$ fg\r\n";

inline bool IsRaw(const termios& mode) { return (mode.c_lflag & (ICANON | ECHO | ISIG)) == 0; }

// How the terminal differs from the way the program found it, once the
// program has ended: its mode, the cursor hidden, the alternate screen
// used, autowrap left off. Empty when it does not.
inline std::string TerminalLeftProblems(const PtySession& session) {
  std::string problems;
  if (!SameMode(session.ModeBefore(), session.ModeNow()))
    problems += "terminal mode not restored; ";
  if (!session.Screen().CursorVisible()) problems += "cursor hidden; ";
  if (session.Screen().AlternateScreenUsed()) problems += "alternate screen used; ";
  // Autowrap is back on: the program's own output never reaches the last
  // column with it on, so this shows only in the final mode text.
  std::size_t off = session.Output().rfind("\x1b[?7l");
  std::size_t on = session.Output().rfind("\x1b[?7h");
  if (on == std::string::npos || (off != std::string::npos && on < off))
    problems += "autowrap left off; ";
  return problems;
}

class ScreenRun : public ::testing::Test {
 protected:
  void Start(const PtyOptions& options = {}) {
    session_ = std::make_unique<PtySession>(VORNALIX_BINARY, dir_.Path(), options);
  }
  // Waits for the prompt on a row, with the cursor shown behind it.
  void WaitForPrompt(int row) {
    bool shown = session_->WaitUntil([&] {
      const EmulatedTerminal& screen = session_->Screen();
      return screen.RowText(row) == Trimmed(kPrompt) && screen.CursorVisible() &&
             screen.CursorRow() == row && screen.CursorColumn() == 38;
    });
    ASSERT_TRUE(shown) << "no prompt on row " << row << "\n" << ScreenDump();
  }
  void WaitForCursor(int row, int column) {
    bool there = session_->WaitUntil([&] {
      const EmulatedTerminal& screen = session_->Screen();
      return screen.CursorVisible() && screen.CursorRow() == row && screen.CursorColumn() == column;
    });
    ASSERT_TRUE(there) << "cursor not at " << row << "," << column << "\n" << ScreenDump();
  }
  void ExpectEnd(int exitStatus) {
    PtyEnd end = session_->WaitForEnd();
    ASSERT_FALSE(end.timedOut) << ScreenDump();
    EXPECT_TRUE(end.exited) << "ended by signal " << end.signal;
    EXPECT_EQ(end.exitStatus, exitStatus);
    ExpectTerminalLeftAsFound();
  }
  void ExpectTerminalLeftAsFound() { EXPECT_EQ(TerminalLeftProblems(*session_), ""); }
  // Every row, every cell's colours, and the cursor. The lines written
  // below the final screen once the terminal is restored (UTF-8 rows, on
  // standard error) stand from the expected cursor's row on, in the
  // terminal's own colours, and the cursor is below them.
  void ExpectScreen(const ExpectedScreen& expected, const std::vector<std::string>& below = {}) {
    const EmulatedTerminal& screen = session_->Screen();
    int belowFrom = below.empty() ? kRows + 1 : expected.cursorRow;
    for (int row = 1; row <= kRows; ++row) {
      std::string shown = ShownAs(Trimmed(expected.rows[static_cast<std::size_t>(row)]));
      std::size_t index = static_cast<std::size_t>(row - belowFrom);
      if (row >= belowFrom) shown = index < below.size() ? below[index] : "";
      EXPECT_EQ(screen.RowText(row), shown) << "row " << row;
    }
    int wrongColours = 0;
    for (int row = 1; row < belowFrom && row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        if (screen.Colours(row, column) != EmulatedColours{kBrightWhite, kBlack}) ++wrongColours;
      }
    }
    EXPECT_EQ(wrongColours, 0) << "cells not bright white on black";
    EXPECT_EQ(screen.CursorRow(), expected.cursorRow + static_cast<int>(below.size()));
    EXPECT_EQ(screen.CursorColumn(), expected.cursorColumn);
  }
  std::string ScreenDump() const { return vornalix::ScreenDump(session_->Screen()); }
  // Starts the program with standard input from a FIFO in the directory
  // and gives back the FIFO's writing end; output goes where options say.
  int StartWithInputFifo(PtyOptions options) {
    EXPECT_EQ(mkfifo(dir_.PathOf("in.fifo").c_str(), 0600), 0);
    options.inputFile = "in.fifo";
    Start(options);
    signal(SIGPIPE, SIG_IGN);  // a program that has ended no longer reads the answer
    int answer = open(dir_.PathOf("in.fifo").c_str(), O_WRONLY);
    EXPECT_GE(answer, 0);
    return answer;
  }
  // Stops the program and lets the "shell" have the terminal: its own
  // mode, its own text.
  void StopAndHandToTheShell() {
    session_->SendSignal(SIGSTOP);
    ASSERT_TRUE(session_->WaitUntilStopped()) << "the program did not stop";
    session_->SetMode(session_->ModeBefore());
    session_->Screen().Feed(kShellWhileStopped);
    ASSERT_EQ(session_->Screen().RowText(1), "[1]+  Stopped");
  }

  TempDir dir_;
  std::unique_ptr<PtySession> session_;
};

}  // namespace vornalix
