#include "scanner/segment_records.h"

#include <array>
#include <cstring>
#include <exception>

#include "scanner/report.h"
#include "scanner/stubs.h"
#include "textio/text_channel.h"

namespace vornalix {

namespace {

enum class RecordKind : std::uint8_t { kSteps, kConflictLine };

// The items of a conflict line: its number, the stub's column, the gap
// and the working line; only the last is long.
constexpr std::size_t kConflictItems = 4;
constexpr std::size_t kShortItems = kConflictItems - 1;
constexpr std::size_t kLongestShortItem = 0xFF;
constexpr std::size_t kLongestLastItem = 0xFFFF;

struct RecordHead {
  RecordKind kind;
  std::uint8_t cleared;  // a conflict line: bit n for each stub n ruled out so far in the segment
  std::array<std::uint8_t, kShortItems> shortItems;
  std::uint16_t lastItem;
  std::int32_t line;   // a conflict line: its line's number
  std::int32_t turns;  // steps: the steps handed on; a conflict line: the steps counted in its
                       // stretch before it
};
static_assert(sizeof(RecordHead) == 16 &&
              kLongestRecord >= sizeof(RecordHead) + 12 + 11 + 2 + 32767 + 2);
static_assert(kStubCount <= 8, "the stubs ruled out are kept in one byte");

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

std::size_t LineBytes(const RecordHead& head) {
  return head.shortItems[0] + head.shortItems[1] + head.shortItems[2] + head.lastItem +
         kFileLineEnd.size();
}

void PlaySteps(ScanState& state, const RecordHead& head, Playback& playback) {
  state.pendingTurns = head.turns - playback.handed;
  playback.handed = 0;
  PutPendingTurns(state);
}

// As the rules do for each stub they rule out, the flag goes first.
void ClearFlags(ScanState& state, const RecordHead& head, Playback& playback) {
  if ((head.cleared & ~playback.cleared) == 0) return;
  for (std::size_t stub = 0; stub < kStubCount; ++stub) {
    if ((head.cleared >> stub) & 1) state.flags.usable[stub] = false;
  }
  playback.cleared = head.cleared;
}

// A conflict line that may reach the disk: written as the rules write it,
// the steps going first. A line shorter than the buffer goes to it in the
// same writes whether as its items or as one: only an item of a buffer's
// size or more goes to the disk directly.
void PlayConflictLine(ScanState& state, const RecordHead& head, const char* line,
                      Playback& playback) {
  state.lineCounter = head.line;
  ClearFlags(state, head, playback);
  state.pendingTurns = head.turns - playback.handed;
  std::size_t itemBytes = LineBytes(head) - kFileLineEnd.size();
  if (LineBytes(head) < kChannelBufferSize) {
    WriteConflictItems(state, {std::string_view(line, itemBytes)});
  } else {
    std::array<std::string_view, kConflictItems> items;
    for (std::size_t i = 0; i < kShortItems; ++i) {
      items[i] = std::string_view(line, head.shortItems[i]);
      line += head.shortItems[i];
    }
    items[kShortItems] = std::string_view(line, head.lastItem);
    WriteConflictItems(state, {items[0], items[1], items[2], items[3]});
  }
  playback.handed = head.turns - state.pendingTurns;
  state.region = ErrorRegion::kScan;
}

}  // namespace

void RecordWriter::Begin(char* block) { block_ = RecordBlock{block, 0, 0}; }

void RecordWriter::End() {
  blocks_.LastBlock(block_);
  block_ = RecordBlock{};
}

bool RecordWriter::MakeRoom(std::size_t lineBytes) {
  if (block_.bytes == nullptr) return false;
  if (blockBytes_ - block_.lineBytes - block_.records * sizeof(RecordHead) <
      lineBytes + sizeof(RecordHead)) {
    block_ = RecordBlock{blocks_.NextBlock(block_), 0, 0};
  }
  return block_.bytes != nullptr;
}

void RecordWriter::PutItemLine(std::initializer_list<std::string_view> items) {
  RecordHead head{RecordKind::kConflictLine, ClearedStubs(state_->flags), {}, 0,
                  state_->lineCounter,       state_->pendingTurns};
  std::size_t size = kFileLineEnd.size();
  std::size_t place = 0;
  // The scan's conflict lines have their four items, the first three short.
  for (std::string_view item : items) {
    if (place < kShortItems && item.size() <= kLongestShortItem) {
      head.shortItems[place] = static_cast<std::uint8_t>(item.size());
    } else if (place == kShortItems && item.size() <= kLongestLastItem) {
      head.lastItem = static_cast<std::uint16_t>(item.size());
    } else {
      std::terminate();
    }
    size += item.size();
    ++place;
  }
  if (place != kConflictItems) std::terminate();
  if (!MakeRoom(size)) return;
  char* line = block_.bytes + block_.lineBytes;
  for (std::string_view item : items) {
    std::memcpy(line, item.data(), item.size());
    line += item.size();
  }
  std::memcpy(line, kFileLineEnd.data(), kFileLineEnd.size());
  block_.lineBytes += size;
  ++block_.records;
  std::memcpy(block_.bytes + blockBytes_ - block_.records * sizeof head, &head, sizeof head);
}

void RecordWriter::PutSteps(int turns) {
  if (!MakeRoom(0)) return;
  RecordHead head{RecordKind::kSteps, 0, {}, 0, 0, turns};
  ++block_.records;
  std::memcpy(block_.bytes + blockBytes_ - block_.records * sizeof head, &head, sizeof head);
}

void PlayRecords(ScanState& state, const RecordBlock& block, std::size_t blockBytes,
                 Playback& playback) {
  const char* lines = block.bytes;
  std::size_t record = 0;
  while (record < block.records) {
    RecordHead head = HeadOf(block, blockBytes, record);
    if (head.kind == RecordKind::kSteps) {
      PlaySteps(state, head, playback);
      ++record;
      continue;
    }
    // The lines that the report's buffer takes whole go in one copy: they
    // can neither fail nor make the steps go first.
    std::size_t room = state.report.RoomWithoutWriting();
    std::size_t run = 0;
    std::size_t next = record;
    for (; next < block.records; ++next) {
      RecordHead taken = HeadOf(block, blockBytes, next);
      if (taken.kind != RecordKind::kConflictLine || run + LineBytes(taken) > room) break;
      ClearFlags(state, taken, playback);
      state.lineCounter = taken.line;
      run += LineBytes(taken);
    }
    if (next > record) {
      state.report.PutLinesWithoutWriting(std::string_view(lines, run));
      lines += run;
      record = next;
      continue;
    }
    PlayConflictLine(state, head, lines, playback);
    lines += LineBytes(head);
    ++record;
  }
}

}  // namespace vornalix
