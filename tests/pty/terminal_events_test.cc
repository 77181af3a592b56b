// Whole runs on a pseudo-terminal through what a terminal and its shell do
// to a program: signals that end it, Ctrl-\ on the controlling terminal, a
// stop and a continue, a change of the window's size, a non-blocking
// terminal, and keys typed before the program took the terminal.

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <utility>

#include "pty/long_scan.h"
#include "pty/screen_run.h"
#include "support/process_status.h"

namespace vornalix {
namespace {

constexpr std::string_view kAutowrapOff = "\x1b[?7l";

std::string NameOf(int signalNumber) {
  const char* name = sigabbrev_np(signalNumber);
  return name ? name : "RT" + std::to_string(signalNumber - SIGRTMIN);
}

class TerminalEvents : public ScreenRun {
 protected:
  // The banner and the prompt with the typed text, the cursor shown
  // behind it: the screen of a key wait.
  bool ShowsKeyWait(const std::string& typed) {
    const EmulatedTerminal& screen = session_->Screen();
    for (int row = 1; row <= 3; ++row) {
      if (screen.RowText(row) != ShownAs(Banner().rows[static_cast<std::size_t>(row)]))
        return false;
    }
    // The emulator's rows end at their last character that is no blank.
    std::string row = ShownAs(kPrompt + typed);
    row.erase(row.find_last_not_of(' ') + 1);
    return screen.RowText(4) == row && screen.CursorVisible() && screen.CursorRow() == 4 &&
           screen.CursorColumn() == 38 + static_cast<int>(typed.size());
  }
  void WaitForKeyWait(const std::string& typed, const std::string& when) {
    ASSERT_TRUE(session_->WaitUntil([&] { return ShowsKeyWait(typed); })) << when << "\n"
                                                                          << ScreenDump();
  }
  // The screen of a typical run that was typed "prog", with three lines
  // scanned.
  void ExpectTypicalEnd() {
    ExpectEnd(kExitNormal);
    ExpectedScreen expected = Banner();
    expected.Put(4, PromptWithGlyph(LastGlyph(3)) + "prog");
    expected.PutLines(5, SummaryLines(3, kAllUsable));
    ExpectScreen(expected);
  }
};

class EndingSignal : public TerminalEvents, public ::testing::WithParamInterface<int> {};

// The run ends as the signal would end it, with the terminal restored and
// the cursor below what the screen shows.
TEST_P(EndingSignal, RestoresTheTerminalAndEndsByTheSignal) {
  Start();
  WaitForPrompt(4);
  session_->Type("pro");
  WaitForCursor(4, 41);
  session_->SendSignal(GetParam());
  PtyEnd end = session_->WaitForEnd();
  ASSERT_FALSE(end.timedOut);
  EXPECT_FALSE(end.exited) << "exit status " << end.exitStatus;
  EXPECT_EQ(end.signal, GetParam());
  ExpectTerminalLeftAsFound();
  ExpectedScreen expected = Banner();
  expected.Put(4, kPrompt + "pro");
  expected.cursorRow = 5;
  ExpectScreen(expected);
}

INSTANTIATE_TEST_SUITE_P(Pty, EndingSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM,
                                           SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGSYS, SIGTRAP,
                                           SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSTKFLT, SIGPWR,
                                           SIGRTMIN, SIGRTMAX),
                         [](const auto& info) { return NameOf(info.param); });

// The shell's kill %1 of a stopped job: SIGTERM to the job's process
// group, then SIGCONT. The job is in the background then, whether it was
// stopped at the prompt (the shell took the terminal back) or started with
// & (it stopped as it took the terminal). Its restore of the terminal must
// not stop it again: it ends by SIGTERM at once, the mode restored.
class EndingAStoppedJob : public TerminalEvents, public ::testing::WithParamInterface<PtyJob> {};

std::string NameOf(PtyJob job) {
  return job == PtyJob::kForeground ? "StoppedAtThePrompt" : "StartedInTheBackground";
}

TEST_P(EndingAStoppedJob, EndsBySigtermAtOnceWithTheTerminalRestored) {
  PtyOptions options;
  options.job = GetParam();
  Start(options);
  if (GetParam() == PtyJob::kForeground) {
    WaitForPrompt(4);
    session_->Type("pro");
    WaitForKeyWait("pro", "before the stop");
    session_->SendSignal(SIGSTOP);
  }
  ASSERT_TRUE(session_->WaitUntilStopped()) << "the job did not stop";
  // The raw mode, when the program took the terminal, stays while it is
  // stopped: the restore alone brings back the mode found at the start.
  session_->SendSignal(SIGTERM);
  session_->SendSignal(SIGCONT);

  PtyEnd end = session_->WaitForEnd(1000);
  ASSERT_FALSE(end.timedOut) << "still there a second after SIGTERM and SIGCONT";
  EXPECT_FALSE(end.exited) << "exit status " << end.exitStatus;
  EXPECT_EQ(end.signal, SIGTERM);
  EXPECT_TRUE(SameMode(session_->ModeBefore(), session_->ModeNow()))
      << "terminal mode not restored";
  if (GetParam() == PtyJob::kForeground) ExpectTerminalLeftAsFound();
}

INSTANTIATE_TEST_SUITE_P(Pty, EndingAStoppedJob,
                         ::testing::Values(PtyJob::kForeground, PtyJob::kBackground),
                         [](const auto& info) { return NameOf(info.param); });

TEST_F(TerminalEvents, ASignalIgnoredWhenTheRunStartsStaysIgnored) {
  dir_.WriteFile("PROG.BAS", kPlainSource);
  PtyOptions options;
  options.ignoredSignals = {SIGTERM, SIGUSR1};
  Start(options);
  WaitForPrompt(4);
  session_->SendSignal(SIGTERM);
  session_->SendSignal(SIGUSR1);
  session_->Type("prog\r");
  ExpectTypicalEnd();
}

// Both streams are redirected, so the terminal stays in line mode and its
// Ctrl-\, Ctrl-C and Ctrl-Z send signals to the program.
TEST_F(TerminalEvents, CtrlBackslashOnTheControllingTerminalDoesNotEndARedirectedRun) {
  dir_.WriteFile("PROG.BAS", kPlainSource);
  PtyOptions options;
  options.outputFile = "out.txt";
  int answer = StartWithInputFifo(options);
  ASSERT_GE(answer, 0);
  // The prompt reaches the file when the program waits for the answer.
  bool prompted = session_->WaitUntil(
      [&] { return dir_.ReadFile("out.txt").find(kPrompt) != std::string::npos; });
  ASSERT_TRUE(prompted) << dir_.ReadFile("out.txt");
  ASSERT_TRUE((session_->ModeNow().c_lflag & ISIG) != 0);
  session_->Type("\x1c\x03\x1a");
  session_->WaitUntil([] { return false; }, 200);
  EXPECT_EQ(write(answer, "prog\r", 5), 5);
  close(answer);

  PtyEnd end = session_->WaitForEnd();
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.signal, 0) << "ended by " << NameOf(end.signal);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exitStatus, kExitNormal);
  std::string out = dir_.ReadFile("out.txt");
  EXPECT_NE(out.find("be possible to use additional stub files.\r\n"), std::string::npos) << out;
  EXPECT_NE(dir_.ReadFile("VORNALIX.RPT").find("PROG.BAS"), std::string::npos);
  EXPECT_EQ(dir_.ReadFile("STUB.BAT"),
            "  @Echo OFF\r\n  Rem STUB.BAT for PROG.OBJ screened by VORNALIX.EXE\r\n"
            "  LINK /NOE PROG.OBJ+NOFLTIN+NOEDIT+NOCOM+NOLPT+SMALLERR;\r\n");
}

