#pragma once
// The records of a worker's scan of a segment, for the main thread to play
// back in order: the spinner's steps, and each conflict line laid out in
// full, its line end included, each with what the worker's scan state
// held as it was put. The worker writes records into blocks: the lines
// from a block's start on, one after the other, and the heads of the
// records from its end back. Playing a block back through the main
// thread's scan state gives its sink exactly the calls and bytes of the
// sequential pass, and leaves the state as the sequential pass has it at
// each of them, so that a failure there leaves it so too.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "scanner/conflict_sink.h"
#include "scanner/line_reader.h"
#include "scanner/scan_state.h"
#include "scanner/stubs.h"
#include "textio/items.h"
#include "textio/text_channel.h"

namespace vornalix {

enum class RecordKind : std::uint8_t { kSteps, kConflictLine };

struct RecordHead {
  RecordKind kind;
  std::uint8_t cleared;  // bit n for each stub n ruled out so far in the segment
  // A conflict line: the sizes of its items.
  std::uint8_t numberBytes;
  std::uint8_t stubBytes;
  std::uint16_t statementBytes;
  std::int32_t line;  // the line counter
  // Steps: the steps handed on; a conflict line: the steps counted in its
  // stretch before it and not yet handed on.
  std::int32_t steps;
  std::uint32_t lineFeeds;  // the LFs read into lines in the segment so far

  std::size_t LineBytes() const {
    return numberBytes + stubBytes + kBeforeStatement.size() + statementBytes + kFileLineEnd.size();
  }
};

// The room the longest record takes: its head, and a conflict line of the
// widest line number, a stub's column and the longest working line.
constexpr std::size_t kLongestRecord = sizeof(RecordHead) + kLongestCountField + kStubColumnWidth +
                                       kBeforeStatement.size() + kLongestLine + kFileLineEnd.size();
static_assert(kLongestCountField <= std::numeric_limits<std::uint8_t>::max() &&
                  kStubColumnWidth <= std::numeric_limits<std::uint8_t>::max() &&
                  kLongestLine <= std::numeric_limits<std::uint16_t>::max(),
              "a conflict line's items are longer than a record head can say");
static_assert(kStubCount <= 8, "the stubs ruled out are kept in one byte");

struct RecordBlock {
  char* bytes = nullptr;
  std::size_t lineBytes = 0;  // from the start on
  std::size_t records = 0;    // heads, from the end back
};

// Where full blocks go.
class RecordBlocks {
 public:
  virtual ~RecordBlocks() = default;
  // Hands a full block over; returns the next block to fill, or none once
  // the records are no longer wanted.
  virtual char* NextBlock(const RecordBlock& full) = 0;
};

// A worker's sink: every step and conflict line becomes a record. A
// record makes no write, so the steps never have to go first.
class RecordSink : public ConflictSink {
 public:
  // Blocks of blockBytes, at least kLongestRecord.
  explicit RecordSink(std::size_t blockBytes) : blockBytes_(blockBytes) {}
  // Starts writing into the first block; full ones go to blocks. Once no
  // next block is handed back, the records that follow are not wanted and
  // are not kept.
  void Begin(RecordBlocks& blocks, char* first);
  // The block in hand, full or not, to be handed over as the last.
  RecordBlock End();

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
  // The LFs read into lines before the segment's lines.
  std::uint64_t lineFeedsBefore = 0;
  // The steps of the stretch in hand that went to the spinner before a
  // conflict line.
  int handed = 0;
  // The stubs whose flags were cleared already.
  std::uint8_t cleared = 0;
};

// Plays the records of one block, of blockBytes bytes, back on the main
// thread's scan state.
void PlayRecords(ScanState& state, const RecordBlock& block, std::size_t blockBytes,
                 Playback& playback);

}  // namespace vornalix
