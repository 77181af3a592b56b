// Two runs at once in one directory. Each run holds its output file locked
// while the file is open (the report for the whole run), so the run that
// comes second meets the lock and stops before it writes or cuts anything,
// and the files left behind are one run's, whole.

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

constexpr int kPairs = 50;
constexpr auto kLongEnough = std::chrono::seconds(10);
constexpr std::string_view kOldReport = "report of an earlier run\r\n";

// What one of the two runs reads and what it leaves behind.
struct RunPlan {
  std::string typed;      // the answer
  std::string completed;  // the source name in the report title
  std::string base;       // the object base name
  std::string source;
  Usable usable;
  std::string conflicts;  // the report's lines below its header
  long lines;
  std::string notes = "";  // on standard error after its normal end
};

// The keyboard as the source: a run reads its source from standard input,
// so it keeps its report open for as long as that input stays open.
RunPlan KeyboardRun(char letter, std::string_view line, Usable usable, std::string conflicts) {
  std::string typed = std::string("kybd:") + letter;
  std::string upper(1, static_cast<char>(letter - 'a' + 'A'));
  return RunPlan{typed,  "KYBD:" + upper + ".BAS", upper, std::string(line) + "\r\n",
                 usable, std::move(conflicts),     1};
}

RunPlan FileRun(int number, std::string_view statement, int lines, Usable usable, Stub stub) {
  RunPlan plan;
  plan.typed = "prog" + std::to_string(number);
  plan.completed = "PROG" + std::to_string(number) + ".BAS";
  plan.base = "PROG" + std::to_string(number);
  plan.usable = usable;
  plan.lines = lines;
  std::string upper(statement);
  for (char& byte : upper)
    byte = (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 32) : byte;
  for (int line = 1; line <= lines; ++line) {
    plan.source += std::string(statement) + "\r\n";
    plan.conflicts += ConflictLine(line, stub, upper);
  }
  return plan;
}

std::string FinishedOutput(const RunPlan& plan) {
  return Accepted(plan.typed) + NormalEnd(plan.lines, plan.lines, plan.usable, plan.base);
}

std::string RefusedOutput(const RunPlan& plan) { return Accepted(plan.typed) + Line(kReportError); }

// The reason of the run that met the lock when the other had let it go by
// the time it asked who holds it, or had ended by the time its name was
// looked up.
std::string HolderGoneReason(const TempDir& dir, std::string_view holder = "") {
  return Reason("70: VORNALIX.RPT: {dir}/VORNALIX.RPT is locked by another process" +
                    std::string(holder) + "; wait for it to end, or run in another directory",
                dir);
}

// The reason of the run that met the lock: the other run, by its process id.
std::string RefusedReason(const TempDir& dir, pid_t holder) {
  return Reason(
      "70: VORNALIX.RPT: {dir}/VORNALIX.RPT is being written by another run of "
      "vornalix (process " +
          std::to_string(holder) + "); wait for it to end, or run in another directory",
      dir);
}

// Whether the directory holds exactly this run's report and batch file.
::testing::AssertionResult OwnsTheFiles(const TempDir& dir, const RunPlan& plan,
                                        const ChildResult& run) {
  std::string report = dir.ReadFile("VORNALIX.RPT");
  std::string expected = ReportHead(plan.completed) + plan.conflicts;
  if (report.compare(0, Line(" ").size() + plan.completed.size(), Line(" ") + plan.completed) !=
      0) {
    return ::testing::AssertionFailure() << "the report is not " << plan.typed << "'s";
  }
  ::testing::AssertionResult sameReport =
      SameBytes(MaskReportClock(report, plan.completed, run), expected, "VORNALIX.RPT");
  if (!sameReport) return sameReport;
  return SameBytes(dir.ReadFile("STUB.BAT"), StubBat(plan.base, plan.usable), "STUB.BAT");
}

