#pragma once
// What a test can see of a running process from outside, through /proc.

#include <sys/types.h>

namespace vornalix {

// The threads of a running process; 0 when it is gone.
int ThreadsOf(pid_t pid);

// Whether the signal, sent to the whole process, still waits there for a
// thread to take it: false once one of its threads has taken it (or the
// process is gone).
bool PendingInProcess(pid_t pid, int signalNumber);

}  // namespace vornalix