TEST_F(TerminalEvents, AfterAStopInAKeyWaitTheContinueTakesTheTerminalAndDrawsTheWholeScreen) {
  dir_.WriteFile("PROG.BAS", kPlainSource);
  Start();
  WaitForPrompt(4);
  session_->Type("pro");
  WaitForKeyWait("pro", "before the stop");
  StopAndHandToTheShell();
  std::size_t before = session_->Output().size();
  session_->SendSignal(SIGCONT);

  WaitForKeyWait("pro", "after the continue");
  EXPECT_TRUE(IsRaw(session_->ModeNow()));
  EXPECT_NE(session_->Output().find(kAutowrapOff, before), std::string::npos)
      << "autowrap not switched off again";
  // Enter in raw mode ends the answer; keys do not echo twice.
  session_->Type("g\r");
  ExpectTypicalEnd();
}

// The keyboard is the source: the scan waits for each line typed, so the
// stop falls between two of them. The lines are typed one at a time until
// a frame shows the spinner. While stopped the terminal is in line mode,
// where Ctrl-V keeps the carriage return that ends the next line.
TEST_F(TerminalEvents, AfterAStopInTheScanTheNextFrameTakesTheTerminalAndDrawsTheWholeScreen) {
  Start();
  WaitForPrompt(4);
  session_->Type("kybd:\r");
  session_->WaitUntil([] { return false; }, 200);  // the answer is taken before the source
  auto spinnerShown = [&] {
    const EmulatedTerminal& screen = session_->Screen();
    if (screen.RowText(1) != ShownAs(kRule) || screen.RowText(5) != ShownAs(kRule)) return false;
    for (const std::string& glyph : kGlyphs) {
      if (screen.RowText(4) == ShownAs(PromptWithGlyph(glyph) + "kybd:")) return true;
    }
    return false;
  };
  auto typeLinesUntil = [&](std::string_view line, const std::function<bool()>& condition) {
    for (int lines = 0; lines < 100 && !condition(); ++lines) {
      session_->Type(line);
      session_->WaitUntil(condition, 20);
    }
    return condition();
  };
  ASSERT_TRUE(typeLinesUntil("X = 1\r", spinnerShown)) << ScreenDump();
  StopAndHandToTheShell();
  session_->SendSignal(SIGCONT);
  ASSERT_TRUE(typeLinesUntil("Y = 2\x16\r\n", spinnerShown)) << "not drawn again\n" << ScreenDump();
  ASSERT_TRUE(session_->WaitUntil([&] { return IsRaw(session_->ModeNow()); }));
  session_->Type("\x1a");  // Ctrl-Z ends the source
  ExpectEnd(kExitNormal);
  EXPECT_EQ(session_->Screen().RowText(5), ShownAs(kRule));
  EXPECT_EQ(session_->Screen().RowText(6).rfind("BASIC source file lines in.....:  ", 0), 0u)
      << ScreenDump();
}

