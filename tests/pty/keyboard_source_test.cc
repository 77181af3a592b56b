// The keyboard as the source, with the screen on a pseudo-terminal: what the
// screen shows while the scan waits for the lines still to be typed, a stop
// and a resize during that wait, and lines typed together with the answer.
// The lines come from the terminal itself, or from a FIFO as standard
// input while the screen stays on the terminal.

#include <unistd.h>

#include <ostream>
#include <string>

#include "pty/screen_run.h"

namespace vornalix {
namespace {

enum class LinesFrom { kTerminal, kFifo };

std::string NameOf(LinesFrom from) {
  return from == LinesFrom::kTerminal ? "LinesTypedOnTheTerminal" : "LinesFromAFifo";
}
void PrintTo(LinesFrom from, std::ostream* os) { *os << NameOf(from); }

class KeyboardSource : public ScreenRun, public ::testing::WithParamInterface<LinesFrom> {
 protected:
  void TearDown() override {
    if (fifo_ >= 0) close(fifo_);
  }
  void StartTyping() {
    if (GetParam() == LinesFrom::kFifo) {
      fifo_ = StartWithInputFifo(PtyOptions{});
      ASSERT_GE(fifo_, 0);
    } else {
      Start();
    }
    WaitForPrompt(4);
  }
  void TypeLines(std::string_view bytes) {
    if (GetParam() == LinesFrom::kTerminal) {
      session_->Type(bytes);
      return;
    }
    ASSERT_EQ(write(fifo_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Ctrl-Z on the terminal; the end of the FIFO.
  void EndTheSource() {
    if (GetParam() == LinesFrom::kTerminal) {
      session_->Type("\x1a");
      return;
    }
    close(fifo_);
    fifo_ = -1;
  }
  // The banner, the prompt with the answer and one of the glyphs of the
  // given numbers of steps beside it, the rule line below it, and the
  // cursor hidden.
  bool ShowsTheScanWaiting(std::initializer_list<int> steps) {
    const EmulatedTerminal& screen = session_->Screen();
    for (int row = 1; row <= 3; ++row) {
      if (screen.RowText(row) != ShownAs(Banner().rows[static_cast<std::size_t>(row)]))
        return false;
    }
    if (screen.RowText(5) != ShownAs(kRule) || screen.CursorVisible()) return false;
    for (int step : steps) {
      std::string prompt = step == 0 ? kPrompt : PromptWithGlyph(LastGlyph(step));
      if (screen.RowText(4) == ShownAs(prompt + "kybd:")) return true;
    }
    return false;
  }
  void WaitForTheScanWaiting(std::initializer_list<int> steps, const std::string& when) {
    ASSERT_TRUE(session_->WaitUntil([&] { return ShowsTheScanWaiting(steps); }, 3000))
        << when << "\n"
        << ScreenDump();
  }

  int fifo_ = -1;
};

// The scan reads a line's end before it counts the line, and may look one
// byte further for the line feed of a CR LF: while the next line is
// awaited, the spinner shows the last line or the one before it. Two lines
// come at a time, so that a screen drawn only by the pace of frames
// would lag a line behind.
TEST_P(KeyboardSource, WhileTheNextLineIsAwaitedTheScreenShowsTheRuleAndTheSpinner) {
  StartTyping();
  TypeLines("kybd:\r");
  WaitForTheScanWaiting({0}, "after the answer");
  TypeLines("A = 1\rB = 2\r");
  WaitForTheScanWaiting({1, 2}, "after two lines");
  TypeLines("C = 3\rD = 4\r");
  WaitForTheScanWaiting({3, 4}, "after four lines");
  TypeLines("E = 5\rF = 6\r");
  WaitForTheScanWaiting({5, 6}, "after six lines");
  EndTheSource();
  ExpectEnd(kExitNormal);
  EXPECT_EQ(session_->Screen().RowText(6), ShownAs(std::string(expected::kLinesIn) + " 6"))
      << ScreenDump();
}

TEST_P(KeyboardSource, AStopAndAResizeWhileTheNextLineIsAwaitedAreDrawnAtOnce) {
  StartTyping();
  TypeLines("kybd:\rA = 1\rB = 2\r");
  WaitForTheScanWaiting({1, 2}, "before the stop");
  StopAndHandToTheShell();
  session_->SendSignal(SIGCONT);
  WaitForTheScanWaiting({1, 2}, "after the continue");
  EXPECT_TRUE(IsRaw(session_->ModeNow())) << "the terminal was not taken again";

  // The emulator keeps its cells when it grows; cleared, they show
  // whether the program drew them again.
  session_->Screen().Feed("\x1b[H\x1b[2J");
  session_->Resize(30, 100);
  WaitForTheScanWaiting({1, 2}, "after growing to 30x100");
  session_->Resize(kRows, kColumns);
  WaitForTheScanWaiting({1, 2}, "back at 25x80");

  EndTheSource();
  ExpectEnd(kExitNormal);
  EXPECT_EQ(session_->Screen().RowText(6), ShownAs(std::string(expected::kLinesIn) + " 2"))
      << ScreenDump();
}

INSTANTIATE_TEST_SUITE_P(Pty, KeyboardSource,
                         ::testing::Values(LinesFrom::kTerminal, LinesFrom::kFifo),
                         [](const auto& info) { return NameOf(info.param); });

// Typed (or pasted) in one go, the answer and the source arrive in one read
// of the keys: what follows the answer's Enter is the source all the same.
TEST_F(ScreenRun, TheLinesTypedTogetherWithTheAnswerAreTheSource) {
  Start();
  WaitForPrompt(4);
  session_->Type("kybd:\rINPUT A$\r\x1a");
  PtyEnd end = session_->WaitForEnd(5000);
  ASSERT_FALSE(end.timedOut) << "the typed line never reached the source\n" << ScreenDump();
  EXPECT_EQ(end.exitStatus, kExitNormal);
  ExpectTerminalLeftAsFound();
  EXPECT_EQ(session_->Screen().RowText(4), ShownAs(PromptWithGlyph(LastGlyph(1)) + "kybd:"));
  EXPECT_EQ(session_->Screen().RowText(6), ShownAs(std::string(expected::kLinesIn) + " 1"))
      << ScreenDump();
  std::string report = dir_.ReadFile("VORNALIX.RPT");
  std::string conflicts = expected::ConflictLine(1, expected::Stub::kNoFltin, "INPUT A$") +
                          expected::ConflictLine(1, expected::Stub::kNoEdit, "INPUT A$");
  ASSERT_GE(report.size(), conflicts.size());
  EXPECT_EQ(report.substr(report.size() - conflicts.size()), conflicts) << report;
  EXPECT_NE(report.find("KYBD:.BAS BASIC source file as of "), std::string::npos) << report;
}

}  // namespace
}  // namespace vornalix
