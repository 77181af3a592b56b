#pragma once
// A reserve of memory taken before the program's own start-up code and
// given back at the first allocation that fails, so that the failure can
// still be thrown and reported: the exception, the failure message and the
// closing of the files need a little memory of their own.

#include <cstddef>
#include <new>

namespace vornalix {

inline constexpr std::size_t kMemoryReserveSize = 64 * 1024;

// Takes the reserve, unless it is held, and makes it the answer to every
// failed allocation from then on; false when the reserve cannot be had.
bool TakeMemoryReserve();

// During the run a failed allocation gives the reserve back and throws
// std::bad_alloc. Before and after it, where no one could report the
// failure, it only gives the reserve back and the allocation is tried
// again; MemoryRanOut then tells the run that it starts short of memory.
void ThrowFailedAllocations(bool throwing);

// Whether an allocation has failed since the reserve was taken.
bool MemoryRanOut();

// While one lives, an allocation that fails throws std::bad_alloc at once
// and leaves the reserve where it is: around memory that the program can
// do without, whose lack is no failure of the run. Only while no other
// thread allocates.
class ReserveSetAside {
 public:
  ReserveSetAside() : handler_(std::set_new_handler(nullptr)) {}
  ~ReserveSetAside() { std::set_new_handler(handler_); }
  ReserveSetAside(const ReserveSetAside&) = delete;
  ReserveSetAside& operator=(const ReserveSetAside&) = delete;

 private:
  std::new_handler handler_;
};

}  // namespace vornalix
