#pragma once
// Makes the calling process, a forked child of a test, unable to start a
// thread: it runs as a user of its own (root is bound by no process
// limit), with a process limit that its own process already reaches.

namespace vornalix {

// 0 on success, else errno. Only async-signal-safe calls, so that it may
// run between a fork and an exec.
int RefuseThreads();

// Whether a thread can be started now.
bool ThreadsCanStart();

}  // namespace vornalix
