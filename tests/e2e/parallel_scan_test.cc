// A source large enough for the parallel pass, scanned by the real
// program on the processors it may use, on one processor alone, and with
// no thread to be had: every run writes the same bytes, which the rules
// give line by line.

#include <gtest/gtest.h>

#include <string>

#include "e2e/expected_text.h"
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
constexpr long kTurnsPerBlock = 5;

struct LargeSource {
  std::string bytes;
  std::string conflicts;
};

LargeSource MakeLargeSource() {
  LargeSource source;
  for (long block = 0; block < kBlocks; ++block) {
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
      Accepted("big") + NormalEnd(kTurnsPerBlock * kBlocks, kLinesPerBlock * kBlocks, kUsed, "BIG"),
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

// Each thread would need a stack of 1 GiB in an address space of 512 MiB:
// none can start, and the main thread reads and scans every segment
// itself.
TEST(E2eLargeSource, WithNoThreadToBeHadIsScannedAsTheRulesSay) {
  if (kSanitized)
    GTEST_SKIP() << "the sanitizer runtime cannot run under a lowered address-space limit";
  const LargeSource source = MakeLargeSource();
  TempDir dir;
  dir.WriteFile("BIG.BAS", source.bytes);
  ChildLimits limits;
  limits.stackSize = 1ull << 30;
  limits.addressSpace = 512ull << 20;
  ChildResult run = RunChild(std::string(kBinary), dir.Path(), "big\r", limits);
  ExpectTheRulesOutput(dir, run, source);
}

}  // namespace
}  // namespace vornalix::e2e
