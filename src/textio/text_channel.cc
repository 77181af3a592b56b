#include "textio/text_channel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "platform/dos_names.h"
#include "platform/error_numbers.h"
#include "textio/run_time_error.h"

namespace vornalix {

namespace {

// Keeps what failed in the table and gives the number back. A record that
// finds no memory is kept without its texts: the failure stays the one it is.
int Noted(ChannelTable& table, int number, FailedCall call, int channel, std::string_view name,
          std::string_view path, int error = 0, int lockHolder = 0) {
  FailureCause& cause = table.failure;
  cause.number = number;
  cause.call = call;
  cause.channel = channel;
  cause.error = error;
  cause.lockHolder = lockHolder;
  cause.forWriting = false;
  cause.resolution = HostPath{};
  cause.refusal = RuleRefusal{};
  try {
    cause.name.assign(name);
    cause.path.assign(path);
  } catch (const std::bad_alloc&) {
    cause.name.clear();
    cause.path.clear();
  }
  return number;
}

// The number of a channel of the table.
int NumberOf(const ChannelTable& table, const TextChannel& channel) {
  return static_cast<int>(&channel - table.channels.data()) + 1;
}

int NotedOn(ChannelTable& table, const TextChannel& channel, int number, FailedCall call,
            int error = 0) {
  return Noted(table, number, call, NumberOf(table, channel), channel.name, channel.path, error);
}

TextChannel* ChannelAt(ChannelTable& table, int channel) {
  if (channel < 1 || channel > kChannelCount) return nullptr;
  return &table.channels[static_cast<std::size_t>(channel - 1)];
}

TextChannel& NumberedChannel(ChannelTable& table, int channel) {
  TextChannel* found = ChannelAt(table, channel);
  if (found == nullptr) Fail(error_number::kBadFileNumber);
  return *found;
}

TextChannel& WritingChannel(ChannelTable& table, int channel) {
  TextChannel& found = NumberedChannel(table, channel);
  if (found.mode == ChannelMode::kClosed) Fail(error_number::kBadFileNumber);
  if (found.mode == ChannelMode::kReading) Fail(error_number::kBadFileMode);
  return found;
}

TextChannel& ReadingChannel(ChannelTable& table, int channel) {
  TextChannel& found = NumberedChannel(table, channel);
  if (found.mode == ChannelMode::kClosed) Fail(error_number::kBadFileNumber);
  if (found.mode == ChannelMode::kWriting) Fail(error_number::kBadFileMode);
  return found;
}

// Another open channel holds the name, spelt byte for byte as it was passed.
bool NameHeldElsewhere(const ChannelTable& table, int channel, const std::string& name,
                       bool writingOnly) {
  for (int other = 1; other <= kChannelCount; ++other) {
    if (other == channel) continue;
    const TextChannel& held = table.channels[static_cast<std::size_t>(other - 1)];
    if (held.mode == ChannelMode::kClosed) continue;
    if (writingOnly && held.mode != ChannelMode::kWriting) continue;
    if (held.name == name) return true;
  }
  return false;
}

// Another open channel holds the file that path leads to, under whatever
// spelling it was opened: the same device and inode. Without this the
// report, typed as the source, would read its own new lines back.
bool FileHeldElsewhere(ChannelTable& table, int channel, const std::string& path,
                       bool writingOnly) {
  EntryStatus status = table.files->Status(path);
  if (status.error != 0 || status.kind == EntryKind::kMissing) return false;
  for (int other = 1; other <= kChannelCount; ++other) {
    if (other == channel) continue;
    const TextChannel& held = table.channels[static_cast<std::size_t>(other - 1)];
    if (held.mode == ChannelMode::kClosed) continue;
    if (writingOnly && held.mode != ChannelMode::kWriting) continue;
    // Inode 0 marks a channel whose file could not be identified.
    if (held.inode != 0 && held.device == status.device && held.inode == status.inode) return true;
  }
  return false;
}

// The tests that come after the name is resolved and before the host is
// asked: the channel itself, then the name and the file on other channels.
void RefuseIfHeld(ChannelTable& table, int channel, const std::string& name,
                  const std::string& path, bool writingOnly) {
  if (ChannelIsOpen(table, channel)) Fail(error_number::kFileAlreadyOpen);
  if (NameHeldElsewhere(table, channel, name, writingOnly) ||
      FileHeldElsewhere(table, channel, path, writingOnly)) {
    Fail(Noted(table, error_number::kFileAlreadyOpen, FailedCall::kHeldByChannel, channel, name,
               path));
  }
}

// The error number of opening a device, or 0 when it opens: the keyboard
// only reads; the screen and the console only take output, which this
// channel layer cannot send to them; the ports and printers cannot be
// opened; a pipe is no device here.
int DeviceRefusal(DeviceWord word, bool forWriting) {
  switch (word) {
    case DeviceWord::kKybd: return forWriting ? error_number::kBadFileMode : 0;
    case DeviceWord::kScrn:
    case DeviceWord::kCons:
      return forWriting ? error_number::kDeviceNotSupported : error_number::kBadFileMode;
    case DeviceWord::kPipe: return error_number::kDeviceUnavailable;
    case DeviceWord::kCom1:
    case DeviceWord::kCom2:
    case DeviceWord::kLpt1:
    case DeviceWord::kLpt2:
    case DeviceWord::kLpt3: break;
  }
  return error_number::kDeviceNotSupported;
}

std::string ResolvedPathOrFail(ChannelTable& table, int channel, const std::string& name,
                               NameMatch match) {
  HostPath resolved = ResolveDosName(*table.files, name, match);
  if (resolved.errorNumber != 0) {
    int number = Noted(table, resolved.errorNumber, FailedCall::kResolveName, channel, name, "");
    table.failure.resolution = std::move(resolved);
    Fail(number);
  }
  return resolved.path;
}

// The failure of a file another program holds locked, once the handle is
// given back; the system may name the process.
[[noreturn]] void FailLocked(ChannelTable& table, int channel, const std::string& name,
                             const std::string& path, int handle, bool forWriting) {
  int holder = table.files->LockHolder(handle, forWriting);
  table.files->Close(handle);
  int number = Noted(table, error_number::kPermissionDenied, FailedCall::kLocked, channel, name,
                     path, 0, holder);
  table.failure.forWriting = forWriting;
  Fail(number);
}

// Gives the handle back when another program holds the file locked.
void RefuseIfLocked(ChannelTable& table, int channel, const std::string& name,
                    const std::string& path, int handle, bool forWriting) {
  if (!table.files->LockedByOther(handle, forWriting)) return;
  FailLocked(table, channel, name, path, handle, forWriting);
}

// Opens the file that path leads to for writing, creating it when it is
// missing.
int OpenOrCreateForWriting(ChannelTable& table, int channel, const std::string& name,
                           const std::string& path) {
  HostFiles& files = *table.files;
  auto fail = [&](int number, FailedCall call, int error) {
    Fail(Noted(table, number, call, channel, name, path, error));
  };
  int handle = files.OpenExistingForWriting(path);
  if (handle == -ENOENT) {
    handle = files.CreateForWriting(path);
    if (handle >= 0) return handle;
    if (handle != -EEXIST) fail(CreateErrorNumber(-handle), FailedCall::kCreate, -handle);
    // Another program created the file between the two calls (another run
    // of this one, say): it is opened, and the lock decides which run
    // writes it. A dangling link is missing to the first call and there to
    // the second; it stays a refused creation.
    handle = files.OpenExistingForWriting(path);
    if (handle == -ENOENT) fail(CreateErrorNumber(EEXIST), FailedCall::kCreate, EEXIST);
  }
  if (handle < 0) {
    int number = Noted(table, OpenExistingForWritingErrorNumber(-handle),
                       FailedCall::kOpenForWriting, channel, name, path, -handle);
    table.failure.refusal = files.LastRuleRefusal();
    Fail(number);
  }
  return handle;
}

// The lock of this run on a file opened for writing, held until the channel
// closes it. A file system that keeps no locks leaves the file unlocked.
void LockOrFail(ChannelTable& table, int channel, const std::string& name, const std::string& path,
                int handle) {
  if (table.files->LockForWriting(handle) != -EWOULDBLOCK) return;
  FailLocked(table, channel, name, path, handle, true);
}

void TakeHandle(ChannelTable& table, TextChannel& channel, ChannelMode mode,
                const std::string& name, const std::string& path, int handle) {
  channel.mode = mode;
  channel.name = name;
  channel.path = path;
  channel.handle = handle;
  EntryStatus status = table.files->HandleStatus(handle);
  channel.device = status.error == 0 ? status.device : 0;
  channel.inode = status.error == 0 ? status.inode : 0;
  channel.buffered = 0;
  channel.pendingCut = mode == ChannelMode::kWriting;
  channel.inputStart = 0;
  channel.inputEnd = 0;
  channel.inputExhausted = false;
}

void DropHeldWrites(TextChannel& channel) {
  channel.buffer.held = 0;
  channel.buffer.writes = 0;
}

// After the held writes are made, the buffer's bytes move to the front.
void EndHeldWrites(TextChannel& channel) {
  ChannelBuffer& batch = channel.buffer;
  if (channel.buffered > 0) {
    char* front = batch.storage->bytes.data();
    std::memmove(front, front + batch.held, channel.buffered);
  }
  DropHeldWrites(channel);
}

// The input block keeps its storage for the next file read on the channel.
void ForgetHandle(TextChannel& channel) {
  channel.mode = ChannelMode::kClosed;
  channel.name.clear();
  channel.path.clear();
  channel.handle = -1;
  channel.device = 0;
  channel.inode = 0;
  channel.buffered = 0;
  channel.pendingCut = false;
  DropHeldWrites(channel);
  channel.written = 0;
  channel.singleWritesUntil = 0;
  channel.keyboard = false;
  channel.inputStart = 0;
  channel.inputEnd = 0;
  channel.inputExhausted = false;
}

// Closes the host file; the channel is closed afterwards whatever the
// answer. Returns the error number of a refused close, or 0; the refusal
// is noted when asked for.
int ReleaseHandle(ChannelTable& table, TextChannel& channel, bool noteRefusal = true) {
  int result = table.files->Close(channel.handle);
  int number = 0;
  if (result < 0) {
    number = CloseErrorNumber(-result);
    if (noteRefusal) NotedOn(table, channel, number, FailedCall::kClose, -result);
  }
  ForgetHandle(channel);
  return number;
}

int CutIfPending(ChannelTable& table, TextChannel& channel) {
  if (!channel.pendingCut) return 0;
  channel.pendingCut = false;
  int result = table.files->Truncate(channel.handle);
  return result < 0
             ? NotedOn(table, channel, WriteErrorNumber(-result), FailedCall::kWrite, -result)
             : 0;
}

// Writes bytes behind what the channel has written so far in one call.
// Returns the error number or 0; the bytes of a failed write are lost, and
// a full disk closes the channel.
int WriteNow(ChannelTable& table, TextChannel& channel, const char* data, std::size_t size) {
  long written = table.files->Write(channel.handle, data, size);
  int number = 0;
  if (written < 0) {
    int error = static_cast<int>(-written);
    number = NotedOn(table, channel, WriteErrorNumber(error), FailedCall::kWrite, error);
  } else if (static_cast<std::size_t>(written) < size) {
    // The system took only part: it gives no reason for the rest.
    number = NotedOn(table, channel, error_number::kDiskFull, FailedCall::kWrite);
  } else {
    channel.written += size;
  }
  if (number == error_number::kDiskFull) ReleaseHandle(table, channel, false);
  return number;
}

// The size of the channel's batches: at most what a batch's storage holds.
std::size_t BatchSize(const ChannelTable& table) {
  return std::min(table.writeBatchSize, kWriteBatchSize);
}

// A held write's failure: the run's region goes back to the one the write
// was made in, where it would have failed had it been made at once, and
// what was held behind it is dropped with the buffer. A full disk closes
// the channel. Returns the number.
int HeldWriteFailure(ChannelTable& table, TextChannel& channel, std::size_t write, int number) {
  if (table.region != nullptr) *table.region = channel.buffer.storage->regions[write];
  DropHeldWrites(channel);
  channel.buffered = 0;
  if (number == error_number::kDiskFull && channel.mode != ChannelMode::kClosed)
    ReleaseHandle(table, channel, false);
  return number;
}

// Makes the held writes in one call. When the call stops short or fails,
// the file is cut back to the start of the write that holds the stop and
// the writes from there are made one by one, so that the file ends as
// those writes alone leave it and a failure is the one they meet: a file
// system may stop a large write before the place where small writes stop.
// The batch's length after such a stop goes out one write at a time too.
// Returns the error number or 0.
int WriteOutHeld(ChannelTable& table, TextChannel& channel) {
  ChannelBuffer& batch = channel.buffer;
  if (batch.writes == 0) return 0;
  const char* bytes = batch.storage->bytes.data();
  const std::array<std::size_t, kMostHeldWrites>& ends = batch.storage->ends;
  long result = table.files->Write(channel.handle, bytes, batch.held);
  std::size_t done = result > 0 ? static_cast<std::size_t>(result) : 0;
  if (done == batch.held) {
    channel.written += batch.held;
    EndHeldWrites(channel);
    return 0;
  }
  std::size_t first = 0;
  while (ends[first] <= done) ++first;
  std::size_t start = first == 0 ? 0 : ends[first - 1];
  // A failed call may have moved the position by bytes it does not count.
  if (result < 0 || done > start) {
    if (int cut = table.files->CutBackTo(channel.handle, channel.written + start); cut < 0) {
      int number = NotedOn(table, channel, WriteErrorNumber(-cut), FailedCall::kWrite, -cut);
      return HeldWriteFailure(table, channel, first, number);
    }
  }
  channel.written += start;
  for (std::size_t write = first; write < batch.writes; ++write) {
    std::size_t end = ends[write];
    if (int number = WriteNow(table, channel, bytes + start, end - start)) {
      return HeldWriteFailure(table, channel, write, number);
    }
    start = end;
  }
  EndHeldWrites(channel);
  channel.singleWritesUntil = channel.written + BatchSize(table);
  return 0;
}

// Whether a batch that starts at the file's present end fits on its disk
// and below the file-size limit, with the margin that the file system
// takes for itself. Where the host cannot tell, it does not.
bool BatchFits(ChannelTable& table, const TextChannel& channel) {
  WriteRoom room = table.files->RoomToGrow(channel.handle);
  if (room.error != 0) return false;
  std::uint64_t batch = BatchSize(table);
  return room.freeBytes >= batch + table.freeSpaceMargin && room.sizeLimit >= channel.written &&
         room.sizeLimit - channel.written >= batch;
}

// The batch's storage, taken once, with malloc, which leaves the memory
// reserve for failures alone: where memory is short, the writes go out
// one by one instead.
bool TakeBatchStorage(ChannelBuffer& buffer) {
  if (buffer.storage) return true;
  void* memory = std::malloc(sizeof(BatchStorage));
  if (memory == nullptr) return false;
  buffer.storage.reset(new (memory) BatchStorage);
  return true;
}

// Whether the next disk write is held for a batch rather than made at
// once. A batch is begun only when it fits; otherwise the writes of a
// batch's length go out one by one, so that a full disk or the file-size
// limit stops the same write as without batches, with the same glyphs
// before it.
bool HoldsWrite(ChannelTable& table, TextChannel& channel, std::size_t size) {
  std::size_t batch = BatchSize(table);
  if (batch <= kChannelBufferSize || channel.buffer.held + size > batch) return false;
  if (channel.buffer.writes > 0) return true;
  if (channel.written < channel.singleWritesUntil) return false;
  if (BatchFits(table, channel) && TakeBatchStorage(channel.buffer)) return true;
  channel.singleWritesUntil = channel.written + batch;
  return false;
}

// Makes the writes that the channels other than this one hold, so that
// the files meet every disk write in the order the channels made them;
// only one channel holds writes at a time. Returns the first failure's
// number or 0.
int WriteOutOthers(ChannelTable& table, const TextChannel* channel) {
  for (TextChannel& other : table.channels) {
    if (&other == channel || other.mode != ChannelMode::kWriting) continue;
    if (int number = WriteOutHeld(table, other)) return number;
  }
  return 0;
}

// One disk write of the channel, behind what it has written so far,
// cutting the old content first when that is still pending: held for the
// batch, or made at once. data is the buffer or a long item's own bytes;
// last marks the write of the close, after which none follows. Returns
// the error number or 0; the bytes of a failed write are lost, and a full
// disk closes the channel.
int WriteToDisk(ChannelTable& table, TextChannel& channel, const char* data, std::size_t size,
                bool last = false) {
  if (int number = WriteOutOthers(table, &channel)) return number;
  if (int number = CutIfPending(table, channel)) {
    if (number == error_number::kDiskFull) ReleaseHandle(table, channel, false);
    return number;
  }
  ChannelBuffer& batch = channel.buffer;
  if (batch.held + size > BatchSize(table)) {
    if (int number = WriteOutHeld(table, channel)) return number;
  }
  if ((last && batch.writes == 0) || !HoldsWrite(table, channel, size)) {
    return WriteNow(table, channel, data, size);
  }
  if (data != batch.data()) std::memmove(batch.data(), data, size);
  batch.held += size;
  batch.storage->ends[batch.writes] = batch.held;
  batch.storage->regions[batch.writes] = table.region != nullptr ? *table.region : ErrorRegion{};
  ++batch.writes;
  // Behind the held writes stays room for a full buffer.
  if (last || batch.held + kChannelBufferSize > BatchSize(table))
    return WriteOutHeld(table, channel);
  return 0;
}

int FlushBuffer(ChannelTable& table, TextChannel& channel, bool last = false) {
  std::size_t size = channel.buffered;
  channel.buffered = 0;
  return WriteToDisk(table, channel, channel.buffer.data(), size, last);
}

int CloseWritingChannel(ChannelTable& table, TextChannel& channel) {
  int number =
      channel.buffered > 0 ? FlushBuffer(table, channel, true) : CutIfPending(table, channel);
  if (number == 0) number = WriteOutHeld(table, channel);
  if (channel.mode == ChannelMode::kClosed) return number;
  int closeNumber = ReleaseHandle(table, channel, number == 0);
  return number != 0 ? number : closeNumber;
}

// Closes one channel and returns the error number of the first failure,
// or 0; the channel is closed in either case.
int CloseChannelNumber(ChannelTable& table, int channel) {
  TextChannel* found = ChannelAt(table, channel);
  if (found == nullptr) return error_number::kBadFileNumber;
  switch (found->mode) {
    case ChannelMode::kClosed: return 0;
    case ChannelMode::kReading: return ReleaseHandle(table, *found);
    case ChannelMode::kWriting: return CloseWritingChannel(table, *found);
  }
  return 0;
}

}  // namespace

void BatchStorageRelease::operator()(BatchStorage* storage) const { std::free(storage); }

// A device name is told apart before the name could be taken as a file
// name; whatever follows its colon does not matter.
void OpenForReading(ChannelTable& table, int channel, const std::string& name) {
  if (name.empty()) Fail(error_number::kBadFileNumber);
  TextChannel& target = NumberedChannel(table, channel);
  if (std::optional<DeviceWord> word = DeviceNameWord(name)) {
    if (target.mode != ChannelMode::kClosed) Fail(error_number::kFileAlreadyOpen);
    if (int number = DeviceRefusal(*word, false)) {
      Fail(Noted(table, number, FailedCall::kDevice, channel, name, ""));
    }
    int handle = table.files->OpenKeyboard();
    if (handle < 0) {
      Fail(Noted(table, OpenForReadingErrorNumber(-handle), FailedCall::kOpenForReading, channel,
                 name, "", -handle));
    }
    TakeHandle(table, target, ChannelMode::kReading, name, "", handle);
    target.keyboard = true;
    return;
  }
  std::string path = ResolvedPathOrFail(table, channel, name, NameMatch::kDosForms);
  RefuseIfHeld(table, channel, name, path, true);
  int handle = table.files->OpenForReading(path);
  if (handle < 0) {
    int number = Noted(table, OpenForReadingErrorNumber(-handle), FailedCall::kOpenForReading,
                       channel, name, path, -handle);
    table.failure.refusal = table.files->LastRuleRefusal();
    Fail(number);
  }
  RefuseIfLocked(table, channel, name, path, handle, false);
  TakeHandle(table, target, ChannelMode::kReading, name, path, handle);
}

// The writes other channels hold reach their files before this one is
// created or cut.
void OpenForWriting(ChannelTable& table, int channel, const std::string& name) {
  if (int number = WriteOutOthers(table, ChannelAt(table, channel))) Fail(number);
  if (name.empty()) Fail(error_number::kBadFileNumber);
  TextChannel& target = NumberedChannel(table, channel);
  if (std::optional<DeviceWord> word = DeviceNameWord(name)) {
    if (target.mode != ChannelMode::kClosed) Fail(error_number::kFileAlreadyOpen);
    Fail(Noted(table, DeviceRefusal(*word, true), FailedCall::kDevice, channel, name, ""));
  }
  std::string path = ResolvedPathOrFail(table, channel, name, NameMatch::kWholeNames);
  RefuseIfHeld(table, channel, name, path, false);
  int handle = OpenOrCreateForWriting(table, channel, name, path);
  // The probe first: it would give back a lock of this run's own.
  RefuseIfLocked(table, channel, name, path, handle, true);
  LockOrFail(table, channel, name, path, handle);
  TakeHandle(table, target, ChannelMode::kWriting, name, path, handle);
}

// The writes other channels hold reach their files before this one is
// closed; when they fail, this one stays as it is.
void CloseChannel(ChannelTable& table, int channel) {
  if (int number = WriteOutOthers(table, ChannelAt(table, channel))) Fail(number);
  if (int number = CloseChannelNumber(table, channel)) Fail(number);
}

void CloseAllChannels(ChannelTable& table) {
  // A held write that fails is the first failure; the channels are closed
  // all the same.
  int firstNumber = WriteOutOthers(table, nullptr);
  FailureCause firstCause;
  if (firstNumber != 0) firstCause = std::move(table.failure);
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    int number = CloseChannelNumber(table, channel);
    if (firstNumber == 0 && number != 0) {
      firstNumber = number;
      firstCause = std::move(table.failure);
    }
  }
  if (firstNumber != 0) {
    table.failure = std::move(firstCause);
    Fail(firstNumber);
  }
}

