#include "textio/held_writes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/error_numbers.h"

namespace vornalix {

namespace {

WriteFailure Failed(int error, std::optional<ErrorRegion> region) {
  return WriteFailure{WriteErrorNumber(error), error, region};
}

// Writes bytes behind what reached the file so far, in one call.
WriteFailure WriteNow(HeldWrites& writes, const char* data, std::size_t size,
                      std::optional<ErrorRegion> region) {
  long written = writes.files->Write(writes.handle, data, size);
  if (written < 0) return Failed(static_cast<int>(-written), region);
  // The system took only part: it gives no reason for the rest.
  if (static_cast<std::size_t>(written) < size) {
    return WriteFailure{error_number::kDiskFull, 0, region};
  }
  writes.written += size;
  return WriteFailure{};
}

WriteFailure CutIfPending(HeldWrites& writes, std::optional<ErrorRegion> region) {
  if (!writes.pendingCut) return WriteFailure{};
  writes.pendingCut = false;
  int result = writes.files->Truncate(writes.handle);
  return result < 0 ? Failed(-result, region) : WriteFailure{};
}

void DropHeld(HeldWrites& writes) {
  writes.held = 0;
  writes.writes = 0;
}

// Once the held writes are made, the pending bytes move to the front.
void EndBatch(HeldWrites& writes, std::size_t pending) {
  if (pending > 0) {
    char* front = writes.storage->bytes.data();
    std::memmove(front, front + writes.held, pending);
  }
  DropHeld(writes);
}

WriteFailure DroppedBehind(HeldWrites& writes, WriteFailure failure) {
  DropHeld(writes);
  return failure;
}

// Whether a batch that starts at the file's present end fits on its disk
// and below the file-size limit, with the margin that the file system
// takes for itself. Where the host cannot tell, it does not.
bool BatchFits(HeldWrites& writes) {
  WriteRoom room = writes.files->RoomToGrow(writes.handle);
  if (room.error != 0) return false;
  std::uint64_t batch = writes.batchSize;
  return room.freeBytes >= batch + writes.freeSpaceMargin && room.sizeLimit >= writes.written &&
         room.sizeLimit - writes.written >= batch;
}

// The batch's storage, taken once, with malloc, which leaves the memory
// reserve for failures alone: where memory is short, the writes go out
// one by one instead.
bool TakeBatchStorage(HeldWrites& writes) {
  if (writes.storage) return true;
  void* memory = std::malloc(sizeof(BatchStorage));
  if (memory == nullptr) return false;
  writes.storage.reset(new (memory) BatchStorage);
  return true;
}

// Whether the next write is held for a batch rather than made at once. A
// batch is begun only when it fits; otherwise the writes of a batch's
// length go out one by one, so that a full disk or the file-size limit
// stops the same write as without batches, with the same glyphs before it.
bool HoldsWrite(HeldWrites& writes, std::size_t size) {
  std::size_t batch = writes.batchSize;
  if (batch <= kChannelBufferSize || writes.held + size > batch) return false;
  if (writes.writes > 0) return true;
  if (writes.written < writes.singleWritesUntil) return false;
  if (BatchFits(writes) && TakeBatchStorage(writes)) return true;
  writes.singleWritesUntil = writes.written + batch;
  return false;
}

}  // namespace

void BatchStorageRelease::operator()(BatchStorage* storage) const { std::free(storage); }

void StartHeldWrites(HeldWrites& writes, HostFiles& files, int handle, std::size_t batchSize,
                     std::uint64_t freeSpaceMargin) {
  ForgetHeldWrites(writes);
  writes.files = &files;
  writes.handle = handle;
  writes.batchSize = std::min(batchSize, kWriteBatchSize);
  writes.freeSpaceMargin = freeSpaceMargin;
  writes.pendingCut = true;
}

void ForgetHeldWrites(HeldWrites& writes) {
  writes.files = nullptr;
  writes.handle = -1;
  writes.pendingCut = false;
  writes.written = 0;
  writes.singleWritesUntil = 0;
  DropHeld(writes);
}

WriteFailure HandOnWrite(HeldWrites& writes, const char* data, std::size_t size,
                         std::optional<ErrorRegion> region, bool last) {
  if (WriteFailure failure = CutIfPending(writes, region); failure.number != 0) return failure;
  if (writes.held + size > writes.batchSize) {
    if (WriteFailure failure = WriteOutHeld(writes, 0); failure.number != 0) return failure;
  }
  if ((last && writes.writes == 0) || !HoldsWrite(writes, size)) {
    return WriteNow(writes, data, size, region);
  }
  char* space = WriteSpace(writes);
  if (data != space) std::memmove(space, data, size);
  writes.held += size;
  writes.storage->ends[writes.writes] = writes.held;
  writes.storage->regions[writes.writes] = region;
  ++writes.writes;
  // Behind the held writes stays room for a full write space.
  if (last || writes.held + kChannelBufferSize > writes.batchSize) return WriteOutHeld(writes, 0);
  return WriteFailure{};
}

// Makes the held writes in one call. When the call stops short or fails,
// the file is cut back to the start of the write that holds the stop and
// the writes from there are made one by one, so that the file ends as
// those writes alone leave it and a failure is the one they meet: a file
// system may stop a large write before the place where small writes stop.
// The batch's length after such a stop goes out one write at a time too.
WriteFailure WriteOutHeld(HeldWrites& writes, std::size_t pending) {
  if (writes.writes == 0) return WriteFailure{};
  const char* bytes = writes.storage->bytes.data();
  const std::array<std::size_t, kMostHeldWrites>& ends = writes.storage->ends;
  const std::array<std::optional<ErrorRegion>, kMostHeldWrites>& regions = writes.storage->regions;
  long result = writes.files->Write(writes.handle, bytes, writes.held);
  std::size_t done = result > 0 ? static_cast<std::size_t>(result) : 0;
  if (done == writes.held) {
    writes.written += writes.held;
    EndBatch(writes, pending);
    return WriteFailure{};
  }
  std::size_t first = 0;
  while (ends[first] <= done) ++first;
  std::size_t start = first == 0 ? 0 : ends[first - 1];
  // A failed call may have moved the position by bytes it does not count.
  if (result < 0 || done > start) {
    if (int cut = writes.files->CutBackTo(writes.handle, writes.written + start); cut < 0) {
      return DroppedBehind(writes, Failed(-cut, regions[first]));
    }
  }
  // The writes before the one that holds the stop are kept.
  writes.written += start;
  for (std::size_t write = first; write < writes.writes; ++write) {
    std::size_t end = ends[write];
    WriteFailure failure = WriteNow(writes, bytes + start, end - start, regions[write]);
    if (failure.number != 0) return DroppedBehind(writes, failure);
    start = end;
  }
  EndBatch(writes, pending);
  writes.singleWritesUntil = writes.written + writes.batchSize;
  return WriteFailure{};
}

WriteFailure WriteOutAtClose(HeldWrites& writes) {
  if (WriteFailure failure = CutIfPending(writes, std::nullopt); failure.number != 0) {
    return failure;
  }
  return WriteOutHeld(writes, 0);
}

}  // namespace vornalix
