// The conflict-line sinks: the report's, on any destination and on a
// channel, and a worker's, whose records played back into a report's sink
// give what that sink gives when the scan writes to it itself: the same
// items, bytes and writes, the same spinner calls, and the same scan state
// at each write, also where one fails.

#include "scanner/parallel/records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scanner/report.h"
#include "support/capture_destination.h"
#include "support/channel_scan.h"
#include "support/failure_number.h"
#include "textio/run_time_error.h"

namespace vornalix {
namespace {

// What the scan state held at a write to the report: the whole tally.
struct AtWrite {
  ScanTally tally;
  ErrorRegion region;

  bool operator==(const AtWrite&) const = default;
};

// A scan state over a sink of the caller's.
struct SinkState {
  explicit SinkState(ConflictSink& sink) : state{channels, sink, region} {}

  ChannelTable channels;
  ErrorRegion region = ErrorRegion::kScan;
  ScanState state;
};

// The statements of the script: short ones, one with LFs, the longest.
std::string Statement(int i) {
  if (i == 7) return "READ " + std::string(kLongestLine - 5, 'Z');
  if (i % 4 == 1) return "INPUT A\nB\n" + std::string(static_cast<std::size_t>(i), 'x');
  return "LPRINT " + std::to_string(i);
}

// What a scan puts out, as the rules and the block pass put it: steps
// counted before each conflict line, steps handed on now and then, the
// flag of each stub cleared before its line, numbers of every width. Every
// field of the tally changes on the way, so that the state at each write
// shows whether the records carry it.
void RunScript(ScanState& state) {
  constexpr std::int32_t kLines[] = {1, 9, 99, 999, 9999, 10000, 123456, 12345678, 123456789};
  for (int i = 0; i < 40; ++i) {
    state.lineCounter = kLines[i % 9] + i;
    state.lineFeedsInLines += static_cast<std::uint64_t>(i % 3);
    if (i == 11) state.firstByte = 0xFF;
    if (i % 13 == 12) state.longLineBytes = kLongestLine + static_cast<std::size_t>(i);
    state.pendingSteps += i % 4;
    if (i % 5 == 0) PutPendingSteps(state);
    StubKind kind = kStubKinds[static_cast<std::size_t>(i) % kStubCount];
    state.flags[kind] = false;
    WriteConflictLine(state, StubColumnText(kind), Statement(i));
    state.region = ErrorRegion::kScan;
  }
  PutPendingSteps(state);
}

// Full blocks kept in order, the next one new.
class BlockPile : public RecordBlocks {
 public:
  explicit BlockPile(std::size_t blockBytes) : blockBytes_(blockBytes) {}
  char* First() { return NewBlock(); }
  char* NextBlock(const RecordBlock& full) override {
    full_.push_back(full);
    return NewBlock();
  }
  void Last(const RecordBlock& last) { full_.push_back(last); }
  const std::vector<RecordBlock>& Blocks() const { return full_; }

 private:
  char* NewBlock() {
    storage_.push_back(std::make_unique<char[]>(blockBytes_));
    return storage_.back().get();
  }