bool ChannelIsOpen(const ChannelTable& table, int channel) {
  if (channel < 1 || channel > kChannelCount) return false;
  return table.channels[static_cast<std::size_t>(channel - 1)].mode != ChannelMode::kClosed;
}

void WriteToChannel(ChannelTable& table, int channel, std::string_view bytes) {
  TextChannel& target = WritingChannel(table, channel);
  std::size_t position = 0;
  while (position < bytes.size()) {
    if (target.buffered == kChannelBufferSize) {
      if (int number = FlushBuffer(table, target)) Fail(number);
      std::size_t rest = bytes.size() - position;
      if (rest >= kChannelBufferSize) {
        if (int number = WriteToDisk(table, target, bytes.data() + position, rest)) Fail(number);
        return;
      }
    }
    std::size_t count = std::min(kChannelBufferSize - target.buffered, bytes.size() - position);
    std::memcpy(target.buffer.data() + target.buffered, bytes.data() + position, count);
    target.buffered += count;
    position += count;
  }
}

void WriteOutHeldWrites(ChannelTable& table) {
  if (int number = WriteOutOthers(table, nullptr)) Fail(number);
}

std::size_t RoomWithoutWriting(const ChannelTable& table, int channel) {
  if (!ChannelIsOpen(table, channel)) return 0;
  const TextChannel& target = table.channels[static_cast<std::size_t>(channel - 1)];
  return target.mode == ChannelMode::kWriting ? kChannelBufferSize - target.buffered : 0;
}

