// Two signals that end the program, one soon after the other: at the
// prompt, during the scan of a large source on several threads, and there
// with the terminal taking no output. Every run must leave the terminal as
// it was found (its modes, autowrap on, the cursor shown) and end by the
// signal the program took first. What goes wrong depends on where the
// second signal falls, so each case runs again and again for a second and
// a half; VORNALIX_SIGNAL_SECONDS sets another number of seconds.

#include <signal.h>
#include <string.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

#include "pty/long_scan.h"
#include "pty/screen_run.h"
#include "support/process_status.h"

namespace vornalix {
namespace {

constexpr double kDefaultSecondsPerCase = 1.5;
// How long a run may take to end after its second signal: the restore
// gives a stalled terminal 0.2 seconds.
constexpr int kEndMilliseconds = 3000;
// Each look at /proc takes some tens of microseconds: a second at most.
constexpr int kMostLooksForTheTaking = 20000;
// The failing runs the message describes: the first few tell what goes
// wrong.
constexpr int kFailuresShown = 3;

double SecondsPerCase() {
  const char* text = std::getenv("VORNALIX_SIGNAL_SECONDS");
  double seconds = text != nullptr ? std::atof(text) : 0;
  return seconds > 0 ? seconds : kDefaultSecondsPerCase;
}

std::string NameOf(int signalNumber) {
  if (signalNumber >= SIGRTMIN) return "RTMIN" + std::to_string(signalNumber - SIGRTMIN);
  const char* name = sigabbrev_np(signalNumber);
  return name != nullptr ? name : std::to_string(signalNumber);
}

// Where the program is when the signals come: waiting for keys on the
// main thread alone; scanning, on worker threads too; scanning with the
// terminal stalled, the main thread waiting in a write to it.
enum class Moment { kAtThePrompt, kDuringTheScan, kStalledDuringTheScan };

std::string NameOf(Moment moment) {
  switch (moment) {
    case Moment::kAtThePrompt: return "AtThePrompt";
    case Moment::kDuringTheScan: return "DuringTheScan";
    case Moment::kStalledDuringTheScan: return "StalledDuringTheScan";
  }
  return "";
}

bool Scans(Moment moment) { return moment != Moment::kAtThePrompt; }

// When the second signal is sent: right after the first, as soon as a
// thread of the program has taken the first (while it restores the
// terminal), or a millisecond after the first.
enum class Gap { kBackToBack, kOnceTaken, kOneMillisecond };

std::string NameOf(Gap gap) {
  switch (gap) {
    case Gap::kBackToBack: return "BackToBack";
    case Gap::kOnceTaken: return "OnceTheFirstIsTaken";
    case Gap::kOneMillisecond: return "OneMillisecondApart";
  }
  return "";
}

struct SignalPair {
  int first = 0;
  int second = 0;
};

// SIGRTMIN is not a constant: the pairs are built when the cases are.
std::vector<SignalPair> Pairs() {
  return {{SIGTERM, SIGTERM},
          {SIGHUP, SIGHUP},
          {SIGTERM, SIGHUP},
          {SIGHUP, SIGTERM},
          {SIGRTMIN, SIGRTMIN}};
}

using TwoSignalsCase = std::tuple<SignalPair, Gap, Moment>;

std::string NameOf(const TwoSignalsCase& c) {
  const auto& [pair, gap, moment] = c;
  return NameOf(pair.first) + "Then" + NameOf(pair.second) + "_" + NameOf(gap) + "_" +
         NameOf(moment);
}

void PauseOneMillisecond() {
  timespec pause{0, 1000 * 1000};
  nanosleep(&pause, nullptr);
}

class TwoEndingSignals : public ScreenRun, public ::testing::WithParamInterface<TwoSignalsCase> {
 protected:
  void SetUp() override {
    if (Scans(When())) {
      ASSERT_TRUE(WriteLongScanSource(dir_.PathOf("BIG.BAS")));
    }
  }

  SignalPair Pair() const { return std::get<0>(GetParam()); }
  Gap Between() const { return std::get<1>(GetParam()); }
  Moment When() const { return std::get<2>(GetParam()); }

  bool PromptShown() {
    return session_->WaitUntil([&] {
      const EmulatedTerminal& screen = session_->Screen();
      return screen.RowText(4) == Trimmed(kPrompt) && screen.CursorVisible() &&
             screen.CursorRow() == 4 && screen.CursorColumn() == 38;
    });
  }