  std::size_t blockBytes_;
  std::vector<std::unique_ptr<char[]>> storage_;
  std::vector<RecordBlock> full_;
};

// The script as a worker runs it, into records, played back on the state.
void RunScriptThroughRecords(ScanState& state, std::size_t blockBytes) {
  RecordSink records(blockBytes);
  SinkState worker(records);
  worker.state.lineCounter = state.lineCounter;
  BlockPile pile(blockBytes);
  records.Begin(pile, pile.First());
  RunScript(worker.state);
  pile.Last(records.End());
  Playback playback{TallyOf(state)};
  for (const RecordBlock& block : pile.Blocks()) PlayRecords(state, block, blockBytes, playback);
  RestoreTally(state, playback.before, TallyOf(worker.state));
}

// The report on a capturing destination, with the state at each write;
// the write numbered failAt fails.
struct CapturedRun {
  CaptureDestination report;
  std::vector<int> spinnerCalls;
  std::vector<AtWrite> atWrites;
  int failure = 0;
  ScanTally tally;  // at the end
};

void CaptureRun(CapturedRun& run, const std::function<void(ScanState&)>& scan, int failAt = -1) {
  ReportSink sink(run.report, [&](int steps) { run.spinnerCalls.push_back(steps); });
  SinkState main(sink);
  main.state.lineFeedsInLines = 5;
  run.report.beforeEachWrite = [&] {
    run.atWrites.push_back(AtWrite{TallyOf(main.state), main.region});
    if (static_cast<int>(run.atWrites.size()) == failAt + 1) Fail(61);
  };
  run.failure = FailureNumber([&] { scan(main.state); });
  run.tally = TallyOf(main.state);
}

TEST(ConflictSinkTest, TheReportsSinkTakesEveryItemOfEveryLine) {
  CapturedRun run;
  CaptureRun(run, RunScript);
  ASSERT_EQ(run.report.lineEnds, 40);
  EXPECT_EQ(run.report.items.size(), 4u * 40u);
  EXPECT_EQ(run.report.items[0], "   1");
  EXPECT_EQ(run.report.items[1], StubColumnText(kStubKinds[0]));
  EXPECT_EQ(run.report.items[2], "  ");
  EXPECT_EQ(run.report.items[3], Statement(0));
  int steps = 0;
  for (int call : run.spinnerCalls) steps += call;
  EXPECT_EQ(steps, 10 * (0 + 1 + 2 + 3));
  // Every line may fail on this destination: its steps went first.
  for (const AtWrite& at : run.atWrites) EXPECT_EQ(at.tally.pendingSteps, 0);
}

class RecordedScriptTest : public testing::TestWithParam<std::size_t> {};

// Blocks of the least room and of the usual room.
INSTANTIATE_TEST_SUITE_P(BlockBytes, RecordedScriptTest,
                         testing::Values(kLongestRecord, std::size_t{64 * 1024}));

TEST_P(RecordedScriptTest, PlaysBackIntoTheReportsSinkAsTheScanWritesIt) {
  CapturedRun direct;
  CaptureRun(direct, RunScript);
  CapturedRun played;
  CaptureRun(played, [](ScanState& state) { RunScriptThroughRecords(state, GetParam()); });
  EXPECT_EQ(played.report.items, direct.report.items);
  EXPECT_EQ(played.report.text, direct.report.text);
  EXPECT_EQ(played.spinnerCalls, direct.spinnerCalls);
  EXPECT_TRUE(played.atWrites == direct.atWrites);
  EXPECT_TRUE(played.tally == direct.tally);
}

// A write that fails at any item or line end of the played lines leaves
// the state, the LFs read into lines among it, as the scan leaves it.
TEST_P(RecordedScriptTest, AFailingWriteLeavesTheStateAsTheScanLeavesIt) {
  for (int failAt = 0; failAt < 5 * 40; ++failAt) {
    SCOPED_TRACE(failAt);
    CapturedRun direct;
    CaptureRun(direct, RunScript, failAt);
    CapturedRun played;
    CaptureRun(
        played, [](ScanState& state) { RunScriptThroughRecords(state, GetParam()); }, failAt);
    ASSERT_EQ(direct.failure, 61);
    EXPECT_EQ(played.failure, 61);
    EXPECT_EQ(played.report.text, direct.report.text);
    EXPECT_EQ(played.spinnerCalls, direct.spinnerCalls);
    EXPECT_TRUE(played.atWrites.back() == direct.atWrites.back());
    EXPECT_TRUE(played.tally == direct.tally);
  }
}

// On the report's channel a line that the buffer takes whole makes no
// write and lets its steps wait; played back, the bytes, the writes and
// the spinner's calls are those of the scan's own writes.
TEST_P(RecordedScriptTest, PlaysBackIntoTheChannelsSinkAsTheScanWritesIt) {
  ChannelScan direct("");
  RunScript(direct.state);
  CloseChannel(direct.channels, kReportChannel);
  ChannelScan played("");
  RunScriptThroughRecords(played.state, GetParam());
  CloseChannel(played.channels, kReportChannel);
  EXPECT_EQ(played.files.Content(kScannedReport), direct.files.Content(kScannedReport));
  EXPECT_EQ(played.files.WriteSizes(), direct.files.WriteSizes());
  EXPECT_EQ(played.spinnerCalls, direct.spinnerCalls);
  EXPECT_LT(direct.spinnerCalls.size(), 40u) << "the channel let no steps wait";
}

// Records that are no longer wanted (no next block) are not kept: what
// went before plays back whole.
TEST(RecordSinkTest, KeepsNothingOnceNoBlockFollows) {
  class LastBlock : public RecordBlocks {
   public:
    char* NextBlock(const RecordBlock& full) override {
      kept = full;
      return nullptr;
    }
    RecordBlock kept;
  };
  RecordSink records(kLongestRecord);
  SinkState worker(records);
  LastBlock blocks;
  std::vector<char> block(kLongestRecord);
  records.Begin(blocks, block.data());
  RunScript(worker.state);
  EXPECT_EQ(records.End().bytes, nullptr);
  ASSERT_GT(blocks.kept.records, 0u);
  CapturedRun played;
  CaptureRun(played, [&](ScanState& state) {
    Playback playback{TallyOf(state)};
    PlayRecords(state, blocks.kept, kLongestRecord, playback);
  });
  CapturedRun direct;
  CaptureRun(direct, RunScript);
  EXPECT_LT(played.report.text.size(), direct.report.text.size());
  EXPECT_EQ(direct.report.text.compare(0, played.report.text.size(), played.report.text), 0);
}

}  // namespace
}  // namespace vornalix
