#pragma once
// Numbered text channels over host files. A writing channel keeps a
// 512-byte buffer; the old content of a file opened for writing is cut
// away at the first write to the disk, or at the close when nothing was
// written. The disk writes of the buffer go to the held writes beneath it
// (held_writes.h), which gather them into batches, each made in one call. A
// reading channel reads the file in large blocks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_files.h"
#include "textio/error_region.h"
#include "textio/failure_cause.h"
#include "textio/held_writes.h"
#include "textio/output_destination.h"

namespace vornalix {

constexpr int kChannelCount = 2;
// The reading block: large, so that the line reader can search it with
// memchr and the file is read in few calls.
constexpr std::size_t kReadBlockSize = 64 * 1024;
// What ends a line in a file.
constexpr std::string_view kFileLineEnd = "\r\n";

enum class ChannelMode { kClosed, kReading, kWriting };

struct TextChannel {
  ChannelMode mode = ChannelMode::kClosed;
  std::string name;  // the name as it was passed to the open
  std::string path;  // the Linux path it was opened by; empty for the keyboard
  int handle = -1;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  // Writing: the disk writes beneath the buffer, whose write space is the
  // buffer, and the bytes in the buffer.
  HeldWrites writes;
  std::size_t buffered = 0;

  // Reading.
  bool keyboard = false;  // whose reads may wait for keys
  std::vector<char> input;
  std::size_t inputStart = 0;
  std::size_t inputEnd = 0;
  bool inputExhausted = false;
};

struct ChannelTable {
  HostFiles* files = nullptr;
  std::array<TextChannel, kChannelCount> channels{};
  // The size of a reading channel's blocks; tests make it small.
  std::size_t readBlockSize = kReadBlockSize;
  // The most bytes of one batch of disk writes, up to kWriteBatchSize;
  // kChannelBufferSize makes every disk write a call of its own. A channel
  // takes it, and the margin, when it opens a file for writing.
  std::size_t writeBatchSize = kWriteBatchSize;
  // The free space beyond a batch that its file system must have; tests
  // make it small.
  std::uint64_t freeSpaceMargin = kFreeSpaceMargin;
  // What the last failure that a channel operation raised was, for the
  // reason given once the run is over; its number tells it apart from a
  // failure raised elsewhere. CloseAllChannels keeps the first.
  FailureCause failure;
};

// Channel numbers are 1 and 2. A device name opens a device: for reading
// only "KYBD:", which reads standard input; every other device is refused
// with its number. A file fails with 55 when another open channel holds it,
// under the same name text or under any spelling of the same file (for
// reading, only a channel that writes it counts), and with 70 when another
// program holds it locked. A file opened for writing is found by its whole
// name only (never through the DOS form of another entry), and it stays
// locked against other programs while its channel is open, so that a
// second run at the same time meets 70 before it writes or cuts anything.
void OpenForReading(ChannelTable& table, int channel, const std::string& name);
void OpenForWriting(ChannelTable& table, int channel, const std::string& name);
// Writes out a writing channel's buffer, then closes it. A closed channel is
// left alone. On any failure the channel is closed before the error is raised.
// The close's own disk writes go out before it returns, so they come with no
// region: a failure among them is the close's.
void CloseChannel(ChannelTable& table, int channel);
void CloseAllChannels(ChannelTable& table);
bool ChannelIsOpen(const ChannelTable& table, int channel);

// Appends bytes to a writing channel through its buffer; region is the
// run's region the bytes are written in. A disk write held for a batch that
// fails later fails in that region: the record of the failure says it.
void WriteToChannel(ChannelTable& table, int channel, std::string_view bytes, ErrorRegion region);

// Makes the disk writes that the writing channels hold, before something
// that can be seen from outside the run happens (text on the console, the
// end of a failed run). A write that fails raises its number, and the
// record of the failure keeps the region the write was made in; every later
// write of the batch, and the buffer behind it, are dropped, as they would
// never have been made.
void WriteOutHeldWrites(ChannelTable& table);

// The room in a writing channel's buffer before a write to the disk, where
// a write can fail: the bytes it takes now without writing; 0 for a
// channel that is not open for writing.
std::size_t RoomWithoutWriting(const ChannelTable& table, int channel);
// Puts bytes, no more than RoomWithoutWriting, into the channel's buffer.
void PutWithoutWriting(ChannelTable& table, int channel, std::string_view bytes);

// The bytes that a reading channel holds ahead of its position, reading the
// next block from the file when none are held; empty at the end of the file.
std::string_view PeekInput(ChannelTable& table, int channel);
// Moves the reading position past count bytes of the last PeekInput.
void ConsumeInput(ChannelTable& table, int channel, std::size_t count);

// The host handle of a reading channel that has read nothing yet, so that
// the file can be read by position; -1 for any other channel.
int UnreadInputHandle(const ChannelTable& table, int channel);
// Puts a reading channel's position at offset in its file, as if it had
// read up to there: held, the file's bytes from offset on, becomes the
// block in hand, and the next read starts behind it.
void ResumeInputAt(ChannelTable& table, int channel, std::uint64_t offset, std::string_view held);

// A writing channel as the target of output statements made in one region.
class ChannelDestination : public OutputDestination {
 public:
  ChannelDestination(ChannelTable& table, int channel, ErrorRegion region)
      : table_(table), channel_(channel), region_(region) {}
  void PutItem(std::string_view bytes) override;
  void PutLineEnd() override;
  void PutItemLine(std::initializer_list<std::string_view> items) override;

 private:
  ChannelTable& table_;
  int channel_;
  ErrorRegion region_;
};

}  // namespace vornalix
