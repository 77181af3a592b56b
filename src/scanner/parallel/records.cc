#include "scanner/parallel/records.h"

#include <cstring>
#include <exception>

#include "scanner/report.h"

namespace vornalix {

namespace {

// The head of record n of a block: heads go from the block's end back.
RecordHead HeadOf(const RecordBlock& block, std::size_t blockBytes, std::size_t record) {
  RecordHead head;
  std::memcpy(&head, block.bytes + blockBytes - (record + 1) * sizeof head, sizeof head);
  return head;
}

// The state as it was when the record was put: the worker's tally there,
// joined to the main thread's from before the segment's lines. Since the
// last tally record only the fields of the heads changed, so once the
// state holds the join, only they are set.
void TakeState(ScanState& state, const RecordHead& head, Playback& playback) {
  int steps = head.steps - playback.handed;
  if (playback.joined) {
    JoinHeadFields(TallyOf(state), playback.before, head.line, steps);
    return;
  }
  ScanTally carried = playback.carried;
  carried.lineCounter = head.line;
  carried.pendingSteps = steps;
  RestoreTally(state, playback.before, carried);
  playback.joined = true;
}

void PlaySteps(ScanState& state, const RecordHead& head, Playback& playback) {
  TakeState(state, head, playback);
  playback.handed = 0;
  PutPendingSteps(state);
}

// A conflict line, written as the rules write it: its steps go first where
// the line may reach the disk.
void PlayConflictLine(ScanState& state, const RecordHead& head, const char* line,
                      Playback& playback) {
  TakeState(state, head, playback);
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

void RestoreTally(ScanState& state, const ScanTally& before, const ScanTally& carried) {
  TallyOf(state) = JoinedTally(before, carried);
}

void RecordSink::Begin(RecordBlocks& blocks, char* first) {
  blocks_ = &blocks;
  block_ = RecordBlock{first, 0, 0};
  tallySent_ = false;
}

RecordBlock RecordSink::End() {
  RecordBlock last = block_;
  block_ = RecordBlock{};
  return last;
}

bool RecordSink::MakeRoom(std::size_t bytes) {
  if (block_.bytes == nullptr) return false;
  if (blockBytes_ - block_.lineBytes - block_.records * sizeof(RecordHead) <
      bytes + sizeof(RecordHead)) {
    block_ = RecordBlock{blocks_->NextBlock(block_), 0, 0};
  }
  return block_.bytes != nullptr;
}

bool RecordSink::PutTallyWhereChanged(const ScanTally& tally) {
  if (tallySent_ && !SaysMoreThan(tally, sent_)) return block_.bytes != nullptr;
  if (!MakeRoom(sizeof tally)) return false;
  std::memcpy(block_.bytes + block_.lineBytes, &tally, sizeof tally);
  block_.lineBytes += sizeof tally;
  PutHead(RecordHead{RecordKind::kTally, 0, 0, tally.lineCounter, tally.pendingSteps});
  tallySent_ = true;
  sent_ = tally;
  return true;
}

void RecordSink::PutHead(const RecordHead& head) {
  ++block_.records;
  std::memcpy(block_.bytes + blockBytes_ - block_.records * sizeof head, &head, sizeof head);
}

void RecordSink::PutSteps(const ScanState& state, int steps) {
  if (!PutTallyWhereChanged(TallyOf(state)) || !MakeRoom(0)) return;
  PutHead(RecordHead{RecordKind::kSteps, 0, 0, state.lineCounter, steps});
}

void RecordSink::PutConflictLine(const ScanState& state, const ConflictLine& line) {
  // Every line has a count field and a stub's column of the table's width.
  if (line.number.empty() || line.stub.size() != kStubColumnWidth) std::terminate();
  RecordHead head{RecordKind::kConflictLine, static_cast<std::uint8_t>(line.number.size()),
                  static_cast<std::uint16_t>(line.statement.size()), state.lineCounter,
                  state.pendingSteps};
  if (!PutTallyWhereChanged(TallyOf(state)) || !MakeRoom(head.LineBytes())) return;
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
  const char* bytes = block.bytes;
  std::size_t record = 0;
  while (record < block.records) {
    RecordHead head = HeadOf(block, blockBytes, record);
    if (head.kind == RecordKind::kTally) {
      std::memcpy(&playback.carried, bytes, sizeof playback.carried);
      playback.joined = false;
      bytes += head.Bytes();
      ++record;
      continue;
    }
    if (head.kind == RecordKind::kSteps) {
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
      if (taken.kind != RecordKind::kConflictLine || run + taken.LineBytes() > room) break;
      last = taken;
      run += taken.LineBytes();
    }
    if (next > record) {
      TakeState(state, last, playback);
      state.sink.PutLaidOutLines(std::string_view(bytes, run));
      bytes += run;
      record = next;
      continue;
    }
    PlayConflictLine(state, head, bytes, playback);
    bytes += head.Bytes();
    ++record;
  }
}

}  // namespace vornalix
