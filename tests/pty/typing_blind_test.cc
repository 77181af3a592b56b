// Standard output redirected while standard input is the terminal: the
// terminal in raw mode echoes nothing, so the name entry shows on standard
// error when that is a terminal too, and only then.

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>

#include "pty/pty_session.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace vornalix {
namespace {

constexpr int kExitNormal = 0;
const std::string kPrompt = "Enter  INPUT <.BAS> path\\filename:   ";
const std::string kPromptShown = "Enter  INPUT <.BAS> path\\filename:";  // trailing blanks cut
const std::string kPlainSource = "CLS\r\nX = 1\r\nPRINT X\r\n";

class TypingBlind : public ::testing::Test {
 protected:
  void Start(PtyOptions options) {
    dir_.WriteFile("PROG.BAS", kPlainSource);
    session_ = std::make_unique<PtySession>(VORNALIX_BINARY, dir_.Path(), options);
  }
  void ExpectNormalEnd() {
    PtyEnd end = session_->WaitForEnd();
    ASSERT_FALSE(end.timedOut) << ScreenDump();
    EXPECT_EQ(end.exitStatus, kExitNormal);
    EXPECT_TRUE(SameMode(session_->ModeBefore(), session_->ModeNow()))
        << "terminal mode not restored";
  }
  bool WaitForRow(int row, const std::string& text) {
    bool shown = session_->WaitForRow(row, text);
    EXPECT_TRUE(shown) << "row " << row << " is not [" << text << "]\n" << ScreenDump();
    return shown;
  }
  // Standard output of a run over pipes with the same source and answer.
  static std::string OutputOverPipes(const std::string& typed) {
    TempDir dir;
    dir.WriteFile("PROG.BAS", kPlainSource);
    return RunChild(VORNALIX_BINARY, dir.Path(), typed).out;
  }
  std::string ScreenDump() const { return vornalix::ScreenDump(session_->Screen()); }

  TempDir dir_;
  std::unique_ptr<PtySession> session_;
};

// Standard input and error the terminal, standard output a file.
TEST_F(TypingBlind, TheAnswerShowsOnStandardErrorAsItIsTyped) {
  PtyOptions options;
  options.outputFile = "out.txt";
  Start(options);
  if (!WaitForRow(1, kPromptShown)) return;
  session_->Type("prx");
  WaitForRow(1, kPrompt + "prx");
  session_->Type("\x7f");
  WaitForRow(1, kPrompt + "pr");
  EXPECT_EQ(session_->Screen().CursorColumn(), 40) << "Backspace left the cursor elsewhere";
  // Ctrl-C is ignored and echoes nothing.
  session_->Type("\x03og\r");
  ExpectNormalEnd();

  EXPECT_EQ(session_->Screen().RowText(1), kPrompt + "prog");
  for (int row = 2; row <= session_->Screen().Rows(); ++row) {
    EXPECT_EQ(session_->Screen().RowText(row), "")
        << "more than the dialogue on row " << row << "\n"
        << ScreenDump();
  }
  EXPECT_EQ(session_->Screen().CursorRow(), 2);
  EXPECT_EQ(session_->Screen().CursorColumn(), 1);
  EXPECT_EQ(dir_.ReadFile("out.txt"), OutputOverPipes("prog\r")) << "standard output changed";
}

// A signal that ends the program while the answer is typed ends the echoed
// line, so that the shell's prompt starts on a line of its own.
TEST_F(TypingBlind, ASignalWhileTheAnswerIsTypedEndsTheEchoedLine) {
  PtyOptions options;
  options.outputFile = "out.txt";
  Start(options);
  if (!WaitForRow(1, kPromptShown)) return;
  session_->Type("pr");
  if (!WaitForRow(1, kPrompt + "pr")) return;
  session_->SendSignal(SIGTERM);
  PtyEnd end = session_->WaitForEnd();
  ASSERT_FALSE(end.timedOut) << ScreenDump();
  EXPECT_EQ(end.signal, SIGTERM);
  EXPECT_TRUE(SameMode(session_->ModeBefore(), session_->ModeNow()))
      << "terminal mode not restored";

  EXPECT_EQ(session_->Screen().RowText(1), kPrompt + "pr");
  EXPECT_EQ(session_->Screen().RowText(2), "");
  EXPECT_EQ(session_->Screen().CursorRow(), 2) << ScreenDump();
  EXPECT_EQ(session_->Screen().CursorColumn(), 1);
}

TEST_F(TypingBlind, ARejectedAnswerShowsRedoFromStart) {
  PtyOptions options;
  options.outputFile = "out.txt";
  Start(options);
  if (!WaitForRow(1, kPromptShown)) return;
  session_->Type("a,b\r");
  if (!WaitForRow(4, kPromptShown)) return;
  session_->Type("\r");
  ExpectNormalEnd();

  EXPECT_EQ(session_->Screen().RowText(1), kPrompt + "a,b");
  EXPECT_EQ(session_->Screen().RowText(2), "");
  EXPECT_EQ(session_->Screen().RowText(3), "Redo from start");
  EXPECT_EQ(session_->Screen().RowText(4), kPromptShown);
  EXPECT_EQ(session_->Screen().RowText(5), "");
  EXPECT_EQ(session_->Screen().CursorRow(), 5);
  EXPECT_EQ(dir_.ReadFile("out.txt"), OutputOverPipes("a,b\r\r"));
}

// Standard output the terminal: the screen is drawn there, and standard
// error, a terminal of its own, gets nothing.
TEST_F(TypingBlind, NothingOnStandardErrorWhenOutputIsTheTerminal) {
  PtyOptions options;
  options.errorOnOwnTerminal = true;
  Start(options);
  if (!WaitForRow(4, kPromptShown)) return;
  session_->Type("prx\x7fog\r");
  ExpectNormalEnd();
  EXPECT_EQ(session_->ErrorTerminalOutput(), "");
  EXPECT_EQ(session_->Screen().RowText(4).substr(kPrompt.size()), "prog");
}

// Standard input a pipe: nothing is typed on the terminal, so nothing is
// shown there.
TEST_F(TypingBlind, NothingOnStandardErrorWhenInputIsAPipe) {
  PtyOptions options;
  options.pipedInput = "prog\r";
  options.outputFile = "out.txt";
  Start(options);
  ExpectNormalEnd();
  EXPECT_EQ(session_->Output(), "");
  EXPECT_EQ(dir_.ReadFile("out.txt"), OutputOverPipes("prog\r"));
}

}  // namespace
}  // namespace vornalix