TEST_F(TerminalEvents, AResizeInAKeyWaitIsDrawnAtOnce) {
  dir_.WriteFile("PROG.BAS", kPlainSource);
  Start();
  WaitForPrompt(4);
  session_->Type("pro");
  WaitForKeyWait("pro", "before the resize");
  // The emulator keeps its cells when it grows; cleared, they show
  // whether the program drew them again.
  session_->Screen().Feed("\x1b[H\x1b[2J");
  session_->Resize(30, 100);
  WaitForKeyWait("pro", "after growing to 30x100");
  session_->Screen().Feed("\x1b[H\x1b[2J");
  session_->Resize(20, 60);
  WaitForKeyWait("pro", "after narrowing to 20x60");
  EXPECT_EQ(session_->Screen().RowText(1), ShownAs(kRule));
  session_->Resize(kRows, kColumns);
  WaitForKeyWait("pro", "back at 25x80");
  session_->Type("g\r");
  ExpectTypicalEnd();
}

// The answer comes from a FIFO while the screen is the terminal: the wait
// for its first byte watches the terminal's events too.
TEST_F(TerminalEvents, AResizeWhileRedirectedInputIsAwaitedIsDrawnAtOnce) {
  dir_.WriteFile("PROG.BAS", kPlainSource);
  int answer = StartWithInputFifo(PtyOptions{});
  ASSERT_GE(answer, 0);
  WaitForKeyWait("", "before the resize");
  session_->Screen().Feed("\x1b[H\x1b[2J");
  session_->Resize(30, 100);
  WaitForKeyWait("", "after growing to 30x100");
  session_->Resize(kRows, kColumns);
  WaitForKeyWait("", "back at 25x80");
  EXPECT_EQ(write(answer, "prog\r", 5), 5);
  close(answer);
  ExpectTypicalEnd();
}

