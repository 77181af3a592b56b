#pragma once
// The parallel pass's tuning, all in one place, each value with why it is
// so. The sizes were chosen by measurement on 1 GB sources under the 8 MiB
// bound of the program's peak memory (6.8 to 7.2 MiB with six workers on
// 1 GB of conflicting lines). ParallelSettings takes the first few as its
// defaults, which the tests shrink so that boundaries fall everywhere.

#include <cstddef>
#include <cstdint>

namespace vornalix {

// One worker for each processor the process may use, up to this: beyond
// it the main thread's writes set the pace, and each worker holds a stack
// and a share of the slots.
constexpr int kMostWorkers = 6;

// A segment is so many of the source channel's reading blocks (128 KiB of
// 64 KiB blocks): one read much longer than that copies the page cache
// several times slower here.
constexpr std::size_t kSegmentBlocks = 2;
// A smaller file is scanned sequentially: starting the workers costs more
// than they win on it.
constexpr std::size_t kLeastSegments = 4;

// Segments held at once: one for each worker and so many more, so that a
// worker that falls behind for a moment holds up no other ...
constexpr std::size_t kSpareSegments = 8;
// ... but no more than this in all, and always at least one more: with
// six workers, their memory stays well under the 8 MiB bound.
constexpr std::size_t kMostSegmentsHeld = 12;

// A block of records: the records of most segments of a realistic source
// fit in one, so each slot has one of its own.
constexpr std::size_t kRecordBlockBytes = 64 * 1024;
// Blocks of records shared by the slots beyond their own. A source whose
// every line conflicts makes about 2.7 bytes of records for each byte
// (the benchmark's), so a segment's records fill five or six blocks; with
// these the next segment may hold nine and the one after it five, so that
// their records are mostly whole when the main thread gets there.
constexpr std::size_t kSharedRecordBlocks = 12;
// The shared blocks are kept by place: the segment the main thread is at
// may take any, and each one after it so many fewer (the next may take 8,
// the one after it 4), so that the segments far ahead never leave the
// near ones without.
constexpr std::size_t kKeptPerPlace = 4;
static_assert(kKeptPerPlace > 0 && kKeptPerPlace <= kSharedRecordBlocks);

// A worker that waits for a block goes on once so many are free for it,
// not at every block played: a wake-up costs the main thread more than
// the scan of many lines. Where it has handed over no more than one block
// of its segment, so that the main thread would soon run out of records
// there, it goes on with one.
constexpr std::size_t kBlocksPerWake = 2;
// The main thread wakes a worker that waits for a job once so many reads
// are due, not at every segment it releases, for the same cost; the woken
// worker takes the reads one after the other.
constexpr std::int64_t kReadsPerWake = 4;

// A worker's stack, its lowest page a guard: the scan needs a few KiB; the
// thread sanitizer keeps data of its own for the thread on it.
#if defined(__SANITIZE_THREAD__)
constexpr std::size_t kWorkerStackBytes = 1024 * 1024;
#else
constexpr std::size_t kWorkerStackBytes = 128 * 1024;
#endif

// What the pass leaves free whenever it takes memory: room for what the
// main thread allocates during the scan as the sequential pass does (the
// console's buffers, the line, the stretch, the channel's block).
constexpr std::size_t kRoomForTheRun = 1024 * 1024;

}  // namespace vornalix
