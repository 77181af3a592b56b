#include "platform/memory_reserve.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace vornalix {

namespace {

// Enough for the exception, the failure message and the closing of the
// files. It is taken from the allocator's heap, where a freed block serves
// the next small allocations at once; its pages are never touched.

// Atomic: the handler runs on whichever thread an allocation fails.
std::atomic<void*> reserve{nullptr};
std::atomic<bool> throwing{false};
std::atomic<bool> ranOut{false};

// The new-handler: called by operator new each time the allocator fails;
// operator new tries again when it returns.
void AnswerFailedAllocation() {
  ranOut = true;
  void* given = reserve.exchange(nullptr);
  std::free(given);
  if (throwing || given == nullptr) throw std::bad_alloc();
}

}  // namespace

bool TakeMemoryReserve() {
  if (reserve.load() == nullptr) reserve = std::malloc(kMemoryReserveSize);
  if (reserve.load() == nullptr) return false;
  std::set_new_handler(AnswerFailedAllocation);
  return true;
}

void ThrowFailedAllocations(bool throwingNow) { throwing = throwingNow; }

bool MemoryRanOut() { return ranOut; }

}  // namespace vornalix