void PutWithoutWriting(ChannelTable& table, int channel, std::string_view bytes) {
  TextChannel& target = WritingChannel(table, channel);
  std::memcpy(target.buffer.data() + target.buffered, bytes.data(), bytes.size());
  target.buffered += bytes.size();
}

// A read of the keyboard may wait for keys: the held writes reach their
// files first.
std::string_view PeekInput(ChannelTable& table, int channel) {
  TextChannel& source = ReadingChannel(table, channel);
  if (source.inputStart == source.inputEnd && !source.inputExhausted) {
    if (source.keyboard) {
      if (int number = WriteOutOthers(table, &source)) Fail(number);
    }
    if (source.input.size() != table.readBlockSize) source.input.resize(table.readBlockSize);
    long count = table.files->Read(source.handle, source.input.data(), source.input.size());
    if (count < 0) {
      int error = static_cast<int>(-count);
      Fail(NotedOn(table, source, ReadErrorNumber(error), FailedCall::kRead, error));
    }
    source.inputStart = 0;
    source.inputEnd = static_cast<std::size_t>(count);
    source.inputExhausted = count == 0;
  }
  return std::string_view(source.input.data() + source.inputStart,
                          source.inputEnd - source.inputStart);
}

void ConsumeInput(ChannelTable& table, int channel, std::size_t count) {
  TextChannel& source = ReadingChannel(table, channel);
  source.inputStart = std::min(source.inputStart + count, source.inputEnd);
}

