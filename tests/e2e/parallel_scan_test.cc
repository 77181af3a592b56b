// A source large enough for the parallel pass, scanned by the real
// program on the processors it may use, on one processor alone, and with
// no thread to be had: every run writes the same bytes, which the rules
// give line by line.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <tuple>

#include "e2e/expected_text.h"
#include "platform/processors.h"
#include "support/sanitizers.h"

namespace vornalix::e2e {
namespace {

constexpr long kBlocks = 60000;

// A block of lines that the scan counts, skips and checks: its conflicts
// fall at known lines.
constexpr const char* kBlockLines[] = {
    "10 PRINT \"HELLO\"", "    input a$",          "' comment", "",
    "lprint x",           "  y = val(b$): read c", "   ",       "OPEN F$ FOR INPUT AS #1"};
constexpr long kLinesPerBlock = 8;
constexpr long kStepsPerBlock = 5;

struct LargeSource {
  std::string bytes;
  std::string conflicts;
};

LargeSource MakeLargeSource(long blocks = kBlocks) {
  LargeSource source;
  for (long block = 0; block < blocks; ++block) {
    for (const char* line : kBlockLines) source.bytes += std::string(line) + "\r\n";
    long first = block * kLinesPerBlock;
    source.conflicts += ConflictLine(first + 2, Stub::kNoFltin, "INPUT A$");
    source.conflicts += ConflictLine(first + 2, Stub::kNoEdit, "INPUT A$");
    source.conflicts += ConflictLine(first + 5, Stub::kNoLpt, "LPRINT X");
    source.conflicts += ConflictLine(first + 6, Stub::kNoFltin, "Y = VAL(B$): READ C");
    source.conflicts += ConflictLine(first + 6, Stub::kNoFltin, "Y = VAL(B$): READ C");
  }
  source.bytes += "\x1A";
  return source;
}

constexpr Usable kUsed{false, false, true, false};

void ExpectTheRulesOutput(const TempDir& dir, const ChildResult& run, const LargeSource& source) {
  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_TRUE(SameBytes(
      run.out,
      Accepted("big") + NormalEnd(kStepsPerBlock * kBlocks, kLinesPerBlock * kBlocks, kUsed, "BIG"),
      "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "BIG.BAS", run),
                        ReportHead("BIG.BAS") + source.conflicts, "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("BIG", kUsed), "STUB.BAT"));
}

TEST(E2eLargeSource, IsScannedAsTheRulesSayOnEveryProcessorAndOnOne) {
  const LargeSource source = MakeLargeSource();
  for (bool oneProcessor : {false, true}) {
    SCOPED_TRACE(oneProcessor ? "one processor" : "every processor");
    TempDir dir;
    dir.WriteFile("BIG.BAS", source.bytes);
    ChildLimits limits;
    limits.oneProcessor = oneProcessor;
    ChildResult run = RunChild(std::string(kBinary), dir.Path(), "big\r", limits);
    ExpectTheRulesOutput(dir, run, source);
  }
}

// Where no thread can be started (the run's user has as many processes
// as its limit allows), the main thread reads and scans every segment
// itself.
TEST(E2eLargeSource, WithNoThreadToBeHadIsScannedAsTheRulesSay) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer runtime needs a thread of its own at the exit";
  const LargeSource source = MakeLargeSource();
  TempDir dir;
  dir.WriteFile("BIG.BAS", source.bytes);
  // The run's user is another one when the test runs as root.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  ChildLimits limits;
  limits.refuseThreads = true;
  ChildResult run = RunChild(std::string(kBinary), dir.Path(), "big\r", limits);
  if (!run.started) GTEST_SKIP() << "this machine does not let the process limit be set";
  ExpectTheRulesOutput(dir, run, source);
}

// ---- Under a limit, against the run on one processor.

constexpr unsigned long long kKiB = 1024;
constexpr unsigned long long kMiB = 1024 * kKiB;

// What a run leaves that the comparison looks at; the report's date and
// time are masked, as far as the report reaches them.
struct LimitedRun {
  int exitStatus = -1;
  int signal = 0;
  bool timedOut = false;
  std::string out;
  std::string err;
  std::string report;
  std::string batch;

  bool operator==(const LimitedRun&) const = default;
};

std::string MaskedClock(std::string report) {
  constexpr std::string_view kAsOf = " as of ";
  std::size_t at = report.find(kAsOf);
  if (at == std::string::npos || at > 100) return report;
  at += kAsOf.size();
  for (std::size_t i = at; i < at + 19 && i < report.size(); ++i) report[i] = '#';
  return report;
}

// Runs of the program under limits, each in a directory of its own beside
// one copy of the source.
class LimitedRuns {
 public:
  explicit LimitedRuns(const std::string& source) { dir_.WriteFile("BIG.BAS", source); }

  // The run on every processor the test may use, and the run on one.
  std::pair<LimitedRun, LimitedRun> BothUnder(unsigned long long addressSpace) {
    ChildLimits limits;
    limits.addressSpace = addressSpace;
    return BothUnder(limits);
  }
  std::pair<LimitedRun, LimitedRun> BothUnder(ChildLimits limits) {
    std::string every = NewDirectory();
    std::string one = NewDirectory();
    StartedChild parallel(std::string(kBinary), dir_.PathOf(every), limits);
    limits.oneProcessor = true;
    StartedChild sequential(std::string(kBinary), dir_.PathOf(one), limits);
    LimitedRun first = Collect(parallel.Finish("big\r", std::chrono::seconds(20)), every);
    LimitedRun second = Collect(sequential.Finish("big\r", std::chrono::seconds(20)), one);
    return {first, second};
  }

 private:
  std::string NewDirectory() {
    std::string name = "run" + std::to_string(runs_++);
    dir_.MakeDirectory(name);
    EXPECT_EQ(symlink("../BIG.BAS", dir_.PathOf(name + "/BIG.BAS").c_str()), 0);
    return name;
  }

  LimitedRun Collect(const ChildResult& child, const std::string& name) {
    LimitedRun run{child.exitStatus,
                   child.signal,
                   child.timedOut,
                   child.out,
                   child.err,
                   MaskedClock(dir_.ReadFile(name + "/VORNALIX.RPT")),
                   dir_.ReadFile(name + "/STUB.BAT")};
    return run;
  }

  TempDir dir_;
  int runs_ = 0;
};

// Lines that hold LFs, half of them conflicting, and a file-size limit
// that stops the report at several places, most of them past the first
// segment: the note on standard error counts the LFs read up to the
// failure as on one processor.
TEST(E2eLargeSource, UnderAFileSizeLimitCountsTheLineFeedsAsOnOneProcessor) {
  if (AllowedProcessors() < 2) GTEST_SKIP() << "the test may use one processor only";
  std::string source;
  for (int line = 0; line < 90000; ++line)
    source += line % 2 == 0 ? "10 INPUT A\nB$\r\n" : "20 PRINT X\r\n";
  LimitedRuns runs(source);
  for (unsigned long long limit : {20000ull, 300000ull, 700000ull, 1500000ull, 2500000ull}) {
    SCOPED_TRACE(testing::Message() << "a file-size limit of " << limit);
    ChildLimits limits;
    limits.fileSize = limit;
    auto [parallel, sequential] = runs.BothUnder(limits);
    EXPECT_EQ(parallel.exitStatus, 1);
    EXPECT_TRUE(SameBytes(parallel.err, sequential.err, "standard error"));
    EXPECT_TRUE(parallel == sequential);
  }
}

// The parallel pass is an optimisation: at every address-space limit the
// run on every processor ends as the run on one processor, which scans
// sequentially, ends. The limits go from below the lowest at which the
// sequential run ends normally to far above it, past where every worker
// has its thread; a coarse sweep here, one of 16 KiB steps when
// VORNALIX_FINE_SWEEP is set.
TEST(E2eLargeSource, UnderEveryAddressSpaceLimitEndsAsOnOneProcessor) {
  if (kSanitized)
    GTEST_SKIP() << "the sanitizer runtime cannot run under a lowered address-space limit";
  if (AllowedProcessors() < 2) GTEST_SKIP() << "the test may use one processor only";
  const bool fine = std::getenv("VORNALIX_FINE_SWEEP") != nullptr;
  const LargeSource source = MakeLargeSource(6000);
  LimitedRuns runs(source.bytes);
  // The lowest limit found at which the sequential run ends normally.
  unsigned long long low = 1 * kMiB;
  unsigned long long high = 1024 * kMiB;
  if (runs.BothUnder(high).second.exitStatus != 0)
    GTEST_SKIP() << "this machine does not let the address-space limit be lowered";
  while (high - low > 16 * kKiB) {
    unsigned long long middle = (low + high) / 2 / (16 * kKiB) * (16 * kKiB);
    (runs.BothUnder(middle).second.exitStatus == 0 ? high : low) = middle;
  }
  const unsigned long long step = fine ? 16 * kKiB : 512 * kKiB;
  std::map<std::tuple<int, int>, int> outcomes;
  int differing = 0;
  for (unsigned long long limit = high - 1 * kMiB; limit <= high + 56 * kMiB; limit += step) {
    auto [parallel, sequential] = runs.BothUnder(limit);
    ++outcomes[{sequential.exitStatus, sequential.signal}];
    if (parallel == sequential) continue;
    ++differing;
    auto tail = [](const std::string& text) {
      return Printable(text.substr(text.size() > 80 ? text.size() - 80 : 0));
    };
    ADD_FAILURE() << "at " << limit / kKiB << " KiB ("
                  << (static_cast<long long>(limit) - static_cast<long long>(high)) /
                         static_cast<long long>(kKiB)
                  << " KiB from the sequential run's least) the run on every processor ended "
                  << parallel.exitStatus << " (signal " << parallel.signal << "), on one "
                  << sequential.exitStatus << " (signal " << sequential.signal << ")"
                  << "\n  standard output: ..." << tail(parallel.out) << "\n  against:         ..."
                  << tail(sequential.out) << "\n  standard error: " << Printable(parallel.err)
                  << " against " << Printable(sequential.err);
    if (differing == 20) break;
  }
  std::cout << "least limit of the sequential run " << high / kKiB << " KiB; outcomes:";
  for (const auto& [outcome, count] : outcomes)
    std::cout << " status " << std::get<0>(outcome) << " x" << count;
  std::cout << "\n";
}

}  // namespace
}  // namespace vornalix::e2e
