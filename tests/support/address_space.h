#pragma once
// Lowers the address-space limit of the calling process (a forked child of
// a test) so that its allocations really fail.

#include <cstddef>

namespace vornalix {

// Lowers the soft limit to what the process maps now and `room` bytes more;
// false when the machine does not allow it.
bool LeaveAddressSpace(std::size_t room);
// Sets the soft limit back to the hard limit.
bool LiftAddressSpaceLimit();

}  // namespace vornalix