// Both runs are started and wait for their answer; then both are answered
// together, in turns which first. The run that locks the report first holds
// it while it waits for the rest of its source, so the other one surely
// meets the lock; only then is the first one's input ended. Half the pairs
// find a report of an earlier run, the others none, so that both runs race
// to create it.
TEST(E2eTwoRuns, TheSecondMeetsTheLockAndTheFirstOwnsBothFiles) {
  RunPlan plans[2] = {
      KeyboardRun(
          'a', "input a$", Usable{false, false, true, true},
          ConflictLine(1, Stub::kNoFltin, "INPUT A$") + ConflictLine(1, Stub::kNoEdit, "INPUT A$")),
      KeyboardRun('b', "lprint", Usable{true, true, true, false},
                  ConflictLine(1, Stub::kNoLpt, "LPRINT")),
  };
  plans[0].notes = StringInputNote(1);
  int firstWins[2] = {0, 0};
  for (int pair = 0; pair < kPairs; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    TempDir dir;
    if (pair % 2 == 1) dir.WriteFile("VORNALIX.RPT", kOldReport);
    StartedChild a(std::string(kBinary), dir.Path());
    StartedChild b(std::string(kBinary), dir.Path());
    StartedChild* order[2] = {&a, &b};
    if (pair % 4 >= 2) std::swap(order[0], order[1]);
    for (StartedChild* child : order) {
      const RunPlan& plan = plans[child == &a ? 0 : 1];
      child->Write(plan.typed + "\r" + plan.source);
    }
    auto deadline = std::chrono::steady_clock::now() + kLongEnough;
    bool aEnded = false;
    bool bEnded = false;
    while (!aEnded && !bEnded && std::chrono::steady_clock::now() < deadline) {
      aEnded = a.Ended();
      bEnded = b.Ended();
      if (!aEnded && !bEnded) usleep(500);
    }
    ASSERT_NE(aEnded, bEnded) << (aEnded ? "both runs ended"
                                         : "neither run ended: both wait with the report open");
    int loser = aEnded ? 0 : 1;
    int winner = 1 - loser;
    // The first run's report text is still in its buffer: the file is as
    // the second run found it.
    EXPECT_EQ(dir.ReadFile("VORNALIX.RPT"), pair % 2 == 1 ? kOldReport : "")
        << "the second run wrote or cut the report";
    pid_t pids[2] = {a.Pid(), b.Pid()};
    ChildResult runs[2] = {a.Finish(), b.Finish()};
    ++firstWins[winner];

    ASSERT_TRUE(EndedWith(runs[loser], 1, RefusedReason(dir, pids[winner])));
    EXPECT_TRUE(SameBytes(runs[loser].out, RefusedOutput(plans[loser]), "the second run's output"));
    ASSERT_TRUE(EndedWith(runs[winner], 0, plans[winner].notes));
    EXPECT_TRUE(
        SameBytes(runs[winner].out, FinishedOutput(plans[winner]), "the first run's output"));
    EXPECT_TRUE(OwnsTheFiles(dir, plans[winner], runs[winner]));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"STUB.BAT", "VORNALIX.RPT"}));
  }
  std::cout << "run a locked the report first in " << firstWins[0] << " pairs, run b in "
            << firstWins[1] << "\n";
}

// Both runs answered together over sources on disk, each long enough to
// take a while. Whatever the interleaving, the files are one run's whole,
// and that run ended normally; the other either met the lock or ran to its
// end before the owner opened the report.
TEST(E2eTwoRuns, FilesStartedTogetherAreOneRunsWhole) {
  constexpr int kLines = 1000;
  const RunPlan plans[2] = {
      FileRun(1, "input a$", kLines, Usable{false, true, true, true}, Stub::kNoFltin),
      FileRun(2, "lprint x", kLines, Usable{true, true, true, false}, Stub::kNoLpt),
  };
  // "input a$" also gives a NOEDIT line after each NOFLTIN line.
  RunPlan first = plans[0];
  first.usable.noEdit = false;
  first.conflicts.clear();
  for (int line = 1; line <= kLines; ++line) {
    first.conflicts += ConflictLine(line, Stub::kNoFltin, "INPUT A$") +
                       ConflictLine(line, Stub::kNoEdit, "INPUT A$");
  }
  first.notes = StringInputNote(1, 2, 3, kLines - 3);
  const RunPlan both[2] = {first, plans[1]};
  int refused = 0;
  for (int pair = 0; pair < kPairs; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    TempDir dir;
    for (const RunPlan& plan : both) dir.WriteFile(plan.completed, plan.source);
    StartedChild a(std::string(kBinary), dir.Path());
    StartedChild b(std::string(kBinary), dir.Path());
    a.Write(both[0].typed + "\r");
    b.Write(both[1].typed + "\r");
    pid_t pids[2] = {a.Pid(), b.Pid()};
    ChildResult runs[2] = {a.Finish("", kLongEnough), b.Finish("", kLongEnough)};

    std::string title =
        dir.ReadFile("VORNALIX.RPT").substr(0, Line(" ").size() + both[0].completed.size());
    int owner = title == Line(" ") + both[0].completed ? 0 : 1;
    int other = 1 - owner;
    ASSERT_TRUE(EndedWith(runs[owner], 0, both[owner].notes)) << "the run whose report is left";
    EXPECT_TRUE(SameBytes(runs[owner].out, FinishedOutput(both[owner]), "the owner's output"));
    EXPECT_TRUE(OwnsTheFiles(dir, both[owner], runs[owner]));
    // The owner may be through with the report by the time the other run
    // asks who holds it; the system then names no process, or no name.
    std::string ownerGone = " (process " + std::to_string(pids[owner]) + ")";
    // The owner's STUB.BAT may be there when the other run says why it
    // failed, and its reason then says that STUB.BAT is not its own.
    auto refusedFor = [&](const std::string& reason) {
      std::string alone = reason.substr(0, reason.size() - 1);
      return EndedWith(runs[other], 1, reason) ||
             EndedWith(runs[other], 1, alone + std::string(kEarlierBatch) + "\n");
    };
    ASSERT_TRUE(refusedFor(RefusedReason(dir, pids[owner])) || refusedFor(HolderGoneReason(dir)) ||
                refusedFor(HolderGoneReason(dir, ownerGone)) ||
                EndedWith(runs[other], 0, both[other].notes))
        << DescribeEnd(runs[other]) << ": " << Printable(runs[other].err);
    if (runs[other].exitStatus == 1) {
      ++refused;
      EXPECT_TRUE(SameBytes(runs[other].out, RefusedOutput(both[other]), "the other run's output"));
    } else {
      EXPECT_TRUE(
          SameBytes(runs[other].out, FinishedOutput(both[other]), "the other run's output"));
    }
  }
  std::cout << refused << " of " << kPairs
            << " pairs overlapped; in the others one run ended first\n";
}

}  // namespace
}  // namespace vornalix::e2e