// A parent left the terminal's open file non-blocking: the key wait and
// the output wait for the terminal instead of failing.
TEST_F(TerminalEvents, ANonBlockingTerminalWaitsForTheAnswer) {
  dir_.WriteFile("PROG.BAS", kPlainSource);
  PtyOptions options;
  options.nonBlocking = true;
  Start(options);
  session_->WaitUntil([] { return false; }, 200);
  session_->Type("prog\r");
  ExpectTypicalEnd();
}

// The keys were typed while the terminal was in line mode, where Enter
// came through as a line feed.
TEST_F(TerminalEvents, AnAnswerTypedBeforeTheProgramTookTheTerminalEndsTheEntry) {
  dir_.WriteFile("PROG.BAS", kPlainSource);
  PtyOptions options;
  options.typedAhead = "prog\r";
  Start(options);
  ExpectTypicalEnd();
}

// ---- A terminal that takes no output, as on a connection that stalled.

class StalledTerminal : public TerminalEvents {
 protected:
  // Nothing reads the terminal any more and it is full; the changes of the
  // window's size make the program draw the whole screen again into it.
  void StallAndResize() {
    ASSERT_TRUE(session_->StallTerminal()) << "the terminal could not be filled";
    for (auto [rows, columns] :
         {std::pair{30, 100}, std::pair{20, 60}, std::pair{kRows, kColumns}}) {
      session_->Resize(rows, columns);
      session_->WaitUntil([] { return false; }, 30);
    }
  }
  // SIGTERM ends the program within a second, as the signal ends it, with
  // the terminal's mode and the flags of its open file as they were found,
  // and the exit text is what the terminal got last.
  void ExpectSigtermEndsItAtOnce() {
    session_->SendSignal(SIGTERM);
    PtyEnd end = session_->WaitForEnd(1000);
    ASSERT_FALSE(end.timedOut) << "still there a second after SIGTERM";
    EXPECT_FALSE(end.exited) << "exit status " << end.exitStatus;
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_TRUE(SameMode(session_->ModeBefore(), session_->ModeNow()))
        << "terminal mode not restored";
    EXPECT_EQ(session_->FlagsNow(), session_->FlagsBefore())
        << "the terminal's open file was left with other flags";
    ExpectTerminalLeftAsFound();
  }
};

TEST_F(StalledTerminal, SigtermEndsTheProgramAtThePrompt) {
  Start();
  WaitForPrompt(4);
  session_->Type("pro");
  WaitForKeyWait("pro", "before the terminal stalled");
  StallAndResize();
  ExpectSigtermEndsItAtOnce();
}

// On more than one processor the scan runs on worker threads, and the
// signal may come to any of them; on one, the scan runs on the main thread
// alone and is known to be on its way by the spinner.
TEST_F(StalledTerminal, SigtermEndsTheProgramDuringTheScanOfALargeSource) {
  ASSERT_TRUE(WriteLongScanSource(dir_.PathOf("BIG.BAS")));
  bool parallel = ScansInParallel();
  Start();
  WaitForPrompt(4);
  session_->Type("big\r");
  pid_t program = session_->ProgramPid();
  auto scanning = [&] {
    if (parallel) return ThreadsOf(program) > 1;
    for (const std::string& glyph : kGlyphs) {
      if (session_->Screen().RowText(4) == ShownAs(PromptWithGlyph(glyph) + "big")) return true;
    }
    return false;
  };
  ASSERT_TRUE(session_->WaitUntil(scanning)) << "the scan did not start\n" << ScreenDump();
  StallAndResize();
  if (parallel) {
    ASSERT_GT(ThreadsOf(program), 1) << "the scan was over before SIGTERM";
  }
  ExpectSigtermEndsItAtOnce();
}

}  // namespace
}  // namespace vornalix
