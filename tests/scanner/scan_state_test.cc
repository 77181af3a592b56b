// The tally of a scan over two parts, the lines before a stretch and the
// stretch scanned apart from them, as a worker of the parallel pass scans a
// segment: joined, it is the tally of one scan over both.

#include "scanner/scan_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "scanner/line_reader.h"

namespace vornalix {
namespace {

constexpr StubKind kCom = StubNamed("NOCOM");
constexpr StubKind kLpt = StubNamed("NOLPT");

using Change = std::function<void(ScanTally&)>;

struct JoinCase {
  const char* title;
  Change before;   // on ScanTally{}: the lines before the stretch
  Change stretch;  // on ScanTally{}: the stretch's own
  Change joined;   // on ScanTally{}: what the join gives
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.title; }

void Nothing(ScanTally&) {}

class JoinedTallyTest : public testing::TestWithParam<JoinCase> {};

// Compared whole: a field that the join takes from the wrong side, or
// drops, shows in any row.
TEST_P(JoinedTallyTest, GivesTheTallyOfOneScanOverBoth) {
  ScanTally before;
  GetParam().before(before);
  ScanTally stretch;
  GetParam().stretch(stretch);
  ScanTally expected;
  GetParam().joined(expected);
  EXPECT_TRUE(JoinedTally(before, stretch) == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, JoinedTallyTest,
    testing::Values(
        // The stretch counts on from the lines before it.
        JoinCase{"TheLineCounterIsTheStretchs", [](ScanTally& t) { t.lineCounter = 10; },
                 [](ScanTally& t) { t.lineCounter = 25; },
                 [](ScanTally& t) { t.lineCounter = 25; }},
        JoinCase{"AStubRuledOutOnEitherSideStaysRuledOut",
                 [](ScanTally& t) { t.flags[kCom] = false; },
                 [](ScanTally& t) { t.flags[kLpt] = false; },
                 [](ScanTally& t) {
                   t.flags[kCom] = false;
                   t.flags[kLpt] = false;
                 }},
        JoinCase{"PendingStepsAdd", [](ScanTally& t) { t.pendingSteps = 2; },
                 [](ScanTally& t) { t.pendingSteps = 3; },
                 [](ScanTally& t) { t.pendingSteps = 5; }},
        JoinCase{"LineFeedsInLinesAdd", [](ScanTally& t) { t.lineFeedsInLines = 7; },
                 [](ScanTally& t) { t.lineFeedsInLines = 5; },
                 [](ScanTally& t) { t.lineFeedsInLines = 12; }},
        JoinCase{"TheFirstByteIsThatOfTheLinesBefore", [](ScanTally& t) { t.firstByte = 'A'; },
                 [](ScanTally& t) { t.firstByte = 'B'; }, [](ScanTally& t) { t.firstByte = 'A'; }},
        JoinCase{"TheFirstByteOfAStretchWithNothingBefore", Nothing,
                 [](ScanTally& t) { t.firstByte = 0xFF; },
                 [](ScanTally& t) { t.firstByte = 0xFF; }},
        JoinCase{"ALineTooLongInTheStretch", Nothing,
                 [](ScanTally& t) { t.longLineBytes = kLongestLine + 9; },
                 [](ScanTally& t) { t.longLineBytes = kLongestLine + 9; }},
        JoinCase{"ALineTooLongBeforeAnEmptyStretch",
                 [](ScanTally& t) { t.longLineBytes = kLongestLine + 1; }, Nothing,
                 [](ScanTally& t) { t.longLineBytes = kLongestLine + 1; }}),
    [](const testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace vornalix
