#pragma once
// Numbered text channels over host files. A writing channel keeps a
// 512-byte buffer; the old content of a file opened for writing is cut
// away at the first write to the disk, or at the close when nothing was
// written. The disk writes of the buffer are gathered into batches, each
// made in one call. A reading channel reads the file in large blocks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_files.h"
#include "textio/error_region.h"
#include "textio/failure_cause.h"
#include "textio/output_destination.h"

namespace vornalix {

constexpr std::size_t kChannelBufferSize = 512;
constexpr int kChannelCount = 2;
// The reading block: large, so that the line reader can search it with
// memchr and the file is read in few calls.
constexpr std::size_t kReadBlockSize = 64 * 1024;
// What ends a line in a file.
constexpr std::string_view kFileLineEnd = "\r\n";

// The most bytes of disk writes gathered into one call; a batch of this
// size is the channel's default.
constexpr std::size_t kWriteBatchSize = 64 * 1024;
// Each disk write of the buffer is at least a full buffer, except the last
// one at the close.
constexpr std::size_t kMostHeldWrites = kWriteBatchSize / kChannelBufferSize;
// Free space that a file system must have beyond a batch before the batch
// is gathered: room for what the file system itself takes as the file
// grows (its records of where the bytes lie, space set aside ahead).
constexpr std::uint64_t kFreeSpaceMargin = 1024 * 1024;

enum class ChannelMode { kClosed, kReading, kWriting };

// The storage of a batch of disk writes: their bytes one after the other,
// and each write's end in bytes and the region it was made in.
struct BatchStorage {
  std::array<char, kWriteBatchSize> bytes;
  std::array<std::size_t, kMostHeldWrites> ends;
  std::array<ErrorRegion, kMostHeldWrites> regions;
};

struct BatchStorageRelease {
  void operator()(BatchStorage* storage) const;
};

// The 512-byte buffer of a writing channel. Once the channel begins a
// batch, the buffer lies in the batch's storage, behind the disk writes
// handed on and held for the batch, so that the batch goes to the disk
// from where the buffer was filled. data() is where the buffer's bytes lie.
struct ChannelBuffer {
  std::array<char, kChannelBufferSize> own{};
  // Taken when the first batch is begun, and kept with the table.
  std::unique_ptr<BatchStorage, BatchStorageRelease> storage;
  // The held writes and their bytes, in front of the buffer.
  std::size_t writes = 0;
  std::size_t held = 0;

  char* data() { return storage ? storage->bytes.data() + held : own.data(); }
  const char* data() const { return storage ? storage->bytes.data() + held : own.data(); }
};

struct TextChannel {
  ChannelMode mode = ChannelMode::kClosed;
  std::string name;  // the name as it was passed to the open
  std::string path;  // the Linux path it was opened by; empty for the keyboard
  int handle = -1;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  // Writing.
  ChannelBuffer buffer;
  std::size_t buffered = 0;
  bool pendingCut = false;
  // The bytes that reached the file since the cut.
  std::uint64_t written = 0;
  // Up to this length of the file every disk write is made at once, since
  // a batch might not fit on the disk or below the file-size limit.
  std::uint64_t singleWritesUntil = 0;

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
  // kChannelBufferSize makes every disk write a call of its own.
  std::size_t writeBatchSize = kWriteBatchSize;
  // The free space beyond a batch that its file system must have; tests
  // make it small.
  std::uint64_t freeSpaceMargin = kFreeSpaceMargin;
  // The run's error region, when it keeps one: a held disk write that
  // fails gives it back the region the write was made in.
  ErrorRegion* region = nullptr;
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
void CloseChannel(ChannelTable& table, int channel);
void CloseAllChannels(ChannelTable& table);
bool ChannelIsOpen(const ChannelTable& table, int channel);

// Appends bytes to a writing channel through its buffer.
void WriteToChannel(ChannelTable& table, int channel, std::string_view bytes);

// Makes the disk writes that the writing channels hold, before something
// that can be seen from outside the run happens (text on the console, the
// end of a failed run). A write that fails raises its number in the region
// it was made in; every later write of the batch, and the buffer behind
// it, are dropped, as they would never have been made.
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

// A writing channel as the target of output statements.
class ChannelDestination : public OutputDestination {
 public:
  ChannelDestination(ChannelTable& table, int channel) : table_(table), channel_(channel) {}
  void PutItem(std::string_view bytes) override;
  void PutLineEnd() override;
  void PutItemLine(std::initializer_list<std::string_view> items) override;

 private:
  ChannelTable& table_;
  int channel_;
};

}  // namespace vornalix
