#include "scanner/parallel/records.h"

#include <cstring>
#include <exception>

#include "scanner/report.h"

namespace vornalix {

namespace {

std::uint8_t ClearedStubs(const StubFlags& flags) {
  std::uint8_t cleared = 0;
  for (std::size_t stub = 0; stub < kStubCount; ++stub) {
    if (!flags.usable[stub]) cleared = static_cast<std::uint8_t>(cleared | (1u << stub));
  }
  return cleared;
}

// The head of record n of a block: heads go from the block's end back.
RecordHead HeadOf(const RecordBlock& block, std::size_t blockBytes, std::size_t record) {
  RecordHead head;
  std::memcpy(&head, block.bytes + blockBytes - (record + 1) * sizeof head, sizeof head);
  return head;
}

// The state as it was when the record was put: the counters, and the
// flags, cleared before each conflict line as the rules clear them.
void TakeState(ScanState& state, const RecordHead& head, Playback& playback) {
  state.lineCounter = head.line;
  state.lineFeedsInLines = playback.lineFeedsBefore + head.lineFeeds;
  if ((head.cleared & ~playback.cleared) == 0) return;
  for (std::size_t stub = 0; stub < kStubCount; ++stub) {
    if ((head.cleared >> stub) & 1) state.flags.usable[stub] = false;
  }
  playback.cleared = head.cleared;
}

void PlaySteps(ScanState& state, const RecordHead& head, Playback& playback) {
  TakeState(state, head, playback);
  state.pendingSteps = head.steps - playback.handed;
  playback.handed = 0;
  PutPendingSteps(state);
}

// A conflict line, written as the rules write it: its steps go first where
// the line may reach the disk.
void PlayConflictLine(ScanState& state, const RecordHead& head, const char* line,
                      Playback& playback) {
  TakeState(state, head, playback);
  state.pendingSteps = head.steps - playback.handed;
  std::string_view number(line, head.numberBytes);
  std::string_view stub(line + head.numberBytes, kStubColumnWidth);
  std::string_view statement(line + head.numberBytes + kStubColumnWidth + kBeforeStatement.size(),
                             head.statementBytes);
  PutConflictLine(state,
                  ConflictLine{number, stub, statement, std::string_view(line, head.LineBytes())});
  playback.handed = head.steps - state.pendingSteps;
  state.region = ErrorRegion::kScan;
}

}  // namespace

void RecordSink::Begin(RecordBlocks& blocks, char* first) {
  blocks_ = &blocks;
  block_ = RecordBlock{first, 0, 0};
}

RecordBlock RecordSink::End() {
  RecordBlock last = block_;
  block_ = RecordBlock{};
  return last;
}

bool RecordSink::MakeRoom(std::size_t lineBytes) {
  if (block_.bytes == nullptr) return false;
  if (blockBytes_ - block_.lineBytes - block_.records * sizeof(RecordHead) <
      lineBytes + sizeof(RecordHead)) {
    block_ = RecordBlock{blocks_->NextBlock(block_), 0, 0};
  }
  return block_.bytes != nullptr;
}

void RecordSink::PutHead(const RecordHead& head) {
  ++block_.records;
  std::memcpy(block_.bytes + blockBytes_ - block_.records * sizeof head, &head, sizeof head);
}

void RecordSink::PutSteps(const ScanState& state, int steps) {
  if (!MakeRoom(0)) return;
  PutHead(RecordHead{0, 0, 0, state.lineCounter, steps,
                     static_cast<std::uint32_t>(state.lineFeedsInLines)});
}

void RecordSink::PutConflictLine(const ScanState& state, const ConflictLine& line) {
  // Every line has a count field and a stub's column of the table's width.
  if (line.number.empty() || line.stub.size() != kStubColumnWidth) std::terminate();
  RecordHead head{ClearedStubs(state.flags),
                  static_cast<std::uint8_t>(line.number.size()),
                  static_cast<std::uint16_t>(line.statement.size()),
                  state.lineCounter,
                  state.pendingSteps,
                  static_cast<std::uint32_t>(state.lineFeedsInLines)};
  if (!MakeRoom(head.LineBytes())) return;
  char* at = block_.bytes + block_.lineBytes;
  for (std::string_view item :
       {line.number, line.stub, kBeforeStatement, line.statement, std::string_view(kFileLineEnd)}) {
    std::memcpy(at, item.data(), item.size());
    at += item.size();
  }
  block_.lineBytes += head.LineBytes();
  PutHead(head);
}

void RecordSink::PutLaidOutLines(std::string_view lines) {
  if (!lines.empty()) std::terminate();
}

void PlayRecords(ScanState& state, const RecordBlock& block, std::size_t blockBytes,
                 Playback& playback) {
  const char* lines = block.bytes;
  std::size_t record = 0;
  while (record < block.records) {
    RecordHead head = HeadOf(block, blockBytes, record);
    if (head.Steps()) {
      PlaySteps(state, head, playback);
      ++record;
      continue;
    }
    // The lines that the sink takes whole go in in one copy, and nothing
    // between them can fail: the state is the last one's.
    std::size_t room = state.sink.RoomForLaidOutLines();
    std::size_t run = 0;
    std::size_t next = record;
    RecordHead last = head;
    for (; next < block.records; ++next) {
      RecordHead taken = HeadOf(block, blockBytes, next);
      if (taken.Steps() || run + taken.LineBytes() > room) break;
      last = taken;
      run += taken.LineBytes();
    }
    if (next > record) {
      TakeState(state, last, playback);
      state.sink.PutLaidOutLines(std::string_view(lines, run));
      lines += run;
      record = next;
      continue;
    }
    PlayConflictLine(state, head, lines, playback);
    lines += head.LineBytes();
    ++record;
  }
}

}  // namespace vornalix
