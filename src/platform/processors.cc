/*
 * Counts the CPUs set in the calling thread's affinity mask, never answering below 1.
 */
#include "platform/processors.h"

#include <sched.h>

namespace vornalix {

int AllowedProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  int count = CPU_COUNT(&allowed);
  return count > 0 ? count : 1;
}

}  // namespace vornalix
