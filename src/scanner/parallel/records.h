#pragma once
// The records of a worker's scan, for the main thread to play back: the
// spinner's steps, and each conflict line laid out in full, each with what
// the worker's scan state held as it was put. A block holds the lines from
// its start on and the records' heads from its end back. Played back, a
// block gives the main thread's sink the calls and bytes of the
// sequential pass, with the state as the sequential pass has it at each.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "scanner/line_reader.h"
#include "scanner/scan_state.h"

namespace vornalix {

// A conflict line's items are its count field, never empty, a stub's
// column of kStubColumnWidth and its statement: a head without a count
// field is a record of steps.
struct RecordHead {
  std::uint8_t cleared;      // bit n for each stub n ruled out so far in the segment
  std::uint8_t numberBytes;  // the sizes of a conflict line's items
  std::uint16_t statementBytes;
  std::int32_t line;        // the line counter
  std::int32_t steps;       // handed on, or for a conflict line those still pending
  std::uint32_t lineFeeds;  // the LFs read into lines in the segment so far

  bool Steps() const { return numberBytes == 0; }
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
static_assert(kStubCount <= 8, "the stubs ruled out are kept in one byte");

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
  // Room for one more record with a line of so many bytes.
  bool MakeRoom(std::size_t lineBytes);
  void PutHead(const RecordHead& head);

  std::size_t blockBytes_;
  RecordBlocks* blocks_ = nullptr;
  RecordBlock block_;
};

// What the playback of a segment keeps from one record to the next.
struct Playback {
  std::uint64_t lineFeedsBefore = 0;  // read into lines before the segment's lines
  int handed = 0;                     // steps of the stretch in hand handed on before a line
  std::uint8_t cleared = 0;           // the stubs whose flags are cleared already
};

// Plays a block of blockBytes back on the main thread's scan state.
void PlayRecords(ScanState& state, const RecordBlock& block, std::size_t blockBytes,
                 Playback& playback);

}  // namespace vornalix
