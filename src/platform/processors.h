#pragma once
// How many processors the process may run on.

namespace vornalix {

// The processors in the process's affinity mask (sched_getaffinity); 1
// when the mask cannot be read.
int AllowedProcessors();

}  // namespace vornalix
