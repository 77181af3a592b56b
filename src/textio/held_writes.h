#pragma once
// The disk writes of one file open for writing, held for batches. The
// channel above puts each write together in the write space and hands it
// on; it goes to the file at once or waits behind the writes held before
// it, and a batch goes to the disk in one call. This layer owns the
// batch's storage, the held writes with their regions, the guard that
// begins a batch only where the file can grow by one, and the cut-back and
// replay as single writes where a batch stops short. It knows no channel:
// a failure comes back as its number, its errno and its region together.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/host_files.h"
#include "textio/error_region.h"

namespace vornalix {

// A channel's buffer, in which each disk write but a long item's is put
// together: every write handed on is at least this long, except the last
// one at the close.
constexpr std::size_t kChannelBufferSize = 512;
// The most bytes of disk writes gathered into one call; a batch of this
// size is the default.
constexpr std::size_t kWriteBatchSize = 64 * 1024;
constexpr std::size_t kMostHeldWrites = kWriteBatchSize / kChannelBufferSize;
// Free space that a file system must have beyond a batch before the batch
// is gathered: room for what the file system itself takes as the file
// grows (its records of where the bytes lie, space set aside ahead).
constexpr std::uint64_t kFreeSpaceMargin = 1024 * 1024;

// The held writes' bytes one after the other, and each write's end in
// bytes and the region it was handed on in, when it was told one.
struct BatchStorage {
  std::array<char, kWriteBatchSize> bytes;
  std::array<std::size_t, kMostHeldWrites> ends;
  std::array<std::optional<ErrorRegion>, kMostHeldWrites> regions;
};

struct BatchStorageRelease {
  void operator()(BatchStorage* storage) const;
};

// A disk write that failed: its run-time error number (0 when none did),
// the errno (0 for a write the system cut short), and the region of the
// write, which for a held write is the one it was handed on in.
struct WriteFailure {
  int number = 0;
  int error = 0;
  std::optional<ErrorRegion> region;
};

struct HeldWrites {
  // The file's handle, which its channel opened and closes.
  HostFiles* files = nullptr;
  int handle = -1;
  // The most bytes of one batch, up to kWriteBatchSize; kChannelBufferSize
  // or less makes every write a call of its own.
  std::size_t batchSize = kWriteBatchSize;
  std::uint64_t freeSpaceMargin = kFreeSpaceMargin;
  // The old content is cut at the first write handed on.
  bool pendingCut = false;
  // The bytes that reached the file since the cut.
  std::uint64_t written = 0;
  // Up to this length of the file every write is made at once: a batch
  // might not fit on the disk or below the file-size limit, or one stopped
  // short just before.
  std::uint64_t singleWritesUntil = 0;
  // The write space until a batch is first begun; then it lies in the
  // storage behind the held writes, so that a batch goes to the disk from
  // where its writes were put together.
  std::array<char, kChannelBufferSize> own{};
  // Taken when the first batch is begun, and kept for the next file.
  std::unique_ptr<BatchStorage, BatchStorageRelease> storage;
  std::size_t writes = 0;
  std::size_t held = 0;
};

// For a file just opened for writing, on its handle: its old content is
// still to be cut.
void StartHeldWrites(HeldWrites& writes, HostFiles& files, int handle, std::size_t batchSize,
                     std::uint64_t freeSpaceMargin);
// Forgets the file, with whatever is held; the storage stays.
void ForgetHeldWrites(HeldWrites& writes);

// Where the next write is put together: kChannelBufferSize bytes.
inline char* WriteSpace(HeldWrites& writes) {
  return writes.storage ? writes.storage->bytes.data() + writes.held : writes.own.data();
}

inline bool HoldsWrites(const HeldWrites& writes) { return writes.writes > 0; }

// One disk write behind those before it, the old content cut first: held
// for the batch, or made at once. data is the write space or a long
// item's own bytes; region is the run's region the write is handed on in,
// or none where the write goes out before the call returns; last marks the
// write of the close, after which none follows. The bytes of a failed
// write are lost.
WriteFailure HandOnWrite(HeldWrites& writes, const char* data, std::size_t size,
                         std::optional<ErrorRegion> region, bool last);

// Makes the held writes; pending bytes put together in the write space
// behind them move to its new place. A write that fails drops every write
// held behind it, as they would never have been made; the pending bytes
// are then the caller's to drop.
WriteFailure WriteOutHeld(HeldWrites& writes, std::size_t pending);

// At the close of a file whose write space is empty: the cut, when no
// write came, and the held writes.
WriteFailure WriteOutAtClose(HeldWrites& writes);

}  // namespace vornalix
