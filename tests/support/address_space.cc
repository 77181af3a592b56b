/*
 * Both functions change only the soft RLIMIT_AS limit and pass the hard one back as read, so the
 * limit can be raised again later.
 */
#include "support/address_space.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace vornalix {

bool LeaveAddressSpace(std::size_t room) {
  std::ifstream statm("/proc/self/statm");
  // The first number in statm is the mapped size in pages, hence the multiplication by the page
  // size.
  std::size_t pages = 0;
  if (!(statm >> pages)) return false;
  struct rlimit limit {};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  limit.rlim_cur =
      static_cast<rlim_t>(pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + room);
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

bool LiftAddressSpaceLimit() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  limit.rlim_cur = limit.rlim_max;
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace vornalix
