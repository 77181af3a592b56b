#pragma once
// What the scan of a segment on a worker thread does, as records for the
// main thread to play back in order: the spinner steps handed on, and each
// conflict line laid out in full, its line end included, with its line's
// number, the stubs ruled out so far and the steps counted before it. The
// worker writes records into blocks: the lines from a block's start on,
// one after the other, and the heads of the records from its end back, so
// that the main thread can copy a run of lines that the report's buffer
// takes whole in one go. Playing a block back through the main thread's
// scan state gives its spinner and its report exactly the calls and bytes
// of the sequential pass.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "scanner/scan_state.h"
#include "textio/output_destination.h"

namespace vornalix {

// The room the longest record takes: its head, and a conflict line of the
// longest working line and the widest line number, with its line end.
constexpr std::size_t kLongestRecord = 16 + 12 + 11 + 2 + 32767 + 2;

struct RecordBlock {
  char* bytes = nullptr;
  std::size_t lineBytes = 0;  // from the start on
  std::size_t records = 0;    // heads, from the end back
};

// Where records go when a block is full: the full block is handed over
// and the next one to fill is handed back.
class RecordBlocks {
 public:
  virtual ~RecordBlocks() = default;
  // Hands a block of records over; returns the next block, or none when
  // the records are no longer wanted.
  virtual char* NextBlock(const RecordBlock& full) = 0;
  // Hands the last block over; the records end with it.
  virtual void LastBlock(const RecordBlock& last) = 0;
};

// The report and the spinner of a worker's scan state: both write
// records. The state is the worker's own, whose flags, counter and pending
// steps a conflict record takes. A line always goes in without writing:
// the main thread decides, as it plays it back, whether the steps go first.
class RecordWriter : public OutputDestination {
 public:
  RecordWriter(RecordBlocks& blocks, std::size_t blockBytes)
      : blocks_(blocks), blockBytes_(blockBytes) {}
  void Watch(const ScanState& state) { state_ = &state; }
  // Starts writing into a block. Once no next block is handed back, the
  // records that follow are dropped.
  void Begin(char* block);
  // Hands the block in hand over, full or not, as the last.
  void End();

  void PutItemLine(std::initializer_list<std::string_view> items) override;
  bool TakesLineWithoutWriting(std::size_t) const override { return true; }
  // The scan writes conflict lines with PutItemLine alone.
  void PutItem(std::string_view) override {}
  void PutLineEnd() override {}
  // The spinner: so many steps handed on.
  void PutSteps(int turns);

 private:
  // Room for one more record with a line of so many bytes.
  bool MakeRoom(std::size_t lineBytes);

  RecordBlocks& blocks_;
  std::size_t blockBytes_;
  const ScanState* state_ = nullptr;
  RecordBlock block_;
};

// What the playback of a segment keeps from one record to the next: the
// steps of the stretch in hand that went to the spinner before a conflict
// line, and the stubs whose flags were cleared already.
struct Playback {
  int handed = 0;
  std::uint8_t cleared = 0;
};

// Plays the records of one block, of blockBytes bytes, back on the main
// thread's scan state.
void PlayRecords(ScanState& state, const RecordBlock& block, std::size_t blockBytes,
                 Playback& playback);

}  // namespace vornalix
