#pragma once
// The records of a worker's scan, for the main thread to play back: the
// spinner's steps, and each conflict line laid out in full, each with the
// worker's tally as it was put. A block holds the lines and tallies from
// its start on and the records' heads from its end back. Played back, a
// block gives the main thread's sink the calls and bytes of the
// sequential pass, with the state as the sequential pass has it at each.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "scanner/line_reader.h"
#include "scanner/scan_state.h"

namespace vornalix {

enum class RecordKind : std::uint8_t {
  kSteps,         // the spinner's steps handed on
  kConflictLine,  // a conflict line laid out in full
  kTally,         // the scan's tally, where it changed in more than the heads say
};

// The head of a record. Each one says the line counter and the steps; the
// rest of the tally is said by a tally record, a copy of the whole tally
// written before a segment's first record and wherever a field of it
// other than these two changed (the flags, the LFs read into lines, the
// notes ...: SaysMoreThan), so that a field added to ScanTally travels
// with no change here.
struct RecordHead {
  RecordKind kind;
  std::uint8_t numberBytes;  // the sizes of a conflict line's items
  std::uint16_t statementBytes;
  std::int32_t line;   // the line counter
  std::int32_t steps;  // handed on, or for a conflict line those still pending

  // The bytes that the record holds from the block's start on.
  std::size_t Bytes() const {
    switch (kind) {
      case RecordKind::kSteps: return 0;
      case RecordKind::kConflictLine: return LineBytes();
      case RecordKind::kTally: return sizeof(ScanTally);
    }
    return 0;
  }
  std::size_t LineBytes() const {
    return numberBytes + kStubColumnWidth + kBeforeStatement.size() + statementBytes +
           kFileLineEnd.size();
  }
};

// The room of the longest record: its head and a line of the widest count
// field, a stub's column and the longest working line.
constexpr std::size_t kLongestRecord = sizeof(RecordHead) + kLongestCountField + kStubColumnWidth +
                                       kBeforeStatement.size() + kLongestLine + kFileLineEnd.size();
static_assert(kLongestCountField <= std::numeric_limits<std::uint8_t>::max() &&
                  kLongestLine <= std::numeric_limits<std::uint16_t>::max(),
              "a conflict line's items are longer than a record head can say");
static_assert(sizeof(RecordHead) + sizeof(ScanTally) <= kLongestRecord,
              "a tally record is longer than the longest record");
static_assert(std::is_trivially_copyable_v<ScanTally>, "a tally record is a copy of its bytes");

struct RecordBlock {
  char* bytes = nullptr;
  std::size_t lineBytes = 0;  // from the start on
  std::size_t records = 0;    // heads, from the end back
};

class RecordBlocks {
 public:
  virtual ~RecordBlocks() = default;
  // Takes a full block; the next, or none once records are not wanted.
  virtual char* NextBlock(const RecordBlock& full) = 0;
};

// A worker's sink: every step and conflict line becomes a record, which
// makes no write, so the steps never go first.
class RecordSink : public ConflictSink {
 public:
  // Blocks of blockBytes, at least kLongestRecord.
  explicit RecordSink(std::size_t blockBytes) : blockBytes_(blockBytes) {}
  // Writes from the first block on; once blocks hands back none, the
  // records that follow are not wanted and not kept.
  void Begin(RecordBlocks& blocks, char* first);
  RecordBlock End();  // the block in hand, the last

  void PutSteps(const ScanState& state, int steps) override;
  bool TakesWithoutWriting(std::size_t) const override { return true; }
  void PutConflictLine(const ScanState& state, const ConflictLine& line) override;
  // A worker plays no records back: it takes no laid-out lines.
  std::size_t RoomForLaidOutLines() const override { return 0; }
  void PutLaidOutLines(std::string_view lines) override;

 private:
  // Room for one more record of so many bytes before the heads.
  bool MakeRoom(std::size_t bytes);
  // Puts a tally record where the tally changed in more than the heads
  // say; false once records are not wanted.
  bool PutTallyWhereChanged(const ScanTally& tally);
  void PutHead(const RecordHead& head);

  std::size_t blockBytes_;
  RecordBlocks* blocks_ = nullptr;
  RecordBlock block_;
  bool tallySent_ = false;  // a tally record is written for the records since Begin
  ScanTally sent_;          // the last one
};

// What the playback of a segment keeps from one record to the next.
struct Playback {
  ScanTally before;     // the main thread's, where the segment's lines begin
  ScanTally carried{};  // the worker's, as its last tally record says
  int handed = 0;       // steps of the stretch in hand handed on before a line
  // The state holds before and carried joined, but for the heads' fields.
  bool joined = false;
};

// Plays a block of blockBytes back on the main thread's scan state.
void PlayRecords(ScanState& state, const RecordBlock& block, std::size_t blockBytes,
                 Playback& playback);

// The one place where a worker's tally comes back: leaves the main
// thread's as the sequential pass has it where the worker's stood at
// carried, from before, the main thread's where the segment's lines begin.
void RestoreTally(ScanState& state, const ScanTally& before, const ScanTally& carried);

}  // namespace vornalix