int UnreadInputHandle(const ChannelTable& table, int channel) {
  if (channel < 1 || channel > kChannelCount) return -1;
  const TextChannel& source = table.channels[static_cast<std::size_t>(channel - 1)];
  bool unread =
      source.mode == ChannelMode::kReading && source.inputEnd == 0 && !source.inputExhausted;
  return unread ? source.handle : -1;
}

void ResumeInputAt(ChannelTable& table, int channel, std::uint64_t offset, std::string_view held) {
  TextChannel& source = ReadingChannel(table, channel);
  if (int result = table.files->Seek(source.handle, offset + held.size()); result < 0) {
    Fail(NotedOn(table, source, ReadErrorNumber(-result), FailedCall::kSeek, -result));
  }
  if (source.input.size() < held.size()) source.input.resize(held.size());
  if (!held.empty()) std::memcpy(source.input.data(), held.data(), held.size());
  source.inputStart = 0;
  source.inputEnd = held.size();
  source.inputExhausted = false;
}

void ChannelDestination::PutItem(std::string_view bytes) {
  WriteToChannel(table_, channel_, bytes);
}

void ChannelDestination::PutLineEnd() { WriteToChannel(table_, channel_, kFileLineEnd); }

void ChannelDestination::PutItemLine(std::initializer_list<std::string_view> items) {
  TextChannel& target = WritingChannel(table_, channel_);
  std::size_t total = kFileLineEnd.size();
  for (std::string_view item : items) total += item.size();
  if (total > kChannelBufferSize - target.buffered) {
    // The buffer fills on the way: item by item, so that each reaches the
    // disk as the buffer rules say.
    OutputDestination::PutItemLine(items);
    return;
  }
  // A line that fits in the buffer's room makes no write to the disk.
  char* next = target.buffer.data() + target.buffered;
  for (std::string_view item : items) {
    if (item.empty()) continue;
    std::memcpy(next, item.data(), item.size());
    next += item.size();
  }
  std::memcpy(next, kFileLineEnd.data(), kFileLineEnd.size());
  target.buffered += total;
}

}  // namespace vornalix