  // On more than one processor the scan runs on worker threads beside the
  // main thread; on one, the spinner shows the scan.
  bool Scanning() {
    session_->Type("big\r");
    pid_t program = session_->ProgramPid();
    return session_->WaitUntil([&] {
      if (ScansInParallel()) return ThreadsOf(program) > 1;
      for (const std::string& glyph : kGlyphs) {
        if (session_->Screen().RowText(4) == ShownAs(PromptWithGlyph(glyph) + "big")) return true;
      }
      return false;
    });
  }

  // Nothing reads the terminal any more and it is full; a change of the
  // window's size makes the program draw the whole screen into it again, so
  // that its write waits.
  bool Stalled() {
    if (!session_->StallTerminal()) return false;
    session_->Resize(30, 100);
    session_->WaitUntil([] { return false; }, 30);
    return true;
  }

  // Starts the program and brings it to the moment of the case; false when
  // it does not get there.
  bool StartAtTheMoment() {
    Start();
    if (!PromptShown()) return false;
    if (Scans(When()) && !Scanning()) return false;
    if (When() == Moment::kStalledDuringTheScan && !Stalled()) return false;
    return true;
  }

  // Sends the two signals and looks at the end: empty when it ended as it
  // must, else what went wrong. strict tells whether the program had taken
  // the first signal before the second was sent, so that it must end by
  // the first; otherwise, with two different signals, the one a thread
  // took first may be either.
  std::string SignalTwiceAndLook(bool& strict) {
    pid_t program = session_->ProgramPid();
    auto [first, second] = Pair();
    session_->SendSignal(first);
    strict = first == second;
    if (Between() == Gap::kOnceTaken) {
      for (int looks = 0; looks < kMostLooksForTheTaking && PendingInProcess(program, first);
           ++looks) {
      }
    }
    if (Between() == Gap::kOneMillisecond) PauseOneMillisecond();
    if (Between() != Gap::kBackToBack) strict = strict || !PendingInProcess(program, first);
    session_->SendSignal(second);
    PtyEnd end = session_->WaitForEnd(kEndMilliseconds);
    if (end.timedOut) return "still running " + std::to_string(kEndMilliseconds) + " ms later";
    std::string problems;
    if (end.exited) {
      problems += "exited with status " + std::to_string(end.exitStatus) + "; ";
    } else if (end.signal != first && (strict || end.signal != second)) {
      problems += "ended by " + NameOf(end.signal) +
                  (strict ? " after " + NameOf(first) + " was taken first; " : "; ");
    }
    return problems + TerminalLeftProblems(*session_);
  }
};

TEST_P(TwoEndingSignals, LeaveTheTerminalAsFoundAndEndByTheFirst) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(SecondsPerCase()));
  int runs = 0;
  int failed = 0;
  int strictRuns = 0;
  std::string failures;
  do {
    ASSERT_TRUE(StartAtTheMoment())
        << "run " << runs + 1 << ": the program did not get to " << NameOf(When()) << "\n"
        << ScreenDump();
    bool strict = false;
    std::string problems = SignalTwiceAndLook(strict);
    ++runs;
    strictRuns += strict ? 1 : 0;
    if (!problems.empty() && ++failed <= kFailuresShown) {
      failures += "run " + std::to_string(runs) + ": " + problems + "\n";
    }
  } while (Clock::now() < until);
  std::cout << "[   RUNS   ] " << runs << " runs, " << failed << " failed, " << strictRuns
            << " with the first signal taken before the second was sent\n";
  EXPECT_EQ(failed, 0) << failed << " of " << runs << " runs went wrong, among them:\n" << failures;
}

INSTANTIATE_TEST_SUITE_P(
    Pty, TwoEndingSignals,
    ::testing::Combine(::testing::ValuesIn(Pairs()),
                       ::testing::Values(Gap::kBackToBack, Gap::kOnceTaken, Gap::kOneMillisecond),
                       ::testing::Values(Moment::kAtThePrompt, Moment::kDuringTheScan,
                                         Moment::kStalledDuringTheScan)),
    [](const auto& info) { return NameOf(info.param); });

}  // namespace
}  // namespace vornalix
